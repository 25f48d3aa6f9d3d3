// The tutorial's scripted battle, answered on a hexagonal map made here: the combat load (a frame
// late, with what came before it answered after it), the whole battle played as the tutorial's
// steps direct (money, sightings, hits, the kill, the result), the shoot markers, the shop, the
// consumables, splash shots, the end by the request's round and the texts of its notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "battle/hexmap/HexagonMap.h"
#include "emulator/TutorialBattleEmulator.h"
#include "engine/testing/LogCapture.h"
#include "net/PacketsReceiver.h"

namespace {

using engine::peer::Value;
using Call = PacketsReceiver::HandlerCall;
using TBE = TutorialBattleEmulator;

// A rectangle of open hex cells.
class HexMap final : public emulated::BattleMap {
public:
    // The map knows no tanks, purchases or spawn tiles, so what the tests see of these comes from
    // the script's own state.
    std::optional<emulated::TankView> OwnTank() const override { return std::nullopt; }
    std::vector<emulated::TankView> Tanks() const override { return {}; }
    bool ShopItemBought(int32_t) const override { return false; }
    std::string SceneName() const override { return "battlefield3"; }
    std::vector<emulated::SpawnTile> SpawnTiles() const override { return {}; }
    // With no obstacles, the cells a tank can reach are simply those within the distance.
    std::vector<Point> MoveArea(Point c, int32_t steps) const override { return Area(c, steps); }
    // Cells come row by row, and the centre is left out. A splash around (5,19) therefore does not
    // find (5,19) in this list. The limits 41 and 34 must agree with Size().
    std::vector<Point> Area(Point c, int32_t d) const override {
        std::vector<Point> out;
        for (int32_t y = 0; y < 41; ++y)
            for (int32_t x = 0; x < 34; ++x)
                if (Point{x, y} != c && Distance(c, {x, y}) <= d) out.push_back({x, y});
        return out;
    }
    int32_t Distance(Point a, Point b) const override { return HexagonMap::HexMapDistance(a, b); }
    // True for any point, even one off the grid; Area is what keeps to the bounds.
    bool IsOpen(Point) const override { return true; }
    Point Size() const override { return {34, 41}; }
};

// The pointer form of any_cast gives null for another type instead of throwing. Whatever holds no
// cell reads as Unspecified, the same value that a hidden tank's messages carry.
Point CellOf(const Value& v) {
    const auto* data = v.AsCustomData();
    const Point* p = data ? std::any_cast<Point>(&data->object) : nullptr;
    return p ? *p : Point::Unspecified;
}
int64_t Long(const Value& v) { return v.AsInt64() ? *v.AsInt64() : -1; }
// The fallback is -999 because -1 and -2 are real codes in the answers, and a value of the wrong
// type must not pass for one of them.
int32_t Int(const Value& v) { return v.AsInt32() ? *v.AsInt32() : -999; }

// The messages carry property ids as plain int32 values, so the enum is converted once here.
constexpr int32_t kMoney = static_cast<int32_t>(ObjectProperty::Money);
constexpr int32_t kHealth = static_cast<int32_t>(ObjectProperty::Health);

// The script is driven directly, without a world or a battle. What it sends is recorded in calls,
// and what it puts off waits in frames until a test runs it.
class TutorialBattle : public ::testing::Test {
protected:
    // The script is a member and already built at this point; the observer records what it sends
    // from here on.
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        PacketsReceiver::SetCallObserver([this](const Call& c) { calls.push_back(c); });
    }
    void TearDown() override { PacketsReceiver::SetCallObserver(nullptr); }

