/*
 * Holds the state of a battle preparation and answers who is ready. The leader's Set builds the
 * member map from the party list, and the member's Set then updates single entries, so the first
 * has to run before the second has an effect.
 */
#include "friends/PrepareForBattleInfo.h"

#include "core/Log.h"
#include "friends/FriendsPartyPanel.h"

PrepareForBattleInfo PrepareForBattleInfo::current;

bool PrepareForBattleInfo::IsReady(int64_t pMemberGuid) const {
    auto it = membersInfo.find(pMemberGuid);
    return it != membersInfo.end() && it->second.readyState;
}

// An empty map gives true, so a player without a party counts as ready.
bool PrepareForBattleInfo::IsAllReady() const {
    for (const auto& [guid, member] : membersInfo)
        if (!member.readyState) return false;
    return true;
}

// Leaves prepareBattleState alone; the caller has to set it. Members who left the party since the
// last preparation disappear with the clear.
void PrepareForBattleInfo::Set(int64_t pLeaderGuid, int32_t pMode, int32_t pScene, int32_t pTankId, int32_t pTankLevel) {
    mode = pMode;
    scene = pScene;
    membersInfo.clear();
    // One entry per party member; without a party the map stays empty.
    for (const PartyMemberInfo& m : FriendsPartyPanel::partyList) {
        if (m.guid == pLeaderGuid) membersInfo[m.guid] = {pTankId, pTankLevel, true};
        else membersInfo[m.guid] = {};
    }
}

void PrepareForBattleInfo::Set(int64_t pMemberGuid, int32_t pTankId, int32_t pTankLevel, bool pReadyState) {
    auto it = membersInfo.find(pMemberGuid);
    if (it == membersInfo.end()) {
        Log::warning("PrepareForBattleInfo.Set pMemberGuid={0}, pTankId={1}, pReadyState={2} pTankLevel={3}", pMemberGuid,
                     pTankId, pReadyState ? "True" : "False", pTankLevel);
        return;
    }
    it->second = {pTankId, pTankLevel, pReadyState};
}

void PrepareForBattleInfo::Reset() {
    mode = 0;
    scene = 0;
    prepareBattleState = PrepareForBattleState::None;
    membersInfo.clear();
}
