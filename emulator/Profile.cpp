// The emulator's answers for profiles, leaderboards and achievements.
#include "emulator/ServerEmulator.h"

bool ServerEmulator::DeliverProfile(const std::string&, const std::vector<Value>&) { return false; }

void ServerEmulator::SendProfileInfo() { NotEmulated("SendProfileInfo"); }
void ServerEmulator::SendProfileLeadersData() { NotEmulated("SendProfileLeadersData"); }
void ServerEmulator::SendProfileLeadersPage(int32_t, int32_t) { NotEmulated("SendProfileLeadersPage"); }
void ServerEmulator::SendAchievementOperation(int32_t, int32_t) { NotEmulated("SendAchievementOperation"); }
