// A language chosen in the settings, as a player chooses it: every text on the screen follows at
// once (the window's options, the lobby behind it), the choice holds after Escape and
// in the next window, and the languages are listed in their own names.
#include "core/GlobalSettings.h"
#include "core/SettingsWindow.h"
#include "engine/system/Application.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/PopupList.h"
#include "profile/ChangeNameWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;
using engine::ui::Localization;

class LanguageChange : public WindowedLobby {
protected:
    void TearDown() override {
        Localization::SetLanguage("English");
        WindowedLobby::TearDown();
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

TEST_F(LanguageChange, TheLanguagesAreListedInTheirOwnNames) {
    SettingsWindow* w = OpenSettings();
    ASSERT_NE(w, nullptr);
    engine::GameObject* list = Helper::FindChild(w->GetGameObject(), "LanguageList");
    ASSERT_TRUE(player->Click(list));
    auto* popup = list->GetComponent<engine::ui::PopupList>();
    const std::pair<const char*, const char*> names[] = {
        {"English", "English"}, {"Russian", "Русский"},     {"Ukrainian", "Українська"}, {"Japanese", "Nihongo"},
        {"Chinese", "Zhōngwén"}, {"Polish", "Polski"},      {"Portuguese", "Português"}, {"Spanish", "Español"},
        {"German", "Deutsch"},   {"French", "Français"}};
    for (const auto& [language, own] : names) {
        engine::GameObject* entry = Helper::FindChild(popup->ListObject(), SettingsWindow::LanguageEntryPrefix + std::string(language));
        ASSERT_NE(entry, nullptr) << language;
        EXPECT_EQ(entry->GetComponentInChildren<engine::ui::Label>(true)->Text(), own);
    }
}

}  // namespace
