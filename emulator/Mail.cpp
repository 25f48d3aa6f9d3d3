// The emulator's answers for mail, the daily box, combat missions and rewards.
#include "emulator/ServerEmulator.h"

bool ServerEmulator::DeliverMail(const std::string&, const std::vector<Value>&) { return false; }

void ServerEmulator::SendCombatMissionOperation(int32_t, int32_t) { NotEmulated("SendCombatMissionOperation"); }
void ServerEmulator::SendPostOperation(int32_t, int64_t) { NotEmulated("SendPostOperation"); }
