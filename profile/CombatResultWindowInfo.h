#pragma once
// The results of one battle, built once from the combat results event and never changed after:
// the request of the combat results window, carrying the parsed player rows by team, each team's
// losses, both bases, the own team and the decided result. The chat's combat line keeps it, the
// battle queues it and the results window shows it.
//
// The event comes from outside, so every field is checked: a common part shorter than its 14
// elements, or with a field of another type, gives a record with the defaults below (battle id 0,
// no own team, a draw) and is logged; a player row that does not fit is logged and left out.
// Without an own team among 0 and 1 the base rule is skipped, since the bases belong to teams 0
// and 1 only. A bad event never stops the dispatch of the other messages.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleGameMode.h"
#include "core/WindowTypes.h"
#include "engine/peer/Value.h"

// The decided result: negative a victory, positive a defeat, 0 a draw.
enum class BattleResultCode : int32_t {
    AllEnemiesDestroyed = -2,
    EnemyBaseTaken = -1,
    Draw = 0,
    OwnBaseLost = 1,
    OwnTeamDestroyed = 2,
};

// One player's row of the results, decoded from the event.
struct CombatPlayerResult {
    int64_t guid = 0;
    int32_t avatarId = 0;
    std::string name;
    int32_t tankTemplateId = 0;  // object units (Unit::IsObjectX) are no players
    int32_t health = 0;          // > 0 survived; <= 0 lost; < 0 also a deserter
    int32_t kills = 0;
    int32_t damage = 0;
    int32_t money = 0;
    std::vector<int32_t> items;  // an id of 100 or more is battle-shop item id - 100
    int32_t basePoints = 0;
    int32_t tankLevel = 0;
    int64_t partyId = 0;  // <= 0: no party
    int32_t team = 0;     // team number counted from 1; 0 when the row carries none

    bool IsDeserter() const { return health < 0; }
    bool IsLost() const { return health <= 0; }

    // Decodes a row of the event; nothing (logged) when a field is missing or of another type.
    static bool FromRow(const engine::peer::Row& row, CombatPlayerResult& out);
};

// Capture points scored on one team's base and the points needed to take it (<= 0: no base).
struct BasePoints {
    int32_t points = 0;
    int32_t needed = 0;
    bool IsTaken() const { return needed >= 1 && points == needed; }
};

class CombatResultWindowInfo : public WindowInfoParams {
public:
    using Row = engine::peer::Row;
    using Rows = std::vector<Row>;

    // The common part (key 249) and the two lists of player rows (keys 254 and 255); a missing
    // list is read as empty.
    CombatResultWindowInfo(const Row* pCommonPart, const Rows* pTeam1, const Rows* pTeam2);

    // Teams by index, in the order first met, each with its rows in the order met.
    std::vector<std::pair<int32_t, std::vector<CombatPlayerResult>>> playersInfo;
    // Per team index, the number of its rows whose health is 0 or less.
    std::vector<std::pair<int32_t, int32_t>> losesInfo;
    BasePoints basePointsInfo[2];

    int32_t selfTeamIndex = -1;
    int32_t selfTankId = 0;
    bool selfAlive = false;
    int64_t selfGuid = 0;
    int32_t level = 0;
    int32_t exp = 0;
    int32_t expBase = 0;
    int32_t time = 0;
    int32_t silverReward = 0;
    int32_t silverRewardBase = 0;
    int32_t roundsCount = 0;
    BattleGameMode battleGameMode = BattleGameMode::None;
    int64_t battleId = 0;
    BattleResultCode battleResultCode = BattleResultCode::Draw;
    // Whether the common part was read whole; a record that was not shows its defaults.
    bool valid = false;

    int32_t ResultSign() const { return static_cast<int32_t>(battleResultCode); }
    bool IsVictory() const { return ResultSign() < 0; }
    bool IsDefeat() const { return ResultSign() > 0; }

    // The rows of one team; empty for a team that has none.
    const std::vector<CombatPlayerResult>& TeamRows(int32_t pTeamIndex) const;
    bool IsTeamDead(int32_t pTeamIndex) const;
    bool IsAllEnemyDead() const;
    int32_t TeamLoses(int32_t pTeamIndex) const;
    int32_t AllEnemyLoses() const;
    int32_t enemy2TeamIndex() const { return selfTeamIndex == 0 ? 1 : 0; }

    std::string ToString() const override;

private:
    void readRows(const Rows* rows, int32_t defaultTeam, int32_t& ownDamage, int32_t& maxOtherDamage,
                  bool& ownFound);
    void decide(int32_t element14);
};
using CombatResultWindowInfoRef = std::shared_ptr<CombatResultWindowInfo>;
