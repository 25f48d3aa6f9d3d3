#!/usr/bin/env python3
"""Writes the templates of the settings, name change and account binding windows
(content/templates/GUI/{SettingsWindow,ChangeNameWindow,BindAccountWindow}.json).

Run from the repository root; the output is committed. Toggle groups are process-wide: 51
to 53 are these windows' own. Object names are the ones the window
classes look up; sizes are in interface units of the 1080-line reference screen."""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "templates", "GUI")

GOLD = "#f2c25a"
TEXT = "#e6eef6"


class Node:
    def __init__(self, name, pos=None, comps=None, children=None, active=True):
        self.name, self.pos, self.comps, self.children, self.active = name, pos, comps or [], children or [], active
        self.parent = None
        for c in self.children:
            c.parent = self

    def add(self, *nodes):
        for n in nodes:
            n.parent = self
            self.children.append(n)
        return self

    def path(self):
        parts, n = [], self
        while n.parent is not None:
            parts.append(n.name)
            n = n.parent
        return "/".join(reversed(parts))

    def json(self):
        out = {"name": self.name, "layer": "UI"}
        if not self.active:
            out["active"] = False
        if self.pos:
            out["transform"] = {"position": [self.pos[0], self.pos[1], 0]}
        comps = [c() if callable(c) else c for c in self.comps]
        if comps:
            out["components"] = comps
        if self.children:
            out["children"] = [c.json() for c in self.children]
        return out


def sprite(atlas, name, size, depth, **extra):
    fields = {"atlas": atlas, "spriteName": name, "size": list(size), "depth": depth}
    fields.update(extra)
    return {"type": "UISprite", "fields": fields}


def label(text, size, font, depth, color=TEXT, key=None, pivot=None, **extra):
    fields = {"text": text, "fontSize": font, "size": list(size), "depth": depth, "color": color}
    if pivot:
        fields["pivot"] = pivot
    fields.update(extra)
    comps = [{"type": "UILabel", "fields": fields}]
    if key:
        comps.append({"type": "UILocalize", "fields": {"key": key}})
    return comps


def text_node(name, pos, text, size, font, depth, color=TEXT, key=None, pivot=None, **extra):
    return Node(name, pos, label(text, size, font, depth, color, key, pivot, **extra))


def button(name, pos, size, text, key, atlas="Frame", spr="Button", font=34):
    return Node(name, pos, [sprite(atlas, spr, size, 3), {"type": "UICollider"}, {"type": "UIButton"}],
                [text_node("Lbl", None, text, (size[0] - 20, size[1] - 10), font, 4, key=key)])


def close_button(pos):
    return Node("CloseBtn", pos, [sprite("Default", "Close", (64, 64), 5), {"type": "UICollider"}, {"type": "UIButton"}])


def toggle(name, pos, text, key, group=0, value=False, width=560, can_be_none=True):
    node = Node(name, pos)
    check = Node("Checkmark", None, [sprite("Default", "Checkmark", (40, 40), 5)])
    node.add(check, text_node("Lbl", (40, 0), text, (width - 60, 44), 28, 5, key=key, pivot="Left"))
    node.comps = [sprite("Default", "Checkbox", (42, 42), 4),
                  {"type": "UICollider", "fields": {"size": [width, 52], "center": [width / 2 - 24, 0]}},
                  lambda: {"type": "UIToggle", "fields": {"group": group, "value": value, "checkmark": check.path(),
                                                          "optionCanBeNone": can_be_none}}]
    return node


def tab_toggle(name, pos, text, key, value):
    node = Node(name, pos)
    mark = Node("Checkmark", None, [sprite("Lobby", "Selected", (300, 72), 5)])
    node.add(mark, text_node("Lbl", None, text, (280, 60), 28, 6, key=key))
    node.comps = [sprite("Lobby", "Menu", (300, 72), 4), {"type": "UICollider"},
                  lambda: {"type": "UIToggle", "fields": {"group": 51, "value": value, "checkmark": mark.path(),
                                                          "optionCanBeNone": False}}]
    return node


def popup(name, pos, width=420):
    node = Node(name, pos)
    value = Node("Value", (-width / 2 + 16, 0), label("", (width - 70, 36), 26, 5, pivot="Left"))
    node.add(value, Node("Arrow", (width / 2 - 26, 0), [sprite("Default", "ArrowDown", (34, 34), 5)]))
    node.comps = [sprite("Default", "Input", (width, 52), 4), {"type": "UICollider"},
                  lambda: {"type": "UIPopupList", "fields": {"items": [], "label": value.path(), "isLocalized": True,
                                                             "textColor": TEXT}}]
    return node


