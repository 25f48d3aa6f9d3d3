#pragma once
// The static entry point of every message from the game server: one handler per event and
// per operation response, plus the connection's establishment and loss. The network client
// calls them on the main thread while it drains its hand-over queue; the local emulators call
// the same handlers directly with the same arguments, so no handler may depend on its caller.
//
// Argument conventions: a value the server may send as null arrives as a pointer (nullptr for
// null); "any" values arrive as the Value they were sent as; a map cell arrives as a Point.
//
// A handler whose receiver (scene controller, window, panel) does not exist yet in this client
// writes "not handled" to the engine log at info level and does nothing else.
//
// The handlers are defined by area in net/receive/ (session, objects, battle, lobby, profile,
// social): the only files of net/ that include the screens' folders.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Point.h"
#include "engine/peer/Value.h"
#include "net/ObjectProperty.h"
#include "net/ObjectType.h"

class PacketsReceiver {
public:
    using Value = engine::peer::Value;
    using Row = engine::peer::Row;
    using Rows = std::vector<Row>;

    // ---- connection and log-in ----
    static void OnConnectionEstablished();
    static void OnConnectionLost();
    static void OnGameVersion(const std::string& version);
    static void OnCreateAccountResult(int32_t code);
    static void OnAuthResult(int32_t code);
    static void OnTutorialInfo(int32_t progress);

    // ---- scene flow ----
    static void OnEnterLobby();
    // Loads the scene "battlefield" followed by the location number.
    // A battle scene that cannot be loaded (none of that name, no scene framework) is reported
    // and not waited for.
    static void OnCombatLoad(int32_t locationId);
    // Whether the last OnCombatLoad started loading its scene: the network client pauses its
    // messages after a combat load only then.
    static bool BattleLoadStarted() { return battleLoadStarted(); }
    static void OnSceneLoadComplete();
    static void OnLeaveBattlefieldResult(int32_t code);

    // ---- objects ----
    // cell is empty for the lobby's own player, which has no place on a map.
    static void OnCreate(ObjectType objType, const std::optional<Point>& cell, const Rows& objInfo);
    // objectType 0: a scene object, each row passed on as a single update (never Guid);
    // objectType 1: a hangar tank whose template id is in guid.
    static void OnPropertyUpdate(int64_t guid, int32_t objectType, const Rows& props);
    static void OnPropertyUpdate(int64_t guid, ObjectProperty prop, const Value& value);
    static void OnDestroy(int64_t guid);

    // ---- battle ----
    static void OnRoundStart(int32_t timeLeft, int32_t roundNum);
    static void OnRoundEnd();
    static void OnEndTurnResult(int32_t code, int32_t mode, int32_t pRoundNum);
    static void OnShowMoveMarker(int64_t guid, Point pt);
    static void OnSetMoveMarkerResult(int32_t code, Point pt, int32_t pRoundNum);
    static void OnShowShootMarker(int64_t guid, Point pt, int32_t attackIndex, int32_t ammoId);
    static void OnSetShootMarkerResult(int32_t code, Point pt, int32_t attackIndex, int32_t ammoId, int32_t pRoundNum);
    static void OnMoveResult(int64_t guid, Point pt);
    static void OnShootResult(int64_t guid, Point pt, int32_t damage, int64_t targetGuid, int32_t ammoId,
                              int32_t realDamage);
    static void OnShowLightZone(Point pt, int32_t radius, int32_t roundsLeft);
    static void OnShowReady(int64_t guid, int32_t mode);
    static void OnBattlefieldConstants(const Rows* prices, const std::vector<int32_t>* captureInfo, int64_t battleId,
                                       int32_t pBattleGameMode);
    static void OnBuyOperationResult(int32_t code, int32_t id, int32_t count);
    static void OnItemsList(const Rows* items);
    static void OnUseConsumeResult(int32_t code, int32_t consumeTemplate, int32_t pRoundNum);
    static void OnCombatResults(const Row* commonPart, const Rows* team1, const Rows* team2);
    // pParam is expected to be a row; anything else is reported and dropped. A text (code 1)
    // is shown as a floating red notice for 5 s.
    static void OnNotification(int32_t code, const Value& pParam);
    // The text of a notification row: "NotificationText_" + its id (element 0) localized and,
    // when formatIndex is inside the row, formatted with the elements from there on. Empty for id 0.
    static std::string getNotificationText(const Row& paramsArr, size_t formatIndex);

