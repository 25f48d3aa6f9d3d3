// A whole game against the local emulator, headless and seeded: a new guest logs in, picks a
// tank, asks for a battle against the computer, has his team destroyed, leaves, sees the results
// and is back in the lobby with the same tank selected.
#include <algorithm>

#include "battle/Battlefield.h"
#include "battle/Unit.h"
#include "core/ConfirmWindow.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "lobby/GameModeWindow.h"
#include "net/PacketsReceiver.h"
#include "profile/CombatResultWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;

class WholeGame : public LobbyWorld {
protected:
    void TearDown() override {
        PacketsReceiver::SetCallObserver(nullptr);
        LobbyWorld::TearDown();
    }
    // Runs until pred holds, noting every game mode the frames pass through.
    bool Until(const std::function<bool()>& pred, int frames = 4000) {
        return tw->RunUntil(
            [&] {
                if (modes.empty() || modes.back() != SceneManager::gameMode) modes.push_back(SceneManager::gameMode);
                return pred();
            },
            frames);
    }
    static void Press(engine::GameObject* root, std::string_view name) {
        engine::GameObject* go = Helper::FindChild(root, name);
        ASSERT_NE(go, nullptr) << name;
        go->GetComponent<engine::ui::Button>()->Click();
    }

    std::vector<GameMode> modes;
    std::vector<std::string> handlers;
};

}  // namespace

TEST_F(WholeGame, AGuestFightsTheComputerSeesTheResultsAndIsBackInTheLobby) {
    PacketsReceiver::SetCallObserver([this](const PacketsReceiver::HandlerCall& c) { handlers.push_back(c.handler); });
    modes.push_back(GameMode::Login);
    PlayAsNewGuest();
    modes.push_back(SceneManager::gameMode);

    // The second tank of the strip.
    const std::vector<HangarItem*> cards = Cards();
    ASSERT_GE(cards.size(), 2u);
    Lobby::Instance->SelectHangarItem(cards[1]);
    const int32_t picked = cards[1]->TemplateId();
    ASSERT_TRUE(Lobby::Instance->CanFight());

    Lobby::Instance->OnPlayBtnClick();
    // The tank's kit has slots still to buy: the player fights anyway.
    ASSERT_TRUE(Until([] { return ConfirmWindow::Instance && ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
    Press(ConfirmWindow::Instance->GetGameObject(), "OkBtn");
    ASSERT_TRUE(Until([] { return GameModeWindow::Instance && GameModeWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
    EXPECT_TRUE(GameModeWindow::Instance->isPvP());  // a new lobby opens on five against five
    GameModeWindow::Instance->gameModesChk[0]->Set(true);
    tw->RunFrames(2);
    EXPECT_EQ(GameModeWindow::Instance->fightMode, 101);
    Press(GameModeWindow::Instance->GetGameObject(), "GameModeWindow_OkBtn");

    ASSERT_TRUE(Until([] {
        Battlefield* b = Battlefield::Instance.Get();
        return b && b->SelfUnit && b->isRoundStart;
    }));
    Battlefield& battle = *Battlefield::Instance.Get();
    EXPECT_EQ(battle.SelfUnit->GUID(), 1);

    // A turn is played, then the player's team is destroyed from the console.
    ClientManager::SendEndTurn(static_cast<int32_t>(battle.battleGameMode), battle.roundNum);
    tw->RunFrames(30);
    for (int64_t guid : {1, 9, 10, 11, 12, 13}) IServerEmulator::Instance->SendChatMessage("*set_hp " + std::to_string(guid) + " 0");
    tw->RunFrames(5);
    battle.OnExitConfirmClosed(true);

    ASSERT_TRUE(Until([] {
        CombatResultWindow* w = CombatResultWindow::Instance.Get();
        return w && w->ProcessState() == WindowProcessState::Shown;
    }));
    CombatResultWindow& window = *CombatResultWindow::Instance.Get();
    ASSERT_NE(window.wndInfo, nullptr);
    const char* key = window.wndInfo->IsVictory()  ? "CombatResultStatus_Victory"
                      : window.wndInfo->IsDefeat() ? "CombatResultStatus_Defeat"
                                                   : "CombatResultStatus_Draw";
    EXPECT_EQ(LabelText("resultStatus"), Helper::Localize(key));
    EXPECT_EQ(Helper::FindChild(window.GetGameObject(), "Grid")->GetTransform().ChildCount(), 10u);
    // Leaving delivered the results and no leave answer: the window is still up a while later.
    tw->RunFrames(60);
    EXPECT_EQ(CombatResultWindow::Instance.Get(), &window);
    auto count = [&](const char* h) { return std::count(handlers.begin(), handlers.end(), h); };
    EXPECT_EQ(count("OnLeaveBattlefieldResult"), 0);
    const auto lobbiesBefore = count("OnEnterLobby");

    Press(window.GetGameObject(), "CloseBtn");
    ASSERT_TRUE(Until([&] { return SceneManager::gameMode == GameMode::Lobby && RunUntilLobbyReady(); }));
    EXPECT_EQ(count("OnEnterLobby"), lobbiesBefore + 1);  // closing sent the go-to-lobby once
    ASSERT_NE(Lobby::Instance->SelectedTank(), nullptr);
    EXPECT_EQ(Lobby::Instance->SelectedTank()->TemplateId(), picked);
    EXPECT_EQ(modes, (std::vector<GameMode>{GameMode::Login, GameMode::Lobby, GameMode::Battlefield, GameMode::Lobby}));
}
