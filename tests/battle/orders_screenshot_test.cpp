// Planned orders on "battlefield1" at 1280x720, drawn by the window backend (offscreen): the own
// tank's move and shots with their arrows, an ally's shot on the same enemy (the cell's counter
// shows both), the ammunition panel with its counts and a capture-base battle's point panels.
// HEXTANKS_SCREENSHOT_DIR=DIR keeps the picture there.
#include <gtest/gtest.h>

#include "battle/BattleArrowMesh.h"
#include "battle/Battlefield.h"
#include "battle/Unit.h"
#include "battle/hexmap/HexMapManager.h"
#include "engine/ui/Label.h"
#include "tests/battle/BattleScreenshot.h"
#include "tests/battle/BattleScript.h"

namespace {

using namespace battlescript;

Value Shells(std::initializer_list<int32_t> v) {
    engine::peer::Row row;
    for (int32_t x : v) row.push_back(Value::Int32(x));
    return Value::MakeRowArray({row});
}

class OrdersScreenshot : public battleshots::BattleScene {};

TEST_F(OrdersScreenshot, ShowsPlannedOrdersCountersAmmunitionAndBases) {
    Battlefield* b = Battlefield::Instance.Get();
    Play(Event("CombatConstants", {Value::Null(), Value::Int32Array({12, 12, 1, 1}), L(77), I(2)}));
    Play(Event("CreateSelf", {Point(7, 12), Tank(1, "Commander", 2, 1, 160, 200)}));
    Play(Event("CreateOther", {Point(5, 12), Tank(2, "Wingman", 3, 1, 400, 400)}));
    Play(Event("CreateOther", {Point(6, 5), Tank(4, "Raider", 4, 2, 250, 300)}));
    Play(Event("CreateOther", {Point(9, 6), Tank(5, "Brute", 3, 2, 400, 400)}));
    for (int64_t g : {1, 2}) {
        ObjectInfo& info = *b->unitByGuid(g)->Info();
        info.SetProperty(ObjectProperty::ShootRangeMod, Value::Int32(9));
        info.SetProperty(ObjectProperty::TurnShots, Value::Int32(3));
        info.SetProperty(ObjectProperty::SpeedMod, Value::Int32(2));
        info.SetProperty(ObjectProperty::MinDamageMod, Value::Int32(60));
        info.SetProperty(ObjectProperty::SplashShotRadius, Value::Int32(1));
    }
    Play(Event("ItemsList", {Shells({-1, 2, 3})}));
    Play(Event("RoundStart", {I(45), I(3)}));
    for (Point p : {Point(7, 12), Point(5, 12)}) b->HighlightZone(p, 6, true);
    scene->RunFrames(5);
    auto tap = [&](Point cell) {
        std::vector<BaseObject*> objects = HexMapManager::Instance->GetObjectsByCellIndex(cell);
        b->OnBattlefieldClick(cell, objects.empty() ? nullptr : objects.front());
    };
    tap(Point(7, 10));  // the move
    tap(Point(6, 5));   // armour-piercing on the raider
    b->OnBulletChanged(2);
    tap(Point(8, 6));   // high explosive beside the brute
    Play(Event("ShowShootMarker", {L(2), Point(6, 5), I(0), I(0)}));
    Play(Event("ShowMoveMarker", {L(2), Point(5, 10)}));
    scene->RunFrames(180);  // the arrows grow in
    EXPECT_EQ(b->attackMarkers.at(Point(6, 5)), 2);
    EXPECT_EQ(b->unitByGuid(4)->EstimatedDamage(), 120);
    EXPECT_EQ(b->bulletsLbl[2]->Text(), "2");


    Shoot("orders-1280x720.png");
}

}  // namespace
