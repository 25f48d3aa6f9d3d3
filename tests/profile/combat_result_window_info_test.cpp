// The combat results record: how the event's parts become teams, losses and the decided result.
#include <gtest/gtest.h>

#include <optional>

#include "profile/CombatResultWindowInfo.h"

namespace {

using engine::peer::Row;
using engine::peer::Value;
using Rows = std::vector<Row>;

constexpr int64_t kSelf = 7;
// The numbers as they arrive in the event; 5 is read back as BattleGameMode::PvP5x5 in the second
// test.
constexpr int32_t kPvE = 4, kPvP5x5 = 5, kBR = 6;

Value I(int32_t v) { return Value::Int32(v); }
Value L(int64_t v) { return Value::Int64(v); }

// Base points as (points on team 0's base, on team 1's base, needed on 0, needed on 1).
Row Common(int32_t mode, int32_t p0, int32_t p1, int32_t n0, int32_t n1, std::optional<int32_t> element14 = {}) {
    // The order is the event's format, read by position: experience at 2, time at 3, base points
    // at 4 to 7, silver at 8, rounds at 9, mode at 10, base experience and silver at 11 and 12,
    // battle id at 13. Moving an element breaks the reader.
    Row row{L(kSelf), I(3), I(120), I(65), I(p0), I(p1), I(n0), I(n1), I(900), I(7), I(mode), I(100), I(800), L(42)};
    // Left out unless given, so most cases also prove that a row of 14 elements is enough.
    if (element14) row.push_back(I(*element14));
    return row;
}

Row Player(int64_t guid, int32_t health, int32_t damage = 0, std::optional<int32_t> team = {}) {
    // Guid at 0, name at 2, tank at 3, health at 4, damage at 6 and items at 8. Health of zero or
    // less means the tank was lost.
    Row row{L(guid), I(1), Value::String("P" + std::to_string(guid)), I(1001), I(health), I(0), I(damage), I(10),
            Value::Int32Array({0, 101}), I(0), I(5), L(0)};
    // The team number counts from 1, so 2 means team index 1. Without it the row belongs to the
    // team of the list it came in.
    if (team) row.push_back(I(*team));
    return row;
}

}  // namespace

// A base is taken when its points equal the points needed and that number is above zero. Exactly
// one taken base decides; with none or both, the surviving teams do. The own row is in the first
// list, so base 0 is the own one.
TEST(CombatResultWindowInfo, DecidesTheResultByBasesFirstThenByDestroyedTeams) {
    struct Case {
        const char* name;
        Row common;
        Rows team1, team2;
        BattleResultCode expected;
    };
    const Case cases[] = {
        {"tutorial kind: enemy base taken", Common(kPvE, 0, 3, 3, 3), {Player(kSelf, 10)}, {Player(100, 5)},
         BattleResultCode::EnemyBaseTaken},
        {"both bases taken: the teams decide", Common(kPvP5x5, 3, 3, 3, 3), {Player(kSelf, 10)}, {Player(100, 0)},
         BattleResultCode::AllEnemiesDestroyed},
        {"own base lost although every enemy is lost", Common(kPvP5x5, 3, 1, 3, 3), {Player(kSelf, 10)},
         {Player(100, 0)}, BattleResultCode::OwnBaseLost},
        {"own base lost, enemy base without points needed", Common(kPvP5x5, 3, 0, 3, 0), {Player(kSelf, 10)},
         {Player(100, 0)}, BattleResultCode::AllEnemiesDestroyed},
        {"battle royale ignores the bases", Common(kBR, 0, 3, 3, 3), {Player(kSelf, 10)}, {Player(100, 5)},
         BattleResultCode::Draw},
        {"everybody lost: a draw", Common(kPvP5x5, 0, 0, 3, 3), {Player(kSelf, 0)}, {Player(100, 0)},
         BattleResultCode::Draw},
        {"everybody lost, marked 3: a defeat", Common(kPvP5x5, 0, 0, 3, 3, 3), {Player(kSelf, 0)}, {Player(100, 0)},
         BattleResultCode::OwnTeamDestroyed},
        {"own team lost, an enemy lives", Common(kPvP5x5, 0, 0, 3, 3), {Player(kSelf, -1)}, {Player(100, 9)},
         BattleResultCode::OwnTeamDestroyed},
        {"no other team, own team alive", Common(kPvP5x5, 0, 0, 0, 0), {Player(kSelf, 10), Player(8, 0)}, {},
         BattleResultCode::AllEnemiesDestroyed},
        {"a base taken by one point too many is not taken", Common(kPvP5x5, 0, 4, 3, 3), {Player(kSelf, 10)},
         {Player(100, 5)}, BattleResultCode::Draw},
    };
    for (const Case& c : cases) {
        // The record takes pointers, since either list or the common part may be absent from the
        // event.
        const CombatResultWindowInfo info(&c.common, &c.team1, &c.team2);
        EXPECT_EQ(info.battleResultCode, c.expected) << c.name;
    }
}

