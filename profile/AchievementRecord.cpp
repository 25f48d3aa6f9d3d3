/*
 * Turns rows of integers into achievement records and back, and works out a record's group and its
 * share of progress. A row that does not fit is dropped and the rest of the list still loads.
 */
#include "profile/AchievementRecord.h"

#include <algorithm>
#include <string>

#include "core/Log.h"
#include "net/RowReader.h"

using engine::peer::Row;
using engine::peer::Value;

AchievementRecord::Group AchievementRecord::GroupOf(bool completed, int32_t reward) {
    if (!completed) return Group::Unfinished;
    return reward > 0 ? Group::Claimable : Group::Taken;
}

float AchievementRecord::Fraction() const {
    // Keeps a zero divisor out of the division below; past the target the clamp holds, so 15 of 10
    // gives 1.
    if (target <= 0) return 1.f;
    return std::clamp(static_cast<float>(progress) / static_cast<float>(target), 0.f, 1.f);
}

std::optional<AchievementRecord> AchievementRecord::Read(const Row& row, std::string_view context) {
    const RowReader r(row, std::string(context) + " achievement");
    if (r.Size() < Length) {
        Log::warning("{0} - an achievement row has {1} of its {2} fields; it is skipped", context, r.Size(), Length);
        return std::nullopt;
    }
    AchievementRecord rec;
    // This order is the row's layout and must match ToRow. The loop stops at Length, so extra
    // trailing fields are ignored.
    int32_t* const fields[] = {&rec.id, &rec.starId, &rec.progress, &rec.target, &rec.reward};
    for (size_t i = 0; i < Length; ++i) {
        const int32_t* v = r.Get<int32_t>(i);
        if (!v) {
            Log::warning("{0} - an achievement row does not fit; it is skipped", context);
            return std::nullopt;
        }
        *fields[i] = *v;
    }
    return rec;
}

std::vector<AchievementRecord> AchievementRecord::ReadList(const std::vector<Row>& rows, std::string_view context) {
    std::vector<AchievementRecord> out;
    out.reserve(rows.size());
    for (const Row& row : rows)
        if (auto rec = Read(row, context)) out.push_back(*rec);
    return out;
}

Row AchievementRecord::ToRow() const {
    return {Value::Int32(id), Value::Int32(starId), Value::Int32(progress), Value::Int32(target), Value::Int32(reward)};
}
