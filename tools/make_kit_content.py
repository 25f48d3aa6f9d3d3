#!/usr/bin/env python3
"""Writes the combat kit's, skills' and special offer's content: the "Kit" sprite atlas (icons of
the consumables and skills drawn from the skin's shapes) and the window templates
GUI/Lobby/{ConsumesWindow, ShopConsumeItem, Consumes_Camera, SkillsWindow, SkillItem,
SpecialOfferWindow, OfferItem}. Run from the repository root; the output is committed."""
from window_content import collider, write


# ---- the atlas ----

def icon(color, color2, glyph, glyph_color="#ffffff", shape="rect", inset=0.22):
    s = {"color": color, "color2": color2, "radius": 10, "border": "#f2e6c8", "borderWidth": 2,
         "icon": glyph, "iconColor": glyph_color, "iconInset": inset, "size": [64, 64]}
    if shape == "ellipse":
        s["shape"] = "ellipse"
        del s["radius"]
    return s


CONSUMES = {
    "icon_200_2bullets": icon("#c0702a", "#7a4216", "bars"),
    "icon_200_speed": icon("#2a8cc0", "#16557a", "arrowRight"),
    "icon_200_tool_small": icon("#3f9c4a", "#255c2c", "plus", inset=0.32),
    "icon_200_tool_box": icon("#3f9c4a", "#255c2c", "plus", inset=0.24),
    "icon_200_tool_big": icon("#5cc46a", "#2f7a38", "plus", inset=0.16),
    "icon_200_tool_super": icon("#8ae070", "#3f8a2c", "plus", "#fff3a0", inset=0.12),
    "icon_200_bullet_small": icon("#a8443a", "#682722", "arrowUp", inset=0.32),
    "icon_200_bullet": icon("#b8483a", "#702a22", "arrowUp", inset=0.24),
    "icon_200_bullet_cool": icon("#d0503a", "#7a2c20", "arrowUp", inset=0.16),
    "icon_200_bullet_super_cool": icon("#e8603a", "#8a3418", "arrowUp", "#fff3a0", inset=0.12),
    "icon_200_periscope": icon("#3a6ab8", "#223f70", "dot", inset=0.3),
    "icon_200_radar_range": icon("#7a4ab8", "#452a6b", "dot", inset=0.18),
    "icon_200_shooting_range": icon("#b89a3a", "#6b5822", "arrowUp", inset=0.2),
    "icon_200_armor": icon("#6b7a8a", "#3c4650", "minus", inset=0.2),
    "radar_range_premium": icon("#c9962a", "#7a5a14", "dot", "#5a2a8a", inset=0.18),
    "speed_premium": icon("#c9962a", "#7a5a14", "arrowRight", "#16557a"),
}

SKILL_GLYPHS = ["arrowUp", "plus", "dot", "bars", "check", "arrowRight", "minus", "cross"]
SKILL_COLOURS = [("#c0702a", "#7a4216"), ("#2a8cc0", "#16557a"), ("#3f9c4a", "#255c2c"), ("#a8443a", "#682722"),
                 ("#7a4ab8", "#452a6b")]
SKILLS = {}
for n in range(1, 21):
    c1, c2 = SKILL_COLOURS[(n - 1) % len(SKILL_COLOURS)]
    SKILLS["skill_%d" % n] = icon(c1, c2, SKILL_GLYPHS[(n - 1) % len(SKILL_GLYPHS)], shape="ellipse",
                                  inset=0.26)