    // The frame after the request: the deferred combat load runs.
    void NextFrame() {
        // The steps are moved out before any of them runs. A step that defers another one then
        // adds it to the emptied list for the next frame and does not change the vector being
        // walked.
        auto steps = std::move(frames);
        frames.clear();
        for (auto& s : steps) s();
    }
    // Leaves the script in round 1 with its loading messages still in calls, so a test that counts
    // messages either clears them or allows for them.
    void Load() {
        script.SendFightRequest(101, 3, 1001);
        script.SendCombatLoadComplete();
        NextFrame();
    }
    // These are copies, so they stay valid after calls.clear() or further messages.
    std::vector<Call> Named(const std::string& handler) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.handler == handler) out.push_back(c);
        return out;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.handler);
        return out;
    }
    // The single-property updates of a property of the player, in order.
    std::vector<int32_t> SelfUpdates(int32_t property) const {
        std::vector<int32_t> out;
        for (const Call& c : Named("OnPropertyUpdate"))
            if (Long(c.args[0]) == 1 && c.args.size() == 3 && Int(c.args[1]) == property) out.push_back(Int(c.args[2]));
        return out;
    }
    // The cells told for a tank's moves, in order.
    std::vector<Point> MovesOf(int64_t guid) const {
        std::vector<Point> out;
        for (const Call& c : Named("OnMoveResult"))
            if (Long(c.args[0]) == guid) out.push_back(CellOf(c.args[1]));
        return out;
    }
    void EndTurn(int32_t round) { script.SendEndTurn(0, round); }
    // The battle as the tutorial's steps play it: each round's orders, then its end; check sees
    // each round's number (from 1), the money expected after it and the messages of its end.
    void PlayAsTheStepsDirect(const std::function<void(int32_t, int32_t, const std::vector<Call>&)>& check) {
        using Order = std::function<void()>;
        // These helpers build the orders now and run them later, so they capture their arguments
        // by value. The orders carry round 0 throughout; the round's real number goes with its
        // end.
        auto move = [this](Point c) { return [this, c] { script.SendSetMoveMarker(c, 0); }; };
        auto shoot = [this](Point c, int32_t n, int32_t ammo) { return [=, this] { script.SendSetShootMarker(c, n, ammo, 0); }; };
        auto buy = [this](int32_t id) { return [=, this] { script.SendBuyOperation(id, 1); }; };
        auto use = [this](int32_t id) { return [=, this] { script.SendUseConsume(id, 0); }; };
        struct Round {
            std::vector<Order> orders;
            int32_t moneyAfter;
        };
        // The totals can be followed by hand, as a quiet round pays 50. Round 5 buys item 106 for
        // 200: 320 - 200 + 50 = 170. Rounds 4 and 6 have hits worth 20 more: 250 + 70 = 320 and
        // 170 + 70 = 240. Round 9 spends all it has: 560 - 560 + 50 = 50. A changed price or
        // reward shifts the rows after it.
        const std::vector<Round> rounds = {
            {{move({13, 10})}, 50},
            {{move({15, 11})}, 250},
            {{buy(1), shoot({20, 21}, 0, 1)}, 250},
            {{use(1), use(9), shoot({21, 20}, 0, 0), shoot({21, 20}, 1, 0)}, 320},
            {{buy(106), move({17, 14})}, 170},
            {{shoot({19, 14}, 0, 0), move({17, 17})}, 240},
            {{shoot({19, 14}, 0, 0), move({19, 20})}, 360},
            {{use(5), move({20, 23})}, 560},
            {{buy(101), move({23, 25})}, 50},
            {{move({24, 29})}, 100},
            {{move({23, 33})}, 150},
            {{move({27, 36})}, 200},
            {{}, 250},
            {{}, 300},
            {{}, 350},
        };
        for (size_t r = 0; r < rounds.size(); ++r) {
            for (const Order& o : rounds[r].orders) o();
            // Taken after the orders and before the end of the turn, so check receives the
            // messages of the turn's end without the answers to the orders.
            const size_t from = calls.size();
            EndTurn(static_cast<int32_t>(r) + 1);
            check(static_cast<int32_t>(r) + 1, rounds[r].moneyAfter,
                  std::vector<Call>(calls.begin() + static_cast<long>(from), calls.end()));
        }
    }

    // The script is built from the map, and its callback fills frames, so both are declared before
    // it and destroyed after it.
    HexMap map;
    std::vector<std::function<void()>> frames;
    TBE script{map, [this](std::function<void()> s) { frames.push_back(std::move(s)); }};
    std::vector<Call> calls;
};

