// The settings window in the lobby against the local emulator: the volume preview with its
// restore, the language stored as it is chosen and kept by OK and by Escape alike (no reload,
// the player still logged in), the display keys, an edit left through an account button, the quality
// clamp; and the choice of the language at the first start.
#include <gtest/gtest.h>

#include "core/ClientEvents.h"
#include "core/GlobalSettings.h"
#include "core/SettingsWindow.h"
#include "core/sound/SoundManager.h"
#include "engine/system/Application.h"
#include "engine/ui/Localization.h"
#include "engine/ui/PopupList.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Widget.h"
#include "net/ClientManager.h"
#include "login/AccountBinding.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using engine::ui::Localization;

class SettingsInLobby : public lobbytest::LobbyWorld {
protected:
    SettingsWindow* Open() {
        Lobby::Instance->OnSettingsBtnClick();
        EXPECT_TRUE(tw->RunUntil([] { return SettingsWindow::Instance != nullptr; }, 60));
        SettingsWindow* w = SettingsWindow::Instance.Get();
        EXPECT_TRUE(w && RunUntilShown(w));
        return w;
    }
    engine::GameObject* Child(const char* name) const {
        return Helper::FindChild(SettingsWindow::Instance->GetGameObject(), name);
    }
    engine::ui::Slider* Slider(std::string_view name) const {
        return Child(std::string(name).c_str())->GetComponent<engine::ui::Slider>();
    }
    engine::ui::Toggle* Toggle(const char* name) const { return Child(name)->GetComponent<engine::ui::Toggle>(); }
    engine::ui::PopupList* List(const char* name) const { return Child(name)->GetComponent<engine::ui::PopupList>(); }
    static float Volume(AudioVolumeType t) { return SoundManager::Instance()->GetAudioVolume(t); }
    bool SliderUsable(std::string_view name) const {
        return Child(std::string(name).c_str())->GetComponent<engine::ui::Collider>()->Enabled();
    }
    void Escape() { tw->PressKey(engine::KeyCode::Escape); }
};

TEST_F(SettingsInLobby, MasterAtZeroDisablesTheOtherSlidersAndEscapeRestoresTheVolumes) {
    PlayAsNewGuest();
    SettingsWindow* w = Open();
    ASSERT_TRUE(w);
    ASSERT_NE(SoundManager::Instance(), nullptr);
    const float music = Volume(AudioVolumeType::Music);
    Toggle("SoundSettingsTabChk")->Set(true);
    EXPECT_TRUE(Child("SoundSettingsTab")->ActiveSelf());
    EXPECT_FALSE(Child("DisplaySettingsTab")->ActiveSelf());

    Slider("MusicVolume")->SetValue(0.8f);
    EXPECT_FLOAT_EQ(Volume(AudioVolumeType::Music), 0.8f);  // heard at once
    Slider("MasterVolume")->SetValue(0.f);
    for (size_t i = 1; i < SoundManager::audioVolumePropName.size(); ++i)
        EXPECT_FALSE(SliderUsable(SoundManager::audioVolumePropName[i])) << SoundManager::audioVolumePropName[i];
    auto lamp = [&](const char* slider) {
        return Helper::FindChild(Child(slider), "Lamp")->GetComponent<engine::ui::Widget>()->Color();
    };
    EXPECT_EQ(lamp("MasterVolume"), glm::vec4(1.f));
    EXPECT_NE(lamp("MusicVolume"), glm::vec4(1.f));
    Slider("MasterVolume")->SetValue(0.5f);
    EXPECT_TRUE(SliderUsable("MusicVolume"));
    Slider("MasterVolume")->SetValue(0.f);

    Escape();
    ASSERT_TRUE(RunUntilHidden(w));
    EXPECT_FLOAT_EQ(Volume(AudioVolumeType::Master), 1.f);
    EXPECT_FLOAT_EQ(Volume(AudioVolumeType::Music), music);
    EXPECT_FALSE(w->IsEditOpen());
    EXPECT_FLOAT_EQ(GlobalSettings::GetFloat("MasterVolume", 1.f), 1.f);  // nothing stored

    // Shown again, the sliders are usable with the restored volumes.
    Open();
    EXPECT_TRUE(SliderUsable("MusicVolume"));
    EXPECT_FLOAT_EQ(Slider("MasterVolume")->Value(), 1.f);
}

