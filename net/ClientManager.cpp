#include "net/ClientManager.h"

#include "core/DebugConsole.h"
#include "core/Log.h"
#include "net/VoxanClient.h"
#include "net/IServerEmulator.h"
#include "net/ITutorialBattleEmulator.h"

ClientManager::Mode ClientManager::mode = ClientManager::Mode::NotInitialised;

namespace {

bool IsEmulatorName(const std::string& server) { return server == ClientManager::EmulatorServer; }

void ReportMissingEmulator(const char* where) {
    Log::error("ClientManager.{0} - emulation is on but no server emulator exists; nothing will answer", where);
}

}  // namespace

// Each request: the tutorial's battle script first (battle requests only), then the
// emulator, then the network client. `request` names the operation for log lines.
#define CM_ROUTE(request, tutorialCall, emulatorCall, networkCall)                                          \
    do {                                                                                                    \
        if (ITutorialBattleEmulator* tutorial = ITutorialBattleEmulator::Instance) {                       \
            (void)tutorial;                                                                                 \
            tutorialCall;                                                                                   \
        }                                                                                                   \
        switch (mode) {                                                                                     \
            case Mode::NotInitialised:                                                                      \
                Log::warning("ClientManager." request " - not initialised; the request is dropped");        \
                return;                                                                                     \
            case Mode::Emulation:                                                                           \
                if (IServerEmulator* emulator = IServerEmulator::Instance) {                                \
                    (void)emulator;                                                                         \
                    emulatorCall;                                                                           \
                } else {                                                                                    \
                    Log::error("ClientManager." request " - no server emulator exists; the request is dropped"); \
                }                                                                                           \
                return;                                                                                     \
            case Mode::Network:                                                                             \
                if (VoxanClient* client = VoxanClient::Instance.Get()) client->networkCall;                 \
                return;                                                                                     \
        }                                                                                                   \
    } while (false)

#define CM_NOT_IN_TUTORIAL ((void)0)

// ---- state and connection ----

void ClientManager::Init(const std::string& server) {
    if (IsEmulatorName(server)) {
        mode = Mode::Emulation;
        if (!IServerEmulator::Instance) ReportMissingEmulator("Init");
        return;
    }
    mode = Mode::Network;
    VoxanClient::Init(server);
}

void ClientManager::Reconnect(const std::string& server) {
    bool toEmulator = IsEmulatorName(server);
    if (mode == Mode::Network) {
        if (VoxanClient* client = VoxanClient::Instance.Get()) {
            if (toEmulator) {
                client->Disconnect();
            } else {
                client->Reconnect(server);
            }
        } else if (!toEmulator) {
            VoxanClient::Init(server);
        }
    } else if (!toEmulator) {
        // From emulation (or before Init): the existing client reconnects, else one is made.
        if (VoxanClient* client = VoxanClient::Instance.Get()) {
            client->Reconnect(server);
        } else {
            VoxanClient::Init(server);
        }
    }
    mode = toEmulator ? Mode::Emulation : Mode::Network;
    if (toEmulator && !IServerEmulator::Instance) ReportMissingEmulator("Reconnect");
}

bool ClientManager::IsServerEmulation() { return mode == Mode::Emulation; }
bool ClientManager::Inited() { return static_cast<bool>(VoxanClient::Instance); }

bool ClientManager::Connected() {
    switch (mode) {
        case Mode::Emulation: return IServerEmulator::Instance != nullptr;
        case Mode::Network: return VoxanClient::Instance && VoxanClient::Instance->Connected();
        default: return false;
    }
}

std::string ClientManager::OfflineReason() {
    if (mode == Mode::Emulation || !VoxanClient::Instance) return {};
    return VoxanClient::Instance->OfflineReason();
}

// ---- requests ----

void ClientManager::SendGameVersion(int32_t platform, const std::string& version) {
    CM_ROUTE("SendGameVersion", CM_NOT_IN_TUTORIAL, emulator->SendGameVersion(platform, version),
             SendGameVersion(platform, version));
}

void ClientManager::SendCreateAccount(const std::string& name, int32_t accountSource, const std::string& userId,
                                      const std::string& accessToken, const Value& additional,
                                      const std::string& profileName, const std::string& referral, int32_t platform,
                                      const std::string& platformInfo, int32_t platformAccountSource,
                                      const std::string& platformUserId, const std::string& platformToken,
                                      int32_t avatarId) {
    CM_ROUTE("SendCreateAccount", CM_NOT_IN_TUTORIAL, emulator->SendCreateAccount(userId, accessToken, name),
             SendCreateAccount(name, accountSource, userId, accessToken, additional, profileName, referral, platform,
                               platformInfo, platformAccountSource, platformUserId, platformToken, avatarId));
}

void ClientManager::SendAuth(int32_t accountSource, const std::string& userId, const std::string& accessToken,
                             const Value& additional, const std::string& profileName, int32_t platform,
                             const std::string& platformInfo, int32_t platformAccountSource,
                             const std::string& platformUserId, const std::string& platformToken) {
    CM_ROUTE("SendAuth", CM_NOT_IN_TUTORIAL, emulator->SendAuth(userId, accessToken),
             SendAuth(accountSource, userId, accessToken, additional, profileName, platform, platformInfo,
                      platformAccountSource, platformUserId, platformToken));
}

