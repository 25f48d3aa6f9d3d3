// The emulated battle's rules, played on a small map made here: creation on the spawn tiles, the
// computer's claims, shots, boxes, hidden moves, leaving and its results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "emulator/ServerEmulator.h"
#include "emulator/battle/EmulatedBattle.h"
#include "engine/testing/LogCapture.h"
#include "net/PacketsReceiver.h"
#include "profile/CombatResultWindowInfo.h"

namespace {

using emulated::BattleMap;
using emulated::EmulatedBattle;
using emulated::SpawnTile;
using emulated::TankView;
using emulated::Tank;
using emulated::Plan;
using engine::peer::Value;
using Call = PacketsReceiver::HandlerCall;

// A rectangle of cells; distance is the larger of the two coordinate differences.
class FakeMap final : public BattleMap {
public:
    FakeMap(int32_t w, int32_t h, std::vector<SpawnTile> spawns) : w_(w), h_(h), spawns_(std::move(spawns)) {}

    std::optional<TankView> OwnTank() const override {
        if (!hasOwnTank) return std::nullopt;
        return TankView{1, Point::Unspecified, 1, 330};
    }
    std::vector<TankView> Tanks() const override { return shown; }
    bool ShopItemBought(int32_t) const override { return false; }
    std::string SceneName() const override { return scene; }
    bool ReplayDone() const override { return replayDone; }
    std::vector<SpawnTile> SpawnTiles() const override { return spawns_; }
    std::vector<Point> MoveArea(Point centre, int32_t steps) const override {
        std::vector<Point> out;
        for (Point p : Area(centre, steps))
            if (IsOpen(p)) out.push_back(p);
        return out;
    }
    std::vector<Point> Area(Point centre, int32_t distance) const override {
        std::vector<Point> out;
        for (int32_t y = centre.Y - distance; y <= centre.Y + distance; ++y)
            for (int32_t x = centre.X - distance; x <= centre.X + distance; ++x)
                if (Inside({x, y}) && Point{x, y} != centre) out.push_back({x, y});
        return out;
    }
    int32_t Distance(Point a, Point b) const override { return std::max(std::abs(a.X - b.X), std::abs(a.Y - b.Y)); }
    bool IsOpen(Point cell) const override { return Inside(cell) && !blocked.count({cell.X, cell.Y}); }
    Point Size() const override { return {w_, h_}; }

    bool Inside(Point p) const { return p.X >= 0 && p.Y >= 0 && p.X < w_ && p.Y < h_; }

    bool hasOwnTank = true;
    bool replayDone = true;
    std::vector<TankView> shown;
    std::string scene = "battlefield9";
    std::set<std::pair<int32_t, int32_t>> blocked;

private:
    int32_t w_, h_;
    std::vector<SpawnTile> spawns_;
};

Point CellOf(const Value& v) {
    const auto* data = v.AsCustomData();
    const Point* p = data ? std::any_cast<Point>(&data->object) : nullptr;
    return p ? *p : Point::Unspecified;
}
int64_t Long(const Value& v) { return v.AsInt64() ? *v.AsInt64() : -1; }
int32_t Int(const Value& v) { return v.AsInt32() ? *v.AsInt32() : -1; }

class EmulatedBattleRules : public ::testing::Test {
protected:
    void SetUp() override {
        ServerEmulator::SetRandomSeed(5);
        ServerEmulator::turnShots = 1;
        PacketsReceiver::SetCallObserver([this](const Call& c) { calls.push_back(c); });
    }
    void TearDown() override { PacketsReceiver::SetCallObserver(nullptr); }

    std::vector<Call> Named(const std::string& handler) const {
        std::vector<Call> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [&](const Call& c) { return c.handler == handler; });
        return out;
    }
    std::vector<std::string> Handlers() const {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.handler);
        return out;
    }
    // The name row of a create call.
    static std::string NameOf(const Call& create) {
        for (const auto& row : *create.args[2].AsRowArray())
            if (Int(row[0]) == static_cast<int32_t>(ObjectProperty::Name)) return *row[1].AsString();
        return "";
    }
    // An integer row of a create call; -1 when the call has none.
    static int32_t IntOf(const Call& create, ObjectProperty p) {
        for (const auto& row : *create.args[2].AsRowArray())
            if (Int(row[0]) == static_cast<int32_t>(p)) return Int(row[1]);
        return -1;
    }

    std::vector<Call> calls;
};

}  // namespace

