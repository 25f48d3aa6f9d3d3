#pragma once
// The kind of a server object, as the create events name it.
#include <cstdint>

enum class ObjectType : int32_t {
    Unknown = 0,
    MapItem = 1,
    Player = 4,
    MainPlayer = 5,
    Unit = 6,
};