// Loading takes two steps: the fight request is answered inside the call, but the battle's
// contents wait for the frame after the client reports itself loaded.
TEST_F(TutorialBattle, TheCombatLoadCreatesTheSixTanksWithTheEnemiesHidden) {
    script.SendFightRequest(101, 3, 1001);
    EXPECT_EQ(Names(), (std::vector<std::string>{"OnCombatLoad", "OnFightRequestResult"}));
    EXPECT_EQ(Named("OnCombatLoad")[0].args[0], Value::Int32(3));
    calls.clear();
    script.SendCombatLoadComplete();
    EXPECT_TRUE(calls.empty()) << "the battle is answered a frame after it reports itself loaded";
    NextFrame();

    const std::vector<std::string> expected = {"OnBattlefieldConstants", "OnItemsList", "OnCreate", "OnCreate",
                                               "OnCreate",  "OnCreate",  "OnCreate",  "OnCreate",
                                               "OnSceneLoadComplete", "OnRoundStart"};
    const auto names = Names();
    // An ASSERT, because the next line would otherwise step past the end of a shorter list. Only
    // the beginning is compared, as round 1's plans follow it.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + expected.size()), expected);
    EXPECT_EQ(Named("OnBattlefieldConstants")[0].args[1], Value::Int32Array({3, 3, 3, 3}));
    EXPECT_EQ(Named("OnRoundStart")[0].args, (std::vector<Value>{Value::Int32(0), Value::Int32(1)}));

    // The three enemies are created with an unspecified cell, so the battle learns of them but not
    // where they stand.
    const std::vector<std::pair<int64_t, Point>> sent = {{1, {10, 10}},  {10, {14, 7}}, {20, {4, 19}},
                                                         {110, Point::Unspecified}, {120, Point::Unspecified},
                                                         {130, Point::Unspecified}};
    const auto creates = Named("OnCreate");
    ASSERT_EQ(creates.size(), 6u);
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        // The player's tank comes first and is sent with code 5 and 17 properties; the other five
        // have code 6 and 15 properties.
        EXPECT_EQ(Int(creates[i].args[0]), i == 0 ? 5 : 6);
        EXPECT_EQ(CellOf(creates[i].args[1]), sent[i].second);
        const auto& rows = *creates[i].args[2].AsRowArray();
        EXPECT_EQ(rows.size(), i == 0 ? 17u : 15u);
        EXPECT_EQ(rows[0][1], Value::Int64(sent[i].first));
        // The property rows are turned into a map so that the checks below do not depend on their
        // order.
        std::map<int32_t, Value> bag;
        for (const auto& r : rows) bag[Int(r[0])] = r[1];
        // Guids below 100 are the player and his allies, team 2; those above are the enemies, team
        // 1.
        EXPECT_EQ(Int(bag[static_cast<int32_t>(ObjectProperty::TeamNumber)]), sent[i].first < 100 ? 2 : 1);
        EXPECT_EQ(Int(bag[kHealth]), i == 0 ? 115 : 80);
        // The player's 16 and tank 130's 15 are the damages that the later rounds are reckoned
        // with.
        EXPECT_EQ(Int(bag[static_cast<int32_t>(ObjectProperty::MinDamageMod)]), i == 0 ? 16 : i == 5 ? 15 : 5);
    }
    // The true cells stay the script's.
    EXPECT_EQ(script.Unit(130)->cell, (Point{26, 28}));
    // Round 1's plans: the allies' moves are shown, the enemies' are not.
    const auto shown = Named("OnShowMoveMarker");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(CellOf(shown[0].args[1]), (Point{17, 7}));
    EXPECT_EQ(CellOf(shown[1].args[1]), (Point{5, 22}));
}

// Orders that arrive between the load report and its answer are held back, not dropped, and are
// then answered in the order they were sent.
TEST_F(TutorialBattle, OrdersBeforeTheCombatLoadAreAnsweredAfterIt) {
    script.SendFightRequest(101, 3, 1001);
    script.SendCombatLoadComplete();
    script.SendSetMoveMarker({13, 10}, 1);
    script.SendEndTurn(0, 1);
    EXPECT_TRUE(Named("OnSetMoveMarkerResult").empty());
    NextFrame();
    const auto names = Names();
    // Gives the first place of a handler in the list, or the list's length if it was never called.
    // A missing move answer therefore fails the second comparison.
    const auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("OnSceneLoadComplete"), at("OnSetMoveMarkerResult"));
    EXPECT_LT(at("OnSetMoveMarkerResult"), at("OnEndTurnResult"));
    EXPECT_EQ(MovesOf(1), (std::vector<Point>{{13, 10}}));
    // The held end of turn was played too, and the script went on to round 2.
    EXPECT_EQ(script.Round(), 2);
}

