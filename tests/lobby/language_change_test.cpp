// A language chosen in the settings, as a player chooses it: every text on the screen follows at
// once (the window's options, the lobby behind it, the chat and the friends panel), windows built
// before the change show it when opened again, windows left open follow it (the skills, the
// profile's achievements, the missions, the mail), the choice holds
// after Escape and in the next window, and the languages are listed in their own names.
#include <regex>

#include "chat/ChatWindow.h"
#include "core/ContextMenuWindow.h"
#include "core/GlobalSettings.h"
#include "core/SettingsWindow.h"
#include "engine/system/Application.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/PopupList.h"
#include "engine/ui/TextInput.h"
#include "friends/FriendItems.h"
#include "friends/FriendsPartyPanel.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/HangarItem.h"
#include "lobby/ShopConsumeItem.h"
#include "lobby/ShopWindow.h"
#include "lobby/SkillsWindow.h"
#include "lobby/TanksShopItem.h"
#include "profile/AchievementItem.h"
#include "profile/ChangeNameWindow.h"
#include "profile/CombatMissionsWindow.h"
#include "profile/PostWindow.h"
#include "profile/ProfileWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;
using engine::ui::Localization;

class LanguageChange : public LobbyWorld {
protected:
    // The lobby in a 1280x720 window with its friends panel, entered as a new guest.
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
        FriendsPartyPanel::Install();
        PlayAsNewGuest();
        // A settings edit an earlier case left open through an account button is cancelled as its
        // scene goes, here, and brings back the language that edit remembered.
        Localization::SetLanguage("English");
        tw->RunFrames(2);
    }
    void TearDown() override {
        Localization::SetLanguage("English");
        LobbyWorld::TearDown();
        // The choice is kept in the process's settings cache: a later case's start must not read it.
        GlobalSettings::RemoveParam("GameLanguage");
        Localization::SetLanguage("English");
    }
    static std::string Text(engine::GameObject* root, const char* name) {
        engine::GameObject* go = Helper::FindChild(root, name);
        auto* label = go ? go->GetComponentInChildren<engine::ui::Label>(true) : nullptr;
        return label ? label->Text() : "<none>";
    }
    SettingsWindow* OpenSettings() {
        EXPECT_TRUE(player->Click(Helper::FindChild(Lobby::Instance->LobbyScreen(), "Menu_settings")));
        EXPECT_TRUE(tw->RunUntil([] { return SettingsWindow::Instance && SettingsWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
        return SettingsWindow::Instance.Get();
    }
    // Opens the language list and clicks the entry of the language.
    void Choose(SettingsWindow* w, const std::string& language) {
        engine::GameObject* list = Helper::FindChild(w->GetGameObject(), "LanguageList");
        ASSERT_TRUE(player->Click(list));
        auto* popup = list->GetComponent<engine::ui::PopupList>();
        ASSERT_TRUE(popup->IsOpen());
        ASSERT_TRUE(player->Click(Helper::FindChild(popup->ListObject(), SettingsWindow::LanguageEntryPrefix + language)));
        tw->RunFrames(2);
    }
    // Escape closes the window shown on top, as the player closes it.
    void Escape(WindowBase* w) {
        player->PressKey(engine::KeyCode::Escape);
        ASSERT_TRUE(tw->RunUntil([w] { return w->ProcessState() == WindowProcessState::Hiden && !SceneManager::LockControls(); }));
    }
    ShopWindow* OpenShop() {
        EXPECT_TRUE(player->Click(Helper::FindChild(Lobby::Instance->LobbyScreen(), "Menu_shop")));
        EXPECT_TRUE(tw->RunUntil([] {
            ShopWindow* s = ShopWindow::Instance.Get();
            return s && s->ProcessState() == WindowProcessState::Shown && !s->GridCards().empty() && !SceneManager::LockControls();
        }, 300));
        return ShopWindow::Instance.Get();
    }
    ConsumesWindow* OpenKit() {
        engine::GameObject* panel = Helper::FindChild(Lobby::Instance->LobbyScreen(), "ConsumesPanel");
        EXPECT_TRUE(player->Click(Helper::FindChild(panel, "ConsumeItem_0")));
        EXPECT_TRUE(tw->RunUntil([] {
            ConsumesWindow* w = ConsumesWindow::Instance.Get();
            return w && w->ProcessState() == WindowProcessState::Shown && w->GetShopConsumeItem(5) && !SceneManager::LockControls();
        }));
        return ConsumesWindow::Instance.Get();
    }
    // The texts of the shop's cards, name and ability, one line each.
    static std::string CardTexts(ShopWindow* shop) {
        std::string out;
        for (TanksShopItem* card : shop->GridCards())
            out += Text(card->GetGameObject(), "TankName") + " / " + Text(card->GetGameObject(), "AbilityDescriptionLbl") + " / " +
                   Text(card->GetGameObject(), "compareBtn") + "\n";
        return out;
    }
};

TEST_F(LanguageChange, EveryTextFollowsAtOnceAndTheChoiceHoldsAfterEscape) {
    SettingsWindow* w = OpenSettings();
    ASSERT_NE(w, nullptr);
    Choose(w, "German");
    EXPECT_EQ(Localization::Language(), "German");
    // The window's options, its quality list, the lobby's menu and play button.
    engine::GameObject* lobby = Lobby::Instance->LobbyScreen();
    const struct {
        engine::GameObject* root;
        const char* control;
        std::string german;
    } shown[] = {
        {w->GetGameObject(), "TitleLbl", "Einstellungen"},
        {w->GetGameObject(), "GraphicsQualityCB", Localization::Get("SettingsWindow_Display_Quality_" +
                                                                     std::to_string(engine::Application::QualityLevel()))},
        {lobby, "Menu_shop", "Laden"},
        {lobby, "PlayBtn", "SPIELEN"},
    };
    for (const auto& s : shown) EXPECT_EQ(Text(s.root, s.control), s.german) << s.control;
    EXPECT_EQ(Localization::Get("TankClass_2"), "Mittlerer Panzer");

    player->PressKey(engine::KeyCode::Escape);
    ASSERT_TRUE(tw->RunUntil([w] { return w->ProcessState() == WindowProcessState::Hiden; }));
    EXPECT_EQ(Localization::Language(), "German");
    EXPECT_EQ(GlobalSettings::GetString("GameLanguage", ""), "German");
    EXPECT_EQ(Text(lobby, "Menu_shop"), "Laden");

    // The next window opens in it too.
    OpenSettings();
    ASSERT_TRUE(player->Click(Helper::FindChild(w->GetGameObject(), "AccSettingsTabChk")));
    ASSERT_TRUE(player->Click(Helper::FindChild(w->GetGameObject(), "ChangeNameBtn")));
    ASSERT_TRUE(tw->RunUntil([] { return ChangeNameWindow::Instance && ChangeNameWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
    EXPECT_EQ(Text(ChangeNameWindow::Instance->GetGameObject(), "TitleLbl"), "Namen ändern");
}

// Windows that stay open (the chat, the friends panel) and windows built before the change and
// shown again (the shop's cards, the kit's cards, a friend's menu) read the new language, also
// where the text is made in code from a key and a figure.
TEST_F(LanguageChange, OpenAndAlreadyBuiltWindowsShowTheNewLanguage) {
    ASSERT_TRUE(tw->RunUntil([] { return FriendsPartyPanel::Instance && !FriendsPartyPanel::Instance->FriendPageItems().empty() &&
                                         FriendsPartyPanel::FriendsCount() > 0; }, 600));
    // Built in English first.
    ShopWindow* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    // The emulator deals the classes; the tank's name and its ability are fixed.
    EXPECT_TRUE(std::regex_search(CardTexts(shop), std::regex("(tank|destroyer|Artillery) Recruit / Calls an airdrop every 7 rounds / Compare")))
        << CardTexts(shop);
    Escape(shop);
    ConsumesWindow* kit = OpenKit();
    ASSERT_NE(kit, nullptr);
    Escape(kit);

    SettingsWindow* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    Choose(settings, "German");
    // Escape keeps the language without a reload (OK would load the lobby again): every window
    // built so far stays as it is.
    Escape(settings);

    engine::GameObject* chat = ChatWindow::Instance->GetGameObject();
    engine::GameObject* friends = FriendsPartyPanel::Instance->GetGameObject();
    const struct {
        engine::GameObject* root;
        const char* control;
        std::string german;
    } open[] = {
        {chat, "ChatTab_0", "Alle"},
        {chat, "ChatTab_1", "Gruppe"},
        {chat, "ChatTab_3", "News"},
        {friends, "ToPartyLbl", "Gruppe"},
    };
    for (const auto& o : open) EXPECT_EQ(Text(o.root, o.control), o.german) << o.control;
    auto* input = Helper::FindChild(chat, "ChatInput")->GetComponent<engine::ui::TextInput>();
    EXPECT_EQ(input->Placeholder(), "Nachricht eingeben");
    // The hangar's cards, built in English, name their tanks in German.
    std::string hangarNames;
    for (const auto& [id, card] : Lobby::Instance->HangarTanksItems())
        if (card) hangarNames += Text(card->GetGameObject(), "tankNameLbl") + " ";
    EXPECT_NE(hangarNames.find("Luchs "), std::string::npos) << hangarNames;
    EXPECT_EQ(hangarNames.find("Lynx"), std::string::npos) << hangarNames;

    shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(std::regex_search(CardTexts(shop), std::regex("(Panzer|Jagdpanzer|Artillerie) Rekrut / Ruft alle 7 Runden einen Abwurf / Vergleichen")))
        << CardTexts(shop);
    EXPECT_EQ(Text(shop->GridCards().front()->GetGameObject(), "Param1"), "Schaden");
    Escape(shop);

    kit = OpenKit();
    ASSERT_NE(kit, nullptr);
    engine::GameObject* card = kit->GetShopConsumeItem(5)->GetGameObject();
    EXPECT_EQ(Text(card, "ItemName"), "Großes Reparaturset");
    EXPECT_EQ(Text(card, "ItemDescription").rfind("Repariert ", 0), 0u) << Text(card, "ItemDescription");
    // The kit names the selected tank from the kept tank records, named again at the change.
    EXPECT_EQ(Text(kit->GetGameObject(), "TankNameTitleLbl"), "Luchs");
    Escape(kit);

    // A friend's menu, opened where his slot shows.
    FriendItem* slot = nullptr;
    for (const auto& s : FriendsPartyPanel::Instance->FriendPageItems())
        if (s && s->Record() && s->GetGameObject()->ActiveInHierarchy()) slot = s.Get();
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(player->Click(Helper::FindChild(slot->GetGameObject(), "FriendInfo")));
    ASSERT_TRUE(tw->RunUntil([] { return ContextMenuWindow::Instance && ContextMenuWindow::Instance->ProcessState() == WindowProcessState::Shown; }, 120));
    engine::GameObject* menu = ContextMenuWindow::Instance->GetGameObject();
    EXPECT_EQ(Text(menu, "FriendMenu_InviteParty"), "In die Gruppe einladen");
    EXPECT_EQ(Text(menu, "ChatMenu_WritePrivateMsg"), "Private Nachricht");
}

// The lobby's windows whose texts are made in code: skill names and descriptions, the profile's
// title and achievements, the missions and their state, the mail's senders, buttons, messages and
// times. Left open, each follows a change at once (as the tutorial's language list changes the
// language over an open window); built in English, closed, and opened again after the player chose
// French in the settings, it shows French.
class WindowTexts : public LanguageChange {
protected:
    struct Shown {
        std::string what;
        std::string text;
        std::function<std::string()> expected;  // in the language in force
    };
    struct Window {
        const char* menu;
        std::function<WindowBase*()> instance;
        std::function<bool()> ready;
        std::function<std::vector<Shown>()> read;
        bool keepsItsRows = false;  // made once, shown again at the next opening
    };
    static engine::GameObject* Mail(int64_t guid) {
        engine::GameObject* grid = PostWindow::Instance ? PostWindow::Instance->PostListGrid() : nullptr;
        for (auto* child : grid ? grid->GetTransform().Children() : std::vector<engine::Transform*>{})
            if (child->GetGameObject()->Name() == std::to_string(guid) && !child->GetGameObject()->IsDestroyPending())
                return child->GetGameObject();
        return nullptr;
    }
    static std::function<std::string()> Key(std::string key) {
        return [key] { return Localization::Get(key); };
    }
    static std::vector<Window> Windows() {
        return {
            {"Menu_talents", [] { return SkillsWindow::Instance.Get(); },
             [] { return SkillsWindow::Instance && SkillsWindow::Instance->GetCurrentSkill(0, 0); },
             [] {
                 engine::GameObject* w = SkillsWindow::Instance->GetGameObject();
                 return std::vector<Shown>{{"skill name", Text(w, "SkillName"), Key("SkillName_1")},
                                           {"skill description", Text(w, "SkillDescription"), Key("SkillDescription_1")}};
             }},
            {"Menu_profile", [] { return ProfileWindow::Instance.Get(); },
             [] { return ProfileWindow::Instance && ProfileWindow::Instance->AchievementItems().size() == 18; },
             [] {
                 engine::GameObject* w = ProfileWindow::Instance->GetGameObject();
                 engine::GameObject* row = ProfileWindow::Instance->AchievementItems().at(5)->GetGameObject();
                 return std::vector<Shown>{{"profile title", Text(w, "WindowTitle"), Key("ProfileWindow_AchievementsTitle")},
                                           {"achievement name", Text(row, "AchivName"), Key("AchievementName_5")},
                                           {"achievement description", Text(row, "AchivDescText"), Key("AchievementDesc_5")}};
             },
             true},
            {"Menu_daily", [] { return CombatMissionsWindow::Instance.Get(); },
             [] { return CombatMissionsWindow::Instance && CombatMissionsWindow::Instance->Item(2); },
             [] {
                 engine::GameObject* box = CombatMissionsWindow::Instance->Item(0);
                 engine::GameObject* hard = CombatMissionsWindow::Instance->Item(2);
                 return std::vector<Shown>{{"daily box", Text(box, "MissionDescLbl"), Key("CombatMissionText_1")},
                                           {"mission", Text(hard, "MissionDescLbl"), Key("CombatMissionText_2001")},
                                           {"mission state", Text(hard, "timeLeft"), Key("CombatMissionCompleted")}};
             }},
            {"Menu_messages", [] { return PostWindow::Instance.Get(); }, [] { return Mail(8) != nullptr; },
             [] {
                 return std::vector<Shown>{
                     {"sender", Text(Mail(1), "SenderNameLbl"), Key("ChatPlayer_Server")},
                     {"message", Text(Mail(1), "MsgLbl"), Key("PostMessage_99")},
                     {"take", Text(Mail(3), "ActionBtnLbl"), Key("PostWindow_ActionAccept")},
                     {"delete", Text(Mail(4), "ActionBtnLbl"), Key("PostWindow_ActionDel")},
                     {"premium days", Text(Mail(8), "CountLbl"), [] { return "7 " + Localization::Get("DayShort"); }},
                     {"time left", Text(Mail(3), "TimeLeftLbl").substr(0, Localization::Get("timeLeft").size()), Key("timeLeft")}};
             }},
        };
    }
    void Open(const Window& w) {
        ASSERT_TRUE(player->Click(Helper::FindChild(Lobby::Instance->LobbyScreen(), w.menu))) << w.menu;
        ASSERT_TRUE(tw->RunUntil([&w] { return w.instance() && w.instance()->ProcessState() == WindowProcessState::Shown && w.ready() &&
                                               !SceneManager::LockControls(); }, 300))
            << w.menu;
        tw->RunFrames(2);
    }
    // Every text reads as the language in force has it, and differs from the English one.
    static void ExpectIn(const std::string& language, const Window& w) {
        for (const Shown& s : w.read()) {
            Localization::SetLanguage("English");
            const std::string english = s.expected();
            Localization::SetLanguage(language);
            EXPECT_EQ(s.text, s.expected()) << w.menu << ": " << s.what;
            EXPECT_NE(s.text, english) << w.menu << ": " << s.what;
        }
    }
};

TEST_F(WindowTexts, AnOpenWindowFollowsAChangeAtOnce) {
    for (const Window& w : Windows()) {
        Open(w);
        Localization::SetLanguage("Russian");
        ExpectIn("Russian", w);
        Localization::SetLanguage("English");
        Escape(w.instance());
    }
}

// The profile makes its achievements once and shows them again at the next opening.
TEST_F(WindowTexts, AWindowBuiltBeforeTheChangeShowsItWhenOpenedAgain) {
    std::vector<Window> windows;
    for (const Window& w : Windows())
        if (w.keepsItsRows) windows.push_back(w);
    ASSERT_EQ(windows.size(), 1u);
    for (const Window& w : windows) {
        Open(w);
        Escape(w.instance());
    }
    SettingsWindow* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    Choose(settings, "French");
    Escape(settings);
    for (const Window& w : windows) {
        Open(w);
        ExpectIn("French", w);
        Escape(w.instance());
    }
}

TEST_F(LanguageChange, TheLanguagesAreListedInTheirOwnNames) {
    SettingsWindow* w = OpenSettings();
    ASSERT_NE(w, nullptr);
    engine::GameObject* list = Helper::FindChild(w->GetGameObject(), "LanguageList");
    ASSERT_TRUE(player->Click(list));
    auto* popup = list->GetComponent<engine::ui::PopupList>();
    const std::pair<const char*, const char*> names[] = {
        {"English", "English"}, {"Russian", "Русский"},     {"Ukrainian", "Українська"}, {"Japanese", "日本語"},
        {"Chinese", "中文"}, {"Polish", "Polski"},      {"Portuguese", "Português"}, {"Spanish", "Español"},
        {"German", "Deutsch"},   {"French", "Français"}};
    for (const auto& [language, own] : names) {
        engine::GameObject* entry = Helper::FindChild(popup->ListObject(), SettingsWindow::LanguageEntryPrefix + std::string(language));
        ASSERT_NE(entry, nullptr) << language;
        EXPECT_EQ(entry->GetComponentInChildren<engine::ui::Label>(true)->Text(), own);
    }
}

}  // namespace

