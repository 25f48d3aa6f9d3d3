#pragma once
// The facade through which every screen talks to the game server. Each request goes, in
// this order of precedence: to the tutorial's battle script while a tutorial runs (only the
// nine battle requests), to the local server emulator in emulation, otherwise to the network
// client, which sends it while connected. The answers come back as PacketsReceiver handler
// calls whoever served the request.
//
// Until Init has run the facade serves nobody: requests are dropped with a warning,
// Connected is false and IsServerEmulation is false.
//
// Emulation needs an emulator registered in IServerEmulator::Instance; the client has none of
// its own yet. Without one, switching emulation on logs an error, requests in emulation are
// dropped with an error, and Connected stays false: nothing pretends to answer.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Point.h"
#include "engine/peer/Value.h"

class ClientManager {
public:
    using Value = engine::peer::Value;

    // The server name that selects the local emulator.
    static constexpr const char* EmulatorServer = "EMULATOR";

    // "EMULATOR" switches emulation on; any other name is a game server's address, for
    // which the network client is created (and connects).
    static void Init(const std::string& server);
    static void Reconnect(const std::string& server);
    static bool IsServerEmulation();
    // A network client exists.
    static bool Inited();
    // In emulation: an emulator is registered. Otherwise: the network client is connected.
    static bool Connected();
    // Why the network client lost or could not make its connection; empty in emulation.
    static std::string OfflineReason();
    // Emulation off again, as before the first Init of a run (tests, with no network client).
    static void ResetProcessState() { mode = Mode::NotInitialised; }

    // ---- requests ---- (account sources and platforms as their integer values)
    static void SendGameVersion(int32_t platform, const std::string& version);
    static void SendCreateAccount(const std::string& name, int32_t accountSource, const std::string& userId,
                                  const std::string& accessToken, const Value& additional,
                                  const std::string& profileName, const std::string& referral, int32_t platform,
                                  const std::string& platformInfo, int32_t platformAccountSource,
                                  const std::string& platformUserId, const std::string& platformToken,
                                  int32_t avatarId);
    static void SendAuth(int32_t accountSource, const std::string& userId, const std::string& accessToken,
                         const Value& additional, const std::string& profileName, int32_t platform,
                         const std::string& platformInfo, int32_t platformAccountSource,
                         const std::string& platformUserId, const std::string& platformToken);
    static void SendBindAccount(int32_t accountSource, const std::string& userId, const std::string& accessToken,
                                const Value& additional);
    static void SendGoLobby();
    static void SendLobbyLoadComplete();
    static void SendFightRequest(int32_t mode, int32_t scene, int32_t tankTemplate);
    static void SendCombatLoadComplete();
    static void SendLeave();
    static void SendLeaveCombat();
    static void SendEndTurn(int32_t mode, int32_t roundNum);
    static void SendSetMoveMarker(Point cell, int32_t roundNum);
    static void SendSetShootMarker(Point cell, int32_t attackIndex, int32_t ammoId, int32_t roundNum);
    static void SendBuyOperation(int32_t id, int32_t count);
    static void SendTankCombatKit(int32_t tankTemplate, int32_t tankSettings, const std::vector<int32_t>& consumes);
    static void SendShopBuyOperation(int32_t itemType, int32_t id, int32_t currency, int32_t param);
    static void SendShopSellOperation(int32_t itemType, int32_t id, int32_t param);
    static void SendTankTemplateInfo(const std::vector<int32_t>& templateIds);
    static void SendTanksPrices();
    static void SendConsumesShop();
    static void SendConsumeTemplateInfo(const std::vector<int32_t>& templateIds);
    static void SendChatMessage(const std::string& text);
    static void SendUseConsume(int32_t consumeTemplate, int32_t roundNum);
    static void SendSkillsOperation(int32_t subOperation, int32_t tankTemplate, int32_t param);
    static void SendProfileInfo(int64_t playerGuid);
    static void SendProfileLeadersData();
    static void SendProfileLeadersPage(int32_t mode, int32_t page);
    static void SendAchievementOperation(int32_t subOperation, int32_t param);
    static void SendCombatMissionOperation(int32_t subOperation, int32_t param);
    static void SendPostOperation(int32_t subOperation, int64_t letterGuid);
    static void SendFriendsOperation(int32_t subOperation, const Value& param);
    static void SendPartyOperation(int32_t subOperation, int64_t playerGuid, const Value& param);
    // Network only: emulation drops it.
    static void SendProfileOperation(int32_t subOperation, int32_t intParam, const std::string& stringParam);
    static void SendTutorialOperation(int32_t tutorialProgress);
    static void SendKarmaVote(int64_t playerGuid, int32_t vote);

private:
    enum class Mode { NotInitialised, Emulation, Network };
    static Mode mode;
};
