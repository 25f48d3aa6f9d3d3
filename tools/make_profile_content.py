#!/usr/bin/env python3
"""Writes the profile windows' templates and their sprite atlas (content/skin/Profile.json).

The own profile window (tabs: statistics, leaderboards, achievements), the statistics block it
shares with another player's profile window, a leaderboard row and an achievement row. Object
names are the ones the window code looks up. The layout is drawn for 720 lines and scaled by
SCALE to the interface root's 1080.

    python3 tools/make_profile_content.py
"""
from window_content import DIM, GOLD, TEXT, collider, kit, node, write

sprite, label, text = kit(atlas="Profile", font=20)
SCALE = 1.5  # the interface root is authored for 1080 lines, this layout for 720


def button(name, pos, size, depth, caption_key=None, sprite_name="Button", children=()):
    kids = list(children)
    if caption_key:
        kids.append(text("Lbl", (0, 0), (size[0] - 8, size[1] - 6), depth + 1, caption_key, font=20))
    return node(name, pos, [sprite(sprite_name, size, depth), collider(size),
                            {"type": "UIButton"}], kids)


# ---- the statistics block: header (avatar, name, platform, likes) and the block itself ----

def info_tab():
    totals = [("DestroyedTanks", "ProfileInfo_Destroyed"), ("DetectedTanks", "ProfileInfo_Detected"),
              ("DamagedTanks", "ProfileInfo_Damaged"), ("DamageGiven", "ProfileInfo_DamageGiven"),
              ("DamageReceived", "ProfileInfo_DamageReceived"), ("BattleRoyalStat", "ProfileInfo_BattleRoyal")]
    block = []
    for i, (name, key) in enumerate(totals):
        col, row = i % 2, i // 2
        x, y = -250 + col * 410, 150 - row * 38
        block.append(text(name + "Lbl", (x, y), (250, 30), 4, key, font=19, color=DIM, pivot="Left", alignment="Left"))
        block.append(text(name + "Val", (x + 370, y), (150, 30), 4, font=20, pivot="Right", alignment="Right"))
    columns = [("Battles", "ProfileInfo_Battles", 20), ("Wins", "ProfileInfo_Wins", 140),
               ("AvrgDmg", "ProfileInfo_AvrgDmg", 260), ("SurvivedInBattles", "ProfileInfo_Survived", 380),
               ("BasePoints", "ProfileInfo_BasePoints", 500)]
    block.append(node("TableBG", (150, -85), [sprite("TableBack", (830, 290), 2)]))
    head = [text("ClassLbl", (-250, 0), (200, 30), 4, "ProfileInfo_Class", font=18, color=GOLD, pivot="Left",
                 alignment="Left")]
    for name, key, x in columns:
        head.append(text(name + "Head", (x, 0), (118, 30), 4, key, font=17, color=GOLD))
    block.append(node("TableHead", (0, 35), children=head))
    lines = [("LightTanks", "TankClass_1"), ("MediumTanks", "TankClass_2"), ("HeavyTanks", "TankClass_3"),
             ("DestroyerTanks", "TankClass_4"), ("SPGTanks", "TankClass_5"), ("allTanks", "ProfileInfo_AllTanks")]
    for i, (name, key) in enumerate(lines):
        y = -5 - i * 38 - (10 if name == "allTanks" else 0)
        kids = [text("ClassName", (-250, 0), (220, 30), 4, key, font=19, pivot="Left", alignment="Left",
                     color=GOLD if name == "allTanks" else TEXT)]
        for cname, _, x in columns:
            kids.append(text(cname, (x, 0), (118, 30), 4, font=19))
        block.append(node(name, (0, y), children=kids))
    block.append(node("TotalLine", (150, -182), [sprite("Line", (800, 2), 3)]))

    header = [
        button("AvatarBG", (-430, 100), (150, 150), 2, sprite_name="AvatarFrame"),
        node("AvatarIcon", (-430, 100), [sprite("avatar_0", (130, 130), 4, atlas="Lobby")]),
        node("PlatformIcon", (-345, 165), [sprite("android_platform_ico", (40, 40), 5)]),
        text("MainPlayerName", (-430, -5), (260, 40), 4, font=26, color=GOLD),
        text("LikesCaption", (-430, -60), (260, 30), 4, "ProfileInfo_Likes", font=18, color=DIM),
        node("LikesBack", (-430, -95), [sprite("LikesBack", (240, 18), 3)]),
        node("progressGreenBG", (-430, -95), [sprite("LikesFill", (240, 18), 4, type="Filled", fillAmount=0.5)]),
        node("likeIcon", (-535, -130), [sprite("Like", (26, 26), 4)]),
        text("likeLbl", (-515, -130), (100, 30), 4, font=20, color="#63d471", pivot="Left", alignment="Left"),
        node("dislikeIcon", (-325, -130), [sprite("Dislike", (26, 26), 4)]),
        text("dislikeLbl", (-345, -130), (100, 30), 4, font=20, color="#e06060", pivot="Right", alignment="Right"),
        node("ProfileInfoBlock", (0, 0), children=block),
    ]
    return node("ProfileInfoTab", (0, -30), children=header)