OTHER = {
    "button_icon": {"color": "#101820", "radius": 10, "border": "#6b6b6b", "borderWidth": 2},
    "button_icon_hover": {"color": "#1d2a38", "radius": 10, "border": "#f2c25a", "borderWidth": 3},
    "card_bg": {"color": "#34445e", "color2": "#27354b", "radius": 8, "border": "#7f93b5", "borderWidth": 1},
    "offer_bg": {"color": "#27354b", "radius": 8, "border": "#5d7a96", "borderWidth": 1},
    "offer_frame": {"color": "#243241", "color2": "#182230", "radius": 12, "border": "#c8913f", "borderWidth": 2},
    "skill_bg": {"shape": "ellipse", "color": "#101820", "border": "#8fa8cc", "borderWidth": 2},
    "avatar_empty": {"shape": "ellipse", "color": "#2a2a2a", "border": "#555555", "borderWidth": 2},
    "arrow": {"color": "#00000000", "icon": "arrowRight", "iconColor": "#ffffff", "iconInset": 0.0},
    "arrow_hover": {"color": "#00000000", "icon": "arrowRight", "iconColor": "#f2c25a", "iconInset": 0.0},
    "laurel": {"shape": "ellipse", "color": "#00000000", "border": "#f2c25a", "borderWidth": 4},
    "slot_selected": {"color": "#00000000", "radius": 12, "border": "#f2c25a", "borderWidth": 4},
    "selection": {"color": "#00000000", "radius": 10, "border": "#63d471", "borderWidth": 3},
    "icon_gold": {"shape": "ellipse", "color": "#ffd45a", "color2": "#c9962a", "border": "#8a6414", "borderWidth": 2},
    "icon_silver": {"shape": "ellipse", "color": "#e4e8ee", "color2": "#9aa3ae", "border": "#5f6873", "borderWidth": 2},
    "lamp": {"shape": "ellipse", "color": "#63d471", "border": "#2a5a30", "borderWidth": 1},
    "lamp_off": {"shape": "ellipse", "color": "#3a3a3a", "border": "#202020", "borderWidth": 1},
    "switch_bg": {"color": "#101820", "radius": 14, "border": "#5d7a96", "borderWidth": 2},
    "switch_knob": {"shape": "ellipse", "color": "#ffd45a", "color2": "#c9962a"},
    "switch_knob_off": {"shape": "ellipse", "color": "#e4e8ee", "color2": "#9aa3ae"},
    "scroll_back": {"color": "#0d141b", "radius": 5, "border": "#4b6580", "borderWidth": 1},
    "scroll_thumb": {"color": "#8fa8cc", "radius": 5},
}

write("skin/Kit.json", {"sprites": {**CONSUMES, **SKILLS, **OTHER}})


# ---- template helpers ----

def node(name, pos=None, comps=(), children=(), active=True):
    n = {"name": name, "layer": "UI"}
    if not active:
        n["active"] = False
    if pos is not None:
        n["transform"] = {"position": [pos[0], pos[1], 0]}
    if comps:
        n["components"] = list(comps)
    if children:
        n["children"] = list(children)
    return n


def sprite(name, size, depth, atlas="Kit", color=None):
    f = {"atlas": atlas, "spriteName": name, "size": list(size), "depth": depth}
    if color:
        f["color"] = color
    return {"type": "UISprite", "fields": f}


def label(text, size, font, depth, color="#e6eef6", key=None, align=None, bold=False):
    f = {"text": text, "fontSize": font, "size": list(size), "depth": depth, "color": color}
    if align:
        f["alignment"] = align
    if bold:
        f["fontStyle"] = "Bold"
    out = [{"type": "UILabel", "fields": f}]
    if key:
        out.append({"type": "UILocalize", "fields": {"key": key}})
    return out


def button_node(name, pos, size, text_key, text, depth, style="Button"):
    # The tutorial blinks a button's "sprite" child.
    return node(name, pos, [collider(size), {"type": "UIButton"}],
                [node("sprite", None, [sprite(style, size, depth, atlas="Frame")]),
                 node("Lbl", None, label(text, (size[0] - 10, size[1] - 8), 24, depth + 1, key=text_key))])


def close_button(depth):
    return node("CloseBtn", None, [collider((44, 44)), {"type": "UIButton"}],
                [node("sprite", None, [sprite("ButtonRed", (44, 44), depth, atlas="Frame")]),
                 node("Lbl", None, label("X", (40, 40), 24, depth + 1, bold=True))])


