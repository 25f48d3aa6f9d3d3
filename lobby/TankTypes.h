#pragma once
// The tank enumerations shared by the hangar, the shop and the windows that show tanks.
#include <cstdint>
#include <string>

enum class TankClass : int32_t { None = 0, Light = 1, Medium = 2, Heavy = 3, Destroyer = 4, SPG = 5 };
enum class TankState : int32_t { Normal = 0, InCombat = 1, NeedRepare = 2 };

// Bits of a hangar tank's Flags property.
enum class TankSettings : int32_t { None = 0, AutoRefill = 1, Slot1ForDiamonds = 2, Slot2ForDiamonds = 4, Slot3ForDiamonds = 8 };

// Bits of a tank record's ClientFlags property (kept on the client only).
enum class TankClientFlags : int32_t { None = 0, ShopItem = 1, LevelUp = 2 };

// Bits of the lobby's one-shot flags.
enum class LobbyFlags : int32_t { None = 0, LevelUpMsg = 2 };

// The currency of a money counter (CounterType) is the analytics' own, platform/TelvoController.h.
