// The path finder keeps its last answer and its reachability labels until the obstacles change.
// Every event of a battle that changes what the obstacle test answers is walked here, each
// followed by the query that must see it: a notice forgotten anywhere leaves a stale answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/Unit.h"
#include "battle/hexmap/HexMapManager.h"
#include "tests/battle/HudBattleTest.h"
#include "tests/battle/BattleScript.h"

namespace {

using namespace battlescript;

constexpr int64_t kSelf = 501, kTank = 601, kBox = 701;
// A wall of holes two columns thick with one gap: every way from the left to the right half
// goes through the gap.
const Point kGap{4, 3}, kLeft{1, 3}, kRight{8, 3};

class PathNotices : public HudBattleTest {
protected:
    std::vector<std::string> MapRows() const override {
        return {"....oo....", "....oo....", "....oo....", "..........", "....oo....", "....oo....", "....oo...."};
    }
    HexMapManager& Map() { return *battle->map; }
    bool Passes(UnitMoveType type = UnitMoveType::Ground) {
        return Map().CanPassToCell(kLeft, kRight, type, ObjectType::Unit);
    }
    Unit* Wreck() { return B().unitByGuid(kTank); }
    void Health(int32_t value) { Play(Event("Update", {L(kTank), I(0), Props{{Key::Health, I(value)}}})); }
};

TEST_F(PathNotices, EveryChangeOfTheObstaclesReachesTheNextPathQuery) {
    Play(Event("CombatConstants", {Value::Null(), Value::Int32Array({3, 3, 1, 1}), L(9), I(2)}));
    Play(Event("CreateSelf", {Point(0, 0), Tank(kSelf, "Me", 2, 1)}));
    Run();
    // A round is under way and its pause is over, so that results act at once.
    Play(Event("RoundStart", {I(30), I(1)}));
    battle->tw.RunFor(6.5);

    const struct Step {
        const char* what;
        std::function<void()> act;
        bool ground, fly;
    } steps[] = {
        {"the open map", [] {}, true, true},
        {"a wreck created in the gap", [&] { Play(Event("CreateOther", {kGap, Tank(kTank, "Wreck", 1, 2, 0, 200)})); },
         false, true},
        {"the wreck comes back to life", [&] { Health(120); }, true, true},
        {"the tank is killed in the gap", [&] { Health(0); }, false, true},
        {"the wreck is moved out of the gap", [&] { Map().MoveObject(Wreck(), Point(7, 0)); }, true, true},
        {"the wreck is moved back", [&] { Map().MoveObject(Wreck(), kGap); }, false, true},
        {"the wreck is removed", [&] { B().OnDestroyObjectImpl(Wreck()); }, true, true},
        {"a box placed in the gap",
         [&] { Play(Event("CreateItem", {kGap, Props{{Key::Guid, L(kBox)}, {Key::TemplateId, I(4)}}})); }, true, true},
        {"the box taken", [&] {
             for (BaseObject* o : Map().GetObjectsByCellIndex(kGap)) B().OnDestroyObjectImpl(o);
         }, true, true},
        {"a hole set in the gap", [&] { Map().AddObstacle(kGap, HexObstacleType::Hole); }, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        Run();
        // Ground first, then flying, then ground again: the mover's type decides as well.
        EXPECT_EQ(Passes(), s.ground);
        EXPECT_EQ(Passes(UnitMoveType::Fly), s.fly);
        EXPECT_EQ(Passes(), s.ground);
    }
}

}  // namespace
