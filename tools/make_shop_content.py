#!/usr/bin/env python3
"""Writes the shop's interface templates and its sprite atlas: the shop window with its four tabs
("GUI/Lobby/ShopWindow"), its card camera ("GUI/Lobby/Shop_Camera"), a tank card
("GUI/Lobby/TanksShopItem"), the tank level-pack offer ("GUI/Lobby/TankSpecialOfferWindow"), the
tank info card ("GUI/TankInfoWindow"), the price line of purchase dialogs ("GUI/BuyForMsgLine"),
the typed-price line of the sell dialog ("GUI/SellConfirmLine") and content/skin/Shop.json.
Run it and commit its output; "--check" writes nothing and lists the committed files that differ
from what it would write (exit status 1 when any does).

The lobby's windows are laid out for a 1280 x 720 interface; the purchase dialogs' lines for the
confirmation dialog's own, twice as large, space.
"""
import argparse
import sys

import window_content
from window_content import write

GOLD_TEXT = "#f2c25a"
LIGHT_TEXT = "#e6eef6"
DIM_TEXT = "#9fb1c9"


def node(name, pos=(0, 0, 0), comps=None, children=None, active=True, layer="UI", scale=None):
    n = {"name": name, "layer": layer}
    t = {"position": list(pos)}
    if scale:
        t["scale"] = list(scale)
    n["transform"] = t
    if not active:
        n["active"] = False
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def sprite(atlas, name, size, depth, color=None, **extra):
    f = {"atlas": atlas, "spriteName": name, "size": list(size), "depth": depth}
    if color:
        f["color"] = color
    f.update(extra)
    return {"type": "UISprite", "fields": f}


def label(text, size, font, depth, color=LIGHT_TEXT, key=None, alignment=None, pivot=None, theme=None, **extra):
    f = {"text": text, "fontSize": font, "size": list(size), "depth": depth, "color": color}
    if alignment:
        f["alignment"] = alignment
    if pivot:
        f["pivot"] = pivot
    f.update(extra)
    comps = [{"type": "UILabel", "fields": f}]
    if key:
        comps.append({"type": "UILocalize", "fields": {"key": key}})
    if theme:
        comps.append({"type": "TextThemeController", "fields": {"textColorTheme": theme}})
    return comps


def collider(size=None):
    return {"type": "UICollider", "fields": {"size": list(size)}} if size else {"type": "UICollider"}


def camera_view(size, depth):
    """A view that draws the 3D objects under it (a tank's model) into its rectangle."""
    return {"type": "CameraView", "fields": {"size": list(size), "depth": depth}}


def button():
    return {"type": "UIButton"}


def text_node(name, pos, text, size, font, depth, **kw):
    return node(name, pos, label(text, size, font, depth, **kw))


def push_button(name, pos, size, text, key, depth, atlas="Frame", sprite_name="Button", font=24):
    return node(name, pos, [sprite(atlas, sprite_name, size, depth), collider(), button()],
                [text_node("Lbl", (0, 0, 0), text, (size[0] - 12, size[1] - 8), font, depth + 1, key=key)])


# ---- the atlas ----

