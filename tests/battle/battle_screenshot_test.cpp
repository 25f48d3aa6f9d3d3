// A battle of "battlefield1" right after its opening, drawn by the window backend (offscreen) at
// 1280x720: the own tank and an ally at the bottom, three enemies near the top, a box, their bars
// and the HUD. HEXTANKS_SCREENSHOT_DIR=DIR keeps the picture there.
#include <gtest/gtest.h>

#include "battle/Battlefield.h"
#include "battle/Unit.h"
#include "engine/ui/Label.h"
#include "tests/battle/BattleScreenshot.h"
#include "tests/battle/BattleScript.h"

namespace {

using namespace battlescript;

class BattleScreenshot : public battleshots::BattleScene {};

TEST_F(BattleScreenshot, ShowsTanksWithTheirBarsAndTheHud) {
    EXPECT_EQ(server.calls, std::vector<std::string>{"CombatLoadComplete"});
    Play(Event("CombatConstants", {Value::Null(), Value::Int32Array({30, 30, 1, 1}), L(77), I(2)}));
    Play(Event("CreateSelf", {Point(7, 12), Tank(1, "Commander", 2, 1, 160, 200)}));
    Play(Event("CreateOther", {Point(5, 12), Tank(2, "Wingman", 3, 1, 400, 400)}));
    Play(Event("CreateOther", {Point(9, 11), Tank(3, "Scout", 1, 1, 90, 120)}));
    Play(Event("CreateOther", {Point(6, 2), Tank(4, "Raider", 4, 2, 250, 300)}));
    Play(Event("CreateOther", {Point(8, 3), Tank(5, "Brute", 3, 2, 400, 400)}));
    Play(Event("CreateOther", {Point(10, 2), Tank(6, "Shell", 5, 2, 110, 180)}));
    Play(Event("CreateItem", {Point(7, 7), Props{{Key::Guid, L(90)}, {Key::TemplateId, I(4)}}}));
    Play(Event("RoundStart", {I(45), I(3)}));
    // The own side's sight uncovers the fog around it.
    for (Point p : {Point(7, 12), Point(5, 12), Point(9, 11)}) Battlefield::Instance->HighlightZone(p, 5, true);
    scene->RunFrames(30);
    ASSERT_EQ(Battlefield::Instance->unitsList.size(), 6u);
    EXPECT_EQ(Battlefield::Instance->timerTimeLbl->Text(), "0:44");

    Shoot("battle-1280x720.png");
}

}  // namespace
