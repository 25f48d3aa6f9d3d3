// The emulator's answers for the combat kit and the skills.
#include "emulator/ServerEmulator.h"

bool ServerEmulator::DeliverKit(const std::string&, const std::vector<Value>&) { return false; }

void ServerEmulator::SendTankCombatKit(int32_t, int32_t, const std::vector<int32_t>&) {
    NotEmulated("SendTankCombatKit");
}
void ServerEmulator::SendSkillsOperation(int32_t, int32_t) { NotEmulated("SendSkillsOperation"); }
