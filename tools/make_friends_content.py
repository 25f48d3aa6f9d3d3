#!/usr/bin/env python3
"""Writes the friends and party panel's templates and their sprite atlas (content/skin/Friends.json).

The panel lies along the bottom of the lobby screen, between the hangar and the play button: a
switch between the friends page and the party page, the friends page with its slots, page
buttons and page label, the party page with three member slots and the party's bonuses. Object
names are the ones the panel and item code looks up. Positions are in the lobby screen's units
(720 lines).

    python3 tools/make_friends_content.py
"""
from window_content import DIM, GOLD, collider, kit, node, write

sprite, _, text = kit(atlas="Friends", font=14)

FRIEND_CELL = (62, 72)
PARTY_CELL = (124, 72)
PANEL_WIDTH = 620  # the limits: 240 of borders and six friend slots
PANEL_HEIGHT = 78


def button(name, pos, size, depth, sprite_name, children=(), atlas="Friends"):
    return node(name, pos, [sprite(sprite_name, size, depth, atlas=atlas), collider(size), {"type": "UIButton"}],
                children)


# ---- the slots ----

def friend_item():
    w, h = FRIEND_CELL[0] - 2, FRIEND_CELL[1] - 2
    info = node("FriendInfo", comps=[sprite("Item", (w, h), 2), collider((w, h)), {"type": "UIButton"}], children=[
        node("photo", (0, 10), [{"type": "UITexture", "fields": {"size": [36, 36], "depth": 4}}], active=False),
        text("nameLbl", (0, -24), (w - 2, 16), 4, font=12),
        node("statusIcon", (22, 26), [sprite("Lamp", (10, 10), 6)]),
        node("socNetworkIcon", (-21, 25), [sprite("winPC", (14, 14), 6)]),
        node("favoriteIcon", (22, -6), [sprite("Favorite", (12, 12), 6)], active=False),
    ])
    return node("FriendItem", comps=[{"type": "FriendItem"}], children=[
        node("emptyItem", comps=[sprite("Empty", (w, h), 2)]),
        node("avaIcon", (0, 10), [sprite("avatar_0", (36, 36), 3, atlas="Lobby")]),
        info,
    ])


def party_item():
    w, h = PARTY_CELL[0] - 2, PARTY_CELL[1] - 2
    info = node("FriendInfo", comps=[sprite("Item", (w, h), 2), collider((w, h)), {"type": "UIButton"}], children=[
        node("photo", (-40, 6), [{"type": "UITexture", "fields": {"size": [38, 38], "depth": 4}}], active=False),
        text("nameLbl", (20, 20), (76, 18), 4, font=12, alignment="Left"),
        text("tankName", (20, 0), (76, 16), 4, font=12, color=DIM, alignment="Left"),
        text("levelLbl", (20, -18), (76, 16), 4, font=12, color=GOLD, alignment="Left"),
        node("statusIcon", (-58, 28), [sprite("Lamp", (10, 10), 6)]),
        node("socNetworkIcon", (-22, 26), [sprite("winPC", (14, 14), 6)]),
        node("lavrIcon", (-40, -24), [sprite("Leader", (20, 14), 6)], active=False),
    ])
    return node("PartyItem", comps=[{"type": "PartyItem"}], children=[
        node("emptyItem", comps=[sprite("Empty", (w, h), 2)]),
        node("avaIcon", (-40, 6), [sprite("avatar_0", (38, 38), 3, atlas="Lobby")]),
        info,
    ])


# ---- the panel ----

