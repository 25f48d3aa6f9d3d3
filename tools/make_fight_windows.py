#!/usr/bin/env python3
"""Writes the templates of the fight's windows: the game-mode window ("GUI/Lobby/GameModeWindow")
and the combat results window with its row ("GUI/Battlefield/CombatResultWindow",
"GUI/Battlefield/CombatResultRecord") with the results' own atlas (content/skin/CombatResult.json:
the battle items' icons and the like and dislike icons). Run it and commit its output.

Layouts are for the 1280x720 interface; every text is a localization key (UILocalize) with its
English text as the label's default.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "templates")
SKIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "skin")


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
    # The face is the child "sprite", which the tutorial makes blink.
    return node("CloseBtn", pos, [collider((40, 40)), {"type": "UIButton", "fields": {"target": "AnimationContainer/CloseBtn/sprite"}}],
                [node("sprite", components=[sprite("Lobby", "Arrow", (40, 40), 2)]),
                 node("Lbl", components=label("x", (32, 36), 22, 3))])


# ---- the game-mode window ----

MODES = [
    ("PvE", "Against the computer", "Your tank and its allies against the computer's tanks.", 95),
    ("PvP", "Five against five", "Two teams of five players; take the enemy base or destroy every tank.", 5),
    ("BR", "Battle royale", "Ten players, every one for himself; the last tank standing wins.", -85),
]


def mode_row(key, title, description, y):
    chk_path = "AnimationContainer/%s_cont/%s_Chk/Checkmark" % (key, key)
    return node(key + "_cont", (0, y, 0), children=[
        # The row's frame, shown only while the tutorial makes it blink; first, so that a search
        # of the row by name finds it before the toggle's own check mark.
        node("Checkmark", (0, 0, 0), [sprite("Lobby", "Selected", (660, 84), 1, color="#00000000")]),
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


# ---- the combat results window ----

GOLD = "#f2c25a"
# Items the player did not use keep this tint over their icon: dark, yet still recognisable.
UNLIT = "#4a5260"
ATLAS = "CombatResult"
ROW_WIDTH = 1120
# Columns of a row and of the header: name, x, width, header key and its English text.
COLUMNS = [
    ("playerName", -360, 200, "CombatResult_Player", "Player"),
    ("tankName", -180, 150, "CombatResult_Tank", "Tank"),
    ("tankLevel", -85, 50, "CombatResult_Level", "Lvl"),
    ("killsCount", -30, 60, "CombatResult_Kills", "Kills"),
    ("dealDmgCount", 40, 80, "CombatResult_Damage", "Damage"),
    ("goldCount", 115, 80, "CombatResult_Money", "Silver"),
    ("baseCapturePoints", 180, 50, "CombatResult_Base", "Base"),
]
# The battle items in one line after the columns: the first one's x and the step between them.
ITEMS_X, ITEMS_STEP, ITEM_SIZE = 225, 24, 22

# The battle shop's ten items (100 to 109), each a shape and a sign of its own, told apart by
# colour as well, so that a row's lit items read at a glance.
ITEM_ICONS = [
    ("repair kit", {"color": "#d08a3a", "color2": "#9a5a1c", "radius": 5, "icon": "plus"}),
    ("shield", {"shape": "ellipse", "color": "#4a86c8", "border": "#d6e8ff", "borderWidth": 2, "icon": "check"}),
    ("speed boost", {"color": "#2fa894", "color2": "#1c7466", "radius": 5, "icon": "arrowRight"}),
    ("damage boost", {"color": "#c84040", "color2": "#8e2424", "radius": 5, "icon": "arrowUp"}),
    ("sight boost", {"shape": "ellipse", "color": "#8a5cc4", "icon": "dot", "iconInset": 0.3}),
    ("range boost", {"shape": "ellipse", "color": "#d0a030", "icon": "arrowRight"}),
    ("first aid kit", {"color": "#f0f0f0", "radius": 5, "border": "#d03030", "borderWidth": 1,
                       "icon": "plus", "iconColor": "#d03030"}),
    ("extra shot", {"color": "#6a7a8e", "color2": "#46525f", "radius": 5, "icon": "bars"}),
    ("smoke screen", {"shape": "ellipse", "color": "#b4bcc6", "color2": "#6e7884", "icon": "minus",
                      "iconColor": "#3a4048"}),
    ("flare", {"shape": "ellipse", "color": "#f07030", "border": "#ffe070", "borderWidth": 2, "icon": "dot",
               "iconColor": "#ffe070", "iconInset": 0.32}),
]


def item_sprite(number):
    return "BattleItem_%d" % (100 + number)


def result_atlas():
    sprites = {item_sprite(i): dict(style, iconColor=style.get("iconColor", "#ffffff"),
                                    iconInset=style.get("iconInset", 0.22), size=[ITEM_SIZE, ITEM_SIZE])
               for i, (_, style) in enumerate(ITEM_ICONS)}
    # Light discs: the button's colour for the own vote (green like, red dislike) tints them.
    sprites["Like"] = {"shape": "ellipse", "color": "#e8eef4", "border": "#6fcf7f", "borderWidth": 6,
                       "icon": "arrowUp", "iconColor": "#2f8a3e", "iconInset": 0.24, "size": [100, 100]}
    sprites["Dislike"] = {"shape": "ellipse", "color": "#e8eef4", "border": "#e07070", "borderWidth": 6,
                          "icon": "arrowDown", "iconColor": "#b03030", "iconInset": 0.24, "size": [100, 100]}
    with open(os.path.join(SKIN, ATLAS + ".json"), "w", encoding="utf-8") as f:
        json.dump({"sprites": sprites}, f, indent=1)
        f.write("\n")


def text(name, pos, value, size, font, color=None, align=None, key=None, active=True):
    return node(name, pos, label(value, size, font, 3, color=color, align=align, key=key), active=active)


def result_record():
    cells = [text(n, (x, 0, 0), "", (w, 30), 18, align="Left" if n == "playerName" else None)
             for n, x, w, _, _ in COLUMNS]
    items = [node("shopItem_%d" % i, (ITEMS_X + i * ITEMS_STEP, 0, 0),
                  components=[sprite(ATLAS, item_sprite(i), (ITEM_SIZE, ITEM_SIZE), 3, color=UNLIT)])
             for i in range(len(ITEM_ICONS))]

    def vote(kind, x, icon):
        # The button's colours go to the icon, so that the own vote shows on it.
        return node(kind, (x, 0, 0), children=[
            node(kind + "Icon", (0, 0, 0), [sprite(ATLAS, icon, (100, 100), 3)], scale=(0.3, 0.3, 1)),
            node(kind + "Btn", (0, 0, 0), [collider((34, 34)),
                                           {"type": "UIButton", "fields": {"target": "%s/%sIcon" % (kind, kind)}}]),
            text(kind + "Lbl", (24, 0, 0), "0", (24, 24), 16),
        ])

    write("GUI/Battlefield/CombatResultRecord", {
        "name": "CombatResultRecord", "layer": "UI",
        "components": [{"type": "CombatResultRecord"}],
        "children": [
            node("rowBG", components=[sprite("Default", "Row", (ROW_WIDTH, 28), 1)]),
            node("avaIcon", (-530, 0, 0), [sprite("Lobby", "avatar_0", (30, 30), 2), collider((30, 30))]),
            node("partyIcon", (-495, 0, 0), [sprite("Lobby", "Slot", (24, 24), 2)],
                 [text("partyNum", (0, 0, 0), "", (24, 24), 14)]),
        ] + cells + items + [
            text("deserterLbl", (-360, -12, 0), "deserter", (120, 14), 11, color="#e04040",
                 key="CombatResult_Deserter", active=False),
            vote("like", 480, "Like"),
            vote("dislike", 525, "Dislike"),
        ],
    })


def result_window():
    head = [
        text("resultStatus", (0, 265, 0), "", (500, 44), 36, key=None),
        text("resultStatusAdd", (0, 228, 0), "The base decided the battle", (500, 24), 18,
             key="CombatResultStatus_Base", active=False),
        text("friendFrags", (-300, 262, 0), "0", (120, 40), 34),
        text("friendFragsTitle", (-300, 232, 0), "destroyed", (160, 22), 16, key="CombatResult_FriendFrags"),
        text("enemyFrags", (300, 262, 0), "0", (120, 40), 34),
        text("enemyFragsTitle", (300, 232, 0), "lost", (160, 22), 16, key="CombatResult_EnemyFrags"),
        text("baseCaptureTitle", (0, 196, 0), "Bases", (200, 22), 16, color=GOLD, key="CombatResult_Bases"),
        text("selfBase", (-140, 172, 0), "Our base", (160, 22), 16, key="CombatResult_SelfBase"),
        text("selfBaseVal", (-40, 172, 0), "", (70, 22), 16),
        text("enemyBase", (60, 172, 0), "Enemy base", (160, 22), 16, key="CombatResult_EnemyBase"),
        text("enemyBaseVal", (160, 172, 0), "", (70, 22), 16),
    ]
    stats = []
    for i, (name, key, english) in enumerate([("expVal", "CombatResult_Exp", "Experience"),
                                              ("silverRewardVal", "CombatResult_Silver", "Silver"),
                                              ("timeVal", "CombatResult_Time", "Time"),
                                              ("roundsVal", "CombatResult_Rounds", "Rounds")]):
        x = -330 + i * 220
        stats.append(text(name.replace("Val", "Title"), (x, 140, 0), english, (200, 22), 16, color=GOLD, key=key))
        stats.append(text(name, (x, 114, 0), "", (200, 28), 22))
    headers = [text(n + "Head", (x, 80, 0), english, (w, 22), 15, color=GOLD,
                    align="Left" if n == "playerName" else None, key=key) for n, x, w, key, english in COLUMNS]
    items_middle = ITEMS_X + (len(ITEM_ICONS) - 1) * ITEMS_STEP // 2
    headers.append(text("itemsHead", (items_middle, 80, 0), "Items", (80, 22), 15, color=GOLD, key="CombatResult_Items"))
    lst = node("ListView", (0, 52, 0), [{"type": "UIPanel", "fields": {"depth": 22}}], [
        node("Grid", components=[{"type": "UIGrid", "fields": {"arrangement": "Horizontal", "cellWidth": ROW_WIDTH, "cellHeight": 30,
                                                               "maxPerLine": 1}}]),
    ])
    close = node("CloseBtn", (0, -290, 0), [collider((240, 48)), {"type": "UIButton"}], [
        node("sprite", components=[sprite("Lobby", "Play", (240, 48), 2)]),
        node("Lbl", components=label("Continue", (230, 44), 24, 3, key="CombatResult_Close")),
    ])
    write("GUI/Battlefield/CombatResultWindow", {
        "name": "CombatResultWindow", "layer": "UI",
        "components": [{"type": "UIPanel", "fields": {"depth": 20}}, {"type": "CombatResultWindow"}],
        "children": [node("AnimationContainer", components=[{"type": "WindowAnimation"}], children=[
            node("WindowPanel", components=[sprite("Frame", "Window", (ROW_WIDTH + 80, 660), 1),
                                            collider((ROW_WIDTH + 80, 660))]),
            node("Head", children=head),
        ] + stats + headers + [lst, close])],
    })


def main():
    game_mode_window()
    result_atlas()
    result_record()
    result_window()


if __name__ == "__main__":
    main()
