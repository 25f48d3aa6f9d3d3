#pragma once
// For tests that draw the lobby as a player sees it: the process set up as the client starts on
// the local emulator, and the way in through the confirm screen's new account.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/Helper.h"
#include "emulator/ServerEmulator.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Button.h"
#include "lobby/Lobby.h"
#include "login/Login.h"
#include "net/MainPlayer.h"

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

}  // namespace lobbyshots