// The battle as the tutorial's steps play it, round by round.
TEST_F(TutorialBattle, PlayedAsTheStepsDirectEveryRoundPaysWhatTheStepsNeed) {
    Load();
    PlayAsTheStepsDirect([&](int32_t r, int32_t money, const std::vector<Call>& turn) {
        SCOPED_TRACE("round " + std::to_string(r));
        EXPECT_EQ(script.Money(), money);
        EXPECT_EQ(SelfUpdates(kMoney).back(), money) << "the battle is told the script's total";
        // Looks through this turn's messages only, so shots of earlier rounds do not count.
        auto shotsOf = [&](int64_t guid) {
            std::vector<Call> out;
            for (const Call& c : turn)
                if (c.handler == "OnShootResult" && Long(c.args[0]) == guid) out.push_back(c);
            return out;
        };
        if (r == 3) {
            // The light shot shows 130 leaving (22,23) for (21,20); 110 and 120 stay hidden.
            std::vector<Point> seen;
            for (const Call& c : turn)
                if (c.handler == "OnMoveResult" && Long(c.args[0]) == 130) seen.push_back(CellOf(c.args[1]));
            // The order matters: first the hidden mark, then the cell the tank leaves, then the
            // cell it enters.
            EXPECT_EQ(seen, (std::vector<Point>{Point::Unspecified, {22, 23}, {21, 20}}));
            for (const Call& c : turn)
                if (c.handler == "OnMoveResult" && (Long(c.args[0]) == 110 || Long(c.args[0]) == 120)) {
                    EXPECT_EQ(CellOf(c.args[1]), Point::Unspecified);
                }
        }
        if (r == 4) {
            const auto own = shotsOf(1);
            ASSERT_EQ(own.size(), 2u);
            for (const Call& c : own) {
                EXPECT_EQ(CellOf(c.args[1]), (Point{21, 20}));
                // After the shooter and the cell come the damage, the target, the code and the
                // damage again. Consumable 9 has raised the player's 16 by 15, hence 31.
                EXPECT_EQ(std::vector<Value>(c.args.begin() + 2, c.args.end()),
                          (std::vector<Value>{Value::Int32(31), Value::Int64(130), Value::Int32(0), Value::Int32(31)}));
            }
            // Two hits of 31 on 80 health: 80 - 62 = 18.
            EXPECT_EQ(script.Unit(130)->health, 18);
            int hitRewards = 0;
            for (const Call& c : turn)
                if (c.handler == "OnNotification" && Int(c.args[0]) == 3 && Int((*c.args[1].AsRow())[0]) == 52) ++hitRewards;
            EXPECT_EQ(hitRewards, 1) << "two hits on one tank pay once";
            // Round 4's event ends the extra shot and the damage bonus.
            EXPECT_EQ(SelfUpdates(static_cast<int32_t>(ObjectProperty::TurnShots)).back(), 1);
            EXPECT_EQ(SelfUpdates(static_cast<int32_t>(ObjectProperty::MinDamageMod)).back(), 16);
        }
        if (r == 7) {
            // The kill, and the destroyed tank's own shot of the same turn still lands.
            EXPECT_TRUE(script.Unit(130)->IsDead());
            const auto sniper = shotsOf(130);
            ASSERT_EQ(sniper.size(), 1u);
            EXPECT_EQ(CellOf(sniper[0].args[1]), (Point{17, 17}));
            EXPECT_EQ(Long(sniper[0].args[3]), 1);
            EXPECT_EQ(Int(sniper[0].args[2]), 15);
            // Two hits of 15 have landed by now, one of them in this turn, leaving 85. The repair
            // in round 8 brings that back to 115.
            EXPECT_EQ(script.Unit(1)->health, 115 - 15 - 15);
        }
        if (r == 8) {
            EXPECT_EQ(SelfUpdates(kHealth).back(), 115) << "the repair";
        }
    });
    // After round 15: the end of turn, then the result, and no round 16.
    const auto names = Names();
    ASSERT_EQ(names.back(), "OnCombatResults");
    EXPECT_EQ(names[names.size() - 2], "OnEndTurnResult");
    // The last round start announced is still that of round 15.
    EXPECT_EQ(Int(Named("OnRoundStart").back().args[1]), 15);
    const Call result = Named("OnCombatResults").back();
    const auto& common = *result.args[0].AsRow();
    ASSERT_EQ(common.size(), 14u);
    EXPECT_EQ(Int(common[4]), 0);
    EXPECT_EQ(Int(common[5]), 3);
    EXPECT_EQ(Int(common[9]), 15);
    // The first list holds the player's side, although its tanks carry team number 2 in their
    // properties.
    const auto& team1 = *result.args[1].AsRowArray();
    const auto& team2 = *result.args[2].AsRowArray();
    ASSERT_EQ(team1.size(), 3u);
    ASSERT_EQ(team2.size(), 3u);
    EXPECT_EQ(team1[0][0], Value::Int64(1));
    // The items bought on the way appear in the player's slots: 101 at index 1 and 106 at index 6.
    EXPECT_EQ(team1[0][8], Value::Int32Array({0, 101, 0, 0, 0, 0, 106, 0}));
    EXPECT_EQ(team2[2][0], Value::Int64(130));
    EXPECT_EQ(Int(team2[2][4]), 0);
    // The three bonuses the player drove onto: two money boxes and the bonus box.
    std::vector<int64_t> destroyed;
    for (const Call& c : Named("OnDestroy")) destroyed.push_back(Long(c.args[0]));
    // The list is in the order the player reached them, so a changed route changes it as well.
    EXPECT_EQ(destroyed, (std::vector<int64_t>{300, 301, 302}));
    // The capture points of rounds 13 to 15 go to team 1's base, the enemies'.
    std::vector<Value> capture;
    for (const Call& c : Named("OnNotification"))
        if (Int(c.args[0]) == 5) capture.push_back(c.args[1]);
    // The first number grows by one in each of the three rounds spent on the base, and the second
    // stays 0.
    EXPECT_EQ(capture, (std::vector<Value>{Value::MakeRow({Value::Int32(1), Value::Int32(0)}),
                                           Value::MakeRow({Value::Int32(2), Value::Int32(0)}),
                                           Value::MakeRow({Value::Int32(3), Value::Int32(0)})}));
}

