#!/usr/bin/env python3
"""Writes the battle's model and interface templates: the tanks ("Characters/Units/UnitN", built
from the engine's solids and sized by class), the heat silhouette, the bonus boxes
("Items/bonus_box_N"), the bar over a tank ("GUI/Battlefield/UnitGUIRoot" and its sector mark)
and the battle HUD ("GUI/Battlefield/BattlefieldScreen"). Run it and commit its output;
"--check" only tells whether the committed files are what it writes.

Models are authored for a cell of 4 world units (the battle scales them by cell size / 4); they
stand on y = 0 and face +z.
"""
import argparse
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "templates")


# The files made, by path under ROOT without ".json", as their text.
OUTPUT = {}


def write(path, obj):
    OUTPUT[path] = json.dumps(obj, indent=1) + "\n"


def solid(name, shape, pos, color, rot=None, **fields):
    node = {"name": name, "layer": "Units", "transform": {"position": pos}}
    if rot:
        node["transform"]["rotation"] = rot
    f = {"shape": shape, "color": color}
    f.update(fields)
    node["components"] = [{"type": "MeshShape", "fields": f}]
    return node


def group(name, children, pos=(0, 0, 0), active=True, rot=None):
    node = {"name": name, "layer": "Units", "transform": {"position": list(pos)}, "children": children}
    if rot:
        node["transform"]["rotation"] = rot
    if not active:
        node["active"] = False
    return node


# class: hull length, width, height, turret size, barrel length; None for a turret-less destroyer.
CLASSES = {
    1: dict(name="light", hull=(2.2, 2.6, 0.55), turret=(1.1, 0.45, 1.1), barrel=1.5, colour="#7c8a4a"),
    2: dict(name="medium", hull=(2.5, 3.0, 0.65), turret=(1.3, 0.55, 1.3), barrel=1.9, colour="#6f7d45"),
    3: dict(name="heavy", hull=(2.8, 3.4, 0.8), turret=(1.6, 0.65, 1.5), barrel=2.2, colour="#5f6b3c"),
    4: dict(name="destroyer", hull=(2.7, 3.3, 0.7), turret=None, barrel=2.4, colour="#6b6a44"),
    5: dict(name="spg", hull=(2.6, 3.2, 0.6), turret=(1.8, 0.9, 1.6), barrel=1.8, colour="#7a744a"),
}
TRACK = "#2f2f2c"
DEAD = "#4a4846"
DEAD_TRACK = "#2a2827"


def tank_parts(c, dead):
    w, l, h = c["hull"]
    body = DEAD if dead else c["colour"]
    track = DEAD_TRACK if dead else TRACK
    parts = [
        solid("TrackL", "box", [-w / 2 + 0.28, 0, 0], track, size=[0.56, 0.5, l * 1.02]),
        solid("TrackR", "box", [w / 2 - 0.28, 0, 0], track, size=[0.56, 0.5, l * 1.02]),
        solid("Hull", "box", [0, 0.35, 0], body, size=[w - 0.5, h, l]),
    ]
    top = 0.35 + h
    if c["turret"]:
        tw, th, tl = c["turret"]
        turret = [
            solid("TurretBody", "box", [0, 0, 0], body, size=[tw, th, tl]),
            solid("Barrel", "box", [0, th * 0.45, tl / 2 + c["barrel"] / 2], body,
                  size=[0.2, 0.2, c["barrel"]]),
        ]
        parts.append(group("Turret", turret, pos=(0, top, -0.15)))
    else:
        parts.append(solid("Casemate", "box", [0, top, -0.3], body, size=[w - 0.7, 0.35, l * 0.6]))
        parts.append(solid("Barrel", "box", [0, top + 0.12, l / 2 + c["barrel"] / 2 - 0.6], body,
                           size=[0.24, 0.24, c["barrel"]]))
    return parts


def tank(model, c):
    c = dict(c, hull=tuple(v * 1.3 for v in c["hull"]),
             turret=tuple(v * 1.3 for v in c["turret"]) if c["turret"] else None, barrel=c["barrel"] * 1.3)
    alive = group("alive", tank_parts(c, False))
    dead = group("dead", tank_parts(dict(c, turret=None) if c["turret"] is None else c, True), active=False)
    marker = solid("UnitMinimapMarker", "disc", [0, 0.02, 0], "#e8e0a0", sides=12, radius=0.6)
    marker["active"] = False
    model_node = group("UnitModel", [alive, dead, marker])
    return {
        "name": "Unit" + str(model),
        "components": [{"type": "Unit"}],
        "children": [model_node],
    }