def skin():
    sprites = {
        "Window": {"color": "#223047", "color2": "#141c2a", "radius": 16, "border": "#c8913f", "borderWidth": 3},
        "Tab": {"color": "#31435f", "color2": "#223047", "radius": 10, "border": "#7f93b5", "borderWidth": 1},
        "TabOn": {"color": "#00000000", "radius": 10, "border": "#f2c25a", "borderWidth": 3},
        "Filter": {"color": "#1a2535", "radius": 8, "border": "#56698a", "borderWidth": 1},
        "FilterOn": {"color": "#f2c25a40", "radius": 8, "border": "#f2c25a", "borderWidth": 2},
        "Card": {"color": "#3b4e6c", "color2": "#283852", "radius": 10, "border": "#8fa8cc", "borderWidth": 1},
        "ModelSlot": {"color": "#101820", "color2": "#1c2a3c", "radius": 10, "border": "#4b6580", "borderWidth": 1},
        "Price": {"color": "#5b7d36", "color2": "#3e5a22", "radius": 10, "border": "#a7d16a", "borderWidth": 2},
        "PriceSilver": {"color": "#4f6178", "color2": "#35445a", "radius": 10, "border": "#c9d2dd", "borderWidth": 2},
        "Compare": {"color": "#3a4f6e", "radius": 8, "border": "#8fa8cc", "borderWidth": 1},
        "Premium": {"color": "#4a3b22", "color2": "#2c2314", "radius": 12, "border": "#f2c25a", "borderWidth": 2},
        "Scroll": {"color": "#0d141b", "radius": 6, "border": "#4b6580", "borderWidth": 1},
        "ScrollThumb": {"color": "#8fa8cc", "radius": 6},
        "SliderBack": {"color": "#0d141b", "radius": 8, "border": "#4b6580", "borderWidth": 1},
        "SliderFill": {"color": "#f0b040", "color2": "#c07a18", "radius": 8},
        "SliderThumb": {"shape": "ellipse", "color": "#ffffff", "color2": "#c9d2dd", "border": "#5f6873", "borderWidth": 2},
        "Lamp": {"shape": "ellipse", "color": "#ffffff", "border": "#3a4f6e", "borderWidth": 2},
        "Step": {"color": "#3a4f6e", "radius": 8, "border": "#8fa8cc", "borderWidth": 1},
        "icon_gold": {"shape": "ellipse", "color": "#ffd45a", "color2": "#c9962a", "border": "#8a6414", "borderWidth": 2},
        "icon_silver": {"shape": "ellipse", "color": "#e4e8ee", "color2": "#9aa3ae", "border": "#5f6873", "borderWidth": 2},
        "TabTanks": {"shape": "ellipse", "color": "#8fa8cc", "icon": "bars", "iconColor": "#101820", "iconInset": 0.25},
        "TabPremium": {"shape": "ellipse", "color": "#f2c25a", "icon": "arrowUp", "iconColor": "#4a3b22",
                       "iconInset": 0.22},
        "Info": {"color": "#1b2636", "color2": "#111923", "radius": 12, "border": "#c8913f", "borderWidth": 2},
        "Marker": {"color": "#00000000", "radius": 12, "border": "#63d471", "borderWidth": 3},
        "Input": {"color": "#0d141b", "radius": 8, "border": "#8fa8cc", "borderWidth": 2},
        "Offer": {"color": "#3b2d4e", "color2": "#251b33", "radius": 12, "border": "#e37d0f", "borderWidth": 2},
        "Discount": {"color": "#c0392b", "radius": 8},
        "Loading": {"shape": "ellipse", "color": "#00000000", "border": "#f2c25a", "borderWidth": 4},
    }
    # One badge per passive ability type.
    hues = ["#63d471", "#e0826e", "#7fb8e6", "#f2c25a", "#c78ce6", "#e6d27f"]
    for t in range(19):
        sprites["PassiveAbility_%d" % t] = {"shape": "ellipse", "color": hues[t % len(hues)], "border": "#101820",
                                            "borderWidth": 2, "icon": "dot", "iconColor": "#101820", "iconInset": 0.3}
    return {"sprites": sprites}


# ---- the price line and the typed-price line (the confirmation dialog's space) ----

def price_line():
    # The line sits a line's height below the place the dialog gives it, under the dialog's text.
    return node("BuyForMsgLine", (0, 0, 0), None, [
        node("moneyIcon", (-150, -45, 0), [sprite("Shop", "icon_gold", (56, 56), 3)]),
        text_node("text", (-100, -45, 0), "Price 0", (520, 64), 44, 3, pivot="Left", alignment="Left"),
    ])


def sell_line():
    return node("SellConfirmLine", (0, 0, 0), None, [
        text_node("hintLbl", (0, 70, 0), "Type the price to confirm", (900, 56), 36, 3, color=DIM_TEXT,
                  key="SellTank_TypePrice"),
        node("SellConfirmInput", (0, -10, 0),
             [sprite("Shop", "Input", (420, 84), 3), collider(),
              {"type": "UIInput", "fields": {"label": "SellConfirmInput/Text", "characterLimit": 9,
                                             "validation": "Integer", "placeholder": "0"}}],
             [text_node("Text", (-190, 0, 0), "", (380, 70), 48, 4, pivot="Left", alignment="Left")]),
    ])