TEST_F(SettingsInLobby, AnotherLanguageIsStoredAtOnceAndOkKeepsTheLobbyStillLoggedIn) {
    PlayAsNewGuest();
    const int64_t guid = MainPlayer::Guid();
    SettingsWindow* w = Open();
    int switches = 0;
    SettingsWindow::switchChatChannel = [&] { ++switches; };
    List("LanguageList")->SetValue(std::string(SettingsWindow::LanguageEntryPrefix) + "Russian");
    EXPECT_EQ(Localization::Language(), "Russian");  // seen at once
    engine::ui::Label* title = Helper::FindChild(w->GetGameObject(), "TitleLbl")->GetComponent<engine::ui::Label>();
    EXPECT_EQ(title->Text(), Localization::Get("SettingsWindow_Title"));
    EXPECT_EQ(GlobalSettings::GetString("GameLanguage", ""), "Russian");  // and kept at once
    EXPECT_EQ(switches, 1);  // the chat goes to the common channel of the new language
    const Lobby* before = Lobby::Instance.Get();
    tw->PressKey(engine::KeyCode::Return);
    tw->RunFrames(30);
    SettingsWindow::switchChatChannel = nullptr;
    EXPECT_EQ(switches, 1);
    // Every text has followed already: the lobby stays as it is, logged in.
    EXPECT_EQ(Lobby::Instance.Get(), before);
    EXPECT_EQ(MainPlayer::Guid(), guid);
    EXPECT_EQ(Localization::Language(), "Russian");
    EXPECT_EQ(GlobalSettings::GetString("GameLanguage", ""), "Russian");
    EXPECT_TRUE(ClientManager::IsServerEmulation());
}

TEST_F(SettingsInLobby, EscapeKeepsTheChosenLanguageWithoutAReload) {
    PlayAsNewGuest();
    SettingsWindow* w = Open();
    const Lobby* before = Lobby::Instance.Get();
    List("LanguageList")->SetValue(std::string(SettingsWindow::LanguageEntryPrefix) + "Russian");
    Escape();
    ASSERT_TRUE(RunUntilHidden(w));
    tw->RunFrames(30);
    EXPECT_EQ(Localization::Language(), "Russian");
    EXPECT_EQ(GlobalSettings::GetString("GameLanguage", ""), "Russian");
    EXPECT_EQ(Lobby::Instance.Get(), before);
}

TEST_F(SettingsInLobby, OkStoresTheTogglesAndEnergySavingSetsTheSyncAtOnce) {
    PlayAsNewGuest();
    engine::Application::SetVSyncCount(1);
    SettingsWindow* w = Open();
    EXPECT_TRUE(Toggle("DynamicShadowsChk")->Value());
    EXPECT_FALSE(Toggle("ShowHPValueChk")->Value());
    Toggle("DynamicShadowsChk")->Set(false);
    Toggle("ShowHPValueChk")->Set(true);
    int told = 0;
    const engine::Connection listening = ClientEvents::settingsChanged.Connect([&] { ++told; });
    w->OnOkClick();
    ClientEvents::settingsChanged.Disconnect(listening);  // a later case's OK must not reach this frame
    EXPECT_EQ(told, 1);  // whoever applies settings (the battle) hears of the save
    EXPECT_FALSE(GlobalSettings::GetBool("DynamicShadows", true));
    EXPECT_TRUE(GlobalSettings::GetBool("ShowHPValue", false));
    EXPECT_EQ(engine::Application::VSyncCount(), 1);  // energy saving untouched
    ASSERT_TRUE(RunUntilHidden(w));

    Open();
    Toggle("EnergySavingChk")->Set(true);
    w->OnOkClick();
    EXPECT_EQ(engine::Application::VSyncCount(), 2);
    EXPECT_TRUE(GlobalSettings::GetBool("EnergySaving", false));
}