def boxes():
    colours = {1: "#c9a23a", 2: "#3a8fc9", 3: "#c94a3a", 4: "#3ac96a", 5: "#9a6ac9", 6: "#c96a3a",
               7: "#8a8a8a", 8: "#4a6ac9"}
    for model, colour in list(colours.items()) + [("default", "#b08a4a")]:
        write("Items/bonus_box_" + str(model), {
            "name": "bonus_box_" + str(model),
            "components": [{"type": "MapItem"}],
            "children": [
                solid("Crate", "box", [0, 0, 0], colour, size=[0.9, 0.6, 0.9]),
                solid("Band", "box", [0, 0.25, 0], "#e8e0c0", size=[0.95, 0.12, 0.3]),
            ],
        })


def heat_silhouette():
    parts = [solid("Hull", "box", [0, 0, 0], "#ff5a28", size=[2.2, 0.9, 3.0]),
             solid("Turret", "box", [0, 0.9, -0.1], "#ffb040", size=[1.2, 0.5, 1.2])]
    marker = solid("UnitMinimapMarker", "disc", [0, 0.02, 0], "#ff3020", sides=12, radius=0.6)
    marker["active"] = False
    write("Characters/Units/UnitTeploviz", {
        "name": "UnitTeploviz", "children": [group("UnitModel", parts + [marker])]})


# ---- interface ----

def ui(name, components=(), children=(), pos=(0, 0, 0), active=True, scale=None):
    node = {"name": name, "layer": "UI", "transform": {"position": list(pos)}}
    if scale is not None:
        node["transform"]["scale"] = [scale, scale, 1]
    if components:
        node["components"] = list(components)
    if children:
        node["children"] = list(children)
    if not active:
        node["active"] = False
    return node


def sprite(atlas, name, size, **extra):
    f = {"atlas": atlas, "spriteName": name, "size": list(size)}
    f.update(extra)
    return {"type": "UISprite", "fields": f}


def label(text, size, font=22, **extra):
    f = {"text": text, "fontSize": font, "size": list(size), "effect": "Outline", "effectColor": "#000000cc"}
    f.update(extra)
    return {"type": "UILabel", "fields": f}


def button(name, pos, size, text, key=None, sprite_name="Button", atlas="Frame", font=24, extra_children=()):
    lbl = [label(text, (size[0] - 10, size[1] - 8), font=font, depth=3)]
    if key:
        lbl.append({"type": "UILocalize", "fields": {"key": key}})
    return ui(name, [sprite(atlas, sprite_name, size, depth=1), {"type": "UICollider"}, {"type": "UIButton"}],
              [ui("sprite", [sprite(atlas, sprite_name, size, depth=2, alpha=0.0)]), ui("Lbl", lbl)]
              + list(extra_children), (pos[0], pos[1], 0))


HUD_SLIDE_SECONDS = 0.35


def hud_slide(components, children, offset, name="Slide"):
    """The part of a HUD panel that slides out by offset (and fades) when the HUD hides; the
    panel object itself keeps its anchor, which places it every frame."""
    clip = {"name": "hud_slide", "length": HUD_SLIDE_SECONDS, "tracks": [
        {"property": "position", "method": "EaseIn",
         "keys": [[0, [0, 0, 0]], [HUD_SLIDE_SECONDS, list(offset) + [0]]]},
        {"property": "alpha", "keys": [[0, 1], [HUD_SLIDE_SECONDS, 0]]}]}
    # The fade goes to the slide's panel, so a backdrop sprite sits on a child of its own.
    backdrop = [ui("Backdrop", list(components))] if components else []
    return ui(name, [{"type": "UIPanel", "fields": {"depth": 3}},
                        {"type": "Animation", "fields": {"clips": [clip]}}], backdrop + list(children))


