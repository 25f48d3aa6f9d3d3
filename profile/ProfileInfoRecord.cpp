/*
 * Turns untyped server rows into typed profile and leaderboard records, and a profile back into
 * rows. A profile is read all or nothing: the header and class rows must fit or no record comes
 * back, while a bad battle royale row costs only that part. A leaderboard page is read row by row,
 * so one bad row does not lose the others. The reader and writer of a profile share one positional
 * layout, so a field moved in one must move in the other.
 */
#include "profile/ProfileInfoRecord.h"

#include "core/Log.h"
#include "net/RowReader.h"

using engine::peer::Row;
using engine::peer::Value;

namespace {

// Reads fields 0 to count - 1 into the targets in the same order; out must hold at least count
// pointers. A failure at field i leaves the earlier targets already written, so callers must drop
// them on false.
bool ReadInts(const RowReader& r, size_t count, int32_t* const* out) {
    for (size_t i = 0; i < count; ++i) {
        const int32_t* v = r.Get<int32_t>(i);
        if (!v) return false;
        *out[i] = *v;
    }
    return true;
}

}  // namespace

std::optional<ProfileInfoRecord> ProfileInfoRecord::Read(const std::vector<Row>* rows, std::string_view context) {
    // Row 0 is the header, rows 1 to ClassCount are the classes, and one more row may follow for
    // battle royale. A null list is reported as 0 rows.
    if (!rows || rows->size() < 1 + ClassCount) {
        Log::warning("{0} - a profile record needs {1} rows, it has {2}; it is skipped", context, 1 + ClassCount,
                     rows ? rows->size() : 0);
        return std::nullopt;
    }
    ProfileInfoRecord rec;
    const RowReader head((*rows)[0], std::string(context) + " profile header");
    if (head.Size() < HeaderLength) {
        Log::warning("{0} - the profile header has {1} of its {2} fields; the record is skipped", context, head.Size(),
                     HeaderLength);
        return std::nullopt;
    }
    // The order here is the wire order of header fields 0 to 4.
    int32_t* const firstFive[] = {&rec.destroyed, &rec.detected, &rec.damaged, &rec.damageGiven, &rec.damageReceived};
    const int64_t* guid = head.Get<int64_t>(5);
    const std::string* name = head.Get<std::string>(6);
    const int32_t* avatar = head.Get<int32_t>(7);
    const int32_t* platform = head.Get<int32_t>(8);
    const int32_t* likes = head.Get<int32_t>(9);
    const int32_t* dislikes = head.Get<int32_t>(10);
    if (!ReadInts(head, 5, firstFive) || !guid || !name || !avatar || !platform || !likes || !dislikes) {
        Log::warning("{0} - the profile header does not fit; the record is skipped", context);
        return std::nullopt;
    }
    rec.guid = *guid;
    rec.name = *name;
    rec.avatarId = *avatar;
    // The number is cast without a range check, so the record can hold a platform outside the
    // enumerators.
    rec.platform = static_cast<PlatformType>(*platform);
    rec.likes = *likes;
    rec.dislikes = *dislikes;
    for (size_t c = 0; c < ClassCount; ++c) {
        const RowReader row((*rows)[1 + c], std::string(context) + " class row " + std::to_string(1 + c));
        ProfileClassStats& s = rec.classes[c];
        int32_t* const fields[] = {&s.battles, &s.wins, &s.damage, &s.survived, &s.basePoints};
        if (row.Size() < ClassRowLength || !ReadInts(row, ClassRowLength, fields)) {
            Log::warning("{0} - class row {1} does not fit; the record is skipped", context, 1 + c);
            return std::nullopt;
        }
    }
    if (rows->size() > 1 + ClassCount) {
        const RowReader row((*rows)[1 + ClassCount], std::string(context) + " battle royale row");
        // Locals take the values first, so a row whose second field fails leaves battleRoyal
        // unset, not half filled.
        int32_t battles = 0, wins = 0;
        int32_t* const fields[] = {&battles, &wins};
        if (row.Size() >= 2 && ReadInts(row, 2, fields)) rec.battleRoyal = std::pair{battles, wins};
        else Log::warning("{0} - the battle royale row does not fit; it is left out", context);
    }
    return rec;
}

std::vector<Row> ProfileInfoRecord::ToRows() const {
    auto I = [](int32_t v) { return Value::Int32(v); };
    std::vector<Row> rows;
    rows.push_back({I(destroyed), I(detected), I(damaged), I(damageGiven), I(damageReceived), Value::Int64(guid),
                    Value::String(name), I(avatarId), I(static_cast<int32_t>(platform)), I(likes), I(dislikes)});
    for (const ProfileClassStats& s : classes)
        rows.push_back({I(s.battles), I(s.wins), I(s.damage), I(s.survived), I(s.basePoints)});
    // Written only when present, so a record without it reads back without it, not as 0 battles
    // and 0 wins.
    if (battleRoyal) rows.push_back({I(battleRoyal->first), I(battleRoyal->second)});
    return rows;
}

// Skipped rows leave no gap, so an output index can differ from the row's index: if row 1 of 3 is
// bad, row 2 lands at index 1.
std::vector<LeaderboardRow> LeaderboardRow::ReadPage(const std::vector<Row>& rows, std::string_view context) {
    std::vector<LeaderboardRow> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RowReader r(rows[i], std::string(context) + " leaderboard row " + std::to_string(i));
        if (r.Size() < Length) {
            Log::warning("{0} - leaderboard row {1} has {2} of its {3} fields; it is skipped", context, i, r.Size(),
                         Length);
            continue;
        }
        const int32_t* place = r.Get<int32_t>(0);
        const std::string* name = r.Get<std::string>(1);
        const int32_t* avatar = r.Get<int32_t>(2);
        // Kept as a raw value because its type varies; RankText picks the format later.
        const Value* rank = r.At(4);
        if (!place || !name || !avatar || !rank) {
            Log::warning("{0} - leaderboard row {1} does not fit; it is skipped", context, i);
            continue;
        }
        LeaderboardRow row;
        row.place = *place;
        row.playerName = *name;
        row.avatarId = *avatar;
        // Fields 3 and 5 are optional: a wrong type leaves the default and keeps the row. A guid
        // of 0 or below also leaves the default.
        if (const int32_t* u = r.Peek<int32_t>(3)) row.unused = *u;
        row.rankValue = *rank;
        if (const int64_t* g = r.Peek<int64_t>(5); g && *g > 0) row.guid = *g;
        out.push_back(std::move(row));
    }
    return out;
}

// Tries each type in turn; a value of another kind gives empty text.
std::string LeaderboardRow::RankText() const {
    if (const int32_t* v = rankValue.AsInt32()) return std::to_string(*v);
    if (const int64_t* v = rankValue.AsInt64()) return std::to_string(*v);
    if (const std::string* v = rankValue.AsString()) return *v;
    if (const float* v = rankValue.AsFloat()) return Log::FormatArgs("{0}", *v);
    if (const double* v = rankValue.AsDouble()) return Log::FormatArgs("{0}", *v);
    return "";
}
