#pragma once
// Which scene is active, process-wide.
#include <cstdint>

enum class GameMode : int32_t {
    None = 0,
    Login = 1,
    Lobby = 2,
    Battlefield = 3,
};