def panel():
    left = -PANEL_WIDTH // 2
    grid_x = left + 120 + FRIEND_CELL[0] // 2
    friends = node("FriendsPanel", children=[
        node("FriendsPanelBg", (left, 0), [sprite("Panel", (PANEL_WIDTH, PANEL_HEIGHT), 1, pivot="Left")]),
        button("FriendPrevBtn", (left + 100, 0), (30, 56), 3, "Arrow",
               [node("Arrow", comps=[sprite("ArrowLeft", (22, 22), 4)])]),
        node("FriendItemsGrid", (grid_x, 0),
             [{"type": "UIGrid", "fields": {"cellWidth": FRIEND_CELL[0], "cellHeight": FRIEND_CELL[1]}}]),
        button("FriendNextBtn", (PANEL_WIDTH // 2 - 100, 0), (30, 56), 3, "Arrow",
               [node("Arrow", comps=[sprite("ArrowRight", (22, 22), 4)])]),
        text("PageLabel", (PANEL_WIDTH // 2 - 45, 0), (60, 24), 3, font=16, color=DIM),
    ])
    party = node("PartyPanel", active=False, children=[
        node("PartyPanelBg", comps=[sprite("Panel", (PANEL_WIDTH, PANEL_HEIGHT), 1)]),
        node("PartyItemsGrid", (left + 100 + PARTY_CELL[0] // 2, 0),
             [{"type": "UIGrid", "fields": {"cellWidth": PARTY_CELL[0], "cellHeight": PARTY_CELL[1]}}]),
        text("partyBonusExpLbl", (218, 16), (64, 20), 3, "PartyBonus_Exp", font=12, color=DIM, alignment="Left"),
        text("partyBonusExpVal", (277, 16), (48, 20), 3, font=15, color=GOLD, alignment="Left"),
        text("partyBonusSilverLbl", (218, -14), (64, 20), 3, "PartyBonus_Silver", font=12, color=DIM, alignment="Left"),
        text("partyBonusSilverVal", (277, -14), (48, 20), 3, font=15, color=GOLD, alignment="Left"),
    ])
    switch = node("FriendsPartyChk", (left + 42, 0),
                  [sprite("Switch", (72, 60), 3), collider((72, 60)),
                   {"type": "UIToggle", "fields": {"value": True}}],
                  [text("ToPartyLbl", (0, 0), (68, 24), 4, "FriendsPanel_ToParty", font=14),
                   text("ToFriendsLbl", (0, 0), (68, 24), 4, "FriendsPanel_ToFriends", font=14)])
    return node("FriendsPartyPanel", (10, -321), [{"type": "UIPanel", "fields": {"depth": 5}}, {"type": "FriendsPartyPanel"}],
                [node("FriendsPanelLimits", comps=[{"type": "UIWidget", "fields": {"size": [PANEL_WIDTH, PANEL_HEIGHT]}}]),
                 friends, party, switch])


# ---- the atlas ----

def atlas():
    icon = {"shape": "ellipse", "borderWidth": 1, "border": "#0d141b"}

    def platform(color, glyph=None):
        s = dict(icon, color=color)
        if glyph:
            s.update(icon=glyph, iconColor="#ffffff", iconInset=0.25)
        return s

    return {"sprites": {
        "Panel": {"color": "#1f2b3d", "color2": "#152030", "radius": 10, "border": "#c8913f", "borderWidth": 2},
        "Item": {"color": "#34445e", "color2": "#27354b", "radius": 6, "border": "#7f93b5", "borderWidth": 1},
        "Empty": {"color": "#101820", "radius": 6, "border": "#3d4b5e", "borderWidth": 1},
        "Switch": {"color": "#3a4f6e", "color2": "#2a3a52", "radius": 8, "border": "#8fa8cc", "borderWidth": 1},
        "Arrow": {"color": "#3a4f6e", "radius": 6, "border": "#8fa8cc", "borderWidth": 1},
        "ArrowLeft": {"color": "#00000000", "icon": "arrowLeft", "iconColor": "#e6eef6", "iconInset": 0.1},
        "ArrowRight": {"color": "#00000000", "icon": "arrowRight", "iconColor": "#e6eef6", "iconInset": 0.1},
        "Lamp": {"shape": "ellipse", "color": "#ffffff", "border": "#0d141b", "borderWidth": 1},
        "Favorite": {"shape": "ellipse", "color": GOLD, "icon": "plus", "iconColor": "#5a3c08", "iconInset": 0.2},
        "Leader": {"color": GOLD, "color2": "#c9962a", "radius": 4, "icon": "arrowUp", "iconColor": "#5a3c08",
                   "iconInset": 0.15},
        # The platforms' icons, one colour each.
        "winPC": platform("#5d7a96"),
        "vkontakte": platform("#4a76a8"),
        "facebook": platform("#3b5998"),
        "kong": platform("#c9322b"),
        "steam": platform("#1b2838", "dot"),
        "googleplay": platform("#34a853"),
        "apple": platform("#a2aaad"),
        "microsoft": platform("#00a4ef", "bars"),
    }}


def main():
    write("templates/GUI/Lobby/FriendsPartyPanel.json", panel())
    write("templates/GUI/Lobby/FriendItem.json", friend_item())
    write("templates/GUI/Lobby/PartyItem.json", party_item())
    write("skin/Friends.json", atlas())


if __name__ == "__main__":
    main()
