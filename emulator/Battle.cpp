// The emulator's answers for the battle: the fight request, the emulated battle's orders, shells and consumables in
// combat.
#include "emulator/ServerEmulator.h"

bool ServerEmulator::DeliverBattle(const std::string&, const std::vector<Value>&) { return false; }

void ServerEmulator::SendFightRequest(int32_t, int32_t, int32_t) { NotEmulated("SendFightRequest"); }
void ServerEmulator::SendCombatLoadComplete() { NotEmulated("SendCombatLoadComplete"); }
void ServerEmulator::SendLeaveCombat() { NotEmulated("SendLeaveCombat"); }
void ServerEmulator::SendEndTurn(int32_t, int32_t) { NotEmulated("SendEndTurn"); }
void ServerEmulator::SendSetMoveMarker(Point) { NotEmulated("SendSetMoveMarker"); }
void ServerEmulator::SendSetShootMarker(Point, int32_t, int32_t) { NotEmulated("SendSetShootMarker"); }
void ServerEmulator::SendBuyOperation(int32_t, int32_t) { NotEmulated("SendBuyOperation"); }
void ServerEmulator::SendUseConsume(int32_t) { NotEmulated("SendUseConsume"); }
