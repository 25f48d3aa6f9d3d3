/*
 * Turns the raw rows of one battle into a finished record: player rows grouped by team, losses per
 * team and a result seen from the own player's side. The constructor works in a fixed order
 * because each step needs the one before: the common part gives the own guid, the player rows then
 * give the own team, and decide() compares that team with the others. The query methods read what
 * was stored and answer for an unknown team with no rows or zero losses.
 */
#include "profile/CombatResultWindowInfo.h"

#include <algorithm>

#include "core/Log.h"
#include "net/RowReader.h"
#include "platform/SocialController.h"

namespace {

// Elements 0 to 13 of the common part and 0 to 11 of a player row are required. Element 14 and
// element 12 are optional extras, read when the row is longer than these sizes.
constexpr size_t kCommonPartSize = 14;
constexpr size_t kPlayerRowSize = 12;
constexpr int32_t kBothSidesDestroyedMark = 3;

const std::vector<CombatPlayerResult>& NoRows() {
    static const std::vector<CombatPlayerResult> none;
    return none;
}

}  // namespace

bool CombatPlayerResult::FromRow(const engine::peer::Row& row, CombatPlayerResult& out) {
    RowReader r(row, "CombatResultWindowInfo.CombatPlayerResult");
    if (row.size() < kPlayerRowSize) {
        Log::warning("CombatResultWindowInfo - a player row of {0} elements is left out", row.size());
        return false;
    }
    const int64_t* guid = r.Get<int64_t>(0);
    const int32_t* avatar = r.Get<int32_t>(1);
    const std::string* name = r.Get<std::string>(2);
    const int32_t* tank = r.Get<int32_t>(3);
    const int32_t* health = r.Get<int32_t>(4);
    const int32_t* kills = r.Get<int32_t>(5);
    const int32_t* damage = r.Get<int32_t>(6);
    const int32_t* money = r.Get<int32_t>(7);
    // An item list the server leaves null is an empty one.
    const auto items = r.GetNullable<std::vector<int32_t>>(8);
    const int32_t* basePoints = r.Get<int32_t>(9);
    const int32_t* tankLevel = r.Get<int32_t>(10);
    const int64_t* party = r.Get<int64_t>(11);
    if (!guid || !avatar || !name || !tank || !health || !kills || !damage || !money || !items || !basePoints ||
        !tankLevel || !party)
        return false;
    // A row of 12 elements keeps team 0. If a 13th is there it must be an int32, or the whole row
    // is refused.
    int32_t team = 0;
    if (row.size() > kPlayerRowSize) {
        const int32_t* t = r.Get<int32_t>(12);
        if (!t) return false;
        team = *t;
    }
    // out is written after the last check, so a refused row leaves it untouched. The values follow
    // the order of the struct's fields; a field added there needs its value here at the same
    // place.
    out = CombatPlayerResult{*guid,    *avatar, *name,  *tank,      *health,    *kills, *damage,
                             *money,   *items ? **items : std::vector<int32_t>{}, *basePoints, *tankLevel, *party, team};
    return true;
}

CombatResultWindowInfo::CombatResultWindowInfo(const Row* pCommonPart, const Rows* pTeam1, const Rows* pTeam2)
    : WindowInfoParams(WindowType::CombatResult, SceneTypeFlags::GameScene, WindowInfoFlags::RemoveAfterChangeScene,
                       3000) {
    int32_t element14 = 0;
    if (!pCommonPart || pCommonPart->size() < kCommonPartSize) {
        Log::warning("CombatResultWindowInfo - a common part of {0} elements is not read",
                     pCommonPart ? pCommonPart->size() : 0);
    } else {
        RowReader r(*pCommonPart, "CombatResultWindowInfo.commonPart");
        const int64_t* guid = r.Get<int64_t>(0);
        const int32_t* ints[12] = {};
        bool intsOk = true;
        // The read stands left of &&, so it runs for each index even after a failure. Element i
        // lands in ints[i - 1]: the game mode, element 10, is ints[9].
        for (size_t i = 1; i <= 12; ++i) intsOk = (ints[i - 1] = r.Get<int32_t>(i)) != nullptr && intsOk;
        const int64_t* id = r.Get<int64_t>(13);
        if (guid && id && intsOk) {
            valid = true;
            selfGuid = *guid;
            level = *ints[0];
            exp = *ints[1];
            time = *ints[2];
            // Elements 4 and 5 are the points of teams 0 and 1, elements 6 and 7 the points
            // needed.
            basePointsInfo[0] = {*ints[3], *ints[5]};
            basePointsInfo[1] = {*ints[4], *ints[6]};
            silverReward = *ints[7];
            roundsCount = *ints[8];
            battleGameMode = static_cast<BattleGameMode>(*ints[9]);
            expBase = *ints[10];
            silverRewardBase = *ints[11];
            battleId = *id;
            if (pCommonPart->size() > kCommonPartSize) {
                if (const int32_t* e14 = r.Get<int32_t>(14)) element14 = *e14;
            }
        }
    }

    int32_t ownDamage = 0;
    int32_t maxOtherDamage = 0;
    bool ownFound = false;
    // A row that carries no team belongs to team 0 in the first list and to team 1 in the second.
    // The damage values and the own-row flag run on through both calls.
    readRows(pTeam1, 0, ownDamage, maxOtherDamage, ownFound);
    readRows(pTeam2, 1, ownDamage, maxOtherDamage, ownFound);
    if (!valid || !ownFound) return;  // no own row: nothing to decide, the record reads as a draw

    decide(element14);
    using Orvan::PlatformServices::Achievements;
    using Orvan::PlatformServices::SocialController;
    // Building a record has this effect outside it, so building the same event twice would report
    // twice. The damage test is strict: 500 against another player's 500 sends nothing.
    if (IsVictory()) SocialController::SendAchievementData(Achievements::Win10Times, 1);
    if (ownDamage > maxOtherDamage) SocialController::SendAchievementData(Achievements::MaxDamage, 1);
}

