#pragma once
// What a shop operation buys or sells (key 4 of the buy and sell operations) is ShopItemType,
// declared with the analytics' currency flows that name it: None 0, Tank 1, Consume 2,
// Premium 3, TankLevel 4, BuySilver 5, TankFromCombat 6, TankOffer 7. Here: the currency a
// purchase is paid in (key 3 of the buy operation).
#include <cstdint>

#include "platform/TelvoController.h"

enum class ShopCurrency : int32_t { Silver = 0, Gold = 1 };
