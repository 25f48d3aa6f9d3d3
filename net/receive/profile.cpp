// Incoming messages of one area: profile, leaderboards, achievements, missions, mail and karma.
#include "net/receive/ReceiveSupport.h"

#include "lobby/Lobby.h"

#include "core/SceneManager.h"
#include "net/MainPlayer.h"
#include "profile/CombatResultWindow.h"

using namespace receive;

// ---- profile, progression and mail ----

void PacketsReceiver::OnProfileInfo(const Rows* info) {
    observe("OnProfileInfo", info);
    notHandled("OnProfileInfo");
}
void PacketsReceiver::OnProfileInfoResult(int32_t code, int64_t guid) {
    observe("OnProfileInfoResult", code, guid);
    if (!SceneManager::Instance || !InMode(GameMode::Lobby)) return;
    // The request locked the controls; the answer releases them whoever shows it.
    SceneManager::SetLockControls(false);
    if (guid != MainPlayer::Guid()) notHandled("OnProfileInfoResult (another player)");
}
void PacketsReceiver::OnProfileLeadersData(int32_t pPvp1x1pages, int32_t pPvp3x3pages, int32_t pPvp7x7pages,
                                           int32_t pRefreshTimeout) {
    observe("OnProfileLeadersData", pPvp1x1pages, pPvp3x3pages, pPvp7x7pages, pRefreshTimeout);
    notHandled("OnProfileLeadersData");
}
void PacketsReceiver::OnProfileLeadersPage(int32_t pMode, int32_t pPageNum, const Rows* pageInfo) {
    observe("OnProfileLeadersPage", pMode, pPageNum, pageInfo);
    notHandled("OnProfileLeadersPage");
}
void PacketsReceiver::OnAchievementsData(const Rows* achievementsList) {
    observe("OnAchievementsData", achievementsList);
    notHandled("OnAchievementsData");
}
void PacketsReceiver::OnAchievementUpdate(const Row* achievementInfo) {
    observe("OnAchievementUpdate", achievementInfo);
    notHandled("OnAchievementUpdate");
}
void PacketsReceiver::OnAchievementOperationResult(int32_t code, int32_t pType, int32_t pParam) {
    observe("OnAchievementOperationResult", code, pType, pParam);
    notHandled("OnAchievementOperationResult");
}
void PacketsReceiver::OnCombatMissionsInfo(const Rows* pInfo, int32_t pResetEasyPrice, int32_t pResetHardPrice) {
    observe("OnCombatMissionsInfo", pInfo, pResetEasyPrice, pResetHardPrice);
    notHandled("OnCombatMissionsInfo");
}
void PacketsReceiver::OnCombatMissionOperationResult(int32_t pCode, int32_t pType, int32_t pParam) {
    observe("OnCombatMissionOperationResult", pCode, pType, pParam);
    notHandled("OnCombatMissionOperationResult");
}
void PacketsReceiver::OnCombatMissionReward(int32_t pMissionId, const Rows* pReward) {
    observe("OnCombatMissionReward", pMissionId, pReward);
    // Ids from 5000 on, but the tutorial's reward and the special offer's, are video rewards.
    if (pMissionId >= 5000 && pMissionId != 10000 && (pMissionId < 10100 || pMissionId > 10103)) {
        Lobby::OnVideoReward(pMissionId - 5000, pReward);
        return;
    }
    notHandled("OnCombatMissionReward");
}
void PacketsReceiver::OnPostMessagesCount(int32_t pMsgCount) {
    observe("OnPostMessagesCount", pMsgCount);
    notHandled("OnPostMessagesCount");
}
void PacketsReceiver::OnPostMessagesList(const Rows* pList) {
    observe("OnPostMessagesList", pList);
    notHandled("OnPostMessagesList");
}
void PacketsReceiver::OnPostOperationResult(int32_t pCode, int32_t pOpCode, int64_t pRecGuid) {
    observe("OnPostOperationResult", pCode, pOpCode, pRecGuid);
    notHandled("OnPostOperationResult");
}
void PacketsReceiver::OnPostReward(const Rows* pReward) {
    observe("OnPostReward", pReward);
    notHandled("OnPostReward");
}
void PacketsReceiver::OnKarmaVoteResult(int32_t Code, int64_t pGuid, int32_t pVote) {
    observe("OnKarmaVoteResult", Code, pGuid, pVote);
    // The vote is cast from the combat results window, which is shown in the battle scene.
    if (InMode(GameMode::Battlefield)) CombatResultWindow::OnKarmaVoteResult(Code, pGuid, pVote);
}
void PacketsReceiver::OnKarmaUpdate(int64_t pGuid, int32_t pLike, int32_t pDislike) {
    observe("OnKarmaUpdate", pGuid, pLike, pDislike);
    if (InMode(GameMode::Battlefield)) CombatResultWindow::OnKarmaUpdate(pGuid, pLike, pDislike);
}