# ---- the shop window ----

TABS = [("TanksTabChk", "Tanks", "ShopWindow_TanksTab"), ("PremiumTabChk", "Premium", "ShopWindow_PremiumTab"),
        ("BuySilverTabChk", "Silver", "ShopWindow_BuySilverTab"), ("MoneyTabChk", "Gold", "ShopWindow_MoneyTab")]
FILTERS = [("AllTanks", "All", "ShopWindow_FilterAll"), ("LightTanks", "Light", "ShopWindow_FilterLight"),
           ("MediumTanks", "Medium", "ShopWindow_FilterMedium"), ("HeavyTanks", "Heavy", "ShopWindow_FilterHeavy"),
           ("TDs", "Destroyers", "ShopWindow_FilterTD"), ("SPGs", "Artillery", "ShopWindow_FilterSPG")]
PREMIUM = [("1 day", "ShopWindow_Premium_1d"), ("3 days", "ShopWindow_Premium_3d"), ("7 days", "ShopWindow_Premium_7d"),
           ("14 days", "ShopWindow_Premium_14d"), ("30 days", "ShopWindow_Premium_30d")]

TAB_ICONS = {"TanksTabChk": "TabTanks", "PremiumTabChk": "TabPremium", "BuySilverTabChk": "icon_silver",
             "MoneyTabChk": "icon_gold"}

CARD_W, CARD_H, CELL_H = 980, 176, 190
VIEW_W, VIEW_H = 1000, 380


def tab_toggle(name, text, key, x, first):
    path = "AnimationContainer/Tabs/%s/Checkmark" % name
    return node(name, (x, 0, 0),
                [sprite("Shop", "Tab", (262, 58), 3), collider(),
                 {"type": "UIToggle", "fields": {"group": 61, "value": first, "checkmark": path}}],
                [node("Checkmark", (0, 0, 0), [sprite("Shop", "TabOn", (262, 58), 5)]),
                 node("TabIcon", (-96, 0, 0), [sprite("Shop", TAB_ICONS[name], (30, 30), 4)]),
                 text_node("Lbl", (14, 0, 0), text, (190, 50), 26, 4, key=key)])


def filter_toggle(name, text, key, x, first):
    path = "AnimationContainer/FilterPanel/%s/Checkmark" % name
    return node(name, (x, 0, 0),
                [sprite("Shop", "Filter", (168, 42), 3), collider(),
                 {"type": "UIToggle", "fields": {"group": 62, "value": first, "checkmark": path}}],
                [node("Checkmark", (0, 0, 0), [sprite("Shop", "FilterOn", (168, 42), 4)]),
                 text_node("Lbl", (0, 0, 0), text, (156, 36), 21, 5, key=key)])


def tanks_tab():
    view_y = -118
    return node("TanksTab", (0, 0, 0), None, [
        node("TanksStore", (0, 0, 0)),
        node("TanksGrid", (0, 0, 0), [{"type": "UIGrid", "fields": {"arrangement": "Vertical", "cellWidth": CARD_W,
                                                                     "cellHeight": CELL_H, "maxPerLine": 0,
                                                                     "hideInactive": False}}]),
        node("ShopCameraBorders", (-14, view_y, 0), None, [
            node("TopLeftBorder", (-VIEW_W / 2, VIEW_H / 2, 0)),
            node("BottomRightBorder", (VIEW_W / 2, -VIEW_H / 2, 0)),
        ]),
        node("ShopListScrollBar", (526, view_y, 0),
             [sprite("Shop", "Scroll", (18, VIEW_H), 3), collider(),
              {"type": "UIScrollBar", "fields": {"foreground": "AnimationContainer/TanksTab/ShopListScrollBar/Thumb",
                                                 "direction": "BottomToTop", "barSize": 0.3, "value": 0}}],
             [node("Thumb", (0, 0, 0), [sprite("Shop", "ScrollThumb", (14, 110), 4), collider()])]),
    ])