void ClientManager::SendBindAccount(int32_t accountSource, const std::string& userId, const std::string& accessToken,
                                    const Value& additional) {
    CM_ROUTE("SendBindAccount", CM_NOT_IN_TUTORIAL,
             emulator->SendBindAccount(accountSource, userId, accessToken, additional),
             SendBindAccount(accountSource, userId, accessToken, additional));
}

void ClientManager::SendGoLobby() {
    CM_ROUTE("SendGoLobby", tutorial->SendGoLobby(); return, emulator->SendGoLobby(), SendGoLobby());
}

void ClientManager::SendLobbyLoadComplete() {
    CM_ROUTE("SendLobbyLoadComplete", CM_NOT_IN_TUTORIAL, emulator->SendLobbyLoadComplete(), SendLobbyLoadComplete());
}

void ClientManager::SendFightRequest(int32_t mode_, int32_t scene, int32_t tankTemplate) {
    // The tutorial always fights its own scripted battle.
    CM_ROUTE("SendFightRequest", tutorial->SendFightRequest(101, 3, tankTemplate); return,
             emulator->SendFightRequest(mode_, scene, tankTemplate), SendFightRequest(mode_, scene, tankTemplate));
}

void ClientManager::SendCombatLoadComplete() {
    CM_ROUTE("SendCombatLoadComplete", tutorial->SendCombatLoadComplete(); return, emulator->SendCombatLoadComplete(),
             SendCombatLoadComplete());
}

void ClientManager::SendLeave() { CM_ROUTE("SendLeave", CM_NOT_IN_TUTORIAL, emulator->SendLeave(), SendLeave()); }

void ClientManager::SendLeaveCombat() {
    CM_ROUTE("SendLeaveCombat", tutorial->SendLeaveCombat(); return, emulator->SendLeaveCombat(), SendLeaveCombat());
}

void ClientManager::SendEndTurn(int32_t mode_, int32_t roundNum) {
    CM_ROUTE("SendEndTurn", tutorial->SendEndTurn(mode_, roundNum); return, emulator->SendEndTurn(mode_, roundNum),
             SendEndTurn(mode_, roundNum));
}

void ClientManager::SendSetMoveMarker(Point cell, int32_t roundNum) {
    CM_ROUTE("SendSetMoveMarker", tutorial->SendSetMoveMarker(cell, roundNum); return,
             emulator->SendSetMoveMarker(cell), SendSetMoveMarker(cell, roundNum));
}

void ClientManager::SendSetShootMarker(Point cell, int32_t attackIndex, int32_t ammoId, int32_t roundNum) {
    CM_ROUTE("SendSetShootMarker", tutorial->SendSetShootMarker(cell, attackIndex, ammoId, roundNum); return,
             emulator->SendSetShootMarker(cell, attackIndex, ammoId),
             SendSetShootMarker(cell, attackIndex, ammoId, roundNum));
}

void ClientManager::SendBuyOperation(int32_t id, int32_t count) {
    CM_ROUTE("SendBuyOperation", tutorial->SendBuyOperation(id, count); return, emulator->SendBuyOperation(id, count),
             SendBuyOperation(id, count));
}

void ClientManager::SendTankCombatKit(int32_t tankTemplate, int32_t tankSettings, const std::vector<int32_t>& consumes) {
    CM_ROUTE("SendTankCombatKit", CM_NOT_IN_TUTORIAL, emulator->SendTankCombatKit(tankTemplate, tankSettings, consumes),
             SendTankCombatKit(tankTemplate, tankSettings, consumes));
}

void ClientManager::SendShopBuyOperation(int32_t itemType, int32_t id, int32_t currency, int32_t param) {
    CM_ROUTE("SendShopBuyOperation", CM_NOT_IN_TUTORIAL, emulator->SendShopBuyOperation(itemType, id, currency, param),
             SendShopBuyOperation(itemType, id, currency, param));
}

void ClientManager::SendShopSellOperation(int32_t itemType, int32_t id, int32_t param) {
    CM_ROUTE("SendShopSellOperation", CM_NOT_IN_TUTORIAL, emulator->SendShopSellOperation(itemType, id, param),
             SendShopSellOperation(itemType, id, param));
}

void ClientManager::SendTankTemplateInfo(const std::vector<int32_t>& templateIds) {
    CM_ROUTE("SendTankTemplateInfo", CM_NOT_IN_TUTORIAL, emulator->SendTankTemplateInfo(templateIds),
             SendTankTemplateInfo(templateIds));
}

void ClientManager::SendTanksPrices() {
    CM_ROUTE("SendTanksPrices", CM_NOT_IN_TUTORIAL, emulator->SendTanksPrices(), SendTanksPrices());
}