    // ---- lobby, shop and account ----
    static void OnDiamondsPrices(const Row& priceList, int32_t silverByGoldRate, int32_t resetSkillsPrice,
                                 int32_t changeNamePrice, int32_t tankFromCombatBasePrice,
                                 int32_t tankFromCombatLevelStep, const std::vector<int32_t>* pTankLevelPackPrices);
    static void OnLobbyConstants(int32_t tankMaxLevel, int32_t partyExpBonus, int32_t partySilverBonus);
    static void OnHangarTanksList(const Rows* list);
    static void OnTankTemplateInfo(const Rows* pList);
    static void OnTanksPrices(const Rows* list);
    static void OnPremiumInfo(const std::vector<int32_t>* premiumPrice, int32_t premiumSecondsLeft);
    static void OnFightRequestResult(int32_t code, int32_t mode, int32_t scene, int32_t tankTemplate);
    static void OnShopBuyOperationResult(int32_t code, int32_t itemType, int32_t id, int32_t currencyType,
                                         int32_t param);
    static void OnShopSellOperationResult(int32_t code, int32_t itemType, int32_t id, int32_t param);
    static void OnConsumesInStock(const Rows* pList);
    static void OnConsumesShop(const std::vector<int32_t>* list);
    static void OnConsumeTemplateInfo(const Rows* pList);
    static void OnTankCombatKitResult(int32_t code, int32_t tankTemplateId, int32_t tankSettings,
                                      const std::vector<int32_t>* consumes);
    static void OnSkillsOperationResult(int32_t pCode, int32_t pType, int32_t pTankTemplateId, int32_t pParam);
    // type is an account source, sent as its integer value.
    static void OnBindAccountResult(int32_t pCode, int32_t type, const std::string& uid, const std::string& accessToken,
                                    const Value& additional);
    static void OnBindedAccounts(const Rows* info);
    static void OnProfileOperationResult(int32_t pCode, int32_t pOpCode, int32_t pIntParam,
                                         const std::string& pStrParam);

    // ---- profile, progression and mail ----
    static void OnProfileInfo(const Rows* info);
    static void OnProfileInfoResult(int32_t code, int64_t guid);
    static void OnProfileLeadersData(int32_t pPvp1x1pages, int32_t pPvp3x3pages, int32_t pPvp7x7pages,
                                     int32_t pRefreshTimeout);
    static void OnProfileLeadersPage(int32_t pMode, int32_t pPageNum, const Rows* pageInfo);
    static void OnAchievementsData(const Rows* achievementsList);
    static void OnAchievementUpdate(const Row* achievementInfo);
    static void OnAchievementOperationResult(int32_t code, int32_t pType, int32_t pParam);
    static void OnCombatMissionsInfo(const Rows* pInfo, int32_t pResetEasyPrice, int32_t pResetHardPrice);
    static void OnCombatMissionOperationResult(int32_t pCode, int32_t pType, int32_t pParam);
    static void OnCombatMissionReward(int32_t pMissionId, const Rows* pReward);
    static void OnPostMessagesCount(int32_t pMsgCount);
    static void OnPostMessagesList(const Rows* pList);
    static void OnPostOperationResult(int32_t pCode, int32_t pOpCode, int64_t pRecGuid);
    static void OnPostReward(const Rows* pReward);
    static void OnKarmaVoteResult(int32_t Code, int64_t pGuid, int32_t pVote);
    static void OnKarmaUpdate(int64_t pGuid, int32_t pLike, int32_t pDislike);

    // ---- friends, party and chat ----
    static void OnFriendsList(const std::vector<int64_t>* list);
    static void OnFriendsInfo(const Rows* info);
    static void OnPartyList(int64_t partyId, int64_t leaderGuid, const std::vector<int64_t>* members,
                            const Rows* tanks);
    static void OnPlayersInfo(const Rows* info);
    static void OnFriendPartyUpdate(int64_t guid, ObjectProperty prop, const Value& value);
    static void OnFriendsOperationResult(int32_t code, int32_t opCode, const Value& param);
    static void OnPartyOperationResult(int32_t code, int32_t opCode, int64_t guid, const Value& param);
    static void OnFriendsNotification(int32_t code, int64_t guid, const Value& param);
    static void OnPartyNotification(int32_t code, int64_t guid, const Value& param);
    // A server message (guid 0) is shown in the debug console when one exists.
    static void OnChatMessage(int64_t guid, const std::string& msg);

    // ---- test seam ----
    // Every handler call, with its name ("OnShootResult") and its arguments as values: ints as
    // Int32, longs as Int64, a Point as the cell's custom value, an absent cell or a null
    // pointer as Null, an ObjectType or ObjectProperty as its Int32. The observer sees the call
    // before the handler acts. Main thread only.
    struct HandlerCall {
        std::string handler;
        std::vector<Value> args;
    };
    using CallObserver = std::function<void(const HandlerCall&)>;
    static void SetCallObserver(CallObserver observer);

private:
    // Defined in net/receive/ReceiveSupport.h, beside the handlers.
    template <typename... Args>
    static void observe(std::string_view handler, const Args&... args);
    static CallObserver& callObserver();
    static bool& battleLoadStarted();
    static void notHandled(std::string_view handler);
};