def window(name, comp, size, children, depth=20):
    w, h = size
    close = close_button(depth + 4)
    close["transform"] = {"position": [w / 2 - 30, h / 2 - 30, 0]}
    return node(name, None, [{"type": "UIPanel", "fields": {"depth": depth}}, {"type": comp}],
                [node("AnimationContainer", None, (), [
                    node(name + "_bg", None, [sprite("Window", size, 1, atlas="Frame"), collider(size)]
                         + ([{"type": "KitDragArea"}] if name == "ConsumesWindow" else [])),
                    *children, close])])


# ---- the kit window ----

def kit_slot(i):
    path = "AnimationContainer/ConsumesPanel/ConsumeItem_%d/Checkmark" % i
    return node("ConsumeItem_%d" % i, (-125 + 125 * i, 0),
                [collider((110, 110)), {"type": "UIToggle", "fields": {"checkmark": path, "group": 41}}],
                [node("Background", None, [sprite("button_icon", (110, 110), 3)]),
                 node("icon", None, [sprite("icon_200_armor", (84, 84), 4)], active=False),
                 node("Checkmark", None, [sprite("slot_selected", (118, 118), 5)])])


consumes_window = window("ConsumesWindow", "ConsumesWindow", (1180, 660), [
    node("TitleLbl", (0, 292), label("Combat kit", (600, 44), 32, 3, "#f2c25a", key="ConsumesWindow_Title", bold=True)),
    node("TankNameTitleLbl", (-300, 230), label("", (460, 40), 28, 3, "#ffffff")),
    node("ConsumesPanel", (-300, 110), (), [
        node("SlotsFrame", None, [sprite("Panel", (410, 150), 2, atlas="Lobby")]),
        *[kit_slot(i) for i in range(3)]]),
    node("KitHint", (-300, 10), label("Pick a slot, then a consumable", (460, 30), 18, 3, "#9fb3c8",
                                       key="ConsumesWindow_Hint")),
    node("AutoRechargeChk", (-430, -60),
         [collider((300, 44)), {"type": "UIToggle", "fields": {"checkmark": "AnimationContainer/AutoRechargeChk/Checkmark"}}],
         [node("Box", (-130, 0), [sprite("Checkbox", (34, 34), 3, atlas="Default")]),
          node("LampOff", (-130, 0), [sprite("lamp_off", (18, 18), 4)]),
          node("Checkmark", (-130, 0), [sprite("Checkmark", (34, 34), 5, atlas="Default")]),
          node("Lbl", (30, 0), label("Refill automatically", (270, 36), 22, 3, key="ConsumesWindow_AutoRefill",
                                     align="Left"))]),
    node("TotalsLbl", (-300, -120), label("To buy:", (460, 30), 20, 3, "#9fb3c8", key="ConsumesWindow_Total")),
    node("silverIcon", (-470, -165), [sprite("icon_silver", (32, 32), 3)]),
    node("silverTotal", (-370, -165), label("0", (170, 36), 26, 3, "#c9a8ff", align="Left")),
    node("goldIcon", (-250, -165), [sprite("icon_gold", (32, 32), 3)]),
    node("goldTotal", (-150, -165), label("0", (170, 36), 26, 3, "#ffd45a", align="Left")),
    button_node("OkBtn", (-300, -255), (260, 64), "ConsumesWindow_Ok", "OK", 3),
    node("ConsumesCameraBorders", (250, -25), (), [node("TopLeftBorder", (-300, 260)),
                                                  node("BottomRightBorder", (300, -260))]),
    node("ConsumesListGrid", None, [{"type": "UIGrid", "fields": {"arrangement": "Vertical", "cellWidth": 600,
                                                                  "cellHeight": 104}}]),
    node("ConsumesListScrollBar", (572, -25),
         [sprite("scroll_back", (14, 520), 3), collider((14, 520)),
          {"type": "UIScrollBar", "fields": {"foreground": "AnimationContainer/ConsumesListScrollBar/Thumb",
                                             "direction": "TopToBottom", "barSize": 0.4}}],
         [node("Thumb", None, [sprite("scroll_thumb", (14, 120), 4), collider((14, 120))])], active=False),
    node("LoadingStatus", (250, -25), label("Loading...", (400, 40), 28, 3, "#9fb3c8", key="LoadingStatus"),
         active=False),
])
write("templates/GUI/Lobby/ConsumesWindow.json", consumes_window)