# ---- a leaderboard row and the leaders tab ----

def leader_item():
    # The whole row is a button: a click opens that player's profile.
    return node("PvPLeaderItem", comps=[sprite("Row", (340, 74), 3), {"type": "UICollider", "fields": {"size": [340, 74]}},
                                        {"type": "UIButton"}], children=[
        node("lavr", (-140, 0), [sprite("lavr_gold", (44, 44), 4)]),
        text("Place", (-140, 0), (44, 30), 5, font=20, color="#1a1a1a"),
        node("AvatarIcon", (-82, 0), [sprite("avatar_0", (56, 56), 4, atlas="Lobby")]),
        text("PlayerName", (-45, 0), (170, 30), 4, font=19, pivot="Left", alignment="Left"),
        text("RankVal", (155, 0), (90, 30), 4, font=20, color=GOLD, pivot="Right", alignment="Right"),
    ])


def leaders_tab():
    cols = []
    for i, (name, key) in enumerate([("PvP1Leaders", "ProfileLeaders_1x1"), ("PvP2Leaders", "ProfileLeaders_3x3"),
                                     ("PvP3Leaders", "ProfileLeaders_7x7")]):
        cols.append(node(name, (-370 + 370 * i, 0), [sprite("Column", (356, 400), 2)], [
            text("ModeTitle", (0, 172), (320, 36), 4, key, font=24, color=GOLD),
            node("Grid", (0, 108), [{"type": "UIGrid", "fields": {"cellWidth": 340, "cellHeight": 84, "maxPerLine": 1}}]),
            text("PageLoading", (0, 20), (320, 36), 4, "ProfileWindow_Loading", font=20, color=DIM),
            button("PrevBtn", (-120, -168), (70, 44), 3, sprite_name="PageBtn",
                   children=[node("Arrow", comps=[sprite("ArrowLeft", (40, 30), 4)])]),
            text("PageInfo", (0, -168), (150, 32), 4, font=20),
            button("NextBtn", (120, -168), (70, 44), 3, sprite_name="PageBtn",
                   children=[node("Arrow", comps=[sprite("ArrowRight", (40, 30), 4)])]),
        ]))
    return node("LeadersTab", (0, -62), children=cols)


# ---- an achievement row and the achievements tab ----

def achievement_item():
    stars = [node("starBack" + str(k), (120 + 38 * k, 26), [sprite("StarBack", (32, 32), 4)]) for k in (1, 2, 3)]
    stars += [node("star" + str(k), (120 + 38 * k, 26), [sprite("Star", (32, 32), 5, type="Filled")]) for k in (1, 2, 3)]
    return node("AchievementItem", comps=[sprite("Row", (530, 104), 2), {"type": "UICollider", "fields": {"size": [530, 104]}},
                                          {"type": "AchievementItem"}], children=[
        text("AchivName", (-250, 28), (340, 30), 4, font=21, color=GOLD, pivot="Left", alignment="Left"),
        text("AchivDescText", (-250, -2), (340, 26), 4, font=16, color=DIM, pivot="Left", alignment="Left"),
        *stars,
        node("ProgressBG", (-80, -32), [sprite("BarBack", (340, 22), 3)], [
            node("progress", comps=[sprite("BarFill", (336, 18), 4, type="Filled")]),
            text("progressLbl", (0, 0), (330, 22), 5, font=16),
        ]),
        button("RewardBtn", (-80, -32), (200, 34), 3, "Achievement_TakeReward", sprite_name="TakeBtn"),
        node("AchivCompleted", (225, -30), [sprite("Completed", (34, 34), 4)]),
        node("rewardIcon", (130, -30), [sprite("Gold", (26, 26), 4, atlas="Lobby")]),
        text("rewardSum", (150, -30), (60, 30), 4, font=20, color=GOLD, pivot="Left", alignment="Left"),
    ])