TEST_F(EmulatedBattleRules, CreatesThePlayerAlliesEnemiesAndBoxesOnTheSpawnTiles) {
    FakeMap map(12, 12, {{{1, 1}, 1}, {{9, 9}, 2}, {{2, 1}, 1}, {{10, 9}, 2}});
    map.scene = "battlefield1";
    EmulatedBattle battle(map);
    ASSERT_TRUE(battle.Start());
    const auto creates = Named("OnCreate");
    ASSERT_EQ(creates.size(), 5u);
    struct Expect {
        ObjectType type;
        Point cell;
        const char* name;
        size_t rows;
    };
    const Expect expected[] = {{ObjectType::MainPlayer, {1, 1}, "Emulator", 25},
                               {ObjectType::Unit, {9, 9}, "EnemyPlayer100", 20},
                               {ObjectType::Unit, {2, 1}, "FriendPlayer9", 20},
                               {ObjectType::Unit, {10, 9}, "EnemyPlayer101", 20},
                               {ObjectType::MapItem, {2, 9}, "", 3}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Int(creates[i].args[0]), static_cast<int32_t>(expected[i].type)) << i;
        EXPECT_EQ(CellOf(creates[i].args[1]), expected[i].cell) << i;
        EXPECT_EQ(NameOf(creates[i]), expected[i].name) << i;
        EXPECT_EQ(creates[i].args[2].AsRowArray()->size(), expected[i].rows) << i;
        if (expected[i].type != ObjectType::MapItem) {
            // The damage in force, which the battle's damage estimate reckons with, is the tank's.
            EXPECT_EQ(IntOf(creates[i], ObjectProperty::MinDamageMod), IntOf(creates[i], ObjectProperty::MinDamage)) << i;
            EXPECT_GT(IntOf(creates[i], ObjectProperty::MinDamageMod), 0) << i;
        }
    }
    const auto rounds = Named("OnRoundStart");
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(Int(rounds[0].args[0]), 30);
    EXPECT_EQ(Int(rounds[0].args[1]), 1);
    EXPECT_EQ(battle.FindTank(100)->cell, (Point{9, 9}));
    // The computer planned from the spawn cells; the ally's plan is shown, the enemies' is not.
    ASSERT_NE(battle.PlanOf(9), nullptr);
    for (const Call& c : Named("OnShowMoveMarker")) EXPECT_EQ(Long(c.args[0]), 9);
    for (const Call& c : Named("OnShowShootMarker")) EXPECT_EQ(Long(c.args[0]), 9);

    FakeMap noPlayer(5, 5, {{{1, 1}, 2}});
    EmulatedBattle empty(noPlayer);
    engine::testing::LogCapture log;
    EXPECT_FALSE(empty.Start());
    EXPECT_FALSE(empty.Running());
    EXPECT_TRUE(log.Contains("no spawn tile for the player"));
}

TEST_F(EmulatedBattleRules, TheBattlesConsumableSlotsAreThePlayersKit) {
    FakeMap map(12, 12, {{{1, 1}, 1}, {{9, 9}, 2}});
    map.scene = "battlefield1";
    emulated::OwnTankRecord own;
    own.consumes = {7, -3, 12};  // a slot still to be bought stays empty
    EmulatedBattle battle(map, own, "Me");
    ASSERT_TRUE(battle.Start());
    const auto lists = Named("OnItemsList");
    ASSERT_EQ(lists.size(), 1u);
    const auto& parts = *lists[0].args[0].AsRowArray();
    ASSERT_GE(parts.size(), 3u);
    std::vector<int32_t> slots;
    for (const Value& v : parts[2]) slots.push_back(Int(v));
    EXPECT_EQ(slots, (std::vector<int32_t>{7, -3, 12}));
}

