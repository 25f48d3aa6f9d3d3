#include "net/PacketsReceiver.h"

#include <string>

#include "core/Log.h"
#include "core/Logger.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "login/Login.h"
#include "net/ClientManager.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"
#include "net/RowReader.h"
#include "net/VoxanClient.h"
#include "net/VoxanProtocol.h"

// Every handler lives in this one file. Those whose receiver (scene controller, window, panel)
// is not part of the client yet report "not handled"; each one becomes a routing body when
// its receiver arrives.

namespace {

using engine::peer::Value;
using Row = engine::peer::Row;
using Rows = std::vector<Row>;

PacketsReceiver::CallObserver& Observer() {
    static PacketsReceiver::CallObserver observer;
    return observer;
}

Value ToValue(int32_t v) { return Value::Int32(v); }
Value ToValue(int64_t v) { return Value::Int64(v); }
Value ToValue(ObjectType v) { return Value::Int32(static_cast<int32_t>(v)); }
Value ToValue(ObjectProperty v) { return Value::Int32(static_cast<int32_t>(v)); }
Value ToValue(const std::string& v) { return Value::String(v); }
Value ToValue(Point v) { return Value::Custom<Point>(VoxanProtocol::PointTypeCode, v); }
Value ToValue(const std::optional<Point>& v) { return v ? ToValue(*v) : Value::Null(); }
Value ToValue(const Value& v) { return v; }
Value ToValue(const Row& v) { return Value::MakeRow(v); }
Value ToValue(const Rows& v) { return Value::MakeRowArray(v); }
Value ToValue(const Row* v) { return v ? ToValue(*v) : Value::Null(); }
Value ToValue(const Rows* v) { return v ? ToValue(*v) : Value::Null(); }
Value ToValue(const std::vector<int32_t>* v) { return v ? Value::Int32Array(*v) : Value::Null(); }
Value ToValue(const std::vector<int64_t>* v) { return v ? Value::Int64Array(*v) : Value::Null(); }

// A message for a receiver that is gone (a scene left, a window closed) is dropped with a note;
// nothing is ever called through a missing receiver.
template <typename T, typename F>
void Deliver(std::string_view handler, T* receiver, F&& action) {
    if (!receiver) {
        engine::log::Info("PacketsReceiver: " + std::string(handler) + " dropped, its receiver is gone");
        return;
    }
    action(*receiver);
}

bool InMode(GameMode mode) { return SceneManager::gameMode == mode; }

}  // namespace

void PacketsReceiver::SetCallObserver(CallObserver observer) { Observer() = std::move(observer); }

template <typename... Args>
void PacketsReceiver::observe(std::string_view handler, const Args&... args) {
    if (!Observer()) return;
    HandlerCall call{std::string(handler), {}};
    (call.args.push_back(ToValue(args)), ...);
    Observer()(call);
}

void PacketsReceiver::notHandled(std::string_view handler) {
    engine::log::Info("PacketsReceiver." + std::string(handler) + " - not handled: its receiver is not part of the client yet");
}

// ---- connection and log-in ----

void PacketsReceiver::OnConnectionEstablished() {
    observe("OnConnectionEstablished");
    engine::log::Info("PacketsReceiver.OnConnectionEstablished");
    if (!InMode(GameMode::Login)) return;
    Deliver("OnConnectionEstablished", Login::Instance.Get(), [](Login& l) { l.OnConnectionEstablished(); });
}