def unit_gui():
    bar = ui("UnitBar", children=[
        ui("bg", [sprite("Default", "BarBack", (128, 12), depth=1, color="#101010dd")]),
        # The fill's picture carries the side's colour (the battle swaps in the own and the
        # allied one); the tint stays white but for the damage estimate's darkening.
        ui("healthBarGO", [sprite("Default", "progress_fill_enemy", (124, 8), depth=2, type="Filled",
                                  fillAmount=1.0)]),
        # On an enemy the health left after the planned shots, drawn over the health bar in the
        # enemy's own picture, so that the darkened rest of the health bar is the estimate.
        ui("expectedDamageBarGO", [sprite("Default", "progress_fill_enemy", (124, 8), depth=3, type="Filled",
                                          fillAmount=0.0)]),
        ui("PlayerNameLbl", [label("", (220, 26), font=20, depth=4)], pos=(0, -50, 0)),
        ui("hpGroup", children=[ui("hpValue", [label("", (160, 24), font=18, depth=4)])], pos=(0, -76, 0)),
        ui("bufsList", pos=(0, -10, 0)),
    ], pos=(0, 62, 0))
    write("GUI/Battlefield/UnitGUIRoot", {
        "name": "UnitGUIRoot", "layer": "UI",
        "components": [{"type": "UIPanel", "fields": {"depth": 2}}],
        "children": [ui("UnitGUI", children=[bar])],
    })
    write("GUI/Battlefield/hp_bar_sector", {
        "name": "hp_bar_sector", "layer": "UI",
        "components": [sprite("Default", "White", (2, 10), depth=5, color="#101010")],
    })


def record_row():
    write("GUI/Battlefield/BattlefieldRecord", {
        "name": "BattlefieldRecord", "layer": "UI",
        "components": [sprite("Default", "Row", (250, 44), depth=1, alpha=0.8)],
        "children": [
            ui("liveState", [sprite("Default", "White", (8, 36), depth=2, color="#58d058")], pos=(-118, 0, 0)),
            ui("playerName", [label("", (220, 22), font=18, depth=3, pivot="Left")], pos=(-105, 9, 0)),
            ui("playerTank", [label("", (220, 18), font=14, depth=3, pivot="Left", color="#c8c8c8")],
               pos=(-105, -11, 0)),
        ],
    })