TEST_F(EmulatedBattleRules, ComputerTanksNeverShareAMoveTargetNorShootAtMoveTargetsOrTheirOwnTeam) {
    // Crowded: six computer tanks on a small map, so claims collide often.
    FakeMap map(7, 7, {{{0, 0}, 1}, {{1, 0}, 1}, {{2, 0}, 1}, {{4, 6}, 2}, {{5, 6}, 2}, {{6, 6}, 2}, {{3, 3}, 2}});
    map.blocked = {{3, 0}, {3, 1}};
    ServerEmulator::turnShots = 3;
    EmulatedBattle battle(map);
    ASSERT_TRUE(battle.Start());
    for (int round = 0; round < 40; ++round) {
        // Claims are made in plan order: a shot never aims at a move target chosen before it (or at
        // its own tank's), and a move never goes where its own team means to shoot.
        std::set<std::pair<int32_t, int32_t>> moveTargets;
        std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> shotClaims;  // team, cell
        for (const auto& [guid, plan] : battle.Plans()) {
            if (guid == EmulatedBattle::kOwnGuid) continue;
            const emulated::Tank* tank = battle.FindTank(guid);
            ASSERT_FALSE(plan.empty());
            if (plan[0] != tank->cell) {
                EXPECT_TRUE(moveTargets.insert({plan[0].X, plan[0].Y}).second) << "shared move target";
                const std::pair<int32_t, int32_t> moved{plan[0].X, plan[0].Y};
                for (const auto& [team, cell] : shotClaims) EXPECT_FALSE(team == tank->team && cell == moved);
            }
            for (size_t i = 1; i < plan.size(); ++i) {
                EXPECT_FALSE(moveTargets.count({plan[i].X, plan[i].Y})) << "shot at a move target";
                EXPECT_TRUE(map.IsOpen(plan[i]));
                EXPECT_LE(map.Distance(plan[i], tank->cell), tank->shootRange);
                for (const emulated::Tank& other : battle.Tanks()) {
                    if (other.cell == plan[i] && !battle.IsDead(other.guid)) {
                        EXPECT_NE(other.team, tank->team);
                    }
                }
                shotClaims.push_back({tank->team, {plan[i].X, plan[i].Y}});
            }
        }
        calls.clear();
        battle.EndTurn(5, battle.Round());
        // A destroyed tank plans no more.
        for (const auto& [guid, plan] : battle.Plans()) EXPECT_FALSE(battle.IsDead(guid));
        if (!battle.Running()) break;
    }

    // Without shots a tank plans only its move.
    ServerEmulator::turnShots = 0;
    EmulatedBattle quiet(map);
    ASSERT_TRUE(quiet.Start());
    for (const auto& [guid, plan] : quiet.Plans()) EXPECT_EQ(plan.size(), 1u);
}

TEST_F(EmulatedBattleRules, ShotsHitWhatStandsOnTheCellAndDestroyATankAtZero) {
    // A second enemy far away keeps the battle going after the first is destroyed.
    FakeMap map(30, 30, {{{0, 0}, 1}, {{2, 2}, 2}, {{29, 29}, 2}});
    ServerEmulator::turnShots = 0;  // only the player shoots
    EmulatedBattle battle(map);
    ASSERT_TRUE(battle.Start());
    for (int32_t k = 0; k < 5; ++k) battle.SetShootMarker({2, 2}, k, 0);
    battle.SetShootMarker({7, 7}, 5, 1);  // nobody there
    calls.clear();
    battle.EndTurn(5, 1);
    const auto shots = Named("OnShootResult");
    ASSERT_EQ(shots.size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Long(shots[i].args[3]), 100) << i;
    EXPECT_EQ(Long(shots[5].args[3]), 0);
    EXPECT_EQ(Int(shots[5].args[2]), 10);  // the damage is sent for a miss too
    const auto health = Named("OnPropertyUpdate");
    std::vector<int32_t> values;
    for (const Call& c : health)
        if (Long(c.args[0]) == 100) values.push_back(Int(c.args[2]));
    EXPECT_EQ(values, (std::vector<int32_t>{40, 30, 20, 10, 0}));
    EXPECT_TRUE(battle.IsDead(100));
    // The dead enemy neither moved nor plans again.
    for (const Call& c : Named("OnMoveResult")) EXPECT_NE(Long(c.args[0]), 100);
    EXPECT_EQ(battle.PlanOf(100), nullptr);
    // The order of a turn's answers.
    const auto order = Handlers();
    EXPECT_EQ(order.front(), "OnShowReady");
    EXPECT_EQ(order[1], "OnRoundEnd");
    const auto endTurn = std::find(order.begin(), order.end(), "OnEndTurnResult");
    ASSERT_NE(endTurn, order.end());
    EXPECT_EQ(*(endTurn + 1), "OnRoundStart");
    EXPECT_EQ(battle.Round(), 2);
}

