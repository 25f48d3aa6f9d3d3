/*
 * Numbers the battle modes and sorts them into three groups that do not overlap; None belongs to
 * no group.
 */
#pragma once
// The kinds of battle the server starts.
#include <cstdint>

enum class BattleGameMode : int32_t {
    None = 0,
    PvP1x1 = 1,
    PvP3x3 = 2,
    PvP7x7 = 3,
    PvE1x1 = 4,
    PvP5x5 = 5,
    PvPBR10 = 6,
};

// PvPBR10 is left out, so a battle royal is neither PvP nor PvE here.
constexpr bool isPvP(BattleGameMode m) {
    return m == BattleGameMode::PvP1x1 || m == BattleGameMode::PvP3x3 || m == BattleGameMode::PvP7x7 ||
           m == BattleGameMode::PvP5x5;
}
constexpr bool isPvE(BattleGameMode m) { return m == BattleGameMode::PvE1x1; }
constexpr bool isBattleRoyal(BattleGameMode m) { return m == BattleGameMode::PvPBR10; }
