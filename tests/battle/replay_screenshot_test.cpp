// A round of "battlefield1" replayed and drawn by the window backend (offscreen) at 1280x720:
// the own tank driving, its shot in flight, and the crater with the hit over the enemy, while the
// HUD and its minimap are slid out of the way; then the next round with the HUD and the minimap
// back. HEXTANKS_SCREENSHOT_DIR=DIR keeps the pictures there (replay-drive-1280x720.png, and
// the same for shot, crater and next-round).
#include <gtest/gtest.h>

#include <functional>

#include "battle/Battlefield.h"
#include "battle/HexGridType.h"
#include "battle/SelectionGrid.h"
#include "battle/Unit.h"
#include "engine/scene3d/Camera.h"
#include "tests/battle/BattleScreenshot.h"
#include "tests/battle/BattleScript.h"

namespace {

using namespace battlescript;

class ReplayScreenshot : public battleshots::BattleScene {};

TEST_F(ReplayScreenshot, ADriveAShotAndItsCraterWithTheMinimap) {
    Battlefield* b = Battlefield::Instance.Get();
    Play(Event("CombatConstants", {Value::Null(), Value::Int32Array({30, 30, 1, 1}), L(77), I(2)}));
    Play(Event("CreateSelf", {Point(7, 12), Tank(1, "Commander", 2, 1, 160, 200)}));
    Play(Event("CreateOther", {Point(5, 12), Tank(2, "Wingman", 3, 1, 400, 400)}));
    Play(Event("CreateOther", {Point(6, 4), Tank(4, "Raider", 4, 2, 250, 300)}));
    Play(Event("CreateOther", {Point(10, 3), Tank(6, "Shell", 5, 2, 110, 180)}));
    Play(Event("RoundStart", {I(45), I(1)}));
    // The own side's sight uncovers the fog around it.
    for (Point p : {Point(7, 12), Point(5, 12), Point(6, 8)}) b->HighlightZone(p, 5, true);
    scene->RunFrames(10);
    Play(Event("RoundEnd"));
    Play(Event("MoveResult", {L(1), Point(6, 8)}));
    Play(Event("ShootResult", {L(1), Point(6, 4), I(45), L(4), I(0), I(45)}));
    Unit* self = b->SelfUnit.Get();
    Unit* enemy = b->unitsList[4].Get();
    ASSERT_NE(self, nullptr);
    ASSERT_NE(enemy, nullptr);

    auto runUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) scene->RunFrames(1);
        return done();
    };
    auto shoot = [&](const char* moment, bool minimap) {
        const engine::render::Image shot = Shoot("replay-" + std::string(moment) + "-1280x720.png");
        // The minimap's corner is drawn (its dark background and the map over it), or the
        // corner shows what is behind it, like the screen's bottom edge.
        EXPECT_EQ(shot.PixelAt(20, 700) != shot.PixelAt(640, 700), minimap) << moment;
    };
    ASSERT_TRUE(runUntil([&] { return self->movePath.size() > 0 && self->movePathStep <= 1; }));
    shoot("drive", false);
    ASSERT_TRUE(runUntil([&] { return self->lastAttackInfo != nullptr; }));
    scene->RunFrames(12);
    shoot("shot", false);
    SelectionGrid* grid = SelectionGrid::Instance.Get();
    ASSERT_TRUE(runUntil([&] { return grid->CheckPointInSelection(HexGridType::Crater, Point(6, 4)); }));
    scene->RunFrames(24);
    shoot("crater", false);
    EXPECT_EQ(self->MapPosition(), Point(6, 8));
    EXPECT_TRUE(b->minimapCamera && b->minimapCamera->ActiveSelf());
    Play(Event("RoundStart", {I(45), I(2)}));
    ASSERT_TRUE(runUntil([&] { return b->roundNum == 2 && !b->UsePacketsQueue(); }));
    ASSERT_TRUE(runUntil([&] { return !b->roundStartProcessRunning; }));
    scene->RunFrames(2);
    shoot("next-round", true);
}

}  // namespace
