#pragma once
// The server's records of the profile window, read once into typed values. A profile record is
// six or seven rows: the header row (statistics, guid, name, avatar, platform, likes), one row
// per tank class and the optional battle royale row. A leaderboard row is one player's place.
// Every field is checked for presence and type; a record that does not fit is not read at all.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Helper.h"
#include "engine/peer/Value.h"

// One tank class's figures: battles, wins, damage given, battles survived, base capture points
// (negative: no value).
struct ProfileClassStats {
    int32_t battles = 0;
    int32_t wins = 0;
    int32_t damage = 0;
    int32_t survived = 0;
    int32_t basePoints = 0;
};

struct ProfileInfoRecord {
    static constexpr size_t HeaderLength = 11;
    static constexpr size_t ClassCount = 5;  // Light, Medium, Heavy, Destroyer, SPG
    static constexpr size_t ClassRowLength = 5;

    int32_t destroyed = 0;
    int32_t detected = 0;
    int32_t damaged = 0;
    int32_t damageGiven = 0;
    int32_t damageReceived = 0;
    int64_t guid = 0;
    std::string name;
    int32_t avatarId = 0;
    PlatformType platform = PlatformType::None;
    int32_t likes = 0;
    int32_t dislikes = 0;
    std::array<ProfileClassStats, ClassCount> classes{};
    // Battles and wins of the battle royale, when the server sent that row.
    std::optional<std::pair<int32_t, int32_t>> battleRoyal;

    // The record of the rows, or nothing (with a warning naming context) when a row is missing,
    // short or of another type. A battle royale row that does not fit is left out with a warning.
    static std::optional<ProfileInfoRecord> Read(const std::vector<engine::peer::Row>* rows, std::string_view context);
    // The rows as the server sends them (the emulator's answer and the tests speak them).
    std::vector<engine::peer::Row> ToRows() const;
};

struct LeaderboardRow {
    static constexpr size_t Length = 5;
    int32_t place = 0;
    std::string playerName;
    int32_t avatarId = 0;
    int32_t unused = 0;
    engine::peer::Value rankValue;  // shown as it comes
    // The player's guid, an optional sixth field ([5], a long): the row opens his profile. 0
    // when a server sends the five fields only; such a row opens nothing.
    int64_t guid = 0;

    // The readable rows of a page; a row that does not fit is skipped with a warning.
    static std::vector<LeaderboardRow> ReadPage(const std::vector<engine::peer::Row>& rows, std::string_view context);
    // The rank value as text: integers in decimal, strings as they are.
    std::string RankText() const;
};
