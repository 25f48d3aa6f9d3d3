// A whole battle as the server plays it, told in order: the load, the constants and the objects,
// round 1 with the player's orders given by tapping cells on screen (a shot the server refuses,
// one it approves, a move), an ally's orders, the end of the turn, the round's results replayed,
// round 2 with a lethal shot, the combat results and the way back to the lobby; and a battle
// left in the middle. Each step checks what the server received and what the player sees.
#include <gtest/gtest.h>

#include <memory>

#include "core/WindowsQueue.h"
#include "profile/CombatResultWindow.h"
#include "battle/InputManager.h"
#include "core/ConfirmWindow.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "tests/battle/OrdersFixture.h"

namespace {

using namespace battlescript;
using Row = engine::peer::Row;
using Rows = std::vector<Row>;

constexpr int64_t kMe = 11, kFriend = 12, kFoe = 21, kGhost = 22, kBox = 31, kBattleId = 4242;

Row Ints(std::initializer_list<int32_t> values) {
    Row row;
    for (int32_t v : values) row.push_back(Value::Int32(v));
    return row;
}

class BattleStory : public ::testing::Test {
protected:
    void SetUp() override {
        IServerEmulator::Instance = &server;
        ClientManager::Init(ClientManager::EmulatorServer);
        f = std::make_unique<BattleFixture>(
            OpenMap(15, 15), BattleOptions{.terrain = true, .overlay = true, .camera = true, .sceneManager = true, .hud = true});
        f->rig->LookAt = f->map->GetPositionByCellIndex(Point(7, 7));
        f->rig->Distance = 30.f;
        f->rig->MaxDistance = 32.f;
        f->rig->Tilt = 55.f;
        f->rig->ProcessCameraUpdate(true);
        f->tw.RunFrames(1);
    }
    void TearDown() override {
        f.reset();
        IServerEmulator::Instance = nullptr;
    }
    Battlefield& B() { return *f->battlefield; }
    Unit* U(int64_t guid) { return B().unitByGuid(guid); }
    void Set(int64_t guid, ObjectProperty p, int32_t v) { U(guid)->Info()->SetProperty(p, Value::Int32(v)); }
    // A tap on the screen point where the cell's centre is drawn.
    void TapCell(Point cell) {
        const glm::vec2 at(f->camera->WorldToScreenPoint(f->map->GetPositionByCellIndex(cell)));
        f->input->HandleInput(UserInputType::ClickDown, at);
        f->input->HandleInput(UserInputType::Pressed, at);
        f->input->HandleInput(UserInputType::ClickUp, at);
    }
    // What the server received since the last look.
    std::vector<std::string> Sent() {
        std::vector<std::string> out = std::move(server.calls);
        server.calls.clear();
        return out;
    }
    std::string Shot(Point p, int index, int ammo) {
        return "SetShootMarker(" + p.ToString() + "," + std::to_string(index) + "," + std::to_string(ammo) + ")";
    }

    // Load, constants (prices and bases), the four tanks and a box, the shells.
    void Opening() {
        EXPECT_EQ(Sent(), std::vector<std::string>{"CombatLoadComplete"});
        Play(Event("CombatConstants", {Value::MakeRowArray({Ints({0, 30, 50}), Ints({40, 60})}),
                                       Value::Int32Array({4, 4, 1, 1}), L(kBattleId), I(2)}));
        Play(Event("CreateSelf", {Point(7, 11), Tank(kMe, "Me", 2, 1)}));
        Play(Event("CreateOther", {Point(9, 11), Tank(kFriend, "Friend", 3, 1)}));
        Play(Event("CreateOther", {Point(7, 6), Tank(kFoe, "Foe", 1, 2, 100, 100)}));
        Play(Event("CreateOther", {Point::Unspecified, Tank(kGhost, "Ghost", 5, 2)}));
        Play(Event("CreateItem", {Point(8, 8), Props{{Key::Guid, L(kBox)}, {Key::TemplateId, I(4)}}}));
        for (int64_t g : {kMe, kFriend}) {
            Set(g, ObjectProperty::ShootRangeMod, 7);
            Set(g, ObjectProperty::TurnShots, 1);
            Set(g, ObjectProperty::SpeedMod, 2);
            Set(g, ObjectProperty::MinDamageMod, 30);
        }
        Set(kMe, ObjectProperty::Money, 100);
        Play(Event("ItemsList", {Value::MakeRowArray({Ints({-1, 1, 2}), Ints({0, 0}), Ints({0, 0, 0})})}));
        f->tw.RunFrames(2);
        ASSERT_EQ(B().unitsList.size(), 4u);
        EXPECT_TRUE(B().selfBaseInfo->ActiveSelf());
        EXPECT_EQ(B().bulletsLbl[1]->Text(), "1");
        EXPECT_TRUE(Sent().empty());
    }

