// The whole game against the local emulator drawn by the window backend (offscreen) at 1280x720,
// one picture a step: the lobby with a tank picked, the game-mode window, the battle, the results
// of a victory and the lobby again; the results of a defeat, and those of a fight of teams with
// their votes. HEXTANKS_SCREENSHOT_DIR=DIR keeps the pictures there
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
#include "tests/emulator/EmulatorScreenshots.h"
#include "tests/fixtures/ScreenshotCheck.h"

namespace {

class GameScreenshots : public lobbyshots::EmulatorScreenshotTest {
protected:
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
    // A new account's battle against the computer from the lobby, ended by destroying one team
    // (after `beforeEnd`); the picture of its results once `check` has looked at their window.
    void ShootResults(const std::string& name, bool ownTeamDestroyed, const std::function<void()>& beforeEnd = {},
                      const std::function<void(engine::GameObject*)>& check = {}) {
        engine::testing::OffscreenScene scene(1280, 720);
        ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
        engine::audio::AudioSystem audio(scene.GetWorld());
        ASSERT_TRUE(lobbyshots::EnterLobbyAsNewAccount(scene));
        ASSERT_TRUE(Until(scene, [] { return Lobby::Instance && MainPlayer::Instance && Lobby::Instance->SelectedTank(); }));
        ClientManager::SendFightRequest(101, -1, Lobby::Instance->SelectedTank()->TemplateId());
        ASSERT_TRUE(Until(scene, [] { return Battlefield::Instance && Battlefield::Instance->isRoundStart; }));
        if (beforeEnd) beforeEnd();
        Destroy(ownTeamDestroyed);
        ASSERT_TRUE(Until(scene, [] { return Shown(CombatResultWindow::Instance.Get()); }));
        if (check) check(CombatResultWindow::Instance->GetGameObject());
        scene.RunFrames(30);
        Shot(scene, name);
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
TEST_F(GameScreenshots, TheResultsOfADefeat) { ShootResults("game-6-defeat", true); }

// A battle the emulator reports as a fight of two teams of players: the allies' rows offer their
// like and dislike icons, the own row and the enemies' rows show theirs greyed.
TEST_F(GameScreenshots, TheResultsOfAFightOfTeamsWithTheirVotes) {
    // The seed under which the emulator's drawn figures of the result name a team fight.
    ShootResults("game-7-team-fight-votes", false, [] { ServerEmulator::SetRandomSeed(5); }, [](engine::GameObject* window) {
        engine::GameObject* like = Helper::FindChild(window, "like");
        EXPECT_TRUE(like && like->ActiveInHierarchy()) << "the result is not a team fight";
    });
}