def premium_tab():
    items = []
    for i, (text, key) in enumerate(PREMIUM):
        x = -440 + 220 * i
        items.append(node("PremItem_%d" % i, (x, -120, 0),
                          [sprite("Shop", "Premium", (200, 300), 3), collider(), button()],
                          [text_node("item_name", (0, 100, 0), text, (180, 44), 30, 4, color=GOLD_TEXT, key=key),
                           text_node("item_descr", (0, 30, 0), "Premium account", (180, 70), 20, 4, color=DIM_TEXT,
                                     key="ShopWindow_PremiumItem"),
                           node("icon", (-40, -90, 0), [sprite("Shop", "icon_gold", (34, 34), 4)]),
                           text_node("item_price", (20, -90, 0), "0", (110, 40), 30, 4, theme="Gold")]))
    return node("PremiumTab", (0, 0, 0), None, [
        text_node("PremiumDescr", (0, 80, 0), "Premium brings more silver and experience from every battle.",
                  (1000, 40), 24, 4, color=LIGHT_TEXT, key="ShopWindow_PremiumDescr"),
    ] + items)


def buy_silver_tab():
    counter_path = "AnimationContainer/BuySilverTab/Counter"
    return node("BuySilverTab", (0, 0, 0), None, [
        text_node("Descr", (0, 80, 0), "Exchange gold for silver", (1000, 40), 26, 4, key="ShopWindow_BuySilverDescr"),
        node("Lamp", (-330, -10, 0), [sprite("Shop", "Lamp", (34, 34), 4)]),
        node("goldIcon", (-260, -10, 0), [sprite("Shop", "icon_gold", (44, 44), 4)]),
        text_node("gold_count", (-170, -10, 0), "1", (140, 56), 44, 4, theme="Gold"),
        text_node("equals", (-40, -10, 0), "=", (60, 56), 44, 4),
        node("silverIcon", (60, -10, 0), [sprite("Shop", "icon_silver", (44, 44), 4)]),
        text_node("silver_count", (210, -10, 0), "0", (240, 56), 44, 4, color=LIGHT_TEXT),
        push_button("PrevBtn", (-400, -110, 0), (64, 56), "-", None, 4, atlas="Shop", sprite_name="Step", font=34),
        node("Counter", (0, -110, 0),
             [sprite("Shop", "SliderBack", (640, 22), 4), collider((660, 50)),
              {"type": "UISlider", "fields": {"foreground": counter_path + "/Fill", "thumb": counter_path + "/Thumb",
                                              "value": 0}}],
             [node("Fill", (0, 0, 0), [sprite("Shop", "SliderFill", (636, 18), 5, type="Filled")]),
              node("Thumb", (0, 0, 0), [sprite("Shop", "SliderThumb", (36, 36), 6)])]),
        push_button("NextBtn", (400, -110, 0), (64, 56), "+", None, 4, atlas="Shop", sprite_name="Step", font=34),
        push_button("BuyBtn", (0, -220, 0), (300, 70), "Buy", "ShopWindow_BuySilverBtn", 4, font=30),
    ])


def money_tab():
    return node("MoneyTab", (0, 0, 0), None, [
        node("icon", (0, 20, 0), [sprite("Shop", "icon_gold", (96, 96), 4)]),
        text_node("MoneyText", (0, -90, 0), "Gold is bought in the store of your device.", (1000, 90), 28, 4,
                  key="ShopWindow_MoneyText", overflow="ResizeHeight"),
    ])


