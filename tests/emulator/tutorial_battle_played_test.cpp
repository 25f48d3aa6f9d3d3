// The tutorial's battle played from the lobby against the script, on the shipped "battlefield3":
// the fight request brings the player into the script's battle, every cell of the script is open
// ground of the scene, the rounds go as the tutorial's steps direct them with the money the
// battle shows after each, and the fixed result reads as a victory, after which the player is
// back in the lobby; left half way, the next fight starts it again. The orders are the requests
// the script expects, as the battle sends them.
#include <algorithm>

#include "battle/Battlefield.h"
#include "battle/Unit.h"
#include "battle/hexmap/HexMapManager.h"
#include "battle/hexmap/Tile.h"
#include "core/ConfirmWindow.h"
#include "emulator/TutorialBattleEmulator.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "lobby/GameModeWindow.h"
#include "net/ClientManager.h"
#include "net/PacketsReceiver.h"
#include "profile/CombatResultWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;

class TutorialBattlePlayed : public LobbyWorld {
protected:
    void TearDown() override {
        engine::Time::SetTimeScale(1.f);
        PacketsReceiver::SetCallObserver(nullptr);
        ITutorialBattleEmulator::Instance = nullptr;
        script.reset();
        LobbyWorld::TearDown();
    }
    static void Press(engine::GameObject* root, std::string_view name) {
        engine::GameObject* go = Helper::FindChild(root, name);
        ASSERT_NE(go, nullptr) << name;
        go->GetComponent<engine::ui::Button>()->Click();
    }
    static bool Shown(WindowBase* w) { return w && w->ProcessState() == WindowProcessState::Shown; }
    // The script of a tutorial that starts, registered as the tutorial registers it.
    void StartScript() {
        ASSERT_TRUE(ITutorialBattleEmulator::Create);
        script = ITutorialBattleEmulator::Create();
        ITutorialBattleEmulator::Instance = script.get();
    }
    // The lobby's play button, the game mode and its fight button: the script's battle.
    void Fight() {
        Lobby::Instance->OnPlayBtnClick();
        ASSERT_TRUE(tw->RunUntil([] { return Shown(ConfirmWindow::Instance.Get()) || Shown(GameModeWindow::Instance.Get()); }));
        if (Shown(ConfirmWindow::Instance.Get())) Press(ConfirmWindow::Instance->GetGameObject(), "OkBtn");
        ASSERT_TRUE(tw->RunUntil([] { return Shown(GameModeWindow::Instance.Get()); }));
        GameModeWindow::Instance->gameModesChk[0]->Set(true);
        tw->RunFrames(2);
        Press(GameModeWindow::Instance->GetGameObject(), "GameModeWindow_OkBtn");
        ASSERT_TRUE(tw->RunUntil(
            [] {
                Battlefield* b = Battlefield::Instance.Get();
                return b && b->SelfUnit && b->isRoundStart;
            },
            4000));
    }

    std::unique_ptr<ITutorialBattleEmulator> script;
    std::vector<PacketsReceiver::HandlerCall> calls;
};

}  // namespace

