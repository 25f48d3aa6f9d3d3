#pragma once
// The lobby played as a new guest against the local emulator, with a server that keeps a
// tutorial progress: it hands the stored progress over when the lobby has loaded (before the
// lobby's own scene-load answer) and records every progress the client sends.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/ConfirmWindow.h"
#include "emulator/ServerEmulator.h"
#include "net/PacketsReceiver.h"
#include "tests/lobby/LobbyFixture.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialOverlay.h"

namespace tutorialtest {

struct ProgressKeepingEmulator : ServerEmulator {
    int32_t progress = 0;         // what the server has stored
    bool deliverProgress = true;  // once per log-in
    std::vector<int32_t> sent;    // every progress the client sent, in order

    void SendLobbyLoadComplete() override {
        if (deliverProgress) {
            deliverProgress = false;
            PacketsReceiver::OnTutorialInfo(progress);
        }
        ServerEmulator::SendLobbyLoadComplete();
    }
    void SendTutorialOperation(int32_t value) override {
        sent.push_back(value);
        progress = value;
        ServerEmulator::SendTutorialOperation(value);
    }
};

class TutorialWorld : public lobbytest::LobbyWorld {
protected:
    ProgressKeepingEmulator server;

    void SetUp() override {
        LobbyWorld::SetUp();
        // A run of its own: the log-in starts afresh, not as a return from the lobby of the test before.
        Login::ResetProcessState();
        IServerEmulator::Instance = &server;
    }
    void TearDown() override {
        ServerEmulator::newAccountTutorialProgress = -1;
        LobbyWorld::TearDown();
    }

    // A new guest whose server holds this progress reaches the lobby, in a window of a person's
    // size where the test clicks as a player.
    void EnterLobbyWithProgress(int32_t progress, int width = 1280, int height = 720) {
        server.progress = progress;
        window = engine::testing::TestWorld::Window{width, height};
        PlayAsNewGuest();
    }

    // A new account whose progress the emulator itself stores (as the console's `*tutorial N`
    // sets it) reaches the lobby; the emulator's lobby entry hands the progress over.
    void EnterLobbyAsNewAccount(int32_t stored = 0, int width = 1280, int height = 720) {
        server.deliverProgress = false;
        ServerEmulator::newAccountTutorialProgress = stored;
        window = engine::testing::TestWorld::Window{width, height};
        PlayAsNewGuest();
    }

    static TutorialManager* Manager() { return TutorialManager::Instance.Get(); }
    static int32_t CurrentId() { return Manager() ? Manager()->CurStepId() : -1; }

    // The confirmation dialog's button, once the dialog is shown and settled.
    engine::GameObject* DialogButton(const char* name) {
        ConfirmWindow* dialog = ConfirmWindow::Instance.Get();
        if (!dialog) return nullptr;
        tw->RunUntil([&] { return dialog->ProcessState() == WindowProcessState::Shown; }, 300);
        return dialog->ProcessState() == WindowProcessState::Shown ? Helper::FindChild(dialog->GetGameObject(), name)
                                                                   : nullptr;
    }
    ::testing::AssertionResult ClickDialog(const char* name) {
        engine::GameObject* button = DialogButton(name);
        if (!button) return ::testing::AssertionFailure() << "no shown dialog with " << name;
        return player->Click(button);
    }

    static bool NoValueTwiceInARow(const std::vector<int32_t>& values) {
        return std::adjacent_find(values.begin(), values.end()) == values.end();
    }
};

}  // namespace tutorialtest