def shop_window():
    tabs = [tab_toggle(n, t, k, -420 + 280 * i, i == 0) for i, (n, t, k) in enumerate(TABS)]
    filters = [filter_toggle(n, t, k, -455 + 182 * i, i == 0) for i, (n, t, k) in enumerate(FILTERS)]
    return node("ShopWindow", (0, 0, 0), [{"type": "ShopWindow"}], scale=(1.5, 1.5, 1), children=[
        node("AnimationContainer", (0, 0, 0),
             [{"type": "UIPanel", "fields": {"depth": 11}}, {"type": "WindowAnimation"}], [
                 node("ShopWindow_bg", (0, -45, 0),
                      [sprite("Shop", "Window", (1160, 610), 1), collider(), {"type": "ShopDragArea"}]),
                 text_node("TitleLbl", (0, 228, 0), "Shop", (600, 50), 36, 3, color=GOLD_TEXT, key="ShopWindow_Title"),
                 push_button("CloseBtn", (540, 228, 0), (48, 48), "x", None, 3, atlas="Lobby", sprite_name="Arrow"),
                 node("Tabs", (0, 162, 0), None, tabs),
                 node("FilterPanel", (0, 100, 0), None, filters),
                 tanks_tab(), premium_tab(), buy_silver_tab(), money_tab(),
                 node("TabLoadingStatus", (0, -110, 0), [sprite("Shop", "Loading", (80, 80), 4)],
                      [text_node("Lbl", (0, -70, 0), "Loading...", (400, 40), 24, 4, key="ShopWindow_Loading")]),
                 node("AnchorCenter", (0, 0, 0)),
             ]),
    ])


def shop_camera():
    return {"name": "Shop_Camera", "layer": "UI",
            "components": [{"type": "UIPanel", "fields": {"depth": 12, "clipping": "Clip", "clipSize": [VIEW_W, VIEW_H]}},
                           {"type": "UICollider", "fields": {"size": [VIEW_W, VIEW_H]}},
                           {"type": "ShopCamera"}]}


def stat(name, caption, key, x, y, value_name):
    return node(name, (x, y, 0), None, [
        text_node("Caption", (0, 0, 0), caption, (150, 26), 18, 3, color=DIM_TEXT, key=key, pivot="Left",
                  alignment="Left"),
        text_node(value_name, (0, -24, 0), "0", (150, 28), 22, 3, pivot="Left", alignment="Left"),
    ])


