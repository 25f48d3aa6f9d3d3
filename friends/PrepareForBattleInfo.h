#pragma once
// The one record of the battle preparation of the process (PrepareForBattleInfo::current, which
// the lobby names Lobby::PrepareBattleInfo): the fight mode and scene of the request the server
// accepted, where the preparation stands, and, in a party, each member's tank and readiness. The
// hangar and the windows that change tanks read it to refuse changes while a battle is awaited;
// the party's items show the members' readiness from it. It lives with the party, below the
// lobby. Main thread only.
#include <cstdint>
#include <map>

enum class PrepareForBattleState : int32_t {
    None = 0,
    Abort = 1,          // only while a preparation is torn down; the same step ends in None
    WaitingSelf = 2,    // a party member called to battle by the leader, not confirmed yet
    WaitingOthers = 3,  // confirmed (or, as leader, called the battle); waiting for the others
    SearchBattle = 4,   // everybody is ready (or the player is alone); the server searches
};

struct MemberBattleInfo {
    int32_t tankId = 0;     // tank template id; 0 while not known
    int32_t tankLevel = 0;  // 0 while not known
    bool readyState = false;
};

class PrepareForBattleInfo {
public:
    static PrepareForBattleInfo current;

    int32_t mode = 0;
    int32_t scene = 0;
    PrepareForBattleState prepareBattleState = PrepareForBattleState::None;
    // By member guid; empty without a preparation and when the player is in no party.
    std::map<int64_t, MemberBattleInfo> membersInfo;

    bool IsBattlePrepare() const {
        return prepareBattleState == PrepareForBattleState::WaitingSelf ||
               prepareBattleState == PrepareForBattleState::WaitingOthers ||
               prepareBattleState == PrepareForBattleState::SearchBattle;
    }
    bool IsWaitingForFight() const {
        return prepareBattleState == PrepareForBattleState::WaitingOthers ||
               prepareBattleState == PrepareForBattleState::SearchBattle;
    }
    bool IsReady(int64_t pMemberGuid) const;
    bool IsAllReady() const;

    // A preparation the leader started: one entry per party member in the party's order, the
    // leader's with his tank and ready, the others unknown and not ready.
    void Set(int64_t pLeaderGuid, int32_t pMode, int32_t pScene, int32_t pTankId, int32_t pTankLevel);
    // A known member's values; a guid without an entry is only reported.
    void Set(int64_t pMemberGuid, int32_t pTankId, int32_t pTankLevel, bool pReadyState);
    void Reset();
};