    RecordingServer server;
    std::unique_ptr<BattleFixture> f;
};

TEST_F(BattleStory, AWholeBattleFromTheLoadToTheLobby) {
    Opening();

    // Round 1: the move zone is marked and the player may act.
    Play(Event("RoundStart", {I(30), I(1)}));
    f->tw.RunFrames(2);
    ASSERT_TRUE(f->input->EnableMovingInput());
    EXPECT_TRUE(f->overlay->CheckPointInSelection(HexGridType::MoveZone, Point(7, 10)));

    // A shot at the enemy, which the server refuses: it is taken back.
    TapCell(Point(7, 6));
    EXPECT_EQ(Sent(), std::vector<std::string>{Shot(Point(7, 6), 0, 0)});
    EXPECT_EQ(U(kFoe)->EstimatedDamage(), 30);
    Play(Response("SetShootMarker", 5, {Point(7, 6), I(0), I(0), I(1)}));
    EXPECT_EQ(B().actionPointsInfo[kMe].size(), 1u);
    EXPECT_EQ(U(kFoe)->EstimatedDamage(), 0);

    // Again, approved; then a move.
    TapCell(Point(7, 6));
    Play(Response("SetShootMarker", 0, {Point(7, 6), I(0), I(0), I(1)}));
    TapCell(Point(7, 10));
    Play(Response("SetMoveMarker", 0, {Point(7, 10), I(1)}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{Shot(Point(7, 6), 0, 0), "SetMoveMarker(" + Point(7, 10).ToString() + ")"}));
    EXPECT_EQ(B().approvedActionPoints[1], (std::pair<Point, int32_t>{Point(7, 6), 0}));
    EXPECT_TRUE(f->overlay->CheckPointInSelection(HexGridType::SelfMoveMarker, Point(7, 10)));

    // The ally shoots the same tank: the cell counts both, the estimate adds up.
    Play(Event("ShowMoveMarker", {L(kFriend), Point(9, 10)}));
    Play(Event("ShowShootMarker", {L(kFriend), Point(7, 6), I(0), I(0)}));
    EXPECT_EQ(B().attackMarkers.at(Point(7, 6)), 2);
    EXPECT_EQ(U(kFoe)->EstimatedDamage(), 60);
    EXPECT_TRUE(f->overlay->CheckPointInSelection(HexGridType::FriendMoveMarker, Point(9, 10)));

    // End of turn: the button sends it once and the answer unlocks.
    B().endRoundBtn->Clicked.Emit();
    EXPECT_EQ(Sent(), std::vector<std::string>{"EndTurn(1,1)"});
    EXPECT_FALSE(f->input->EnableMovingInput());
    Play(Response("EndTurn", 0, {I(1), I(1)}));
    EXPECT_FALSE(SceneManager::LockControls());

    // The round ends; its results are replayed: the own tank drives to its cell, the enemy is hit.
    Play(Event("RoundEnd"));
    EXPECT_TRUE(B().attackMarkers.empty());
    Play(Event("MoveResult", {L(kMe), Point(7, 10)}));
    Play(Event("Update", {L(kFoe), I(0), Props{{Key::Health, I(40)}}}));
    f->tw.RunFor(8.0);
    EXPECT_EQ(U(kMe)->MapPosition(), Point(7, 10));
    EXPECT_EQ(U(kFoe)->Info()->GetIntProperty(ObjectProperty::Health), 40);

    // Round 2: fresh orders, and a lethal shot.
    Play(Event("RoundStart", {I(30), I(2)}));
    f->tw.RunFrames(2);
    EXPECT_EQ(B().actionPointsInfo[kMe].size(), 1u);
    EXPECT_EQ(U(kFoe)->EstimatedDamage(), 0);
    TapCell(Point(7, 6));
    EXPECT_EQ(Sent(), std::vector<std::string>{Shot(Point(7, 6), 0, 0)});
    f->tw.RunFrames(1);
    EXPECT_EQ(U(kFoe)->healthBarGO->Color(), Unit::estimateDmgHitColor);  // 30 of 40 left
    Play(Event("ShowShootMarker", {L(kFriend), Point(7, 6), I(0), I(0)}));
    f->tw.RunFrames(1);
    EXPECT_EQ(U(kFoe)->healthBarGO->Color(), Unit::estimateDmgKillColor);  // 60 of 40: lethal
    B().endRoundBtn->Clicked.Emit();
    Play(Response("EndTurn", 0, {I(1), I(2)}));
    Play(Event("RoundEnd"));
    Play(Event("Update", {L(kFoe), I(0), Props{{Key::Health, I(0)}}}));
    f->tw.RunFor(8.0);
    EXPECT_TRUE(U(kFoe)->IsDead());
    EXPECT_TRUE(B().actionPointsInfo.find(kFoe) == B().actionPointsInfo.end());

    // The results reach their window; closing it goes back to the lobby.
    const Row common{L(kMe), I(1), I(250), I(60), I(0), I(0), I(0), I(0), I(900), I(3), I(5), I(250), I(900), L(kBattleId)};
    const Rows team{Row{L(kMe), I(1), S("Me"), I(1001), I(30), I(1), I(40), I(900), Value::Int32Array({}), I(0), I(5), L(0)}};
    Play(Event("CombatResults", {Value::MakeRow(common), Value::MakeRowArray(team), Value::MakeRowArray({})}));
    f->tw.RunFor(3.0);
    ASSERT_NE(CombatResultWindow::Instance, nullptr);
    ASSERT_FALSE(WindowsQueue::Requests().empty());
    // The scene has no window manager to run the queue: the request is shown as the queue would.
    CombatResultWindow::Instance->WindowBase::Show(WindowsQueue::Requests().back(), true);
    f->tw.RunFrames(5);
    EXPECT_EQ(CombatResultWindow::Instance->wndInfo, B().combatResults);
    CombatResultWindow::Instance->Close(true);
    f->tw.RunFrames(5);
    EXPECT_EQ(Sent().back(), "GoLobby");
}

TEST_F(BattleStory, ABattleLeftInTheMiddle) {
    Opening();
    Play(Event("RoundStart", {I(30), I(1)}));
    f->tw.RunFrames(2);
    TapCell(Point(7, 6));
    B().OnExitBattleBtnClick();
    ConfirmWindowInfoRef ask = B().exitRequest;
    ASSERT_NE(ask, nullptr);
    ask->resultCode = ConfirmWindowControl::OkBtn;
    ask->WindowClosed.Emit(ask);
    Play(Response("LeaveCombat", 0));
    EXPECT_EQ(Sent(), (std::vector<std::string>{Shot(Point(7, 6), 0, 0), "LeaveCombat", "GoLobby"}));
    EXPECT_TRUE(SceneManager::LockControls());
}

}  // namespace