TEST_F(EmulatedBattleRules, ThePlayersShotPlanIsPaddedAndARemovedShotThatIsNotThereChangesNothing) {
    FakeMap map(10, 10, {{{0, 0}, 1}});
    EmulatedBattle battle(map);
    ASSERT_TRUE(battle.Start());
    battle.SetShootMarker({4, 4}, 2, 0);
    const Point U = Point::Unspecified;
    EXPECT_EQ(*battle.PlanOf(1), (emulated::Plan{U, U, U, {4, 4}}));
    battle.SetShootMarker(U, 7, 0);  // no such shot
    EXPECT_EQ(*battle.PlanOf(1), (emulated::Plan{U, U, U, {4, 4}}));
    battle.SetShootMarker(U, 0, 0);  // later shots move up
    EXPECT_EQ(*battle.PlanOf(1), (emulated::Plan{U, U, {4, 4}}));
    battle.SetMoveMarker({1, 1});
    EXPECT_EQ(battle.PlanOf(1)->front(), (Point{1, 1}));
    EXPECT_EQ(Named("OnSetShootMarkerResult").size(), 3u);
    // The padded holes are no shots.
    calls.clear();
    battle.EndTurn(5, 1);
    ASSERT_EQ(Named("OnShootResult").size(), 1u);
    EXPECT_EQ(CellOf(Named("OnShootResult")[0].args[1]), (Point{4, 4}));
}

TEST_F(EmulatedBattleRules, AnEnemyOutOfSightIsReportedNowhereAndPlansFromItsTrueCell) {
    FakeMap map(40, 40, {{{0, 0}, 1}, {{30, 30}, 2}});
    ServerEmulator::turnShots = 0;
    EmulatedBattle battle(map);
    ASSERT_TRUE(battle.Start());
    const Point target = battle.PlanOf(100)->front();
    ASSERT_NE(target, (Point{30, 30}));
    battle.EndTurn(5, 1);
    const auto moves = Named("OnMoveResult");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(CellOf(moves[0].args[1]), Point::Unspecified);
    EXPECT_EQ(battle.FindTank(100)->cell, target);
    // The next plan starts from the true cell: its move stays within two steps of it.
    EXPECT_LE(map.Distance(battle.PlanOf(100)->front(), target), 2);
}

TEST_F(EmulatedBattleRules, BoxesArePickedUpByWhoeverMovesOntoThemAndSpawningGivesUpOnAFullMap) {
    FakeMap map(12, 12, {{{1, 9}, 1}});
    map.scene = "battlefield1";  // a box of model 7 at (2, 9)
    EmulatedBattle battle(map);
    ASSERT_TRUE(battle.Start());
    battle.SetMoveMarker({2, 9});
    calls.clear();
    battle.EndTurn(5, 1);
    const auto notes = Named("OnNotification");
    const bool picked = std::any_of(notes.begin(), notes.end(), [](const Call& c) {
        const auto* row = c.args[1].AsRow();
        return Int(c.args[0]) == 3 && row && Int((*row)[0]) == 59 && Long((*row)[1]) == 1;
    });
    EXPECT_TRUE(picked);
    ASSERT_EQ(Named("OnDestroy").size(), 1u);
    EXPECT_EQ(Long(Named("OnDestroy")[0].args[0]), 300);
    EXPECT_TRUE(battle.Boxes().empty());

    FakeMap full(2, 1, {{{0, 0}, 1}});
    full.blocked = {{1, 0}};
    EmulatedBattle crowded(full);
    ASSERT_TRUE(crowded.Start());
    calls.clear();
    engine::testing::LogCapture log;
    crowded.SpawnBoxes(2);
    EXPECT_TRUE(Named("OnCreate").empty());
    EXPECT_TRUE(log.Contains("gives up"));
    full.blocked.clear();
    crowded.SpawnBoxes(2);  // one free cell: one box, then it gives up
    ASSERT_EQ(Named("OnCreate").size(), 1u);
    EXPECT_EQ(CellOf(Named("OnCreate")[0].args[1]), (Point{1, 0}));
}