TEST_F(TutorialBattlePlayed, FromTheLobbyThroughFifteenRoundsToAVictoryAndBack) {
    PlayAsNewGuest();
    if (HasFatalFailure()) return;
    StartScript();
    PacketsReceiver::SetCallObserver([this](const PacketsReceiver::HandlerCall& c) { calls.push_back(c); });
    Fight();
    if (HasFatalFailure()) return;
    ASSERT_EQ(engine::World::Current()->SceneName(), "battlefield3");
    // Fifteen rounds of replays: the battle's animations run eight times as fast.
    engine::Time::SetTimeScale(8.f);
    Battlefield& battle = *Battlefield::Instance.Get();
    EXPECT_EQ(battle.roundNum, 1);
    EXPECT_EQ(battle.SelfUnit->GUID(), 1);

    // The scene holds the script: its cells are open ground, and the enemy's base (team 1's)
    // lies within the capture radius of the cell where the player is told to take it.
    HexMapManager& map = *HexMapManager::Instance.Get();
    for (const auto& walk : TutorialBattleEmulator::Walks())
        for (Point cell : walk.cells) EXPECT_FALSE(map.CheckObstacle(cell)) << walk.guid << " at " << cell.ToString();
    for (const auto& box : TutorialBattleEmulator::BoxPlaces()) EXPECT_FALSE(map.CheckObstacle(box.cell)) << box.guid;
    bool baseInReach = false;
    for (BattlefieldTile* tile : engine::GameObject::Find("Ground")->GetComponentsInChildren<BattlefieldTile>(true)) {
        if (tile->tileSpawnType != BattlefieldTileSpawnType::BaseTeam1) continue;
        const Point cell = map.GetCellIndexByPosition(tile->GetGameObject()->GetTransform().Position());
        baseInReach = baseInReach || map.CellsDistance(cell, {27, 36}) <= 3;
    }
    EXPECT_TRUE(baseInReach);

    // The rounds as the tutorial's steps direct them, and the money the battle shows after each.
    struct Round {
        std::function<void(int32_t)> orders;
        int32_t moneyAfter;
        Point cellAfter;
    };
    auto move = [](Point c) { return [c](int32_t r) { ClientManager::SendSetMoveMarker(c, r); }; };
    const std::vector<Round> rounds = {
        {move({13, 10}), 50, {13, 10}},
        {move({15, 11}), 250, {15, 11}},
        {[](int32_t r) {
             ClientManager::SendBuyOperation(1, 1);
             ClientManager::SendSetShootMarker({20, 21}, 0, 1, r);
         },
         250, {15, 11}},
        {[](int32_t r) {
             ClientManager::SendUseConsume(1, r);
             ClientManager::SendUseConsume(9, r);
             ClientManager::SendSetShootMarker({21, 20}, 0, 0, r);
             ClientManager::SendSetShootMarker({21, 20}, 1, 0, r);
         },
         320, {15, 11}},
        {[](int32_t r) {
             ClientManager::SendBuyOperation(106, 1);
             ClientManager::SendSetMoveMarker({17, 14}, r);
         },
         170, {17, 14}},
        {[](int32_t r) {
             ClientManager::SendSetShootMarker({19, 14}, 0, 0, r);
             ClientManager::SendSetMoveMarker({17, 17}, r);
         },
         240, {17, 17}},
        {[](int32_t r) {
             ClientManager::SendSetShootMarker({19, 14}, 0, 0, r);
             ClientManager::SendSetMoveMarker({19, 20}, r);
         },
         360, {19, 20}},
        {[](int32_t r) {
             ClientManager::SendUseConsume(5, r);
             ClientManager::SendSetMoveMarker({20, 23}, r);
         },
         560, {20, 23}},
        {[](int32_t r) {
             ClientManager::SendBuyOperation(101, 1);
             ClientManager::SendSetMoveMarker({23, 25}, r);
         },
         50, {23, 25}},
        {move({24, 29}), 100, {24, 29}},
        {move({23, 33}), 150, {23, 33}},
        {move({27, 36}), 200, {27, 36}},
        {[](int32_t) {}, 250, {27, 36}},
        {[](int32_t) {}, 300, {27, 36}},
        {[](int32_t) {}, 350, {27, 36}},
    };
    const ObjectInfo& own = *battle.SelfUnitInfo;
    for (size_t i = 0; i < rounds.size(); ++i) {
        const int32_t r = static_cast<int32_t>(i) + 1;
        SCOPED_TRACE("round " + std::to_string(r));
        ASSERT_EQ(battle.roundNum, r);
        rounds[i].orders(r);
        tw->RunFrames(2);
        ClientManager::SendEndTurn(0, r);
        if (r == 15) break;
        ASSERT_TRUE(tw->RunUntil([&] { return battle.roundNum == r + 1 && battle.isRoundStart; }, 4000));
        EXPECT_EQ(own.GetIntProperty(ObjectProperty::Money), rounds[i].moneyAfter);
        EXPECT_EQ(battle.SelfUnit->MapPosition(), rounds[i].cellAfter);
    }

    // The bought speed item (+1) and the events of rounds 11 (+1) and 12 (-1) add to the tank's 3.
    EXPECT_EQ(own.GetIntProperty(ObjectProperty::SpeedMod), 4);

    // The fixed result: a victory by the enemy's base, shown until the player closes it.
    ASSERT_TRUE(tw->RunUntil([] { return Shown(CombatResultWindow::Instance.Get()); }, 4000));
    CombatResultWindow& window = *CombatResultWindow::Instance.Get();
    ASSERT_NE(window.wndInfo, nullptr);
    EXPECT_TRUE(window.wndInfo->IsVictory());
    std::vector<std::string> order;
    for (const auto& c : calls)
        if (c.handler == "OnEndTurnResult" || c.handler == "OnCombatResults") order.push_back(c.handler);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], "OnEndTurnResult");
    EXPECT_EQ(order.back(), "OnCombatResults");
    EXPECT_EQ(std::count(order.begin(), order.end(), "OnCombatResults"), 1);
    Press(window.GetGameObject(), "CloseBtn");
    ASSERT_TRUE(tw->RunUntil([&] { return SceneManager::gameMode == GameMode::Lobby && RunUntilLobbyReady(); }, 4000));
}

// Leaving half way gets no result and brings the player back to the lobby; the next fight starts
// the script's battle again from its first round, as a tutorial resumed before the battle does.
TEST_F(TutorialBattlePlayed, LeftHalfWayTheNextFightStartsTheBattleAgain) {
    PlayAsNewGuest();
    if (HasFatalFailure()) return;
    StartScript();
    PacketsReceiver::SetCallObserver([this](const PacketsReceiver::HandlerCall& c) { calls.push_back(c); });
    Fight();
    if (HasFatalFailure()) return;
    engine::Time::SetTimeScale(8.f);
    for (int32_t r = 1; r <= 2; ++r) {
        ClientManager::SendEndTurn(0, r);
        ASSERT_TRUE(tw->RunUntil([&] { return Battlefield::Instance->roundNum == r + 1 && Battlefield::Instance->isRoundStart; }, 4000));
    }
    EXPECT_EQ(Battlefield::Instance->SelfUnitInfo->GetIntProperty(ObjectProperty::Money), 100);
    ClientManager::SendLeaveCombat();
    ASSERT_TRUE(tw->RunUntil([&] { return SceneManager::gameMode == GameMode::Lobby && RunUntilLobbyReady(); }, 4000));
    for (const auto& c : calls) EXPECT_NE(c.handler, "OnCombatResults");

    engine::Time::SetTimeScale(1.f);
    Fight();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Battlefield::Instance->roundNum, 1);
    EXPECT_EQ(Battlefield::Instance->SelfUnit->MapPosition(), (Point{10, 10}));
    ClientManager::SendEndTurn(0, 1);
    ASSERT_TRUE(tw->RunUntil([] { return Battlefield::Instance->roundNum == 2 && Battlefield::Instance->isRoundStart; }, 4000));
    EXPECT_EQ(Battlefield::Instance->SelfUnitInfo->GetIntProperty(ObjectProperty::Money), 50) << "the money starts again";
}
