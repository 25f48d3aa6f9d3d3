#pragma once
// What a shop operation buys or sells (key 4 of the buy and sell operations), and the currency
// a purchase is paid in (key 3 of the buy operation).
#include <cstdint>

enum class ShopItemType : int32_t {
    None = 0,
    Tank = 1,            // a tank, for silver or gold
    Consume = 2,         // one consumable for a slot of a tank's combat kit
    Premium = 3,         // premium account days
    TankLevel = 4,       // one more level of an owned tank, for gold
    BuySilver = 5,       // silver, paid in gold
    TankFromCombat = 6,  // release of a tank still held in a battle, for gold
    TankOffer = 7,       // a level pack for a tank, for gold
};

enum class ShopCurrency : int32_t { Silver = 0, Gold = 1 };
