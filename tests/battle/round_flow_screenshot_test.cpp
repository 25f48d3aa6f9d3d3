// The round cycle of "battlefield1" played in a 1280x720 window with the player's clicks: both
// bases blocked by a living blocker at the battle start, the round-end camera watching the shot
// the player planned, and the HUD back after the next round start.
// HEXTANKS_SCREENSHOT_DIR=DIR keeps the pictures there (blocked-base-1280x720.png,
// round-end-camera-1280x720.png, round-start-hud-1280x720.png, and those named below).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "battle/Battlefield.h"
#include "battle/CameraScrolling.h"
#include "battle/HexGridType.h"
#include "battle/RtsCamera.h"
#include "battle/SelectionGrid.h"
#include "battle/Unit.h"
#include "battle/hexmap/HexMapManager.h"
#include "battle/hexmap/Tile.h"
#include "core/Helper.h"
#include "engine/render/Image.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/Camera.h"
#include "engine/system/Log.h"
#include "engine/testing/InputDriver.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Widget.h"
#include "net/ClientManager.h"
#include "tests/battle/BattleScript.h"
#include "tests/battle/RecordingServer.h"
#include "tests/fixtures/ScreenshotCheck.h"

namespace {

using namespace battlescript;
using Row = engine::peer::Row;

constexpr int64_t kSelf = 1, kAlly = 2, kRaider = 4, kShell = 6;  // the raider is shot

Props Blocking(Props props) {
    props.emplace_back(Key::PassiveAbilityType, I(static_cast<int32_t>(PassiveAbilityType::BlockCapturing)));
    return props;
}

class RoundFlowScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        IServerEmulator::Instance = &server;
        ClientManager::Init(ClientManager::EmulatorServer);
        tw = std::make_unique<engine::testing::TestWorld>(engine::testing::SourceContentDir(),
                                                          engine::testing::TestWorld::Window{1280, 720});
        tw->LoadScene("battlefield1");
        tw->RunFrames(10);
        ASSERT_NE(Battlefield::Instance, nullptr);
        player = std::make_unique<engine::testing::InputDriver>(*tw);
    }
    void TearDown() override {
        player.reset();
        tw.reset();
        IServerEmulator::Instance = nullptr;
    }
    Battlefield& B() { return *Battlefield::Instance; }
    glm::vec2 ScreenOf(Point cell) {
        return glm::vec2(engine::scene3d::Camera::Main()->WorldToScreenPoint(
            HexMapManager::Instance->GetPositionByCellIndex(cell)));
    }
    // The window's next frame, kept under its name where the pictures are kept.
    engine::render::Image Shoot(const std::string& name) {
        tw->RunFrames(1);
        engine::render::Image shot = tw->WindowBackend()->Capture();
        const char* keep = std::getenv("HEXTANKS_SCREENSHOT_DIR");
        if (keep) {
            EXPECT_TRUE(shot.WritePng((std::filesystem::path(keep) / name).string())) << name;
        }
        EXPECT_TRUE(screenshot::Drawn(shot, 1280, 720)) << name;
        return shot;
    }
    bool RunUntil(const std::function<bool()>& done, int frames = 900) { return tw->RunUntil(done, frames); }
    // The shells, round 1 with the friendly tanks' sight over the map, its start played out and
    // the camera at its farthest.
    bool BeginFirstRound(std::initializer_list<Point> sights) {
        Play(Event("ItemsList", {Value::MakeRowArray({Row{I(-1), I(2), I(3)}})}));
        Play(Event("RoundStart", {I(45), I(1)}));
        for (Point p : sights) B().HighlightZone(p, 5, true);
        if (!RunUntil([&] { return !B().roundStartProcessRunning; })) return false;
        RtsCamera& rig = *CameraScrolling::Instance->_rtsCamera;
        rig.Distance = rig.MaxDistance;
        tw->RunFor(0.5);
        return true;
    }

    RecordingServer server;
    std::unique_ptr<engine::testing::TestWorld> tw;
    std::unique_ptr<engine::testing::InputDriver> player;
};