void ClientManager::SendConsumesShop() {
    CM_ROUTE("SendConsumesShop", CM_NOT_IN_TUTORIAL, emulator->SendConsumesShop(), SendConsumesShop());
}

void ClientManager::SendConsumeTemplateInfo(const std::vector<int32_t>& templateIds) {
    CM_ROUTE("SendConsumeTemplateInfo", CM_NOT_IN_TUTORIAL, emulator->SendConsumeTemplateInfo(templateIds),
             SendConsumeTemplateInfo(templateIds));
}

void ClientManager::SendChatMessage(const std::string& text) {
    CM_ROUTE("SendChatMessage", CM_NOT_IN_TUTORIAL, emulator->SendChatMessage(text), SendChatMessage(text));
}

void ClientManager::SendUseConsume(int32_t consumeTemplate, int32_t roundNum) {
    CM_ROUTE("SendUseConsume", tutorial->SendUseConsume(consumeTemplate, roundNum); return,
             emulator->SendUseConsume(consumeTemplate), SendUseConsume(consumeTemplate, roundNum));
}

void ClientManager::SendSkillsOperation(int32_t subOperation, int32_t tankTemplate, int32_t param) {
    CM_ROUTE("SendSkillsOperation", CM_NOT_IN_TUTORIAL, emulator->SendSkillsOperation(subOperation, param),
             SendSkillsOperation(subOperation, tankTemplate, param));
}

void ClientManager::SendProfileInfo(int64_t playerGuid) {
    CM_ROUTE("SendProfileInfo", CM_NOT_IN_TUTORIAL, emulator->SendProfileInfo(playerGuid), SendProfileInfo(playerGuid));
}

void ClientManager::SendProfileLeadersData() {
    CM_ROUTE("SendProfileLeadersData", CM_NOT_IN_TUTORIAL, emulator->SendProfileLeadersData(), SendLeaderboardsInfo());
}

void ClientManager::SendProfileLeadersPage(int32_t mode_, int32_t page) {
    CM_ROUTE("SendProfileLeadersPage", CM_NOT_IN_TUTORIAL, emulator->SendProfileLeadersPage(mode_, page),
             SendLeaderboardPage(mode_, page));
}

void ClientManager::SendAchievementOperation(int32_t subOperation, int32_t param) {
    CM_ROUTE("SendAchievementOperation", CM_NOT_IN_TUTORIAL, emulator->SendAchievementOperation(subOperation, param),
             SendAchievementsOperation(subOperation, param));
}

void ClientManager::SendCombatMissionOperation(int32_t subOperation, int32_t param) {
    CM_ROUTE("SendCombatMissionOperation", CM_NOT_IN_TUTORIAL,
             emulator->SendCombatMissionOperation(subOperation, param), SendMissionsOperation(subOperation, param));
}

void ClientManager::SendPostOperation(int32_t subOperation, int64_t letterGuid) {
    CM_ROUTE("SendPostOperation", CM_NOT_IN_TUTORIAL, emulator->SendPostOperation(subOperation, letterGuid),
             SendMailOperation(subOperation, letterGuid));
}

void ClientManager::SendFriendsOperation(int32_t subOperation, const Value& param) {
    CM_ROUTE("SendFriendsOperation", CM_NOT_IN_TUTORIAL, emulator->SendFriendsOperation(subOperation, param),
             SendFriendsOperation(subOperation, param));
}

void ClientManager::SendPartyOperation(int32_t subOperation, int64_t playerGuid, const Value& param) {
    CM_ROUTE("SendPartyOperation", CM_NOT_IN_TUTORIAL, emulator->SendPartyOperation(subOperation, playerGuid, param),
             SendPartyOperation(subOperation, playerGuid, param));
}

void ClientManager::SendProfileOperation(int32_t subOperation, int32_t intParam, const std::string& stringParam) {
    CM_ROUTE("SendProfileOperation", CM_NOT_IN_TUTORIAL,
             emulator->SendProfileOperation(subOperation, intParam, stringParam),
             SendProfileOperation(subOperation, intParam, stringParam));
}

void ClientManager::SendTutorialOperation(int32_t tutorialProgress) {
    CM_ROUTE("SendTutorialOperation", CM_NOT_IN_TUTORIAL, emulator->SendTutorialOperation(tutorialProgress),
             SendTutorialOperation(tutorialProgress));
}

void ClientManager::SendKarmaVote(int64_t playerGuid, int32_t vote) {
    CM_ROUTE("SendKarmaVote", CM_NOT_IN_TUTORIAL, emulator->SendKarmaVote(playerGuid, vote),
             SendKarmaVote(playerGuid, vote));
}

// ---- the debug console ----

void ClientManager::InstallConsoleSenders() {
    DebugConsole::SetSenders(&ClientManager::SendChatMessage, [](const std::string& line) {
        // The interpreter keeps the commands that point the client at another server to
        // development builds.
        if (IServerEmulator* emulator = IServerEmulator::Instance) {
            emulator->SendChatMessage(line);
        } else {
            Log::error("DebugConsole.OnSubmit - no server emulator exists; '{0}' is not answered", line);
        }
    });
}