TEST_F(TutorialBattle, APlayerShortOfMoneyForAScriptedPurchaseIsPaidUpToItsPrice) {
    Load();
    script.SendBuyOperation(1, 1);  // a light shell a round early
    EndTurn(1);
    // The battle starts with no money: 0 - 80 + 50 = -30.
    EXPECT_EQ(script.Money(), -30) << "prices are charged without a test: the total may go below 0";
    EndTurn(2);
    // Round 2's 50 brings -30 to 20, and the remaining 60 is added to reach 80.
    EXPECT_EQ(script.Money(), 80) << "the round before the light shell's step pays up to its price";
    // Without the hits, the boxes and the kill, the round before item 101's step still reaches 560.
    for (int32_t r = 3; r <= 8; ++r) EndTurn(r);
    // From 80, six rounds at 50 would give no more than 380, so the script must have made up the
    // rest.
    EXPECT_EQ(script.Money(), 560);
}

// The cases run on one script, and each starts from the list the one before left. A number equal
// to the list's length appends, a smaller one replaces, a larger one is refused, and an
// unspecified cell removes.
TEST_F(TutorialBattle, ShootMarkersAreAppendedReplacedAndRemoved) {
    Load();
    struct Case {
        Point cell;
        int32_t num;
        int32_t code;  // of the answer
        std::vector<Point> after;
    };
    const Point a{3, 3}, b{4, 4}, c{5, 5};
    const std::vector<Case> cases = {
        {a, 0, 0, {a}},
        {b, 1, 0, {a, b}},
        {c, 3, -1, {a, b}},  // beyond the end: refused, and the battle is told
        {c, 0, 0, {c, b}},   // replaced
        {Point::Unspecified, 2, -1, {c, b}},
        {Point::Unspecified, 0, 0, {b}},
        {Point::Unspecified, 0, 0, {}},
        {Point::Unspecified, 0, -1, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // A fresh capture for each case, so that an earlier refusal's error is not taken for this
        // one's.
        engine::testing::LogCapture log;
        calls.clear();
        script.SendSetShootMarker(cases[i].cell, cases[i].num, 0, 4);
        const auto answers = Named("OnSetShootMarkerResult");
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(Int(answers[0].args[0]), cases[i].code);
        // The answer repeats the number and the round of the request, even when it is refused.
        EXPECT_EQ(Int(answers[0].args[2]), cases[i].num);
        EXPECT_EQ(Int(answers[0].args[4]), 4);
        EXPECT_EQ(log.Contains(engine::log::Level::Error, "TutorialBattleEmulator.SendSetShootMarker()"),
                  cases[i].code != 0);
        std::vector<Point> cells;
        // The script's own list is compared, which shows that a refused marker changes nothing.
        // Removing entry 0 moves the rest down: from c and b, the first removal leaves b at index
        // 0 and the second takes it, so the third finds nothing.
        for (const auto& at : script.Unit(1)->attacks) cells.push_back(at.cell);
        EXPECT_EQ(cells, cases[i].after);
    }
}

TEST_F(TutorialBattle, TheShopChargesItsPricesAndRefusesWhatItDoesNotSell) {
    Load();
    struct Case {
        int32_t id, count, code, price;
    };
    // The price is for the purchase, not for each piece: three pieces of shell 1 cost 80, just as
    // one of shell 2 does. Item 106 can be bought twice and is charged and announced both times.
    // Ids 0, 99 and 108 are not sold.
    const std::vector<Case> cases = {{1, 3, 0, 80}, {2, 1, 0, 80},   {100, 1, 0, 970}, {106, 1, 0, 200},
                                     {106, 1, 0, 200}, {107, 1, 0, 1260}, {0, 1, -1, 0}, {108, 1, -1, 0},
                                     {99, 1, -1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        calls.clear();
        const int32_t before = script.Money();
        script.SendBuyOperation(k.id, k.count);
        const auto answer = Named("OnBuyOperationResult");
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].args, (std::vector<Value>{Value::Int32(k.code), Value::Int32(k.id), Value::Int32(k.count)}));
        // The total only falls through this table and goes far below 0, yet no purchase is refused
        // for lack of money.
        EXPECT_EQ(script.Money(), before - k.price);
        EXPECT_EQ(Named("OnNotification").size(), k.id == 106 ? 1u : 0u);
    }
    // The stock rises by the count asked, 3 and 1. Shell 0, which is not sold, stands at -1.
    EXPECT_EQ(script.AmmoStock(), (std::vector<int32_t>{-1, 3, 1}));
}