TEST_F(RoundFlowScreenshot, ABlockedBaseTheRoundEndCameraOverTheShotAndTheHudBack) {
    Play(Event("CombatConstants", {Value::MakeRowArray({Row{I(0), I(30), I(50)}, Row{I(200), I(300)}}),
                                   Value::Int32Array({12, 12, 2, 2}), L(77), I(2)}));
    Play(Event("CreateSelf", {Point(7, 12), Commander(kSelf)}));
    Play(Event("CreateOther", {Point(5, 12), Blocking(Tank(kAlly, "Wingman", 3, 1, 400, 400))}));
    Play(Event("CreateOther", {Point(6, 4), Blocking(Tank(kRaider, "Raider", 4, 2, 250, 300))}));
    Play(Event("CreateOther", {Point(10, 3), Tank(kShell, "Shell", 5, 2, 110, 180)}));
    ASSERT_TRUE(BeginFirstRound({Point(7, 12), Point(5, 12), Point(6, 8)}));
    RtsCamera& rig = *CameraScrolling::Instance->_rtsCamera;

    // Both bases are blocked: the panels show the block's icon, the rings its colours.
    for (engine::GameObject* panel : {B().selfBaseInfo.Get(), B().enemyBaseInfo.Get()}) {
        engine::GameObject* icon = Helper::FindChild(panel, "BlockCaptureIcon");
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->ActiveInHierarchy());
    }
    SelectionGrid& grid = *SelectionGrid::Instance;
    const Point enemyBase = B().basesPosition[1];
    ASSERT_NE(enemyBase, Point::Unspecified);
    bool red = false;
    for (Point p : HexMapManager::Instance->GetAreaPoints(enemyBase, 2, true)) {
        red = red || grid.CheckPointInSelection(HexGridType::BlockBaseCapturingRed, p);
    }
    EXPECT_TRUE(red);
    Shoot("blocked-base-1280x720.png");

    // The player shoots the raider; at the round end the camera flies to watch the shot land.
    // (The round-start sequence has ended the round start's pause.)
    B().autoFlyCamera = true;
    ASSERT_FALSE(B().UsePacketsQueue());
    player->ClickAt(ScreenOf(Point(6, 4)), 1);
    tw->RunFrames(2);
    ASSERT_EQ(B().actionPointsInfo[kSelf].size(), 2u);
    Play(Event("RoundEnd"));
    const glm::vec3 shotTile = HexMapManager::Instance->GetTile(Point(6, 4))->GetGameObject()->GetTransform().Position();
    EXPECT_EQ(rig.LookAt, shotTile);
    tw->RunFor(1.5);
    Shoot("round-end-camera-1280x720.png");

    // The next round: the HUD slides back, the move zone and the shells are fresh.
    Play(Event("RoundStart", {I(45), I(2)}));
    ASSERT_TRUE(RunUntil([&] { return B().roundNum == 2 && !B().roundStartProcessRunning; }, 1500));
    tw->RunFrames(10);
    EXPECT_TRUE(grid.CheckPointInSelection(HexGridType::MoveZone, Point(7, 11)));
    Shoot("round-start-hud-1280x720.png");
}