def hud():
    timer = ui("BattlefieldTimer", [], [hud_slide([sprite("Frame", "Backdrop", (250, 86), depth=1)], [
        ui("timerProgress", [sprite("Default", "White", (220, 8), depth=2, type="Filled", fillAmount=0.0,
                                    color="#f2c25a")], pos=(0, -30, 0)),
        ui("timerTime", [label("", (160, 40), font=34, depth=3),
                         {"type": "TextThemeController", "fields": {"textColorTheme": "EnableButton"}}], pos=(0, 6, 0)),
        ui("RoundsCounterTitle", [label("Round", (80, 22), font=16, depth=3),
                                  {"type": "UILocalize", "fields": {"key": "Battle_Round"}}], pos=(-88, 22, 0)),
        ui("RoundsCounter", [label("", (60, 30), font=26, depth=3)], pos=(-88, -2, 0)),
        # The points of a base are laid out 45 units apart, centred on their panel: at this
        # scale two rows of 20 (a 2:1 screen) still leave a gap between the own base's points
        # and the enemy's under the timer.
        # A base that a living blocker keeps from being captured shows the blocker's ability
        # icon at the panel's side towards the timer.
        ui("BasesRoot", children=[
            ui("SelfBase", [], [ui("BasePoints", [sprite("Default", "White", (2, 2), depth=2, alpha=0.0)],
                                   scale=0.65),
                                ui("BlockCaptureIcon", [sprite("Default", "PassiveAbility_5", (30, 30), depth=3)],
                                   pos=(0, 30, 0), active=False)]),
            ui("EnemyBase", [], [ui("BasePoints", [sprite("Default", "White", (2, 2), depth=2, alpha=0.0)],
                                    scale=0.65),
                                 ui("BlockCaptureIcon", [sprite("Default", "PassiveAbility_5", (30, 30), depth=3)],
                                    pos=(0, 30, 0), active=False)]),
        ], pos=(-48, -48, 0)),
        ui("TanksLeftLbl", [label("", (100, 22), font=16, depth=3)], pos=(88, 0, 0)),
    ], (0, 200))], pos=(0, 310, 0))
    timer["components"] = [{"type": "UIAnchor", "fields": {"side": "Top", "pixelOffset": [0, -44]}}]

    bullets = []
    for k, (name, colour) in enumerate([("AP", "#d8d8d8"), ("LT", "#f0e060"), ("HE", "#f08040")]):
        children = [ui("Background", [sprite("Frame", "Item", (84, 84), depth=1)]),
                    ui("Checkmark", [sprite("Default", "Checkmark", (30, 30), depth=3)], pos=(28, 28, 0)),
                    # The shell stands right of the count, which the battle places left of the
                    # middle (and turns on its side for an unlimited supply).
                    ui("Icon", [sprite("Default", "White", (24, 44), depth=2, color=colour)], pos=(14, 4, 0)),
                    ui("Count", [label("0", (60, 24), font=20, depth=3)], pos=(0, -28, 0))]
        if k > 0:
            children.append(ui("Add_bullet", [sprite("Default", "Plus", (28, 28), depth=4), {"type": "UICollider"},
                                              {"type": "UIButton"}],
                               [ui("Background", [sprite("Default", "White", (30, 30), depth=3, alpha=0.0)]),
                                # What one shell costs, over the plus.
                                ui("Price", [label("", (60, 18), font=14, depth=4, color="#f2c25a")],
                                   pos=(0, 24, 0))],
                               pos=(-30, 30, 0)))
        # The toggle names its checkmark, which it shows while it is the kind to fire.
        toggle = {"group": 7, "checkmark": "BattlefieldConsumePanel/Slide/Bullet_%d/Checkmark" % k}
        bullets.append(ui("Bullet_" + str(k), [{"type": "UICollider"}, {"type": "UIToggle", "fields": toggle}],
                          children, pos=(-200 + k * 92, 0, 0)))
    consumes = [ui("ConsumeItem_" + str(i), [{"type": "UICollider"}, {"type": "UIButton"}],
                   [ui("Background", [sprite("Frame", "Item", (72, 72), depth=1)]),
                    ui("icon", [sprite("Default", "White", (52, 52), depth=2)], active=False)], pos=(90 + i * 80, 0, 0))
                for i in range(3)]
    panel = ui("BattlefieldConsumePanel", [], [hud_slide([], bullets + consumes + [
        button("SettingsBtn", (350, 20), (70, 40), "...", font=20),
        button("ExitBtn", (350, -26), (70, 40), "X", sprite_name="ButtonRed", font=20),
        ui("PremiumConsumeBG", [sprite("Frame", "Item", (72, 72), depth=1)],
           [ui("PremiumConsumeItem", [{"type": "UICollider", "fields": {"size": [72, 72]}}, {"type": "UIButton"}]),
            ui("icon", [sprite("Default", "White", (52, 52), depth=2)], active=False)], pos=(-290, 0, 0)),
    ], (0, -200))], pos=(0, -305, 0))
    panel["components"] = [{"type": "UIAnchor", "fields": {"side": "Bottom", "pixelOffset": [0, 55]}}]

    shop_items = [ui("ShopItem_" + str(100 + i), [sprite("Frame", "Item", (56, 56), depth=1), {"type": "UICollider"},
                                                 {"type": "UIButton"}],
                     [ui("Background", [sprite("Default", "White", (56, 56), depth=2, alpha=0.0)]),
                      # The item's picture, the one the results window lights for an item used.
                      ui("Icon", [sprite("CombatResult", "BattleItem_" + str(100 + i), (34, 34), depth=2)],
                         pos=(0, 8, 0)),
                      ui("Price", [label("", (56, 18), font=14, depth=3)], pos=(0, -20, 0)),
                      ui("Checkmark", [sprite("Default", "Checkmark", (24, 24), depth=3)], pos=(18, 18, 0)),
                      ui("cooldown", [sprite("Default", "White", (56, 56), depth=4, type="Filled", fillAmount=0.0,
                                             color="#00000099")], active=False)],
                     pos=((i % 2) * 60 - 30, 170 - (i // 2) * 60, 0)) for i in range(10)]
    shop = ui("BattlefieldShopPanel", [], [hud_slide([], [
        ui("ShopItems", children=shop_items),
        ui("GoldLbl", [label("0", (140, 30), font=24, depth=3, color="#f2c25a")], pos=(0, -150, 0)),
        ui("LampIconRoot", children=[ui("LampIcon", [sprite("Default", "Info", (40, 40), depth=2)])], pos=(0, -120, 0)),
        button("EndRoundBtn", (0, -210), (190, 70), "End turn", key="Battle_EndTurn", font=24),
    ], (260, 0))], pos=(560, 0, 0))
    shop["components"] = [{"type": "UIAnchor", "fields": {"side": "Right", "pixelOffset": [-110, 0]}}]

    money = ui("BattlefieldRoundMoneyPanel", [{"type": "UIAnchor", "fields": {"side": "Top", "pixelOffset": [200, -40]}}],
               [hud_slide([sprite("Frame", "Backdrop", (150, 40), depth=1)],
                          [ui("GoldLbl", [label("+0", (130, 30), font=22, depth=2, color="#f2c25a")])], (0, 150))],
               pos=(200, 310, 0))

    def players(name, side, x, y):
        grid = ui(name, [{"type": "UIGrid", "fields": {"arrangement": "Vertical", "cellWidth": 250,
                                                        "cellHeight": 48}}])
        root = ui(name + "Root", [{"type": "UIAnchor", "fields": {"side": side, "pixelOffset": [x, y]}}],
                  [hud_slide([], [grid], (-300 if x > 0 else 300, 0))], pos=(0, 0, 0))
        return root

    # The minimap camera draws into the screen rectangle of "minimapLocationRender" (a widget that
    # draws nothing), so the map slides with the HUD like the panels.
    minimap = ui("BattlefieldMinimapRoot", [{"type": "UIAnchor", "fields": {"side": "BottomLeft", "pixelOffset": [12, 12]}}],
                 [hud_slide([], [ui("minimapLocationRender", [{"type": "UIWidget", "fields": {"size": [300, 300],
                                                                                                "pivot": "BottomLeft"}}]),
                                 ui("minimapMarkersRender")], (-340, 0), name="BattlefieldMinimap")])
    # Shown when the own tank is destroyed: the banner above the bottom panel asks to leave
    # (its "Background" is the button); the rest of the screen stays the map's, to watch on.
    exit_banner = ui("Background", [sprite("Frame", "Backdrop", (380, 64), depth=1),
                                    {"type": "UICollider", "fields": {"size": [380, 64]}},
                                    {"type": "UIButton"},
                                    {"type": "UIAnchor", "fields": {"side": "Bottom", "pixelOffset": [0, 190]}}],
                     [ui("ExitBattleLbl", [label("Leave the battle", (360, 40), font=28, depth=2),
                                           {"type": "UILocalize", "fields": {"key": "ExitBattleTitle"}}])],
                     pos=(0, -170, 0))
    exit_panel = ui("ExitBattlePanel", [], [exit_banner], active=True)
    parachute = ui("ParachuteRoot", children=[ui("ParachuteIcon", [sprite("Default", "ArrowDown", (40, 40), depth=2)])],
                   pos=(-200, 310, 0))
    write("GUI/Battlefield/BattlefieldScreen", {
        "name": "BattlefieldScreen", "layer": "UI",
        "components": [{"type": "UIPanel", "fields": {"depth": 3}}],
        "children": [timer, panel, shop, money, players("FriendsPlayersGrid", "TopLeft", 140, -200),
                     players("EnemyPlayersGrid", "TopRight", -140, -130), minimap, exit_panel, parachute,
                     # The chat panel is a template of its own, which the chat's HUD code fills.
                     {"name": "BattleChat", "template": "GUI/Battlefield/BattleChat"}],
    })


def build():
    for model, c in CLASSES.items():
        write("Characters/Units/Unit" + str(model), tank(model, c))
    write("Characters/Units/Unit15", tank(15, CLASSES[2]))
    heat_silhouette()
    boxes()
    unit_gui()
    record_row()
    hud()


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the battle's model and interface templates.")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; list the files that differ from what would be written, "
                             "and exit with 1 if any does")
    args = parser.parse_args(argv)
    build()
    stale = []
    for path, text in sorted(OUTPUT.items()):
        full = os.path.join(ROOT, path + ".json")
        if args.check:
            try:
                with open(full, encoding="utf-8") as f:
                    same = f.read() == text
            except FileNotFoundError:
                same = False
            if not same:
                stale.append(path)
            continue
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    for path in stale:
        print("out of date: " + path + ".json")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