TEST(CombatResultWindowInfo, ReadsTheCommonPartAndPlacesRowsByTeamNumber) {
    const Row common = Common(kPvP5x5, 1, 2, 15, 15);
    // Team numbers put rows in teams whatever the list; a second row with the own guid is another player.
    const Rows first{Player(kSelf, 10, 500, 2), Player(3, 0, 100, 1), Player(kSelf, 5, 501)};
    // Number 1 moves this row to team 0 although it came in the second list. Team 0 then has guids
    // 3, 7 and 100 with health 0, 5 and 0: three rows and two losses.
    const Rows second{Player(100, 0, 0, 1)};
    const CombatResultWindowInfo info(&common, &first, &second);
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.battleId, 42);
    EXPECT_EQ(info.exp, 120);
    EXPECT_EQ(info.expBase, 100);
    EXPECT_EQ(info.time, 65);
    EXPECT_EQ(info.silverReward, 900);
    EXPECT_EQ(info.silverRewardBase, 800);
    EXPECT_EQ(info.roundsCount, 7);
    EXPECT_EQ(info.battleGameMode, BattleGameMode::PvP5x5);
    EXPECT_EQ(info.basePointsInfo[0].points, 1);
    EXPECT_EQ(info.basePointsInfo[1].needed, 15);
    // The first row with the own guid has number 2, hence index 1; its health of 10 makes
    // selfAlive true.
    EXPECT_EQ(info.selfTeamIndex, 1);
    EXPECT_EQ(info.selfTankId, 1001);
    EXPECT_TRUE(info.selfAlive);
    ASSERT_EQ(info.playersInfo.size(), 2u);
    EXPECT_EQ(info.playersInfo[0].first, 1);  // teams in the order first met
    EXPECT_EQ(info.TeamRows(1).size(), 1u);
    EXPECT_EQ(info.TeamRows(0).size(), 3u);  // the row without a number stays in its list's team
    EXPECT_EQ(info.TeamLoses(0), 2);
    EXPECT_EQ(info.AllEnemyLoses(), 2);
    EXPECT_EQ(info.TeamLoses(1), 0);
    // The second row with the own guid counts as an enemy here and still has 5 health.
    EXPECT_FALSE(info.IsAllEnemyDead());
    EXPECT_EQ(info.enemy2TeamIndex(), 0);
    EXPECT_EQ(info.TeamRows(0)[0].items, (std::vector<int32_t>{0, 101}));
}

TEST(CombatResultWindowInfo, BadInputGivesARecordWithDefaultsAndLeavesOutBadRows) {
    const Row shortCommon{L(kSelf), I(1)};
    const Rows team{Player(kSelf, 10)};
    // Built by a lambda called at once, so the row can be const although one element is replaced.
    const Row wrongType = [] {
        Row r = Common(kPvP5x5, 0, 3, 3, 3);
        r[13] = I(42);  // the battle id must be 64-bit
        return r;
    }();
    // The cast gives the list one element type; a bare nullptr next to Row pointers would not
    // compile.
    for (const Row* common : {static_cast<const Row*>(nullptr), &shortCommon, &wrongType}) {
        const CombatResultWindowInfo info(common, &team, nullptr);
        EXPECT_FALSE(info.valid);
        EXPECT_EQ(info.battleId, 0);
        EXPECT_EQ(info.selfTeamIndex, -1);
        // wrongType carries a taken enemy base, 3 of 3, and still gives a draw: nothing is decided
        // from a common part that was refused.
        EXPECT_EQ(info.battleResultCode, BattleResultCode::Draw);
    }

    // These points would mean EnemyBaseTaken for an own player in team 0, so the draw below can
    // only come from the missing own row.
    const Row common = Common(kPvP5x5, 0, 3, 3, 3);
    Row badName = Player(5, 10);
    badName[2] = I(5);
    Row nullItems = Player(6, 10);
    nullItems[8] = Value::Null();
    // The first row has the own guid but is too short to read, so it is dropped and the record is
    // left without an own player.
    const Rows rows{Row{L(kSelf)}, badName, nullItems};
    const CombatResultWindowInfo noOwn(&common, &rows, nullptr);
    EXPECT_TRUE(noOwn.valid);
    EXPECT_EQ(noOwn.TeamRows(0).size(), 1u);  // only the row with a null item list is kept
    EXPECT_TRUE(noOwn.TeamRows(0)[0].items.empty());
    EXPECT_EQ(noOwn.selfTeamIndex, -1);
    EXPECT_EQ(noOwn.battleResultCode, BattleResultCode::Draw);  // no own row: nothing decided

    // An own team outside 0 and 1 has no base: the base rule is skipped, the teams decide.
    const Rows third{Player(kSelf, 10, 0, 3), Player(100, 0, 0, 1)};
    // Number 3 gives index 2, for which there is no base entry. The only other team has lost its
    // one tank, so the battle is won by destroying.
    const CombatResultWindowInfo thirdTeam(&common, &third, nullptr);
    EXPECT_EQ(thirdTeam.selfTeamIndex, 2);
    EXPECT_EQ(thirdTeam.battleResultCode, BattleResultCode::AllEnemiesDestroyed);
}