TEST_F(SettingsInLobby, TheQualityLevelIsClampedToTheEnginesLevels) {
    PlayAsNewGuest();
    SettingsWindow* w = Open();
    const int top = engine::Application::QualityLevelCount - 1;
    // A list entry beyond the engine's levels (content that names more levels than there are).
    List("GraphicsQualityCB")->AddItem(std::string(SettingsWindow::QualityEntryPrefix) + "9");
    List("GraphicsQualityCB")->SetValue(std::string(SettingsWindow::QualityEntryPrefix) + "9");
    w->OnOkClick();
    EXPECT_EQ(engine::Application::QualityLevel(), top);
    EXPECT_EQ(GlobalSettings::GetInt("KilnGraphicsQuality", -1), top);
}

TEST_F(SettingsInLobby, AnEditLeftThroughTheAccountButtonStaysOpenAndIsCancelledWithItsScene) {
    PlayAsNewGuest();
    SettingsWindow* w = Open();
    Slider("MusicVolume")->SetValue(0.9f);
    List("LanguageList")->SetValue(std::string(SettingsWindow::LanguageEntryPrefix) + "Russian");
    w->OnAccountBindClick();
    ASSERT_TRUE(tw->RunUntil([] { return BindAccountWindow::Instance != nullptr; }, 120));
    ASSERT_TRUE(RunUntilShown(BindAccountWindow::Instance.Get()));
    EXPECT_TRUE(w->IsEditOpen());
    EXPECT_EQ(Localization::Language(), "Russian");  // the unconfirmed choice stays in force
    BindAccountWindow::Instance->OnClose(nullptr);
    ASSERT_TRUE(RunUntilNoWindow());

    // Shown again, the window keeps the unconfirmed slider; Cancel restores the volumes, while
    // the chosen language holds.
    Open();
    EXPECT_FLOAT_EQ(Slider("MusicVolume")->Value(), 0.9f);
    Escape();
    ASSERT_TRUE(RunUntilHidden(w));
    EXPECT_FLOAT_EQ(Volume(AudioVolumeType::Music), SoundManager::DEFAULT_VOLUME[1]);
    EXPECT_EQ(Localization::Language(), "Russian");

    // Left open again, the scene's end cancels it.
    Open();
    Slider("MusicVolume")->SetValue(0.9f);
    w->OnChangeNameClick();
    tw->RunFrames(30);
    ASSERT_TRUE(LoadLevel("login"));
    EXPECT_FLOAT_EQ(Volume(AudioVolumeType::Music), SoundManager::DEFAULT_VOLUME[1]);
}

TEST(SettingsLanguage, TheSystemLanguageChoosesAGameLanguage) {
    const std::pair<const char*, const char*> table[] = {
        {"Belarusian", "Russian"}, {"Russian", "Russian"}, {"Ukrainian", "Ukrainian"}, {"Italian", "English"},
        {"Chinese", "Chinese"},    {"German", "German"},   {"Korean", "English"},      {"", "English"}};
    for (const auto& [system, game] : table) EXPECT_EQ(SettingsWindow::LanguageForSystem(system), game) << system;
    EXPECT_EQ(SettingsWindow::LanguageIndex("French"), 9);
    EXPECT_EQ(SettingsWindow::LanguageIndex("Klingon"), -1);
}

TEST(SettingsLanguage, AStoredLanguageOutsideTheListIsReplacedAndStored) {
    engine::log::SetEchoToStderr(false);
    engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
    GlobalSettings::SetString("GameLanguage", "Klingon");
    SettingsWindow::InitLanguage();
    const std::string chosen = GlobalSettings::GetString("GameLanguage", "");
    EXPECT_EQ(chosen, SettingsWindow::LanguageForSystem(Localization::SystemLanguage()));
    GlobalSettings::SetString("GameLanguage", "Polish");
    SettingsWindow::InitLanguage();
    EXPECT_EQ(GlobalSettings::GetString("GameLanguage", ""), "Polish");
}

}  // namespace