void PacketsReceiver::OnConnectionLost() {
    observe("OnConnectionLost");
    std::string reason = VoxanClient::Instance ? VoxanClient::Instance->OfflineReason() : std::string();
    engine::log::Info("PacketsReceiver.OnConnectionLost reason='" + reason + "'");
    // In emulation the network link was given up on purpose.
    if (ClientManager::IsServerEmulation()) return;
    WindowsQueue::RemoveAllWindows();
    if (InMode(GameMode::Login)) {
        Deliver("OnConnectionLost", Login::Instance.Get(), [](Login& l) { l.OnDisconnect(); });
        return;
    }
    SceneManager* manager = SceneManager::Instance.Get();
    if (!manager) {
        engine::log::Info("PacketsReceiver: no scene is running, the lost link leaves nothing");
        return;
    }
    const GameMode left = SceneManager::gameMode;
    manager->SetGameMode(GameMode::Login);
    SceneManager::LoadLevel("login", left);
}

void PacketsReceiver::OnGameVersion(const std::string& version) {
    observe("OnGameVersion", version);
    if (!InMode(GameMode::Login)) return;
    Deliver("OnGameVersion", Login::Instance.Get(), [&](Login& l) { l.OnGameVersion(version); });
}
void PacketsReceiver::OnCreateAccountResult(int32_t code) {
    observe("OnCreateAccountResult", code);
    Login::OnCreateAccountResult(code);
}
void PacketsReceiver::OnAuthResult(int32_t code) {
    observe("OnAuthResult", code);
    Login::OnAuthResult(code);
}
void PacketsReceiver::OnTutorialInfo(int32_t progress) {
    observe("OnTutorialInfo", progress);
    notHandled("OnTutorialInfo");
}

// ---- scene flow ----

void PacketsReceiver::OnEnterLobby() {
    observe("OnEnterLobby");
    SceneManager::LoadLevel("lobby", SceneManager::gameMode);
}

void PacketsReceiver::OnCombatLoad(int32_t locationId) {
    observe("OnCombatLoad", locationId);
    if (engine::World* world = engine::World::Current()) world->LoadScene("battlefield" + std::to_string(locationId));
}

void PacketsReceiver::OnSceneLoadComplete() {
    observe("OnSceneLoadComplete");
    WindowsQueue::SetWaitingForSceneLoadComplete(false);
    switch (SceneManager::gameMode) {
        case GameMode::Lobby: notHandled("OnSceneLoadComplete (lobby)"); break;
        case GameMode::Battlefield: notHandled("OnSceneLoadComplete (battle)"); break;
        default:
            Log::warning("PacketsReceiver.OnSceneLoadComplete - unknowm behaviour for GameMode={0}",
                         GameModeName(SceneManager::gameMode));
            break;
    }
}
void PacketsReceiver::OnLeaveBattlefieldResult(int32_t code) {
    observe("OnLeaveBattlefieldResult", code);
    notHandled("OnLeaveBattlefieldResult");
}

// ---- objects ----

void PacketsReceiver::OnCreate(ObjectType objType, const std::optional<Point>& cell, const Rows& objInfo) {
    observe("OnCreate", objType, cell, objInfo);
    notHandled("OnCreate");
}

void PacketsReceiver::OnPropertyUpdate(int64_t guid, int32_t objectType, const Rows& props) {
    observe("OnPropertyUpdate", guid, objectType, props);
    if (objectType == 1) {
        notHandled("OnPropertyUpdate (hangar tank)");
        return;
    }
    if (objectType != 0) return;
    for (const Row& row : props) {
        RowReader reader(row, "PacketsReceiver.OnPropertyUpdate property row");
        const int32_t* id = reader.Get<int32_t>(0);
        const Value* value = reader.At(1);
        if (!id || !value) continue;
        auto prop = static_cast<ObjectProperty>(*id);
        if (prop == ObjectProperty::Guid || prop == ObjectProperty::Max) continue;
        OnPropertyUpdate(guid, prop, *value);
    }
}

void PacketsReceiver::OnPropertyUpdate(int64_t guid, ObjectProperty prop, const Value& value) {
    observe("OnPropertyUpdate", guid, prop, value);
    notHandled("OnPropertyUpdate");
}

void PacketsReceiver::OnDestroy(int64_t guid) {
    observe("OnDestroy", guid);
    notHandled("OnDestroy");
}

