// The emulator's answers for the shop's purchases and sales of tanks, premium, silver and levels.
#include "emulator/ServerEmulator.h"

bool ServerEmulator::DeliverShop(const std::string&, const std::vector<Value>&) { return false; }

void ServerEmulator::SendShopBuyOperation(int32_t, int32_t, int32_t, int32_t) { NotEmulated("SendShopBuyOperation"); }
void ServerEmulator::SendShopSellOperation(int32_t, int32_t, int32_t) { NotEmulated("SendShopSellOperation"); }