def achievement_tab():
    return node("AchievementTab", (0, -62), children=[
        node("ScrollView", (0, 0), [{"type": "UIPanel", "fields": {"depth": 13, "clipping": "Clip", "clipSize": [1120, 430]}},
                                    {"type": "UICollider", "fields": {"size": [1120, 430]}},
                                    {"type": "UIScrollView", "fields": {"movement": "Vertical"}}], [
            node("Grid", (-276, 157), [{"type": "UIGrid", "fields": {"cellWidth": 552, "cellHeight": 112, "maxPerLine": 2,
                                                                     "sorting": "Custom"}}]),
        ]),
    ])


# ---- the windows ----

def window_frame(name, size, title_key, children, tabs=()):
    w, h = size
    kids = [node("Background", comps=[sprite("Panel", size, 1, atlas="Lobby"),
                                      {"type": "UICollider", "fields": {"size": list(size)}}]),
            text("WindowTitle", (0, h // 2 - 30), (600, 44), 3, title_key, font=32, color=GOLD),
            button("CloseBtn", (w // 2 - 36, h // 2 - 36), (48, 48), 3, sprite_name="Close")]
    kids += list(tabs) + list(children)
    return node(name, comps=[{"type": "UIPanel", "fields": {"depth": 12}}, {"type": name}], children=[
        node("AnimationContainer", comps=[{"type": "WindowAnimation"}], children=kids)])


def profile_window():
    tabs = []
    for i, (name, key, icon) in enumerate([("InfoTabChk", "ProfileWindow_InfoTab", "TabInfo"),
                                           ("LeadersTabChk", "ProfileWindow_LeadersTab", "TabLeaders"),
                                           ("AchievementTabChk", "ProfileWindow_AchievementsTab", "TabAchievements")]):
        tabs.append(node(name, (-330 + 330 * i, 200), [
            sprite("Tab", (310, 52), 2), {"type": "UICollider", "fields": {"size": [310, 52]}},
            {"type": "UIToggle", "fields": {"group": 81, "checkmark": "AnimationContainer/" + name + "/Checked"}}], [
            node("Checked", comps=[sprite("TabOn", (310, 52), 3)]),
            node("TabIcon", (-120, 0), [sprite(icon, (34, 34), 5)]),
            text("Lbl", (20, 0), (230, 40), 5, key, font=22),
        ]))
    body = [leaders_tab(), achievement_tab(),
            text("Loading", (0, -40), (400, 50), 6, "ProfileWindow_Loading", font=28, color=DIM)]
    return window_frame("ProfileWindow", (1180, 580), "ProfileWindow_InfoTitle", body, tabs)


def player_profile_window():
    body = [node("bg", (0, 20)),
            text("Loading", (0, -20), (400, 50), 6, "ProfileWindow_Loading", font=28, color=DIM)]
    return window_frame("PlayerProfileWindow", (1180, 530), "PlayerProfileWindow_Title", body)


SKIN = {
    "Tab": {"color": "#2a3a52", "radius": 10, "border": "#5d7a96", "borderWidth": 1},
    "TabOn": {"color": "#3d5578", "color2": "#2e4260", "radius": 10, "border": GOLD, "borderWidth": 2},
    "TabInfo": {"shape": "ellipse", "color": "#4a7db3", "icon": "bars", "iconColor": "#ffffff", "iconInset": 0.25},
    "TabLeaders": {"shape": "ellipse", "color": "#c0702a", "icon": "arrowUp", "iconColor": "#ffffff", "iconInset": 0.25},
    "TabAchievements": {"shape": "ellipse", "color": "#c9962a", "icon": "check", "iconColor": "#ffffff", "iconInset": 0.25},
    "Button": {"color": "#3a4f6e", "color2": "#2a3a52", "radius": 8, "border": "#8fa8cc", "borderWidth": 1},
    "TakeBtn": {"color": "#c0702a", "color2": "#8a4a16", "radius": 8, "border": GOLD, "borderWidth": 2},
    "PageBtn": {"color": "#3a4f6e", "color2": "#2a3a52", "radius": 8, "border": "#8fa8cc", "borderWidth": 1},
    "ArrowLeft": {"color": "#00000000", "icon": "arrowLeft", "iconColor": "#ffffff", "iconInset": 0.1},
    "ArrowRight": {"color": "#00000000", "icon": "arrowRight", "iconColor": "#ffffff", "iconInset": 0.1},
    "Close": {"shape": "ellipse", "color": "#8a2b2b", "border": "#e0a0a0", "borderWidth": 2, "icon": "cross",
              "iconColor": "#ffffff", "iconInset": 0.3},
    "Column": {"color": "#18222f", "radius": 10, "border": "#3c5068", "borderWidth": 1},
    "Row": {"color": "#26344a", "color2": "#1e2a3c", "radius": 8, "border": "#3c5068", "borderWidth": 1},
    "TableBack": {"color": "#18222f", "radius": 10, "border": "#3c5068", "borderWidth": 1},
    "Line": {"color": "#5d7a96"},
    "AvatarFrame": {"shape": "ellipse", "color": "#101820", "border": GOLD, "borderWidth": 3},
    "LikesBack": {"color": "#b34a4a", "radius": 6},
    "LikesFill": {"color": "#63d471", "color2": "#3a9c4a", "radius": 6},
    "Like": {"shape": "ellipse", "color": "#3a9c4a", "icon": "plus", "iconColor": "#ffffff", "iconInset": 0.25},
    "Dislike": {"shape": "ellipse", "color": "#b34a4a", "icon": "minus", "iconColor": "#ffffff", "iconInset": 0.25},
    "BarBack": {"color": "#0d141b", "radius": 6, "border": "#4b6580", "borderWidth": 1},
    "BarFill": {"color": "#4a8fd4", "color2": "#2f6aa6", "radius": 6},
    "Star": {"shape": "ellipse", "color": "#ffd45a", "color2": "#c9962a"},
    "StarBack": {"shape": "ellipse", "color": "#2a3442", "border": "#7f6a3a", "borderWidth": 2},
    "Completed": {"shape": "ellipse", "color": "#3a9c4a", "icon": "check", "iconColor": "#ffffff", "iconInset": 0.2},
    "lavr_gold": {"shape": "ellipse", "color": "#ffd45a", "color2": "#c9962a", "border": "#8a6414", "borderWidth": 2},
    "lavr_silver": {"shape": "ellipse", "color": "#e4e8ee", "color2": "#9aa3ae", "border": "#5f6873", "borderWidth": 2},
    "lavr_bronz": {"shape": "ellipse", "color": "#d9925a", "color2": "#9c5e2e", "border": "#6b3c17", "borderWidth": 2},
    # Platform marks: a coloured disc per platform family.
    "winPC_platform_ico": {"size": [60, 60], "color": "#2f7fd0", "radius": 6, "icon": "bars", "iconColor": "#ffffff"},
    "win_platform_ico": {"size": [60, 60], "color": "#3aa0e0", "radius": 6, "icon": "bars", "iconColor": "#ffffff"},
    "vk_web_platform_ico": {"size": [60, 60], "color": "#4a76a8", "radius": 6, "icon": "dot", "iconColor": "#ffffff"},
    "android_platform_ico": {"size": [60, 60], "shape": "ellipse", "color": "#78c257", "icon": "dot", "iconColor": "#ffffff"},
    "apple_platform_ico": {"size": [60, 60], "shape": "ellipse", "color": "#b0b0b0", "icon": "dot", "iconColor": "#ffffff"},
    "facebook_platform_ico": {"size": [60, 60], "color": "#3b5998", "radius": 6, "icon": "plus", "iconColor": "#ffffff"},
    "steam_platform_ico": {"size": [60, 60], "shape": "ellipse", "color": "#1b2838", "border": "#66c0f4", "borderWidth": 2,
                           "icon": "dot", "iconColor": "#66c0f4"},
    "kartridge_platform_ico": {"size": [60, 60], "color": "#e0553a", "radius": 6, "icon": "arrowRight", "iconColor": "#ffffff"},
}


def scaled(n):
    """The tree with every position, size, font size, grid cell and clip scaled by SCALE."""
    def num(v):
        r = v * SCALE
        return int(round(r)) if float(r).is_integer() or isinstance(v, int) else r
    if "transform" in n:
        n["transform"]["position"] = [num(v) for v in n["transform"]["position"]]
    for c in n.get("components", []):
        f = c.get("fields", {})
        for key in ("size", "clipSize"):
            if key in f:
                f[key] = [num(v) for v in f[key]]
        for key in ("fontSize", "cellWidth", "cellHeight"):
            if key in f:
                f[key] = num(f[key])
    for child in n.get("children", []):
        scaled(child)
    return n


def main():
    write("templates/GUI/Lobby/ProfileWindow.json", scaled(profile_window()))
    write("templates/GUI/Lobby/ProfileInfoTab.json", scaled(info_tab()))
    write("templates/GUI/Lobby/PvPLeaderItem.json", scaled(leader_item()))
    write("templates/GUI/Lobby/AchieventItem.json", scaled(achievement_item()))
    write("templates/GUI/Lobby/PlayerProfileWindow.json", scaled(player_profile_window()))
    write("skin/Profile.json", {"sprites": SKIN})


if __name__ == "__main__":
    main()
