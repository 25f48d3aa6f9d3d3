#pragma once
// The local server emulator: answers the client's requests on the main thread by calling the
// PacketsReceiver handlers, as a game server's messages would. It is its own library; the client
// reaches it only through IServerEmulator, and the executable installs it.
//
// The answers themselves are not written yet: every request is logged as not emulated and
// nothing answers, so a client pointed at "EMULATOR" waits as it would for a silent server.
#include <cstdint>
#include <string>
#include <vector>

#include "net/IServerEmulator.h"

class ServerEmulator final : public IServerEmulator {
public:
    // Registers the process's emulator as IServerEmulator::Instance: the one call the
    // executable makes so that the server name "EMULATOR" is served locally.
    static void Install();

    void SendGameVersion(int32_t platform, const std::string& pAppVersion) override;
    void SendCreateAccount(const std::string& login, const std::string& password, const std::string& name) override;
    void SendAuth(const std::string& login, const std::string& password) override;
    void SendBindAccount(int32_t type, const std::string& uid, const std::string& accessToken,
                         const engine::peer::Value& additional) override;
    void SendGoLobby() override;
    void SendLobbyLoadComplete() override;
    void SendFightRequest(int32_t mode, int32_t scene, int32_t tankTemplate) override;
    void SendCombatLoadComplete() override;
    void SendLeave() override;
    void SendLeaveCombat() override;
    void SendEndTurn(int32_t mode, int32_t roundNum) override;
    void SendSetMoveMarker(Point pt) override;
    void SendSetShootMarker(Point pt, int32_t num, int32_t ammoId) override;
    void SendBuyOperation(int32_t id, int32_t count) override;
    void SendTankCombatKit(int32_t tankTemplateId, int32_t tankSettings, const std::vector<int32_t>& consumes) override;
    void SendShopBuyOperation(int32_t itemType, int32_t id, int32_t currencyType, int32_t param) override;
    void SendShopSellOperation(int32_t itemType, int32_t id, int32_t param) override;
    void SendTankTemplateInfo(const std::vector<int32_t>& pTemplId) override;
    void SendTanksPrices() override;
    void SendConsumesShop() override;
    void SendConsumeTemplateInfo(const std::vector<int32_t>& pTemplId) override;
    void SendChatMessage(const std::string& msg) override;
    void SendUseConsume(int32_t consumeTemplate) override;
    void SendSkillsOperation(int32_t pType, int32_t pParam) override;
    void SendProfileInfo() override;
    void SendProfileLeadersData() override;
    void SendProfileLeadersPage(int32_t pMode, int32_t pPageNum) override;
    void SendAchievementOperation(int32_t pType, int32_t pParam) override;
    void SendCombatMissionOperation(int32_t pType, int32_t pParam) override;
    void SendPostOperation(int32_t pOpCode, int64_t pRecGuid) override;
    void SendFriendsOperation(int32_t pOpCode, const engine::peer::Value& pParams) override;
    void SendPartyOperation(int32_t pOpCode, int64_t pGuid, const engine::peer::Value& pParam) override;
    void SendTutorialOperation(int32_t tutorialProgress) override;
    void SendKarmaVote(int64_t pGuid, int32_t pVote) override;
};
