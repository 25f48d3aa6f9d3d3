#pragma once
// The kinds of server object a scene object can stand for.
#include <cstdint>

enum class ObjectType : int32_t {
    Unknown = 0,
    MapItem = 1,
    Player = 4,
    MainPlayer = 5,
    Unit = 6,
};
