// The whole game against the local emulator drawn by the window backend (offscreen) at 1280x720,
// one picture a step: the lobby with a tank picked, the game-mode window, the battle, the results
// of a victory and the lobby again; and the results of a defeat. HEXTANKS_SCREENSHOT_DIR=DIR keeps the pictures there
// (docs/screenshots/ holds the ones of the repository).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "battle/Battlefield.h"
#include "core/ConfirmWindow.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/SdlBackend.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Button.h"
#include "lobby/GameModeWindow.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "login/Login.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"
#include "profile/CombatResultWindow.h"
#include "tests/fixtures/ScreenshotCheck.h"
#include "tests/lobby/GuestLobby.h"

namespace {

class GameScreenshots : public ::testing::Test {
protected:
    lobbyshots::EmulatorProcess process{1280, 720};
    void TearDown() override { IServerEmulator::Instance = nullptr; }

    bool Until(engine::testing::OffscreenScene& scene, const std::function<bool()>& pred, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (pred()) return true;
            scene.RunFrames(1);
        }
        return pred();
    }
    // Destroys every tank of the player's team (own) or of the enemy's from the console.
    static void Destroy(bool own) {
        const int32_t team = Battlefield::Instance->SelfUnitInfo->GetIntProperty(ObjectProperty::TeamNumber);
        std::vector<int64_t> guids;
        for (BaseObject* o : SceneManager::Instance->Objects())
            if (o && o->Info() && o->Info()->GetIntProperty(ObjectProperty::TeamNumber) != 0 &&
                (o->Info()->GetIntProperty(ObjectProperty::TeamNumber) == team) == own)
                guids.push_back(o->GUID());
        for (int64_t guid : guids) IServerEmulator::Instance->SendChatMessage("*set_hp " + std::to_string(guid) + " 0");
    }
    static bool Shown(WindowBase* w) { return w && w->ProcessState() == WindowProcessState::Shown; }
    static void Press(engine::GameObject* root, std::string_view name) {
        if (engine::GameObject* go = Helper::FindChild(root, name)) go->GetComponent<engine::ui::Button>()->Click();
    }
    // Writes the frame and checks that something is drawn across it.
    void Shot(engine::testing::OffscreenScene& scene, const std::string& name) {
        EXPECT_TRUE(screenshot::TakeDrawn(scene, name + ".png", 1280, 720));
    }

};

}  // namespace

TEST_F(GameScreenshots, EachStepOfAGameAgainstTheComputer) {
    engine::testing::OffscreenScene scene(1280, 720);
    ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
    engine::audio::AudioSystem audio(scene.GetWorld());
    ASSERT_TRUE(lobbyshots::EnterLobbyAsNewAccount(scene));
    ASSERT_TRUE(Until(scene, [] { return Lobby::Instance && MainPlayer::Instance && Lobby::Instance->HangarTanksItems().size() >= 2; }));
    scene.RunFrames(60);
    auto cards = Lobby::Instance->HangarTanksItems();
    Lobby::Instance->SelectHangarItem(std::next(cards.begin())->second.Get());
    scene.RunFrames(20);
    Shot(scene, "game-1-lobby");

    Lobby::Instance->OnPlayBtnClick();
    ASSERT_TRUE(Until(scene, [] { return Shown(ConfirmWindow::Instance.Get()) || Shown(GameModeWindow::Instance.Get()); }));
    if (Shown(ConfirmWindow::Instance.Get())) Press(ConfirmWindow::Instance->GetGameObject(), "OkBtn");
    ASSERT_TRUE(Until(scene, [] { return Shown(GameModeWindow::Instance.Get()); }));
    GameModeWindow::Instance->gameModesChk[0]->Set(true);
    scene.RunFrames(20);
    Shot(scene, "game-2-mode");

    Press(GameModeWindow::Instance->GetGameObject(), "GameModeWindow_OkBtn");
    ASSERT_TRUE(Until(scene, [] { return Battlefield::Instance && Battlefield::Instance->isRoundStart; }));
    scene.RunFrames(120);
    Shot(scene, "game-3-battle");

    // Every enemy destroyed from the console: the battle ends in a victory.
    Destroy(false);
    ASSERT_TRUE(Until(scene, [] { return Shown(CombatResultWindow::Instance.Get()); }));
    scene.RunFrames(30);
    Shot(scene, "game-4-victory");

    Press(CombatResultWindow::Instance->GetGameObject(), "CloseBtn");
    ASSERT_TRUE(Until(scene, [] {
        return SceneManager::gameMode == GameMode::Lobby && Lobby::Instance && !Lobby::Instance->HangarTanksItems().empty();
    }));
    scene.RunFrames(60);
    Shot(scene, "game-5-lobby-again");
}

// A battle whose player's team is destroyed: the results of a defeat.
TEST_F(GameScreenshots, TheResultsOfADefeat) {
    engine::testing::OffscreenScene scene(1280, 720);
    ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
    engine::audio::AudioSystem audio(scene.GetWorld());
    ASSERT_TRUE(lobbyshots::EnterLobbyAsNewAccount(scene));
    ASSERT_TRUE(Until(scene, [] { return Lobby::Instance && MainPlayer::Instance && Lobby::Instance->SelectedTank(); }));
    ClientManager::SendFightRequest(101, -1, Lobby::Instance->SelectedTank()->TemplateId());
    ASSERT_TRUE(Until(scene, [] { return Battlefield::Instance && Battlefield::Instance->isRoundStart; }));
    Destroy(true);
    ASSERT_TRUE(Until(scene, [] { return Shown(CombatResultWindow::Instance.Get()); }));
    scene.RunFrames(30);
    Shot(scene, "game-6-defeat");
}