// Allies with long names on both sides of the own tank; enemies waiting at their base, at the
// screen's top where the timer and the bases' points are; an ally killed in the replay.
// (neighbour-names-1280x720.png, base-points-clear-1280x720.png)
TEST_F(RoundFlowScreenshot, NamesAndBarsStandClearAndAWreckKeepsNoArrow) {
    constexpr int64_t kLeft = 10, kRight = 11, kGunner = 12;
    Play(Event("CombatConstants", {Value::MakeRowArray({Row{I(0), I(30), I(50)}, Row{I(200), I(300)}}),
                                   Value::Int32Array({12, 12, 2, 2}), L(78), I(2)}));
    Play(Event("CreateSelf", {Point(7, 12), Commander(kSelf)}));
    Play(Event("CreateOther", {Point(6, 12), Tank(kLeft, "FriendPlayer10", 3, 1)}));
    Play(Event("CreateOther", {Point(8, 12), Tank(kRight, "FriendPlayer11", 3, 1)}));
    Play(Event("CreateOther", {Point(4, 11), Tank(kGunner, "Gunner", 3, 1)}));
    const std::vector<std::pair<int64_t, Point>> enemies = {{20, Point(5, 1)}, {21, Point(6, 1)}, {22, Point(8, 1)},
                                                           {23, Point(9, 1)}};
    for (auto [guid, cell] : enemies) {
        Play(Event("CreateOther", {cell, Tank(guid, "EnemyPlayer" + std::to_string(guid), 3, 2)}));
    }
    ASSERT_TRUE(BeginFirstRound({Point(7, 12), Point(4, 11), Point(7, 6), Point(7, 2)}));

    // Names: the own tank was created first and keeps its line; both neighbours step down.
    EXPECT_EQ(B().unitByGuid(kSelf)->NameLine(), 0);
    EXPECT_GE(B().unitByGuid(kLeft)->NameLine() + B().unitByGuid(kRight)->NameLine(), 1);

    // Bars: with the camera nearer, the enemies' bars would lie under the points; they are
    // lowered clear of them and stay over their own tanks.
    RtsCamera& rig = *CameraScrolling::Instance->_rtsCamera;
    rig.Distance = (rig.MinDistance + rig.MaxDistance) * 0.5f;
    tw->RunFor(0.5);
    std::vector<engine::ui::Rect> top;
    for (engine::GameObject* panel : {B().selfBaseInfo.Get(), B().enemyBaseInfo.Get(), B().timerPanel.Get()}) {
        for (auto* w : panel->GetComponentsInChildren<engine::ui::Widget>(false)) {
            if (w->FinalAlpha() > 0.f) top.push_back(w->ScreenRect());
        }
    }
    ASSERT_FALSE(top.empty());
    int lowered = 0;
    for (auto [guid, cell] : enemies) {
        Unit* u = B().unitByGuid(guid);
        const engine::ui::Rect plate = u->PlateScreenRect();
        ASSERT_FALSE(plate.Empty()) << guid;
        for (const engine::ui::Rect& r : top) EXPECT_TRUE(plate.Intersect(r).Empty()) << guid;
        EXPECT_NEAR(plate.Center().x, ScreenOf(cell).x, 4.f) << guid;
        if (u->BarDrop() > 0.f) ++lowered;
    }
    EXPECT_GT(lowered, 0);  // the camera did put them under the points
    Shoot("base-points-clear-1280x720.png");

    // The own shot and the gunner's; the replay kills the gunner: its arrow goes with it.
    rig.Distance = rig.MaxDistance;
    tw->RunFor(0.5);
    player->ClickAt(ScreenOf(Point(6, 1)), 1);
    Play(Event("ShowShootMarker", {L(kGunner), Point(9, 1), I(0), I(0)}));
    tw->RunFrames(2);
    ASSERT_EQ(B().battleArrowsInfo[kSelf].size(), 1u);
    ASSERT_EQ(B().battleArrowsInfo[kGunner].size(), 1u);
    Play(Event("RoundEnd"));
    tw->RunFrames(2);
    B().unitByGuid(kGunner)->Info()->SetProperty(ObjectProperty::Health, Value::Int32(0));
    tw->RunFor(1.0);
    EXPECT_EQ(B().battleArrowsInfo.count(kGunner), 0u);
    EXPECT_EQ(B().battleArrowsInfo[kSelf].size(), 1u);
    // The interface has slid away for the replay: the first enemy's bar is back over its tank;
    // its neighbours' bars, which would meet it this far out, stand clear of each other.
    EXPECT_EQ(B().unitByGuid(enemies[0].first)->BarDrop(), 0.f);
    for (auto [a, cellA] : enemies) {
        for (auto [b, cellB] : enemies) {
            if (a == b) continue;
            const engine::ui::Rect bar = B().unitByGuid(a)->BarScreenRect();
            EXPECT_TRUE(bar.Intersect(B().unitByGuid(b)->BarScreenRect()).Empty()) << a << " over " << b;
        }
    }
    Shoot("neighbour-names-1280x720.png");
}

}  // namespace