void CombatResultWindowInfo::readRows(const Rows* rows, int32_t defaultTeam, int32_t& ownDamage,
                                      int32_t& maxOtherDamage, bool& ownFound) {
    if (!rows) return;
    for (const Row& row : *rows) {
        CombatPlayerResult result;
        if (!CombatPlayerResult::FromRow(row, result)) continue;
        // A carried team number counts from 1, so 2 becomes index 1.
        const int32_t teamIndex = row.size() > kPlayerRowSize ? result.team - 1 : defaultTeam;
        // The first row with the own guid is the own player, and its damage stays out of the
        // others' maximum. A later row with the same guid counts as another player.
        if (!ownFound && valid && result.guid == selfGuid) {
            ownFound = true;
            selfTeamIndex = teamIndex;
            selfTankId = result.tankTemplateId;
            selfAlive = result.health > 0;
            ownDamage = result.damage;
        } else {
            maxOtherDamage = std::max(maxOtherDamage, result.damage);
        }
        auto loses = std::find_if(losesInfo.begin(), losesInfo.end(), [&](const auto& e) { return e.first == teamIndex; });
        if (loses == losesInfo.end()) loses = losesInfo.insert(losesInfo.end(), {teamIndex, 0});
        if (result.IsLost()) ++loses->second;
        auto team = std::find_if(playersInfo.begin(), playersInfo.end(), [&](const auto& e) { return e.first == teamIndex; });
        if (team == playersInfo.end()) team = playersInfo.insert(playersInfo.end(), {teamIndex, {}});
        team->second.push_back(std::move(result));
    }
}

void CombatResultWindowInfo::decide(int32_t element14) {
    // The bases belong to teams 0 and 1; an own team outside them has no base to judge.
    if (!isBattleRoyal(battleGameMode) && (selfTeamIndex == 0 || selfTeamIndex == 1)) {
        const BasePoints& own = basePointsInfo[selfTeamIndex];
        const BasePoints& enemy = basePointsInfo[selfTeamIndex == 0 ? 1 : 0];
        // Own base at 100 of 100 and enemy base at 40 of 100 is a defeat. With both at 100 of 100
        // the bases decide nothing and the destruction rule below takes over.
        if (own.IsTaken()) {
            if (enemy.needed >= 1 && enemy.points < enemy.needed) battleResultCode = BattleResultCode::OwnBaseLost;
        } else if (enemy.IsTaken()) {
            battleResultCode = BattleResultCode::EnemyBaseTaken;
        }
    }
    if (battleResultCode != BattleResultCode::Draw) return;
    // With a survivor in the own team the result is a victory or stays a draw. Without one it is a
    // defeat while an enemy lives; if both sides are dead it stays a draw unless element 14 holds
    // the mark.
    if (!IsTeamDead(selfTeamIndex)) {
        if (IsAllEnemyDead()) battleResultCode = BattleResultCode::AllEnemiesDestroyed;
    } else if (element14 == kBothSidesDestroyedMark || !IsAllEnemyDead()) {
        battleResultCode = BattleResultCode::OwnTeamDestroyed;
    }
}

const std::vector<CombatPlayerResult>& CombatResultWindowInfo::TeamRows(int32_t pTeamIndex) const {
    for (const auto& [team, rows] : playersInfo)
        if (team == pTeamIndex) return rows;
    return NoRows();
}

int32_t CombatResultWindowInfo::TeamLoses(int32_t pTeamIndex) const {
    for (const auto& [team, loses] : losesInfo)
        if (team == pTeamIndex) return loses;
    return 0;
}

bool CombatResultWindowInfo::IsTeamDead(int32_t pTeamIndex) const {
    // A team without rows counts as dead, 0 losses against 0 rows. decide() runs after the own row
    // was found, so the own team has at least one row there.
    return TeamLoses(pTeamIndex) == static_cast<int32_t>(TeamRows(pTeamIndex).size());
}

bool CombatResultWindowInfo::IsAllEnemyDead() const {
    // With no enemy rows at all the loop finds nobody alive and the answer is true.
    for (const auto& [team, rows] : playersInfo)
        if (team != selfTeamIndex && !IsTeamDead(team)) return false;
    return true;
}

int32_t CombatResultWindowInfo::AllEnemyLoses() const {
    int32_t sum = 0;
    for (const auto& [team, loses] : losesInfo)
        if (team != selfTeamIndex) sum += loses;
    return sum;
}

std::string CombatResultWindowInfo::ToString() const {
    return WindowInfoParams::ToString() + " battleId=" + std::to_string(battleId) +
           " result=" + std::to_string(ResultSign()) + " selfTeam=" + std::to_string(selfTeamIndex);
}
