// The emulator's answers for friends, the party, karma votes and the tutorial's progress.
#include "emulator/ServerEmulator.h"

bool ServerEmulator::DeliverSocial(const std::string&, const std::vector<Value>&) { return false; }

void ServerEmulator::SendFriendsOperation(int32_t, const engine::peer::Value&) { NotEmulated("SendFriendsOperation"); }
void ServerEmulator::SendPartyOperation(int32_t, int64_t, const engine::peer::Value&) {
    NotEmulated("SendPartyOperation");
}
void ServerEmulator::SendTutorialOperation(int32_t) { NotEmulated("SendTutorialOperation"); }
void ServerEmulator::SendKarmaVote(int64_t, int32_t) { NotEmulated("SendKarmaVote"); }