def text_input(name, pos, placeholder, password=False, width=520, limit=0):
    node = Node(name, pos)
    text = Node("Text", (-width / 2 + 14, 0), label("", (width - 28, 36), 26, 5, color="#ffffff", pivot="Left",
                                                    overflow="ClampContent"))
    node.add(text)
    fields = {"placeholder": placeholder}
    if password:
        fields["inputType"] = "Password"
    if limit:
        fields["characterLimit"] = limit
    node.comps = [sprite("Default", "Input", (width, 52), 4), {"type": "UICollider"},
                  lambda: dict(type="UIInput", fields=dict(fields, label=text.path()))]
    return node


def slider(name, pos, text, key):
    node = Node(name, pos)
    fill = Node("Fill", None, [sprite("Default", "BarGold", (496, 16), 5, type="Filled")])
    thumb = Node("Thumb", None, [sprite("Default", "SliderThumb", (36, 36), 6)])
    node.add(fill, thumb,
             text_node("Lbl", (-560, 0), text, (300, 44), 28, 5, key=key, pivot="Left"),
             Node("Lamp", (290, 0), [sprite("Lobby", "Silver", (30, 30), 5)]))
    node.comps = [sprite("Default", "BarBack", (500, 20), 4), {"type": "UICollider", "fields": {"size": [520, 44]}},
                  lambda: {"type": "UISlider", "fields": {"foreground": fill.path(), "thumb": thumb.path(), "value": 1.0,
                                                          "numberOfSteps": 21}}]
    return node


def window(name, component, size, depth, title_key, title_text, content):
    root = Node(name, None, [{"type": component}])
    cont = Node("AnimationContainer", None, [{"type": "UIPanel", "fields": {"depth": depth}}, {"type": "WindowAnimation"}])
    root.add(cont)
    cont.add(Node("windowBG", None, [sprite("Frame", "Window", size, 1), {"type": "UICollider"}]),
             text_node("TitleLbl", (0, size[1] / 2 - 60), title_text, (size[0] - 200, 70), 46, 3, GOLD, title_key),
             close_button((size[0] / 2 - 50, size[1] / 2 - 50)))
    cont.add(*content)
    return root


def settings_window():
    tabs = Node("Tabs", (0, 190), children=[
        tab_toggle("DisplaySettingsTabChk", (-480, 0), "Display", "SettingsWindow_Tab_Display", True),
        tab_toggle("GameSettingsTabChk", (-160, 0), "Game", "SettingsWindow_Tab_Game", False),
        tab_toggle("SoundSettingsTabChk", (160, 0), "Sound", "SettingsWindow_Tab_Sound", False),
        tab_toggle("AccSettingsTabChk", (480, 0), "Account", "SettingsWindow_Tab_Account", False)])
    display = Node("DisplaySettingsTab", (0, -80), children=[
        text_node("QualityLbl", (-560, 170), "Graphics quality", (360, 44), 28, 5, key="SettingsWindow_Display_Quality", pivot="Left"),
        popup("GraphicsQualityCB", (60, 170)),
        toggle("DynamicShadowsChk", (-560, 80), "Dynamic shadows", "SettingsWindow_Display_Shadows"),
        toggle("GrassChk", (-560, 10), "Grass and trees", "SettingsWindow_Display_Grass"),
        toggle("EnergySavingChk", (-560, -60), "Energy saving", "SettingsWindow_Display_EnergySaving"),
        Node("GraphicsResolution", (300, 80), label("", (300, 40), 24, 5)),
        Node("Fullscreen", (300, 10), label("", (300, 40), 24, 5))])
    game = Node("GameSettingsTab", (0, -80), active=False, children=[
        toggle("AutoFlyCameraChk", (-560, 170), "Automatic flying camera", "SettingsWindow_Game_AutoFlyCamera", width=900),
        toggle("ShowPlayersNameChk", (-560, 100), "Show the players' names", "SettingsWindow_Game_ShowPlayerName", width=900),
        toggle("ShowPassiveAbilsChk", (-560, 30), "Show the passive abilities", "SettingsWindow_Game_ShowPassiveAbils", width=900),
        toggle("ShowUsedConsumesChk", (-560, -40), "Show the consumables used", "SettingsWindow_Game_ShowUsedConsumes", width=900),
        toggle("ShowHPValueChk", (-560, -110), "Show hit points as numbers", "SettingsWindow_Game_ShowHPValue", width=900)])
    sound = Node("SoundSettingsTab", (0, -80), active=False, children=[
        slider("MasterVolume", (100, 170), "Master volume", "SettingsWindow_Sound_Master"),
        slider("MusicVolume", (100, 100), "Music", "SettingsWindow_Sound_Music"),
        slider("SoundEffectsVolume", (100, 30), "Effects", "SettingsWindow_Sound_Effects"),
        slider("AmbientSoundsVolume", (100, -40), "Ambient sounds", "SettingsWindow_Sound_Ambient"),
        slider("SpeechVolume", (100, -110), "Speech", "SettingsWindow_Sound_Speech")])
    account = Node("AccSettingsTab", (0, -80), active=False, children=[
        text_node("AccBindLbl", (0, 160), "Bind your account to keep your progress", (900, 44), 28, 5,
                  key="SettingsWindow_Acc_AccBindText"),
        button("AccBindingBtn", (0, 70), (520, 90), "Account binding", "SettingsWindow_Acc_AccBindLbl"),
        button("ChangeNameBtn", (0, -60), (520, 90), "Change name", "SettingsWindow_Acc_ChangeNameLbl")])
    # Above the tabs, so that its ten entries open inside the window.
    language = Node("Language", (0, 285), children=[
        text_node("LanguageLbl", (-560, 0), "Language", (360, 44), 28, 5, key="SettingsWindow_Language", pivot="Left"),
        popup("LanguageList", (60, 0))])
    ok = button("OkBtn", (0, -340), (380, 100), "OK", "Ok", font=40)
    return window("SettingsWindow", "SettingsWindow", (1400, 860), 20, "SettingsWindow_Title", "Settings",
                  [tabs, display, game, sound, account, language, ok])