TEST_F(TutorialBattle, EachConsumableWorksOnce) {
    Load();
    struct Case {
        int32_t id, code;
        int32_t property;  // the player's property it changes, -1 none
        int32_t value;
    };
    // The script is shared by the cases, so the second use of 1, 5 and 9 is what gets refused. The
    // last case matters because used slots hold 0: asking for id 0 must not match an emptied slot.
    const std::vector<Case> cases = {{1, 0, static_cast<int32_t>(ObjectProperty::TurnShots), 2},
                                     {9, 0, static_cast<int32_t>(ObjectProperty::MinDamageMod), 31},
                                     {5, 0, kHealth, 115},
                                     {1, -1, -1, 0},
                                     {5, -1, -1, 0},
                                     {9, -1, -1, 0},
                                     {2, -1, -1, 0},
                                     {0, -1, -1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        engine::testing::LogCapture log;
        calls.clear();
        script.SendUseConsume(k.id, 2);
        const auto answer = Named("OnUseConsumeResult");
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].args, (std::vector<Value>{Value::Int32(k.code), Value::Int32(k.id), Value::Int32(0)}));
        EXPECT_EQ(log.Contains(engine::log::Level::Warning, "can't find consume"), k.code != 0);
        const auto updates = Named("OnPropertyUpdate");
        if (k.property < 0) {
            EXPECT_TRUE(updates.empty());
            continue;
        }
        // The repair sends its update even at full health, 115 to 115.
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(Int(updates[0].args[1]), k.property);
        EXPECT_EQ(Int(updates[0].args[2]), k.value);
        // The extra shot and the damage bonus are announced; the repair is not.
        EXPECT_EQ(Named("OnNotification").size(), k.id == 5 ? 0u : 1u);
    }
    // Each of the three slots is set to 0 once its consumable is used.
    EXPECT_EQ(script.ConsumeSlots(), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(TutorialBattle, ShotsAtCellsHitWhoStandsThereSplashOnceEach) {
    Load();
    // An empty cell; a splash beside ally 20 at (4,19); the true cell of hidden enemy 110.
    script.SendSetShootMarker({8, 8}, 0, 0, 1);
    script.SendSetShootMarker({5, 19}, 1, 2, 1);
    script.SendSetShootMarker({32, 24}, 2, 0, 1);
    // Drops the loading messages and the marker answers, so that only the turn's own results are
    // looked at.
    calls.clear();
    EndTurn(1);
    std::vector<std::vector<Value>> own;
    for (const Call& c : Named("OnShootResult"))
        if (Long(c.args[0]) == 1) own.push_back(c.args);
    // Cuts off the shooter and the cell, which are checked apart, and leaves damage, target, code
    // and damage again.
    auto tail = [](const std::vector<Value>& args) { return std::vector<Value>(args.begin() + 2, args.end()); };
    using V = std::vector<Value>;
    // Three markers give four results, because the splash reports its centre and then the tank it
    // finds beside it.
    ASSERT_EQ(own.size(), 4u);
    EXPECT_EQ(CellOf(own[0][1]), (Point{8, 8}));
    EXPECT_EQ(tail(own[0]), (V{Value::Int32(0), Value::Int64(0), Value::Int32(0), Value::Int32(0)}));
    // The splash's empty centre carries its code 2; its one fragment finds ally 20.
    EXPECT_EQ(CellOf(own[1][1]), (Point{5, 19}));
    EXPECT_EQ(tail(own[1]), (V{Value::Int32(0), Value::Int64(0), Value::Int32(2), Value::Int32(0)}));
    EXPECT_EQ(CellOf(own[2][1]), (Point{4, 19}));
    // A fragment carries the shell's code with its sign turned, -2 for the splash's 2. It does the
    // full 16 damage, and an ally is not spared.
    EXPECT_EQ(tail(own[2]), (V{Value::Int32(16), Value::Int64(20), Value::Int32(-2), Value::Int32(16)}));
    EXPECT_EQ(CellOf(own[3][1]), (Point{32, 24}));
    // The shot is settled by the tank's true cell, so a hidden enemy can be hit and its guid is
    // then told.
    EXPECT_EQ(Long(own[3][3]), 110);
    EXPECT_EQ(script.Unit(20)->health, 80 - 16);
    EXPECT_EQ(script.Unit(110)->health, 80 - 16);
    EXPECT_TRUE(script.Unit(1)->attacks.empty()) << "the list is emptied after the turn";
}

TEST_F(TutorialBattle, RoundFifteenEndsTheBattleWhateverTheScriptsCounter) {
    Load();
    // The script's own counter is still at 1 here; the number in the request alone ends the
    // battle.
    EndTurn(15);
    const auto names = Names();
    EXPECT_EQ(names.back(), "OnCombatResults");
    // The single round start is the one from loading, so ending the battle opened no further
    // round.
    EXPECT_EQ(Named("OnRoundStart").size(), 1u);
    calls.clear();
    EndTurn(7);
    // The counter did not move when the battle ended, so the next end of turn takes it from 1 to
    // 2, whatever the 7 in the request says.
    EXPECT_EQ(Int(Named("OnRoundStart").back().args[1]), 2) << "another round goes on by the script's counter";
}

// Every reward text the battle shows exists in the text table.
TEST_F(TutorialBattle, EveryNotificationTextItSendsIsInTheTextTable) {
    Load();
    // The whole battle is played for its messages alone, so the check does nothing.
    PlayAsTheStepsDirect([](int32_t, int32_t, const std::vector<Call>&) {});
    std::ifstream csv(std::string(HEXTANKS_SOURCE_DIR) + "/content/localization/English.csv");
    ASSERT_TRUE(csv);
    std::stringstream text;
    text << csv.rdbuf();
    // A newline is put in front so that the first line of the table can be found by the same
    // search as the others.
    const std::string table = "\n" + text.str();
    std::set<int32_t> ids;
    for (const Call& c : Named("OnNotification")) {
        const int32_t code = Int(c.args[0]);
        // Codes 2 and 3 carry a text id as the first value of their row. Other codes must be left
        // out, since code 5, for one, carries capture points there.
        if (code == 2 || code == 3) ids.insert(Int((*c.args[1].AsRow())[0]));
    }
    // The set is compared exactly, so a text added to or dropped from the script has to be entered
    // here too.
    EXPECT_EQ(ids, (std::set<int32_t>{4, 50, 51, 52, 55, 59})) << "the bonus box, rounds, hits, the kill, money boxes";
    for (int32_t id : ids) {
        SCOPED_TRACE(id);
        // The newline before and the comma after make the key match whole: a search for id 5 would
        // not be satisfied by the line of 50.
        EXPECT_NE(table.find("\nNotificationText_" + std::to_string(id) + ","), std::string::npos);
    }
}

}  // namespace