write("templates/GUI/Lobby/Consumes_Camera.json", node("Consumes_Camera", None, [
    {"type": "UIPanel", "fields": {"depth": 24, "clipping": "Clip", "clipSize": [600, 520]}},
    collider((600, 520)), {"type": "HangarCamera"}]))

card = node("ShopConsumeItem", None, [collider((590, 98)), {"type": "UIButton"}, {"type": "ShopConsumeItem"}], [
    node("item_bg", None, [sprite("card_bg", (590, 98), 1)]),
    node("selection", None, [sprite("selection", (596, 102), 6)], active=False),
    node("icon_bg", (-245, 0), [sprite("button_icon", (84, 84), 2)]),
    node("icon", (-245, 0), [sprite("icon_200_armor", (66, 66), 3)]),
    node("ItemName", (-55, 24), label("", (290, 34), 22, 3, "#f2c25a", align="Left", bold=True)),
    node("ItemDescription", (-55, -18), label("", (290, 50), 16, 3, "#c8d4e0", align="Left")),
    node("StockCaption", (140, 28), label("In stock", (110, 24), 15, 3, "#9fb3c8", key="ConsumesWindow_InStock")),
    node("InStockCount", (140, 4), label("0", (110, 30), 24, 3, "#ffffff", bold=True)),
    # Under the stock count and clear of the price switch to its right: two short lines at most.
    node("RemoveLbl", (138, -32), label("", (96, 32), 13, 3, "#ff9a7a"), active=False),
    node("CostChk", (245, 0), [collider((110, 80)), {"type": "UIToggle", "fields": {"checkmark": "CostChk/SwitcherOn"}}], [
        node("Background", (0, 0), [sprite("switch_bg", (64, 30), 2)]),
        node("SwitcherOff", (-16, 0), [sprite("switch_knob_off", (24, 24), 3)]),
        node("SwitcherOn", (16, 0), [sprite("switch_knob", (24, 24), 4)]),
        node("LampL", (-40, 28), [sprite("icon_silver", (16, 16), 3)]),
        node("LampR", (40, 28), [sprite("icon_gold", (16, 16), 3)]),
        node("LabelL", (-30, -28), label("", (60, 22), 15, 3, "#e4e8ee")),
        node("LabelR", (30, -28), label("", (60, 22), 15, 3, "#ffd45a"))]),
])
write("templates/GUI/Lobby/ShopConsumeItem.json", card)


# ---- the skills window ----

skills_window = window("SkillsWindow", "SkillsWindow", (1180, 660), [
    node("TitleLbl", (0, 292), label("Skills", (600, 44), 32, 3, "#f2c25a", key="SkillsWindow_Title", bold=True)),
    node("TankNameTitleLbl", (-220, 240), label("", (600, 40), 28, 3, "#ffffff")),
    node("Table", (-480, 150), [{"type": "UIGrid", "fields": {"arrangement": "Horizontal", "cellWidth": 130,
                                                             "cellHeight": 130, "maxPerLine": 5}}]),
    node("LoadingStatus", (-220, -40), label("Loading...", (400, 40), 28, 3, "#9fb3c8", key="LoadingStatus"),
         active=False),
    node("PointsCaption", (380, 240), label("Skill points:", (220, 34), 22, 3, "#9fb3c8",
                                            key="SkillsWindow_Points", align="Right")),
    node("PointsCount", (520, 240), label("", (70, 34), 26, 3, "#ffd45a", bold=True)),
    node("DetailsInfo", (400, 40), (), [
        node("DetailsFrame", (0, -20), [sprite("Panel", (330, 420), 2, atlas="Lobby")]),
        node("SkillName", (0, 160), label("", (300, 36), 24, 3, "#f2c25a", bold=True)),
        node("SkillDescription", (0, 90), label("", (300, 90), 17, 3, "#c8d4e0")),
        node("SkillCur", (-60, 20), label("Now:", (160, 30), 20, 3, "#9fb3c8", key="SkillsWindow_Current",
                                          align="Left")),
        node("SkillCurVal", (70, 20), label("", (140, 30), 22, 3, "#ffffff")),
        node("UpgradeCont", (0, -60), (), [
            node("NextCaption", (-60, 40), label("Next:", (160, 30), 20, 3, "#9fb3c8", key="SkillsWindow_Next",
                                                 align="Left")),
            node("SkillNextVal", (70, 40), label("", (140, 30), 22, 3, "#63d471")),
            node("UpgradeWarning", (0, 0), label("", (300, 40), 15, 3, "#ff9a7a"), active=False),
            button_node("SkillUpgradeBtn", (0, -70), (240, 60), "SkillsWindow_Upgrade", "Upgrade", 3)]),
    ]),
    button_node("SkillsResetBtn", (400, -260), (240, 60), "SkillsWindow_Reset", "Reset skills", 3, "ButtonRed"),
])
write("templates/GUI/Lobby/SkillsWindow.json", skills_window)