// ---- battle ----

void PacketsReceiver::OnRoundStart(int32_t timeLeft, int32_t roundNum) {
    observe("OnRoundStart", timeLeft, roundNum);
    notHandled("OnRoundStart");
}
void PacketsReceiver::OnRoundEnd() {
    observe("OnRoundEnd");
    notHandled("OnRoundEnd");
}
void PacketsReceiver::OnEndTurnResult(int32_t code, int32_t mode, int32_t pRoundNum) {
    observe("OnEndTurnResult", code, mode, pRoundNum);
    notHandled("OnEndTurnResult");
}
void PacketsReceiver::OnShowMoveMarker(int64_t guid, Point pt) {
    observe("OnShowMoveMarker", guid, pt);
    notHandled("OnShowMoveMarker");
}
void PacketsReceiver::OnSetMoveMarkerResult(int32_t code, Point pt, int32_t pRoundNum) {
    observe("OnSetMoveMarkerResult", code, pt, pRoundNum);
    notHandled("OnSetMoveMarkerResult");
}
void PacketsReceiver::OnShowShootMarker(int64_t guid, Point pt, int32_t attackIndex, int32_t ammoId) {
    observe("OnShowShootMarker", guid, pt, attackIndex, ammoId);
    notHandled("OnShowShootMarker");
}
void PacketsReceiver::OnSetShootMarkerResult(int32_t code, Point pt, int32_t attackIndex, int32_t ammoId,
                                             int32_t pRoundNum) {
    observe("OnSetShootMarkerResult", code, pt, attackIndex, ammoId, pRoundNum);
    notHandled("OnSetShootMarkerResult");
}
void PacketsReceiver::OnMoveResult(int64_t guid, Point pt) {
    observe("OnMoveResult", guid, pt);
    notHandled("OnMoveResult");
}
void PacketsReceiver::OnShootResult(int64_t guid, Point pt, int32_t damage, int64_t targetGuid, int32_t ammoId,
                                    int32_t realDamage) {
    observe("OnShootResult", guid, pt, damage, targetGuid, ammoId, realDamage);
    notHandled("OnShootResult");
}
void PacketsReceiver::OnShowLightZone(Point pt, int32_t radius, int32_t roundsLeft) {
    observe("OnShowLightZone", pt, radius, roundsLeft);
    notHandled("OnShowLightZone");
}
void PacketsReceiver::OnShowReady(int64_t guid, int32_t mode) {
    observe("OnShowReady", guid, mode);
    notHandled("OnShowReady");
}
void PacketsReceiver::OnBattlefieldConstants(const Rows* prices, const std::vector<int32_t>* captureInfo,
                                             int64_t battleId, int32_t pBattleGameMode) {
    observe("OnBattlefieldConstants", prices, captureInfo, battleId, pBattleGameMode);
    notHandled("OnBattlefieldConstants");
}
void PacketsReceiver::OnBuyOperationResult(int32_t code, int32_t id, int32_t count) {
    observe("OnBuyOperationResult", code, id, count);
    notHandled("OnBuyOperationResult");
}
void PacketsReceiver::OnItemsList(const Rows* items) {
    observe("OnItemsList", items);
    notHandled("OnItemsList");
}
void PacketsReceiver::OnUseConsumeResult(int32_t code, int32_t consumeTemplate, int32_t pRoundNum) {
    observe("OnUseConsumeResult", code, consumeTemplate, pRoundNum);
    notHandled("OnUseConsumeResult");
}
void PacketsReceiver::OnCombatResults(const Row* commonPart, const Rows* team1, const Rows* team2) {
    observe("OnCombatResults", commonPart, team1, team2);
    notHandled("OnCombatResults");
}

