#pragma once
// The client played against the local server emulator, on a copy of the repository's content:
// a fresh device (preferences in memory, secrets in a map), the emulator installed as the
// executable installs it, with a seeded world, and the login's default server (the emulator).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "login/Login.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"
#include "tests/core/FrameworkScene.h"

namespace lobbytest {

class LobbyWorld : public frametest::FrameworkScene {
protected:
    void SetUp() override {
        FrameworkScene::SetUp();
        // The log-in's process-wide state (the platforms, the server's version, the connection)
        // starts afresh: each case is a first run of the device.
        Login::ResetProcessState();
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        Login::SetSecrets({[this](std::string_view k) { return secrets[std::string(k)]; },
                           [this](std::string_view k, std::string_view v) {
                               if (v.empty()) secrets.erase(std::string(k));
                               else secrets[std::string(k)] = std::string(v);
                           }});
        Login::FirstLoginTextWait = 0;
        Login::BeforeLoginWait = 0;
        ServerEmulator::Install();
        ServerEmulator::SetRandomSeed(17);
        ServerEmulator::packetsDelay = 0.f;
    }
    void TearDown() override {
        FrameworkScene::TearDown();
        IServerEmulator::Instance = nullptr;
        // The secrets above live with this case: a later log-in must not reach them.
        Login::SetSecrets({[](std::string_view) { return std::string(); }, [](std::string_view, std::string_view) {}});
    }

    // A first run of the device: "Play as guest" ends on the confirm screen, where a new account
    // is made; the emulator then brings the player to the lobby. `eachFrame` looks at every
    // frame of the way until the lobby is ready.
    void PlayAsNewGuest(const std::function<void()>& eachFrame = {}) {
        Start("login");
        ASSERT_TRUE(tw->RunUntil([] { return Login::Instance && Login::Instance->CurScreen() == LoginScreen::ConfirmAcc; }));
        engine::GameObject* screen = Login::Instance->GetLoginScreen(LoginScreen::ConfirmAcc);
        if (player) {  // in a window the player clicks the screen's controls
            ASSERT_TRUE(tw->RunUntil([&] { return player->Locate(Helper::FindChild(screen, "NewAccountLine")); }, 120));
            ASSERT_TRUE(player->Click(Helper::FindChild(screen, "NewAccountLine")));
            ASSERT_TRUE(player->Click(Helper::FindChild(screen, "OkBtn")));
        } else {
            Helper::FindChild(screen, "NewAccountLine")->GetComponent<engine::ui::Toggle>()->Set(true);
            Helper::FindChild(screen, "OkBtn")->GetComponent<engine::ui::Button>()->Clicked.Emit();
        }
        ASSERT_TRUE(RunUntilLobbyReady(eachFrame));
    }
    // The lobby is up: its own player exists and the hangar has been built.
    bool RunUntilLobbyReady(const std::function<void()>& eachFrame = {}) {
        return tw->RunUntil([eachFrame] {
            if (eachFrame) eachFrame();
            return Lobby::Instance && MainPlayer::Instance && !Lobby::Instance->needUpdateHangar &&
                   !Lobby::Instance->HangarTanksItems().empty();
        });
    }
    // The cards in the strip's order.
    std::vector<HangarItem*> Cards() const {
        std::vector<HangarItem*> out;
        engine::GameObject* grid = Helper::FindChild(Lobby::Instance->LobbyScreen(), "HangarItemsGrid");
        if (!grid) grid = Helper::FindInScene("HangarItemsGrid");
        for (auto* child : grid->GetTransform().Children())
            if (auto* card = child->GetGameObject()->GetComponent<HangarItem>()) out.push_back(card);
        return out;
    }
    std::string LabelText(const char* name) const {
        engine::GameObject* go = Helper::FindInScene(name);
        auto* label = go ? go->GetComponent<engine::ui::Label>() : nullptr;
        return label ? label->Text() : "<none>";
    }

    std::map<std::string, std::string> secrets;
};

// The lobby in a 1280x720 window, entered as a new guest through clicks.
class WindowedLobby : public LobbyWorld {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
        PlayAsNewGuest();
    }
};

}  // namespace lobbytest
