#!/usr/bin/env python3
"""Writes the templates of the battle's orders and economy: the per-cell shot counter
("GUI/Battlefield/TileAttackInfo"), the order arrows ("BattleArrowMesh", "BattleArrowAbilMesh"),
a capture-base point and its delimiter ("GUI/Battlefield/basePoint_", "basePointsDelimiter") and
an icon cell of a unit's bar ("GUI/Battlefield/UnitBarBuffItem"). Run it and commit its output.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_battle_content import sprite, write  # noqa: E402


def label(text, size, font):
    return {"type": "UILabel", "fields": {"text": text, "fontSize": font, "size": list(size), "effect": "Outline",
                                          "effectColor": "#000000cc"}}


def main():
    # The counter's labels keep the counts; its view draws them in the interface.
    write("GUI/Battlefield/TileAttackInfo", {
        "name": "TileAttackInfo", "layer": "Units",
        "components": [{"type": "TileAttackInfoView"}],
        "children": [
            {"name": "SelfAttackCountLbl", "active": False, "components": [label("", (40, 24), 20)]},
            {"name": "OtherAttackCountLbl", "active": False, "components": [label("", (40, 24), 20)]},
        ],
    })
    for name in ("BattleArrowMesh", "BattleArrowAbilMesh"):
        fields = {} if name == "BattleArrowMesh" else {"arrowArcStartHalfWidth": 0.7, "arrowArcWidthAdd": 0.12}
        write(name, {
            "name": name, "layer": "Units",
            "components": [{"type": "MeshRenderer", "fields": {"renderQueue": 3000}},
                           {"type": "BattleArrowMesh", "fields": fields}],
        })
    write("GUI/Battlefield/basePoint_", {
        "name": "basePoint_", "layer": "UI",
        "components": [sprite("Default", "lamp_off", (26, 26), depth=4)],
    })
    write("GUI/Battlefield/basePointsDelimiter", {
        "name": "basePointsDelimiter", "layer": "UI",
        "components": [sprite("Default", "White", (4, 30), depth=4, color="#d0d0d0")],
    })
    write("GUI/Battlefield/UnitBarBuffItem", {
        "name": "UnitBarBuffItem", "layer": "UI",
        "components": [sprite("Default", "button_bg_big", (22, 22), depth=5)],
        "children": [{"name": "BuffIcon", "layer": "UI",
                      "components": [sprite("Default", "White", (18, 18), depth=6, color="#f0e0a0")]}],
    })


if __name__ == "__main__":
    main()