void PacketsReceiver::OnNotification(int32_t code, const Value& pParam) {
    observe("OnNotification", code, pParam);
    const Row* row = pParam.AsRow();
    if (!row || row->empty()) {
        Log::warning("PacketsReceiver.OnNotification code={0} paramsArr==null or paramsArr.Length == 0", code);
        return;
    }
    if (code < 1 || code > 8) {
        Log::warning("PacketsReceiver.OnNotification code={0} - WTF?", code);
        return;
    }
    notHandled("OnNotification");
}

// ---- lobby, shop and account ----

void PacketsReceiver::OnDiamondsPrices(const Row& priceList, int32_t silverByGoldRate, int32_t resetSkillsPrice,
                                       int32_t changeNamePrice, int32_t tankFromCombatBasePrice,
                                       int32_t tankFromCombatLevelStep,
                                       const std::vector<int32_t>* pTankLevelPackPrices) {
    observe("OnDiamondsPrices", priceList, silverByGoldRate, resetSkillsPrice, changeNamePrice,
            tankFromCombatBasePrice, tankFromCombatLevelStep, pTankLevelPackPrices);
    notHandled("OnDiamondsPrices");
}
void PacketsReceiver::OnLobbyConstants(int32_t tankMaxLevel, int32_t partyExpBonus, int32_t partySilverBonus) {
    observe("OnLobbyConstants", tankMaxLevel, partyExpBonus, partySilverBonus);
    notHandled("OnLobbyConstants");
}
void PacketsReceiver::OnHangarTanksList(const Rows* list) {
    observe("OnHangarTanksList", list);
    notHandled("OnHangarTanksList");
}
void PacketsReceiver::OnTankTemplateInfo(const Rows* pList) {
    observe("OnTankTemplateInfo", pList);
    notHandled("OnTankTemplateInfo");
}
void PacketsReceiver::OnTanksPrices(const Rows* list) {
    observe("OnTanksPrices", list);
    notHandled("OnTanksPrices");
}
void PacketsReceiver::OnPremiumInfo(const std::vector<int32_t>* premiumPrice, int32_t premiumSecondsLeft) {
    observe("OnPremiumInfo", premiumPrice, premiumSecondsLeft);
    notHandled("OnPremiumInfo");
}
void PacketsReceiver::OnFightRequestResult(int32_t code, int32_t mode, int32_t scene, int32_t tankTemplate) {
    observe("OnFightRequestResult", code, mode, scene, tankTemplate);
    notHandled("OnFightRequestResult");
}
void PacketsReceiver::OnShopBuyOperationResult(int32_t code, int32_t itemType, int32_t id, int32_t currencyType,
                                               int32_t param) {
    observe("OnShopBuyOperationResult", code, itemType, id, currencyType, param);
    notHandled("OnShopBuyOperationResult");
}
void PacketsReceiver::OnShopSellOperationResult(int32_t code, int32_t itemType, int32_t id, int32_t param) {
    observe("OnShopSellOperationResult", code, itemType, id, param);
    notHandled("OnShopSellOperationResult");
}
void PacketsReceiver::OnConsumesInStock(const Rows* pList) {
    observe("OnConsumesInStock", pList);
    notHandled("OnConsumesInStock");
}
void PacketsReceiver::OnConsumesShop(const std::vector<int32_t>* list) {
    observe("OnConsumesShop", list);
    notHandled("OnConsumesShop");
}
void PacketsReceiver::OnConsumeTemplateInfo(const Rows* pList) {
    observe("OnConsumeTemplateInfo", pList);
    notHandled("OnConsumeTemplateInfo");
}
void PacketsReceiver::OnTankCombatKitResult(int32_t code, int32_t tankTemplateId, int32_t tankSettings,
                                            const std::vector<int32_t>* consumes) {
    observe("OnTankCombatKitResult", code, tankTemplateId, tankSettings, consumes);
    notHandled("OnTankCombatKitResult");
}
void PacketsReceiver::OnSkillsOperationResult(int32_t pCode, int32_t pType, int32_t pTankTemplateId, int32_t pParam) {
    observe("OnSkillsOperationResult", pCode, pType, pTankTemplateId, pParam);
    notHandled("OnSkillsOperationResult");
}
void PacketsReceiver::OnBindAccountResult(int32_t pCode, int32_t type, const std::string& uid,
                                          const std::string& accessToken, const Value& additional) {
    observe("OnBindAccountResult", pCode, type, uid, accessToken, additional);
    notHandled("OnBindAccountResult");
}
void PacketsReceiver::OnBindedAccounts(const Rows* info) {
    observe("OnBindedAccounts", info);
    notHandled("OnBindedAccounts");
}
void PacketsReceiver::OnProfileOperationResult(int32_t pCode, int32_t pOpCode, int32_t pIntParam,
                                               const std::string& pStrParam) {
    observe("OnProfileOperationResult", pCode, pOpCode, pIntParam, pStrParam);
    notHandled("OnProfileOperationResult");
}

