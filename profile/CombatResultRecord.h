#pragma once
// One player's row of the combat results window: avatar, name, tank, level, kills, damage, money,
// base points, deserter mark, party number, the battle-shop items used, and in the battle scene
// the like and dislike buttons with both counts, which pulse as the server's updates come in.
#include <cstdint>
#include <deque>
#include <utility>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "profile/CombatResultWindowInfo.h"

class CombatResultRecord : public engine::Component {
public:
    ENGINE_TYPE_NAME(CombatResultRecord)

    static constexpr float likeSetScale = 0.4f;    // an icon that stands out
    static constexpr float likeUnsetScale = 0.3f;  // the normal size

    // isTraning: a battle against the computer; then, in battle royale and outside the battle
    // there are no votes. partyNum: the player's party as the window numbers it (0: none).
    void Init(const CombatPlayerResult& unitResult, int64_t selfGuid, bool isEnemy, bool isTraning, bool isBattleRoyal,
              int32_t partyNum);
    int64_t Guid() const { return recordInfo.guid; }

    // A vote click: like passes 1, dislike -1. Clicking the same again withdraws the vote.
    void SetRecordLikeState(int32_t pVote);
    void KarmaUpdate(int32_t likes, int32_t dislikes);
    // A vote locks the controls for its answer, with a deadline; the answer ends the wait.
    static void BeginVoteWait();
    static void EndVoteWait();

    CombatPlayerResult recordInfo;
    int32_t selfKarmaState = 0;
    std::pair<int32_t, int32_t> sumKarma{0, 0};
    std::deque<std::pair<int32_t, int32_t>> changeKarmaQueue;

private:
    engine::Routine ChangeKarmaProcess();
    float iconScale(const char* icon) const;
    void pulse(const char* icon);
};
