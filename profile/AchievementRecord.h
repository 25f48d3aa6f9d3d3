#pragma once
// One achievement as the server keeps it: its id, the star being worked on (1 to 3), the
// progress towards that star's target and the star's reward (above 0 waiting to be taken,
// below 0 taken, its absolute value the amount; 0 none).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/peer/Value.h"

struct AchievementRecord {
    static constexpr size_t Length = 5;

    // The grid's groups, shown in this order.
    enum class Group : int32_t { Claimable = 0, Unfinished = 1, Taken = 2 };

    int32_t id = 0;
    int32_t starId = 0;
    int32_t progress = 0;
    int32_t target = 0;
    int32_t reward = 0;

    bool Completed() const { return progress >= target; }
    bool RewardReady() const { return Completed() && reward > 0; }
    // A completed record without a reward to take (taken, or none at all) is drawn and sorted
    // with the taken ones.
    Group GetGroup() const { return GroupOf(Completed(), reward); }
    static Group GroupOf(bool completed, int32_t reward);
    // The part of the current star reached, within 0..1; a target of 0 or below counts as
    // reached.
    float Fraction() const;

    // The record of a row, or nothing (with a warning naming context) when it does not fit.
    static std::optional<AchievementRecord> Read(const engine::peer::Row& row, std::string_view context);
    // The records of a list that fit; the others are skipped with a warning each.
    static std::vector<AchievementRecord> ReadList(const std::vector<engine::peer::Row>& rows, std::string_view context);
    engine::peer::Row ToRow() const;
};
