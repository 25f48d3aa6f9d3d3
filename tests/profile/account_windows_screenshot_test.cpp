// The settings window (its tabs, the language list open), the name window with its price and the
// bind window with its e-mail line chosen, over the lobby reached as a new guest against the local
// emulator, drawn by the window backend (offscreen) at 1280x720. HEXTANKS_SCREENSHOT_DIR=DIR
// keeps the pictures there (docs/screenshots/ holds the ones of the repository).
#include <gtest/gtest.h>

#include "core/Helper.h"
#include "core/SettingsWindow.h"
#include "emulator/ServerEmulator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/SdlBackend.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/PopupList.h"
#include "engine/ui/TextInput.h"
#include "lobby/Lobby.h"
#include "login/Login.h"
#include "net/MainPlayer.h"
#include "login/AccountBinding.h"
#include "profile/ChangeNameWindow.h"
#include "tests/fixtures/ScreenshotCheck.h"
#include "tests/lobby/GuestLobby.h"

namespace {

// Walks one scene from the lobby through the settings, name and bind windows and takes a picture
// at each stop. The order matters: the name and bind windows are opened from the settings window,
// which has to be shown again before the bind button's handler is called. Each window is awaited
// by its Shown state, then shoot runs some more frames and checks the picture.
TEST(AccountWindowsScreenshot, TheSettingsNameAndBindWindowsAreDrawnOverTheLobby) {
    constexpr int width = 1280, height = 720;
    // Declared before the scene and the audio, so it is destroyed after them.
    lobbyshots::EmulatorProcess process(width, height);
    engine::testing::OffscreenScene scene(width, height);
    ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
    engine::audio::AudioSystem audio(scene.GetWorld());
    // Runs at most 900 frames. The condition is asked once more at the end, so one that becomes
    // true in the last frame still counts.
    auto runUntil = [&](auto pred) {
        for (int i = 0; i < 900 && !pred(); ++i) scene.RunFrames(1);
        return pred();
    };
    ASSERT_TRUE(lobbyshots::EnterLobbyAsNewAccount(scene));
    scene.RunFrames(60);

    // The 20 frames let a change just made reach the screen. A failed picture is an EXPECT, so the
    // later ones are still taken.
    auto shoot = [&](const std::string& name) {
        scene.RunFrames(20);
        EXPECT_TRUE(screenshot::TakeDrawn(scene, name, width, height));
    };
    // A null window counts as not shown yet, so this can be polled before the instance exists.
    auto shown = [](WindowBase* w) { return w && w->ProcessState() == WindowProcessState::Shown; };

    Lobby::Instance->OnSettingsBtnClick();
    ASSERT_TRUE(runUntil([&] { return shown(SettingsWindow::Instance.Get()); }));
    engine::GameObject* settings = SettingsWindow::Instance->GetGameObject();
    auto* languages = Helper::FindChild(settings, "LanguageList")->GetComponent<engine::ui::PopupList>();
    languages->Open();
    shoot("settings-display-languages-1280x720.png");
    // Closed before the tab changes, so that the open list does not cover the next pictures.
    languages->Close();
    Helper::FindChild(settings, "SoundSettingsTabChk")->GetComponent<engine::ui::Toggle>()->Set(true);
    shoot("settings-sound-1280x720.png");
    Helper::FindChild(settings, "AccSettingsTabChk")->GetComponent<engine::ui::Toggle>()->Set(true);
    shoot("settings-account-1280x720.png");

    SettingsWindow::Instance->OnChangeNameClick();
    ASSERT_TRUE(runUntil([&] { return shown(ChangeNameWindow::Instance.Get()); }));
    shoot("change-name-1280x720.png");
    ChangeNameWindow::Instance->OnClose(nullptr);
    // The settings window returns only after the name window closes, and the next step needs it.
    ASSERT_TRUE(runUntil([&] { return shown(SettingsWindow::Instance.Get()); }));

    SettingsWindow::Instance->OnAccountBindClick();
    ASSERT_TRUE(runUntil([&] { return shown(BindAccountWindow::Instance.Get()); }));
    engine::GameObject* bind = BindAccountWindow::Instance->GetGameObject();
    // The line is chosen before its fields are filled. OK is not pressed, so the test asks for no
    // bind and the values serve only the picture.
    Helper::FindChild(bind, "EmailLoginLine")->GetComponent<engine::ui::Toggle>()->Set(true);
    Helper::FindChild(bind, "EmailInput")->GetComponent<engine::ui::TextInput>()->SetValue("tanker@example.com");
    Helper::FindChild(bind, "PasswordInput")->GetComponent<engine::ui::TextInput>()->SetValue("secret");
    shoot("bind-account-1280x720.png");
}

}  // namespace