// The battle ends when a side is destroyed, whichever way (shots, the console, the battle's own
// view); its result is the battle's: outcome, players, tanks, kills and rounds. Afterwards it
// answers only turn ends and a leave.
TEST_F(EmulatedBattleRules, TheBattleEndsWhenASideIsDestroyedWithItsOwnResult) {
    enum class Way { EnemyShot, EnemiesByConsole, TeamByConsole, TeamShownDead };
    const struct {
        const char* what;
        Way way;
        bool victory;
    } cases[] = {
        {"the player shoots the last enemy", Way::EnemyShot, true},
        {"every enemy destroyed from the console", Way::EnemiesByConsole, true},
        {"the player's team destroyed from the console", Way::TeamByConsole, false},
        {"the battle shows the player's team destroyed", Way::TeamShownDead, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMap map(12, 12, {{{0, 0}, 1}, {{1, 0}, 1}, {{3, 0}, 2}, {{11, 11}, 2}});
        ServerEmulator::turnShots = 0;  // only the player shoots
        emulated::OwnTankRecord own;
        own.templateId = 1004;
        own.turnShots = 1;
        EmulatedBattle battle(map, own, "Tester");
        ASSERT_TRUE(battle.Start());
        calls.clear();
        switch (c.way) {
            case Way::EnemyShot:
                ASSERT_TRUE(battle.SetHealth(101, 0));
                ASSERT_TRUE(battle.SetHealth(100, 10));
                battle.SetShootMarker({3, 0}, 0, 0);
                battle.EndTurn(1, 1);
                break;
            case Way::EnemiesByConsole:
                for (int64_t guid : {100, 101}) ASSERT_TRUE(battle.SetHealth(guid, 0));
                break;
            case Way::TeamByConsole:
                for (int64_t guid : {1, 9}) ASSERT_TRUE(battle.SetHealth(guid, 0));
                break;
            case Way::TeamShownDead:
                map.shown = {{1, {0, 0}, 1, 0}, {9, {1, 0}, 1, -5}};
                battle.EndTurn(1, 1);
                break;
        }
        EXPECT_FALSE(battle.Running());
        EXPECT_EQ(battle.Result(), c.victory ? emulated::Outcome::Victory : emulated::Outcome::Defeat);
        const auto results = Named("OnCombatResults");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(Handlers().back(), "OnCombatResults");  // no next round
        EXPECT_TRUE(Named("OnRoundStart").empty());
        const CombatResultWindowInfo info(results[0].args[0].AsRow(), results[0].args[1].AsRowArray(),
                                          results[0].args[2].AsRowArray());
        ASSERT_TRUE(info.valid);
        EXPECT_EQ(info.IsVictory(), c.victory);
        EXPECT_EQ(info.IsDefeat(), !c.victory);
        EXPECT_EQ(info.selfTeamIndex, 0);
        EXPECT_EQ(info.selfTankId, 1004);
        EXPECT_EQ(info.roundsCount, 1);
        std::vector<std::pair<int64_t, std::string>> players;
        for (int team : {0, 1})
            for (const auto& row : info.TeamRows(team)) players.emplace_back(row.guid, row.name);
        EXPECT_EQ(players, (std::vector<std::pair<int64_t, std::string>>{
                               {1, "Tester"}, {9, "FriendPlayer9"}, {100, "EnemyPlayer100"}, {101, "EnemyPlayer101"}}));
        EXPECT_EQ(info.TeamRows(0)[0].kills, c.way == Way::EnemyShot ? 1 : 0);
        // A decided battle answers a turn's end with its result only, and a leave.
        calls.clear();
        battle.EndTurn(1, 2);
        battle.Leave();
        EXPECT_EQ(Handlers(), (std::vector<std::string>{"OnEndTurnResult", "OnLeaveBattlefieldResult"}));
    }
}

TEST_F(EmulatedBattleRules, LeavingBeforeTheBattleIsDecidedAnswersTheLeaveOnly) {
    FakeMap map(12, 12, {{{0, 0}, 1}, {{11, 11}, 2}});
    EmulatedBattle battle(map);
    ASSERT_TRUE(battle.Start());
    calls.clear();
    battle.Leave();
    EXPECT_EQ(Handlers(), std::vector<std::string>{"OnLeaveBattlefieldResult"});
    EXPECT_FALSE(battle.Running());
    EXPECT_EQ(battle.Result(), emulated::Outcome::None);
}

// A round ends when its time runs out as the player's end of turn would end it; the next one
// starts only when the battle has replayed the last, so its whole time is the player's.
TEST_F(EmulatedBattleRules, ARoundEndsWhenItsTimeRunsOutAndTheNextStartsAfterTheReplay) {
    FakeMap map(12, 12, {{{0, 0}, 1}, {{11, 11}, 2}});
    EmulatedBattle battle(map);
    ASSERT_TRUE(battle.Start());
    // The handlers of a turn's end, in order, by the player.
    map.replayDone = false;
    calls.clear();
    battle.EndTurn(EmulatedBattle::kTimeOutMode, 1);
    const std::vector<std::string> byPlayer = Handlers();
    ASSERT_EQ(byPlayer.front(), "OnShowReady");
    ASSERT_EQ(byPlayer.back(), "OnEndTurnResult");
    EXPECT_FALSE(battle.RoundOpen());
    // While the replay runs no round starts, however long it takes, and a turn's end changes nothing.
    calls.clear();
    for (int i = 0; i < 60; ++i) battle.Tick(1.f);
    battle.EndTurn(1, 1);
    EXPECT_EQ(Handlers(), std::vector<std::string>{"OnEndTurnResult"});
    map.replayDone = true;
    battle.Tick(0.01f);
    ASSERT_EQ(Named("OnRoundStart").size(), 1u);
    EXPECT_EQ(Int(Named("OnRoundStart")[0].args[0]), EmulatedBattle::kRoundSeconds);
    EXPECT_EQ(battle.Round(), 2);
    // Nobody ends round 2: its timer does, with the same messages as the player's end.
    map.replayDone = false;
    calls.clear();
    battle.Tick(EmulatedBattle::kRoundSeconds - 0.5f);
    EXPECT_TRUE(calls.empty());
    battle.Tick(1.f);
    ASSERT_EQ(Handlers(), byPlayer);
    EXPECT_EQ(Int(Named("OnEndTurnResult")[0].args[2]), 2);
    // A replay that never ends does not stop the battle.
    calls.clear();
    battle.Tick(EmulatedBattle::kMaxReplaySeconds);
    EXPECT_EQ(Named("OnRoundStart").size(), 1u);
}

// A destroyed tank stays destroyed, and a computer tank never drives onto a cell a tank holds.
TEST_F(EmulatedBattleRules, ADestroyedTankStaysDestroyedAndNoTankDrivesOntoAHeldCell) {
    // A corridor: the enemy between the player and an ally can reach only held cells or (3,0).
    FakeMap map(4, 1, {{{0, 0}, 1}, {{2, 0}, 1}, {{1, 0}, 2}, {{3, 0}, 2}});
    ServerEmulator::turnShots = 0;
    EmulatedBattle battle(map);
    ASSERT_TRUE(battle.Start());
    for (int round = 1; round <= 5; ++round) {
        for (const Tank& t : battle.Tanks())
            if (!battle.IsDead(t.guid) && !t.own) {
                const Plan* plan = battle.PlanOf(t.guid);
                ASSERT_NE(plan, nullptr);
                for (const Tank& other : battle.Tanks()) {
                    if (other.guid != t.guid && !battle.IsDead(other.guid)) {
                        EXPECT_NE((*plan)[0], other.cell) << t.guid;
                    }
                }
            }
        battle.EndTurn(1, round);
        std::set<std::pair<int32_t, int32_t>> cells;
        for (const Tank& t : battle.Tanks()) {
            if (!battle.IsDead(t.guid)) {
                EXPECT_TRUE(cells.insert({t.cell.X, t.cell.Y}).second) << "round " << round;
            }
        }
    }
    // The ally destroyed from the console: no health, move or order for it any more, and a
    // console health does not bring it back.
    ASSERT_TRUE(battle.SetHealth(9, 0));
    calls.clear();
    EXPECT_TRUE(battle.SetHealth(9, 100));
    map.shown = {{9, {2, 0}, 1, 100}};
    battle.EndTurn(1, battle.Round());
    for (const Call& c : calls) {
        const bool aboutATank = c.handler == "OnPropertyUpdate" || c.handler == "OnMoveResult" ||
                                c.handler == "OnShowMoveMarker" || c.handler == "OnShowShootMarker" ||
                                c.handler == "OnShootResult";
        if (aboutATank) {
            EXPECT_NE(Long(c.args[0]), 9) << c.handler;
        }
    }
    EXPECT_TRUE(battle.IsDead(9));
    EXPECT_EQ(battle.PlanOf(9), nullptr);
    EXPECT_FALSE(battle.SetHealth(42, 0));  // no such tank
}

TEST_F(EmulatedBattleRules, AMissingOwnTankEndsTheBattleWithAnError) {
    FakeMap map(8, 8, {{{0, 0}, 1}, {{7, 7}, 2}});
    EmulatedBattle battle(map);
    ASSERT_TRUE(battle.Start());
    map.hasOwnTank = false;
    engine::testing::LogCapture log;
    calls.clear();
    battle.EndTurn(5, 1);
    EXPECT_FALSE(battle.Running());
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "no own tank"));
    EXPECT_EQ(Handlers(), std::vector<std::string>{"OnEndTurnResult"});
}
