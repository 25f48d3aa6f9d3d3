// Incoming messages of one area: profile, leaderboards, achievements, missions, mail and karma.
#include "net/receive/ReceiveSupport.h"

#include "lobby/Lobby.h"
#include "lobby/SpecialOfferWindow.h"
#include "profile/CombatMissionsWindow.h"
#include "profile/PostWindow.h"

#include "core/ClientEvents.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "net/MainPlayer.h"
#include "profile/CombatResultWindow.h"
#include "profile/PlayerProfileWindow.h"
#include "profile/ProfileWindow.h"
#include "profile/VideoRewardWindow.h"

using namespace receive;

namespace {
// The mission id under which the server pays the end of the tutorial.
constexpr int32_t kTutorialRewardId = 10000;
}  // namespace

// ---- profile, progression and mail ----

void PacketsReceiver::OnProfileInfo(const Rows* info) {
    observe("OnProfileInfo", info);
    // Outside the lobby the record is dropped here, after observe has already been told of it.
    if (!InMode(GameMode::Lobby)) return;
    const auto record = ProfileInfoRecord::Read(info, "PacketsReceiver.OnProfileInfo");
    if (!record) return;
    ProfileWindow* window = ProfileWindow::Instance.Get();
    // The player's own window takes the record only when it is shown and the guid is the player's
    // own. Every other record goes to PlayerProfileWindow, including the player's own while
    // ProfileWindow is absent or hidden.
    if (window && window->IsShown() && record->guid == MainPlayer::Guid()) window->OnProfileInfo(*record);
    else PlayerProfileWindow::OnProfileInfo(*record);
}
void PacketsReceiver::OnProfileInfoResult(int32_t code, int64_t guid) {
    observe("OnProfileInfoResult", code, guid);
    // An answer that arrives outside the lobby leaves the control lock as it is, because the
    // release comes after this check.
    if (!SceneManager::Instance || !InMode(GameMode::Lobby)) return;
    // The request locked the controls; the answer releases them whoever shows it.
    SceneManager::SetLockControls(false);
    // Unlike OnProfileInfo, this does not ask whether the window is shown. An answer about the
    // player's own guid with no window present is shown nowhere, but the controls are free by
    // then.
    if (guid == MainPlayer::Guid()) {
        if (ProfileWindow* window = ProfileWindow::Instance.Get()) window->OnProfileInfoResult(code);
    } else {
        PlayerProfileWindow::OnProfileInfoResult(code, guid);
    }
}
void PacketsReceiver::OnProfileLeadersData(int32_t pPvp1x1pages, int32_t pPvp3x3pages, int32_t pPvp7x7pages,
                                           int32_t pRefreshTimeout) {
    observe("OnProfileLeadersData", pPvp1x1pages, pPvp3x3pages, pPvp7x7pages, pRefreshTimeout);
    // The pointer goes to Deliver unchecked, while the lambda gets a reference, so the lambda
    // itself has no null case to handle.
    Deliver("OnProfileLeadersData", ProfileWindow::Instance.Get(), [&](ProfileWindow& w) {
        w.OnProfileLeadersData(pPvp1x1pages, pPvp3x3pages, pPvp7x7pages, pRefreshTimeout);
    });
}
void PacketsReceiver::OnProfileLeadersPage(int32_t pMode, int32_t pPageNum, const Rows* pageInfo) {
    observe("OnProfileLeadersPage", pMode, pPageNum, pageInfo);
    // The window has one column per mode 1..3 and reads a rows array: anything else is not a page.
    if (pMode < 1 || pMode > ProfileWindow::modesCount || !pageInfo) {
        // Both causes share this line, and the logged values tell them apart: a mode outside 1..3,
        // or "none" for a missing rows array.
        Log::warning("PacketsReceiver.OnProfileLeadersPage - mode={0} rows={1}: not a page of a leaderboard; dropped",
                     pMode, pageInfo ? "yes" : "none");
        return;
    }
    Deliver("OnProfileLeadersPage", ProfileWindow::Instance.Get(), [&](ProfileWindow& w) {
        // Modes count from 1 in the message and from 0 in the window, so mode 1 becomes column 0
        // and mode 3 becomes column 2. The range check above must stay ahead of this, since mode 0
        // would give -1 and a null pageInfo would be dereferenced. The page number is passed on
        // unchecked.
        w.OnProfileLeadersPage(pMode - 1, pPageNum, LeaderboardRow::ReadPage(*pageInfo, "PacketsReceiver.OnProfileLeadersPage"));
    });
}
void PacketsReceiver::OnAchievementsData(const Rows* achievementsList) {
    observe("OnAchievementsData", achievementsList);
    // This is a static call, made whether or not a window exists and in any scene. The pointer is
    // handed over without a null check, as in OnAchievementUpdate.
    ProfileWindow::OnAchievementsData(achievementsList);
}
void PacketsReceiver::OnAchievementUpdate(const Row* achievementInfo) {
    observe("OnAchievementUpdate", achievementInfo);
    ProfileWindow::OnAchievementUpdate(achievementInfo);
}
void PacketsReceiver::OnAchievementOperationResult(int32_t code, int32_t pType, int32_t pParam) {
    observe("OnAchievementOperationResult", code, pType, pParam);
    // Unlike the two achievement messages above, the result of an operation needs the window
    // object and so goes through Deliver.
    Deliver("OnAchievementOperationResult", ProfileWindow::Instance.Get(),
            [&](ProfileWindow& w) { w.OnAchievementOperationResult(code, pType, pParam); });
}
void PacketsReceiver::OnCombatMissionsInfo(const Rows* pInfo, int32_t pResetEasyPrice, int32_t pResetHardPrice) {
    observe("OnCombatMissionsInfo", pInfo, pResetEasyPrice, pResetHardPrice);
    CombatMissionsWindow::OnCombatMissionsInfo(pInfo, pResetEasyPrice, pResetHardPrice);
}
void PacketsReceiver::OnCombatMissionOperationResult(int32_t pCode, int32_t pType, int32_t pParam) {
    observe("OnCombatMissionOperationResult", pCode, pType, pParam);
    // The answer must end the wait in both cases. Without a window there is nobody to show the
    // result, so the static EndAnswerWait is called directly.
    if (CombatMissionsWindow* window = CombatMissionsWindow::Instance.Get())
        window->OnGetCombatMissionRewardResult(pCode, pType, pParam);
    else
        CombatMissionsWindow::EndAnswerWait();
}
// One message carries rewards of four kinds, told apart by the id alone, and the receiver gets the
// id with the base of its range taken off. For example 42 is combat mission 42, 5003 is video
// reward 3, 10000 is the tutorial's reward and 10102 is special offer 2. Ids above 10103 count as
// video rewards again, so 10104 becomes 5104. A new range carved out above 5000 must also be
// excluded from the first condition, or the video branch will take it.
void PacketsReceiver::OnCombatMissionReward(int32_t pMissionId, const Rows* pReward) {
    observe("OnCombatMissionReward", pMissionId, pReward);
    // Ids from 5000 on, but the tutorial's reward and the special offer's, are video rewards.
    if (pMissionId >= 5000 && pMissionId != kTutorialRewardId && (pMissionId < 10100 || pMissionId > 10103)) {
        VideoRewardWindow::OnVideoReward(pMissionId - 5000, pReward);
        return;
    }
    // Combat mission ids are passed as they came, with no base subtracted.
    if (pMissionId < 5000) {
        CombatMissionsWindow::OnCombatMissionReward(pMissionId, pReward);
        return;
    }
    // The four offer ids become 0 to 3.
    if (pMissionId >= 10100 && pMissionId <= 10103) {
        SpecialOfferWindow::OnOfferReward(pMissionId - 10100, pReward);
        return;
    }
    if (pMissionId == kTutorialRewardId) {
        // The tutorial's reward goes out as an event instead of a call to a window, so whoever is
        // subscribed at this moment gets the rows.
        ClientEvents::tutorialRewardReceived.Emit(pReward);
        return;
    }
    notHandled("OnCombatMissionReward");
}
void PacketsReceiver::OnPostMessagesCount(int32_t pMsgCount) {
    observe("OnPostMessagesCount", pMsgCount);
    // The mail messages all go to static methods of PostWindow, in every scene and with no window
    // needed.
    PostWindow::OnPostMessagesCount(pMsgCount);
}
void PacketsReceiver::OnPostMessagesList(const Rows* pList) {
    observe("OnPostMessagesList", pList);
    PostWindow::OnPostMessagesList(pList);
}
void PacketsReceiver::OnPostOperationResult(int32_t pCode, int32_t pOpCode, int64_t pRecGuid) {
    observe("OnPostOperationResult", pCode, pOpCode, pRecGuid);
    // Also without the window: a taken letter's gift is applied and the count kept right.
    PostWindow::OnPostOperationResult(pCode, pOpCode, pRecGuid);
}
void PacketsReceiver::OnPostReward(const Rows* pReward) {
    observe("OnPostReward", pReward);
    PostWindow::OnPostReward(pReward);
}
void PacketsReceiver::OnKarmaVoteResult(int32_t Code, int64_t pGuid, int32_t pVote) {
    observe("OnKarmaVoteResult", Code, pGuid, pVote);
    // The vote is cast from the combat results window, which is shown in the battle scene.
    if (InMode(GameMode::Battlefield)) CombatResultWindow::OnKarmaVoteResult(Code, pGuid, pVote);
}
void PacketsReceiver::OnKarmaUpdate(int64_t pGuid, int32_t pLike, int32_t pDislike) {
    observe("OnKarmaUpdate", pGuid, pLike, pDislike);
    // The same scene rule as for the vote result: counts that arrive after the battle scene is
    // left are dropped.
    if (InMode(GameMode::Battlefield)) CombatResultWindow::OnKarmaUpdate(pGuid, pLike, pDislike);
}