// ---- profile, progression and mail ----

void PacketsReceiver::OnProfileInfo(const Rows* info) {
    observe("OnProfileInfo", info);
    notHandled("OnProfileInfo");
}
void PacketsReceiver::OnProfileInfoResult(int32_t code, int64_t guid) {
    observe("OnProfileInfoResult", code, guid);
    notHandled("OnProfileInfoResult");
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
    notHandled("OnKarmaVoteResult");
}
void PacketsReceiver::OnKarmaUpdate(int64_t pGuid, int32_t pLike, int32_t pDislike) {
    observe("OnKarmaUpdate", pGuid, pLike, pDislike);
    notHandled("OnKarmaUpdate");
}

// ---- friends, party and chat ----

void PacketsReceiver::OnFriendsList(const std::vector<int64_t>* list) {
    observe("OnFriendsList", list);
    notHandled("OnFriendsList");
}
void PacketsReceiver::OnFriendsInfo(const Rows* info) {
    observe("OnFriendsInfo", info);
    notHandled("OnFriendsInfo");
}
void PacketsReceiver::OnPartyList(int64_t partyId, int64_t leaderGuid, const std::vector<int64_t>* members,
                                  const Rows* tanks) {
    observe("OnPartyList", partyId, leaderGuid, members, tanks);
    notHandled("OnPartyList");
}
void PacketsReceiver::OnPlayersInfo(const Rows* info) {
    observe("OnPlayersInfo", info);
    notHandled("OnPlayersInfo");
}
void PacketsReceiver::OnFriendPartyUpdate(int64_t guid, ObjectProperty prop, const Value& value) {
    observe("OnFriendPartyUpdate", guid, prop, value);
    notHandled("OnFriendPartyUpdate");
}
void PacketsReceiver::OnFriendsOperationResult(int32_t code, int32_t opCode, const Value& param) {
    observe("OnFriendsOperationResult", code, opCode, param);
    notHandled("OnFriendsOperationResult");
}
void PacketsReceiver::OnPartyOperationResult(int32_t code, int32_t opCode, int64_t guid, const Value& param) {
    observe("OnPartyOperationResult", code, opCode, guid, param);
    notHandled("OnPartyOperationResult");
}
void PacketsReceiver::OnFriendsNotification(int32_t code, int64_t guid, const Value& param) {
    observe("OnFriendsNotification", code, guid, param);
    notHandled("OnFriendsNotification");
}
void PacketsReceiver::OnPartyNotification(int32_t code, int64_t guid, const Value& param) {
    observe("OnPartyNotification", code, guid, param);
    notHandled("OnPartyNotification");
}

void PacketsReceiver::OnChatMessage(int64_t guid, const std::string& msg) {
    observe("OnChatMessage", guid, msg);
    if (guid != 0) return;  // players' chat goes through the chat link, not the game server
    if (Logger* console = Logger::Instance.Get()) console->OnReceiveChatMsg(msg);
}
