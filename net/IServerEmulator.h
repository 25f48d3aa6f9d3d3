#pragma once
// The local developer emulator of the game server, as the request facade reaches it.
// An emulator answers a request by calling the PacketsReceiver handlers directly, on the
// main thread, with the arguments a server message would carry. The client has no
// emulator of its own yet: while none is registered here, emulation answers nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Point.h"
#include "engine/peer/Value.h"

class IServerEmulator {
public:
    virtual ~IServerEmulator() = default;

    // The emulator that answers requests in emulation; none until one is registered.
    static inline IServerEmulator* Instance = nullptr;

    virtual void SendGameVersion(int32_t platform, const std::string& pAppVersion) = 0;
    virtual void SendCreateAccount(const std::string& login, const std::string& password, const std::string& name) = 0;
    virtual void SendAuth(const std::string& login, const std::string& password) = 0;
    virtual void SendBindAccount(int32_t type, const std::string& uid, const std::string& accessToken,
                                 const engine::peer::Value& additional) = 0;
    virtual void SendGoLobby() = 0;
    virtual void SendLobbyLoadComplete() = 0;
    virtual void SendFightRequest(int32_t mode, int32_t scene, int32_t tankTemplate) = 0;
    virtual void SendCombatLoadComplete() = 0;
    virtual void SendLeave() = 0;
    virtual void SendLeaveCombat() = 0;
    virtual void SendEndTurn(int32_t mode, int32_t roundNum) = 0;
    virtual void SendSetMoveMarker(Point pt) = 0;
    virtual void SendSetShootMarker(Point pt, int32_t num, int32_t ammoId) = 0;
    virtual void SendBuyOperation(int32_t id, int32_t count) = 0;
    virtual void SendTankCombatKit(int32_t tankTemplateId, int32_t tankSettings, const std::vector<int32_t>& consumes) = 0;
    virtual void SendShopBuyOperation(int32_t itemType, int32_t id, int32_t currencyType, int32_t param) = 0;
    virtual void SendShopSellOperation(int32_t itemType, int32_t id, int32_t param) = 0;
    virtual void SendTankTemplateInfo(const std::vector<int32_t>& pTemplId) = 0;
    virtual void SendTanksPrices() = 0;
    virtual void SendConsumesShop() = 0;
    virtual void SendConsumeTemplateInfo(const std::vector<int32_t>& pTemplId) = 0;
    // The developer console's "*" command lines, answered as server chat replies.
    virtual void SendChatMessage(const std::string& msg) = 0;
    virtual void SendUseConsume(int32_t consumeTemplate) = 0;
    virtual void SendSkillsOperation(int32_t pType, int32_t pParam) = 0;
    virtual void SendProfileInfo(int64_t pGuid) = 0;
    virtual void SendProfileLeadersData() = 0;
    virtual void SendProfileLeadersPage(int32_t pMode, int32_t pPageNum) = 0;
    virtual void SendAchievementOperation(int32_t pType, int32_t pParam) = 0;
    virtual void SendCombatMissionOperation(int32_t pType, int32_t pParam) = 0;
    virtual void SendPostOperation(int32_t pOpCode, int64_t pRecGuid) = 0;
    virtual void SendFriendsOperation(int32_t pOpCode, const engine::peer::Value& pParams) = 0;
    virtual void SendPartyOperation(int32_t pOpCode, int64_t pGuid, const engine::peer::Value& pParam) = 0;
    virtual void SendTutorialOperation(int32_t tutorialProgress) = 0;
    virtual void SendKarmaVote(int64_t pGuid, int32_t pVote) = 0;
    virtual void SendProfileOperation(int32_t pOpCode, int32_t pIntParam, const std::string& pStrParam) = 0;
};
