#include "emulator/ServerEmulator.h"

#include <string>

#include "engine/system/Log.h"

namespace {

void NotEmulated(const char* request) {
    engine::log::Info(std::string("ServerEmulator.") + request + " - not emulated yet; nothing answers");
}

}  // namespace

void ServerEmulator::Install() {
    static ServerEmulator emulator;
    IServerEmulator::Instance = &emulator;
}

void ServerEmulator::SendGameVersion(int32_t, const std::string&) { NotEmulated("SendGameVersion"); }
void ServerEmulator::SendCreateAccount(const std::string&, const std::string&, const std::string&) {
    NotEmulated("SendCreateAccount");
}
void ServerEmulator::SendAuth(const std::string&, const std::string&) { NotEmulated("SendAuth"); }
void ServerEmulator::SendBindAccount(int32_t, const std::string&, const std::string&, const engine::peer::Value&) {
    NotEmulated("SendBindAccount");
}
void ServerEmulator::SendGoLobby() { NotEmulated("SendGoLobby"); }
void ServerEmulator::SendLobbyLoadComplete() { NotEmulated("SendLobbyLoadComplete"); }
void ServerEmulator::SendFightRequest(int32_t, int32_t, int32_t) { NotEmulated("SendFightRequest"); }
void ServerEmulator::SendCombatLoadComplete() { NotEmulated("SendCombatLoadComplete"); }
void ServerEmulator::SendLeave() { NotEmulated("SendLeave"); }
void ServerEmulator::SendLeaveCombat() { NotEmulated("SendLeaveCombat"); }
void ServerEmulator::SendEndTurn(int32_t, int32_t) { NotEmulated("SendEndTurn"); }
void ServerEmulator::SendSetMoveMarker(Point) { NotEmulated("SendSetMoveMarker"); }
void ServerEmulator::SendSetShootMarker(Point, int32_t, int32_t) { NotEmulated("SendSetShootMarker"); }
void ServerEmulator::SendBuyOperation(int32_t, int32_t) { NotEmulated("SendBuyOperation"); }
void ServerEmulator::SendTankCombatKit(int32_t, int32_t, const std::vector<int32_t>&) {
    NotEmulated("SendTankCombatKit");
}
void ServerEmulator::SendShopBuyOperation(int32_t, int32_t, int32_t, int32_t) { NotEmulated("SendShopBuyOperation"); }
void ServerEmulator::SendShopSellOperation(int32_t, int32_t, int32_t) { NotEmulated("SendShopSellOperation"); }
void ServerEmulator::SendTankTemplateInfo(const std::vector<int32_t>&) { NotEmulated("SendTankTemplateInfo"); }
void ServerEmulator::SendTanksPrices() { NotEmulated("SendTanksPrices"); }
void ServerEmulator::SendConsumesShop() { NotEmulated("SendConsumesShop"); }
void ServerEmulator::SendConsumeTemplateInfo(const std::vector<int32_t>&) { NotEmulated("SendConsumeTemplateInfo"); }
void ServerEmulator::SendChatMessage(const std::string&) { NotEmulated("SendChatMessage"); }
void ServerEmulator::SendUseConsume(int32_t) { NotEmulated("SendUseConsume"); }
void ServerEmulator::SendSkillsOperation(int32_t, int32_t) { NotEmulated("SendSkillsOperation"); }
void ServerEmulator::SendProfileInfo() { NotEmulated("SendProfileInfo"); }
void ServerEmulator::SendProfileLeadersData() { NotEmulated("SendProfileLeadersData"); }
void ServerEmulator::SendProfileLeadersPage(int32_t, int32_t) { NotEmulated("SendProfileLeadersPage"); }
void ServerEmulator::SendAchievementOperation(int32_t, int32_t) { NotEmulated("SendAchievementOperation"); }
void ServerEmulator::SendCombatMissionOperation(int32_t, int32_t) { NotEmulated("SendCombatMissionOperation"); }
void ServerEmulator::SendPostOperation(int32_t, int64_t) { NotEmulated("SendPostOperation"); }
void ServerEmulator::SendFriendsOperation(int32_t, const engine::peer::Value&) { NotEmulated("SendFriendsOperation"); }
void ServerEmulator::SendPartyOperation(int32_t, int64_t, const engine::peer::Value&) {
    NotEmulated("SendPartyOperation");
}
void ServerEmulator::SendTutorialOperation(int32_t) { NotEmulated("SendTutorialOperation"); }
void ServerEmulator::SendKarmaVote(int64_t, int32_t) { NotEmulated("SendKarmaVote"); }