def avatar(name, pos, avatar_text):
    node = Node(name, pos)
    check = Node("Checkmark", None, [sprite("Lobby", "Selected", (170, 170), 6)])
    node.add(check, text_node("Face", None, avatar_text, (150, 150), 64, 5, GOLD))
    node.comps = [sprite("Lobby", "Card", (160, 160), 4), {"type": "UICollider"},
                  lambda: {"type": "UIToggle", "fields": {"group": 52, "value": name.endswith("1"), "checkmark": check.path(),
                                                          "optionCanBeNone": False}}]
    return node


def change_name_window():
    content = [
        text_node("TextLbl", (0, 180), "", (1000, 100), 32, 4, "#ffffff", overflow="ResizeHeight"),
        text_node("NameLbl", (-320, 60), "New name", (300, 44), 28, 4, key="ChangeNameWindow_NameLbl", pivot="Left"),
        text_input("PlayerNameInput", (160, 60), "Player name", limit=15),
        text_node("AvatarLbl", (-320, -80), "Avatar", (300, 44), 28, 4, key="ChangeNameWindow_AvatarLbl", pivot="Left"),
        avatar("avaIcon_1", (60, -80), "A"),
        avatar("avaIcon_2", (260, -80), "B"),
        button("OkBtn", (0, -250), (380, 100), "OK", "Ok", font=40),
    ]
    return window("ChangeNameWindow", "ChangeNameWindow", (1200, 700), 22, "ChangeNameWindow_Title", "Change name", content)


def bind_line(name, pos, label_name, children, height):
    node = Node(name, pos)
    body = Node("Body", (0, -50), active=False, children=children)
    node.add(text_node(label_name, (-420, 0), "Bind to", (760, 50), 30, 5, pivot="Left"),
             Node("chkLamp", (-470, 0), [sprite("Default", "Radio", (36, 36), 5)]),
             Node("Checkmark", None, [sprite("Lobby", "Selected", (1000, 70), 6)]), body)
    node.comps = [sprite("Frame", "Item", (1000, 70), 4), {"type": "UICollider"},
                  lambda: {"type": "UIToggle", "fields": {"group": 53, "value": False,
                                                          "checkmark": node.path() + "/Checkmark",
                                                          "optionCanBeNone": True}}]
    node.height = height
    return node


def bind_account_window():
    email = bind_line("EmailLoginLine", (0, 200), "EmailLoginLabel", [
        text_input("EmailInput", (0, -20), "E-mail", width=700),
        text_input("PasswordInput", (0, -90), "Password", password=True, width=700),
        text_input("Password2Input", (0, -160), "Repeat the password", password=True, width=700)], 240)
    facebook = bind_line("FacebookLoginLine", (0, 10), "FBLoginLabel", [], 0)
    vk = bind_line("VKontakteLoginLine", (0, -80), "VKLoginLabel", [], 0)
    lines = Node("Lines", None, children=[email, facebook, vk])
    ok = button("OkBtn", (0, -260), (380, 100), "Bind", "BindAccWindow_Ok", font=40)
    return window("BindAccountWindow", "BindAccountWindow", (1200, 760), 22, "SettingsWindow_AccBindLbl", "Account binding",
                  [lines, ok])


def main():
    for name, build in (("SettingsWindow", settings_window), ("ChangeNameWindow", change_name_window),
                        ("BindAccountWindow", bind_account_window)):
        with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(build().json(), f, indent=1, ensure_ascii=False)
            f.write("\n")


if __name__ == "__main__":
    main()