def tank_card():
    stats = [("Damage", "TankInfo_Damage"), ("Armor", "TankInfo_Armor"), ("Speed", "TankInfo_Speed"),
             ("Shots", "TankInfo_Shots"), ("Sight", "TankInfo_Sight"), ("Range", "TankInfo_Range")]
    params = [stat("Param%d" % (i + 1), c, k, -300 + 160 * (i % 3), 32 - 48 * (i // 3), "Param%dVal" % (i + 1))
              for i, (c, k) in enumerate(stats)]
    return node("TanksShopItem", (0, 0, 0), [{"type": "TanksShopItem"}], [
        node("ItemBG", (0, 0, 0), [sprite("Shop", "Card", (CARD_W, CARD_H), 1)]),
        node("ModelSlot", (-400, -4, 0), [sprite("Shop", "ModelSlot", (160, 150), 2)], [
            node("LevelRoot", (0, 0, 0), None, [
                text_node("LevelCaption", (-18, 54, 0), "Level", (100, 24), 16, 3, color=DIM_TEXT, key="Level"),
                text_node("tankLevel", (42, 54, 0), "1", (44, 30), 24, 3, color=GOLD_TEXT),
            ]),
        ]),
        # The card's tank model is drawn in this view over the slot, standing in its frame.
        node("ModelView", (-400, -4, 0), [camera_view((160, 150), 2)], [
            node("ModelFrame", (175, 3, 0), scale=(0.43, 0.43, 0.43)),
        ]),
        text_node("TankName", (-300, 64, 0), "Tank", (520, 36), 28, 3, pivot="Left", alignment="Left",
                  theme="OrangeText3"),
        node("TankParams", (0, -5, 0), None, params),
        node("PremiumParams", (0, 0, 0), None, [
            stat("Param7", "Silver", "TankInfo_SilverBonus", 170, 37, "Param7Val"),
            stat("Param8", "Experience", "TankInfo_ExpBonus", 170, -11, "Param8Val"),
        ]),
        node("PassiveAbility", (-288, -74, 0), [sprite("Shop", "PassiveAbility_1", (26, 26), 3)], [
            text_node("AbilityDescriptionLbl", (22, 0, 0), "", (520, 26), 17, 3, color="#c9f2a0", pivot="Left",
                      alignment="Left"),
        ]),
        push_button("compareBtn", (380, 62, 0), (170, 36), "Compare", "ShopWindow_Compare", 3, atlas="Shop",
                    sprite_name="Compare", font=18),
        node("realPanel", (380, 4, 0), [sprite("Shop", "Price", (200, 52), 3), collider(), button()], [
            node("icon", (-66, 0, 0), [sprite("Shop", "icon_gold", (30, 30), 4)]),
            text_node("realLbl", (16, 0, 0), "0", (130, 40), 28, 4, theme="Gold"),
        ]),
        node("silverPanel", (380, -56, 0), [sprite("Shop", "PriceSilver", (200, 52), 3), collider(), button()], [
            node("icon", (-66, 0, 0), [sprite("Shop", "icon_silver", (30, 30), 4)]),
            text_node("silverLbl", (16, 0, 0), "0", (130, 40), 28, 4, theme="Gold"),
        ]),
    ])


# ---- the level-pack offer ----

def offer_window():
    packs = []
    for k in range(1, 4):
        packs.append(node("TankOffer_%d" % k, (90 + 175 * (k - 2), -60, 0),
                          [sprite("Shop", "Offer", (160, 230), 3), collider(), button()],
                          [text_node("offerName", (0, 80, 0), "Level", (150, 40), 26, 4, color=GOLD_TEXT),
                           text_node("oldPriceLbl", (0, 28, 0), "0", (150, 34), 24, 4, color=DIM_TEXT),
                           node("icon", (-52, -22, 0), [sprite("Shop", "icon_gold", (28, 28), 4)]),
                           text_node("priceLbl", (12, -22, 0), "0", (100, 40), 28, 4, theme="Gold"),
                           node("discount", (0, -80, 0), [sprite("Shop", "Discount", (110, 40), 4)], [
                               text_node("discountLbl", (0, 0, 0), "", (100, 34), 24, 5, color="#ffffff")])]))
    return node("TankSpecialOfferWindow", (0, 0, 0), [{"type": "TankOfferWindow"}], scale=(1.5, 1.5, 1), children=[
        node("AnimationContainer", (0, 0, 0),
             [{"type": "UIPanel", "fields": {"depth": 13}}, {"type": "WindowAnimation"}], [
                 node("Background", (0, -10, 0), [sprite("Shop", "Window", (860, 470), 1), collider()]),
                 text_node("TitleLbl", (0, 190, 0), "Special offer", (600, 46), 34, 3, color=GOLD_TEXT,
                           key="SpecialOfferTitle"),
                 push_button("CloseBtn", (400, 190, 0), (48, 48), "x", None, 3, atlas="Lobby", sprite_name="Arrow"),
                 text_node("DescrText", (0, 125, 0), "", (800, 70), 24, 3, overflow="ResizeHeight"),
                 node("TankModelSlot", (-300, -60, 0), [sprite("Shop", "ModelSlot", (200, 230), 2)], [
                     node("ModelView", (0, 0, 0), [camera_view((200, 230), 3)], [
                         node("TankModel", (83, -10, 0), scale=(0.6, 0.6, 0.6)),
                     ]),
                 ]),
             ] + packs),
    ])


# ---- the tank info card ----

def info_line(name, caption, key, y):
    return node(name + "Root", (0, y, 0), None, [
        text_node("Caption", (-138, 0, 0), caption, (110, 34), 22, 3, color=DIM_TEXT, key=key, pivot="Left",
                  alignment="Left"),
        text_node(name, (138, 0, 0), "0", (170, 34), 24, 3, pivot="Right", alignment="Right"),
    ])


# The card's own space: its top edge is 628 above its origin, and it is drawn at 0.7 of that
# size on the screen, so a card placed 450 below a point starts 10 below it. The background grows downwards
# from its top edge with the blocks the tank has (the window adds their heights).
INFO_TOP = 628
INFO_SCALE = 1.05  # 0.7 of the card's units on the screen, whose interface is drawn at 2/3


def tank_info_window():
    lines = [("tankDmgValLbl", "Damage", "TankInfo_Damage"), ("tankArmorValLbl", "Armor", "TankInfo_Armor"),
             ("tankSpeedValLbl", "Speed", "TankInfo_Speed"), ("tankShotsValLbl", "Shots", "TankInfo_Shots"),
             ("tankSightRangeValLbl", "Sight", "TankInfo_Sight"), ("tankAttackRangeValLbl", "Range", "TankInfo_Range")]
    rows = [info_line(n, c, k, 455 - 56 * i) for i, (n, c, k) in enumerate(lines)]
    bonus_row = lambda name, caption, key, value, y: node(name, (0, y, 0), None, [
        text_node("Caption", (-135, 0, 0), caption, (170, 30), 22, 3, color=DIM_TEXT, key=key, pivot="Left",
                  alignment="Left"),
        text_node(value, (135, 0, 0), "+0%", (120, 30), 24, 3, pivot="Right", alignment="Right")])
    content = node("Content", (0, 0, 0), None, [
        node("BG", (0, INFO_TOP, 0), [sprite("Shop", "Info", (300, 545), 1, pivot="Top"), collider((300, 545))]),
        node("SelectedTankMarker", (0, INFO_TOP + 3, 0), [sprite("Shop", "Marker", (306, 150), 2, pivot="Top")]),
        text_node("tankClassLbl", (0, 595, 0), "Tank", (280, 32), 24, 3, color=DIM_TEXT),
        text_node("tankNameLbl", (0, 555, 0), "Tank", (280, 40), 32, 3, theme="OrangeText3"),
        text_node("tankLevelLbl", (0, 515, 0), "Level 1", (280, 32), 24, 3),
        node("Stats", (0, 0, 0), None, rows),
        node("bonusParams", (0, 0, 0), None, [
            text_node("Title", (0, 60, 0), "Premium bonus", (280, 30), 22, 3, color=GOLD_TEXT,
                      key="TankInfo_PremiumBonus"),
            bonus_row("silver", "Silver", "TankInfo_SilverBonus", "tankSilverBonusValLbl", 30),
            bonus_row("exp", "Experience", "TankInfo_ExpBonus", "tankExpBonusValLbl", 2),
        ]),
        node("PassiveAbilityBox", (0, -20, 0), None, [
            node("PassiveAbility", (0, 0, 0), None, [
                node("PassiveAbilityIcon", (-126, -14, 0), [sprite("Shop", "PassiveAbility_1", (26, 26), 3)]),
                node("DescrRoot", (0, 0, 0), None, [
                    text_node("AbilityDescriptionLbl", (-136, 0, 0), "", (272, 28), 20, 3, color="#c9f2a0",
                              pivot="TopLeft", alignment="Left", overflow="ResizeHeight")]),
            ]),
        ]),
        node("SellBtnRoot", (0, 156, 0), None, [
            push_button("SellTankBtn", (0, -130, 0), (220, 60), "Sell", "SellTank_Btn", 3, sprite_name="ButtonRed",
                        font=28)]),
    ], scale=(INFO_SCALE, INFO_SCALE, 1))
    return node("TankInfoWindow", (0, 0, 0), [{"type": "TankInfoWindow"}], [
        node("AnimationContainer", (0, 0, 0),
             [{"type": "UIPanel", "fields": {"depth": 16}}, {"type": "WindowAnimation"}], [content]),
    ])


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the shop's interface templates and atlas.")
    parser.add_argument("--check", action="store_true", help="write nothing; list the files that differ")
    if parser.parse_args(argv).check:
        window_content.stale = []
    write("skin/Shop.json", skin())
    write("templates/GUI/BuyForMsgLine.json", price_line())
    write("templates/GUI/SellConfirmLine.json", sell_line())
    write("templates/GUI/Lobby/ShopWindow.json", shop_window())
    write("templates/GUI/Lobby/Shop_Camera.json", shop_camera())
    write("templates/GUI/Lobby/TanksShopItem.json", tank_card())
    write("templates/GUI/Lobby/TankSpecialOfferWindow.json", offer_window())
    write("templates/GUI/TankInfoWindow.json", tank_info_window())
    for rel in window_content.stale or []:
        print("out of date: " + rel)
    return 1 if window_content.stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