write("templates/GUI/Lobby/SkillItem.json", node("SkillItem", None, [collider((112, 112)), {"type": "UIButton"},
                                                                     {"type": "SkillItem"}], [
    node("Selection", None, [sprite("selection", (118, 118), 6)], active=False),
    node("Lavr", None, [sprite("laurel", (112, 112), 5)], active=False),
    node("SkillItemBG", None, [sprite("skill_bg", (104, 104), 2)]),
    node("SkillIcon", None, [sprite("skill_1", (78, 78), 3)]),
    node("NextIcon", (64, 0), [sprite("arrow", (18, 22), 3)]),
    node("SkillLevelLbl", (0, -46), label("", (80, 24), 17, 7, "#ffffff", bold=True)),
]))


# ---- the special offer ----

def offer_slot(n, x, extra=()):
    return node("SpecialOffer_%d" % n, (x, 215), (), [
        node("Frame", (0, -255), [sprite("offer_frame", (350, 590), 2)]),
        node("Caption", (0, 14), label("Offer %d" % n, (320, 36), 24, 3, "#f2c25a", key="SpecialOfferSet_%d" % n,
                                          bold=True)),
        node("OfferItems", (-100, -30), [{"type": "UIGrid", "fields": {"arrangement": "Vertical", "cellWidth": 220,
                                                                       "cellHeight": 56}}]),
        *extra])


special_offer = window("SpecialOfferWindow", "SpecialOfferWindow", (1200, 680), [
    node("TitleLbl", (0, 300), label("Special offer", (600, 44), 32, 3, "#f2c25a", key="SpecialOfferWindow_Title",
                                     bold=True)),
    node("AnchorCenter", (0, 0)),
    offer_slot(1, -385),
    offer_slot(2, 0),
    offer_slot(3, 385, [node("OfferTank", (0, -160), (), [
        node("TankFrame", (0, 0), [sprite("Card", (320, 180), 3, atlas="Lobby")]),
        # The offered tank's model is drawn in this view, standing in its frame.
        node("ModelView", None, [{"type": "CameraView", "fields": {"size": [320, 180], "depth": 3}}], [
            {"name": "ModelFrame", "layer": "UI",
             "transform": {"position": [215, 8, 0], "scale": [0.5, 0.5, 0.5]}}]),
        node("TankName", (0, 60), label("", (300, 34), 22, 4, "#ffffff", bold=True)),
        node("TankHint", (0, 0), label("A new tank", (300, 30), 18, 4, "#9fb3c8", key="SpecialOffer_TankHint"),
             active=False),
        button_node("TankInfoBtn", (0, -55), (160, 44), "SpecialOffer_TankInfo", "Tank info", 4)], active=False)]),
])
write("templates/GUI/Lobby/SpecialOfferWindow.json", special_offer)

write("templates/GUI/Lobby/OfferItem.json", node("OfferItem", None, (), [
    node("itemBG", (110, 0), [sprite("offer_bg", (220, 50), 3)]),
    node("itemIcon", (30, 0), [sprite("icon_gold", (42, 42), 4), collider((42, 42))]),
    node("count", (140, 0), label("", (140, 40), 24, 4, "#ffffff", align="Left", bold=True)),
]))
