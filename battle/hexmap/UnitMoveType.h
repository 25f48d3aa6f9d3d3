#pragma once
// How a unit moves, as far as map queries care. Only Fly changes a rule (dead units do not block
// it); every other value is treated like Ground.
#include <cstdint>

enum class UnitMoveType : uint8_t {
    None = 0,
    Ground = 1,
    Fly = 2,
    GroundButIgnoreUnits = 101,
    FlyButIgnoreUnits = 102,
};
