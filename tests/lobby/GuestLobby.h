#pragma once
// For tests that draw the lobby as a player sees it: the process set up as the client starts on
// the local emulator, and the way in through the confirm screen's new account.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/Helper.h"
#include "emulator/ServerEmulator.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "engine/audio/AudioSystem.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Button.h"
#include "lobby/Lobby.h"
#include "login/Login.h"
#include "net/MainPlayer.h"
#include "tests/fixtures/ScreenshotCheck.h"

namespace lobbyshots {

// A new run: the log-in's process-wide state as at start, preferences in memory, secrets kept
// here, no log-in waits, the emulator installed with a fixed seed and the screen at the given
// size. It must outlive the scene that uses it.
struct EmulatorProcess {
    std::map<std::string, std::string> secrets;

    EmulatorProcess(int width, int height, uint64_t seed = 17) {
        engine::log::SetEchoToStderr(false);
        Login::ResetProcessState();
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        Login::SetSecrets({[this](std::string_view k) { return secrets[std::string(k)]; },
                           [this](std::string_view k, std::string_view v) { secrets[std::string(k)] = std::string(v); }});
        Login::FirstLoginTextWait = 0;
        Login::BeforeLoginWait = 0;
        ServerEmulator::Install();
        ServerEmulator::SetRandomSeed(seed);
        engine::Application::SetScreenSize(width, height);
    }
    // The log-in keeps the secrets' callbacks for the process; they point here.
    ~EmulatorProcess() { Login::SetSecrets({}); }
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;
};

// Loads the login scene, creates a new account on the confirm screen and runs until the lobby
// shows its hangar.
inline ::testing::AssertionResult EnterLobbyAsNewAccount(engine::testing::OffscreenScene& scene, int maxFrames = 900) {
    scene.LoadScene("login");
    auto runUntil = [&](auto done) {
        for (int i = 0; i < maxFrames && !done(); ++i) scene.RunFrames(1);
        return done();
    };
    if (!runUntil([] { return Login::Instance && Login::Instance->CurScreen() == LoginScreen::ConfirmAcc; }))
        return ::testing::AssertionFailure() << "the confirm screen never showed";
    engine::GameObject* confirm = Login::Instance->GetLoginScreen(LoginScreen::ConfirmAcc);
    Helper::FindChild(confirm, "NewAccountLine")->GetComponent<engine::ui::Toggle>()->Set(true);
    Helper::FindChild(confirm, "OkBtn")->GetComponent<engine::ui::Button>()->Clicked.Emit();
    if (!runUntil([] { return Lobby::Instance && MainPlayer::Instance && !Lobby::Instance->HangarTanksItems().empty(); }))
        return ::testing::AssertionFailure() << "the lobby never showed its hangar";
    return ::testing::AssertionSuccess();
}

// The picture `name` of a state reached from the lobby of a new account, drawn at 1280x720: `act`
// runs a second after the lobby shows, the picture is taken half a second after `done` holds,
// and nothing may be logged on the way.
inline void ShootFromLobby(const std::string& name, const std::function<void()>& act, const std::function<bool()>& done) {
    constexpr int width = 1280, height = 720;
    EmulatorProcess process(width, height);
    engine::testing::LogCapture log;
    engine::testing::OffscreenScene scene(width, height);
    ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
    engine::audio::AudioSystem audio(scene.GetWorld());
    ASSERT_TRUE(EnterLobbyAsNewAccount(scene));
    scene.RunFrames(60);
    act();
    for (int i = 0; i < 900 && !done(); ++i) scene.RunFrames(1);
    ASSERT_TRUE(done()) << name;
    scene.RunFrames(30);  // the list placed, the tweens done
    EXPECT_TRUE(screenshot::TakeDrawn(scene, name + "-1280x720.png", width, height));
    EXPECT_TRUE(screenshot::NothingLogged(log));
}

}  // namespace lobbyshots
