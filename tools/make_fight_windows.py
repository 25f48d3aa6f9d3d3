#!/usr/bin/env python3
"""Writes the templates of the fight's windows: the game-mode window ("GUI/Lobby/GameModeWindow")
and the combat results window with its row ("GUI/Battlefield/CombatResultWindow",
"GUI/Battlefield/CombatResultRecord"). Run it and commit its output.

Layouts are for the 1280x720 interface; every text is a localization key (UILocalize) with its
English text as the label's default.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "templates")


def write(path, obj):
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


def node(name, pos=(0, 0, 0), components=None, children=None, active=True, scale=None):
    n = {"name": name, "layer": "UI", "transform": {"position": list(pos)}}
    if scale:
        n["transform"]["scale"] = list(scale)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def sprite(atlas, name, size, depth, color=None):
    f = {"atlas": atlas, "spriteName": name, "size": list(size), "depth": depth}
    if color:
        f["color"] = color
    return {"type": "UISprite", "fields": f}


def label(text, size, font, depth, color=None, align=None, key=None):
    f = {"text": text, "fontSize": font, "size": list(size), "depth": depth}
    if color:
        f["color"] = color
    if align:
        f["alignment"] = align
    comps = [{"type": "UILabel", "fields": f}]
    if key:
        comps.append({"type": "UILocalize", "fields": {"key": key}})
    return comps


def collider(size):
    return {"type": "UICollider", "fields": {"size": list(size)}}


def button(name, pos, size, text, key, atlas="Lobby", sprite_name="Play", font=28):
    return node(name, pos, [collider(size), {"type": "UIButton"}], [
        node("sprite", components=[sprite(atlas, sprite_name, size, 2)]),
        node("Lbl", components=label(text, (size[0] - 8, size[1] - 4), font, 3, key=key)),
    ])


def close_button(pos):
    return node("CloseBtn", pos, [sprite("Lobby", "Arrow", (40, 40), 2), collider((40, 40)), {"type": "UIButton"}],
                [node("Lbl", components=label("x", (32, 36), 22, 3))])


# ---- the game-mode window ----

MODES = [
    ("PvE", "Against the computer", "Your tank and its allies against the computer's tanks.", 95),
    ("PvP", "Five against five", "Two teams of five players; take the enemy base or destroy every tank.", 5),
    ("BR", "Battle royale", "Ten players, every one for himself; the last tank standing wins.", -85),
]


def mode_row(key, title, description, y):
    chk_path = "AnimationContainer/%s_cont/%s_Chk/Checkmark" % (key, key)
    return node(key + "_cont", (0, y, 0), children=[
        node(key + "_Chk", (-270, 0, 0),
             [sprite("Lobby", "Slot", (44, 44), 2), collider((44, 44)),
              {"type": "UIToggle", "fields": {"group": 31, "checkmark": chk_path}}],
             [node("Checkmark", components=[sprite("Lobby", "Check", (40, 40), 3)])]),
        node(key + "Lbl", (-20, 18, 0), label(title, (460, 36), 26, 3, color="#f2c25a", align="Left",
                                                key="GameModeWindow_" + key)),
        node("Description" + key, (-20, -18, 0), label(description, (460, 40), 18, 3, align="Left",
                                                         key="GameModeWindow_Description" + key)),
    ])


def game_mode_window():
    rows = [mode_row(*m) for m in MODES]
    write("GUI/Lobby/GameModeWindow", {
        "name": "GameModeWindow", "layer": "UI",
        "components": [{"type": "UIPanel", "fields": {"depth": 20}}, {"type": "GameModeWindow"}],
        "children": [node("AnimationContainer", components=[{"type": "WindowAnimation"}], children=[
            node("Background", components=[sprite("Lobby", "Panel", (700, 440), 1), collider((700, 440))]),
            node("TitleLbl", (0, 180, 0), label("Game mode", (600, 50), 34, 3, color="#f2c25a",
                                                 key="GameModeWindow_Title")),
        ] + rows + [
            button("GameModeWindow_OkBtn", (0, -170, 0), (240, 64), "Fight", "GameModeWindow_Ok"),
            close_button((320, 190, 0)),
        ])],
    })


def main():
    game_mode_window()


if __name__ == "__main__":
    main()
