// The profile window's rules as tables: the achievements order (every pair and triple of a set
// that holds every group), a star's fraction, the reading of profile and leaderboard records,
// the statistics texts, the likes bar and the platform icons, and the emulator's generated pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "emulator/ServerEmulator.h"
#include "engine/testing/LogCapture.h"
#include "profile/AchievementItem.h"
#include "profile/ProfileWindow.h"

namespace {

using engine::peer::Row;
using engine::peer::Value;
using Rows = std::vector<Row>;

// Checks the profile rules that need no window or scene, by feeding small tables to static
// functions and record readers. Item makes an entry for the ordering test and sets completed from
// progress >= target, so a target of 0 counts as reached. The reading tests damage one spot of a
// good record or row and see whether the whole record, one row or just an optional part is lost.
// The last test reads the emulator's own pages back through the same reader. It also changes the
// emulator's static player name, which it has to set again at its end.
std::unique_ptr<AchievementItem> Item(int32_t id, int32_t progress, int32_t target, int32_t reward) {
    auto item = std::make_unique<AchievementItem>();
    item->id = id;
    item->completed = progress >= target;
    item->reward = reward;
    return item;
}

TEST(AchievementOrder, IsAStrictWeakOrderOverEveryGroupAndPutsARewardOfZeroWithTheTaken) {
    std::vector<std::unique_ptr<AchievementItem>> items;
    items.push_back(Item(3, 10, 10, 10));      // claimable
    items.push_back(Item(9, 5, 5, 30));        // claimable
    items.push_back(Item(1, 4500, 10000, 20)); // unfinished
    items.push_back(Item(4, 0, 100, -20));     // unfinished, whatever its reward
    items.push_back(Item(2, 100, 100, -30));   // taken
    items.push_back(Item(5, 7, 7, 0));         // completed without a reward: with the taken
    items.push_back(Item(6, 0, 0, 0));         // target 0: completed, no reward
    items.push_back(Item(7, 1, 0, 15));        // target 0 with a reward: claimable
    const size_t n = items.size();
    // A three-way comparison: a negative result puts the first item ahead of the second.
    auto cmp = [&](size_t a, size_t b) { return ProfileWindow::SortAchievementItems(items[a].get(), items[b].get()); };
    for (size_t a = 0; a < n; ++a) {
        EXPECT_EQ(cmp(a, a), 0);
        for (size_t b = 0; b < n; ++b) {
            // Swapping the items must flip the sign exactly, so both directions have to give
            // results of the same size.
            EXPECT_EQ(cmp(a, b), -cmp(b, a)) << a << " " << b;
            if (a != b) {
                EXPECT_NE(cmp(a, b), 0) << "distinct ids never tie";
            }
            for (size_t c = 0; c < n; ++c) {
                // Transitivity over all 8 * 8 * 8 triples; std::sort has undefined behaviour with
                // an order that breaks it.
                if (cmp(a, b) < 0 && cmp(b, c) < 0) {
                    EXPECT_LT(cmp(a, c), 0) << a << " " << b << " " << c;
                }
            }
        }
    }
    std::vector<AchievementItem*> sorted;
    for (auto& i : items) sorted.push_back(i.get());
    std::sort(sorted.begin(), sorted.end(),
              [](auto* a, auto* b) { return ProfileWindow::SortAchievementItems(a, b) < 0; });
    std::vector<int32_t> ids;
    for (auto* i : sorted) ids.push_back(i->id);
    // Claimable items come first (3, 7, 9), then the unfinished (1, 4), then the taken and those
    // without a reward (2, 5, 6), each group by rising id.
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 7, 9, 1, 4, 2, 5, 6}));
}

TEST(AchievementRecord, TheStarsFractionStaysWithinZeroAndOneAndAZeroTargetIsReached) {
    struct Case { int32_t progress, target; float fraction; bool completed; };
    // The fraction is progress / target held between 0 and 1: 30/100 gives 0.3, 250/100 is cut to
    // 1 and -4/10 is raised to 0. A target of 0 or below counts as reached and is not divided by.
    for (const Case& c : {Case{30, 100, 0.3f, false}, Case{100, 100, 1.f, true}, Case{250, 100, 1.f, true},
                          Case{0, 0, 1.f, true}, Case{3, -5, 1.f, true}, Case{-4, 10, 0.f, false}}) {
        AchievementRecord r{5, 2, c.progress, c.target, 40};
        EXPECT_FALSE(std::isnan(r.Fraction()));
        EXPECT_FLOAT_EQ(r.Fraction(), c.fraction) << c.progress << "/" << c.target;
        EXPECT_EQ(r.Completed(), c.completed) << c.progress << "/" << c.target;
    }
}

TEST(AchievementRecord, RowsThatDoNotFitAreSkippedWithAWarning) {
    engine::testing::LogCapture log;
    const Rows rows = {
        {Value::Int32(1), Value::Int32(2), Value::Int32(4500), Value::Int32(10000), Value::Int32(20)},
        {Value::Int32(2), Value::Int32(3), Value::Int32(1)},                                           // short
        {Value::Int32(3), Value::String("1"), Value::Int32(10), Value::Int32(10), Value::Int32(10)},  // mistyped
        {Value::Int32(4), Value::Int32(2), Value::Int32(90), Value::Int32(100), Value::Int32(20), Value::Int32(7)},
    };
    const auto list = AchievementRecord::ReadList(rows, "Test");
    // Rows 1 and 4 remain: a sixth element does no harm, while a missing or mistyped one costs
    // only its own row.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 1);
    EXPECT_EQ(list[1].id, 4);
    EXPECT_GE(log.Count(engine::log::Level::Warning), 2u);
}

// Written by the record's own ToRows, so a good case also checks that writing and reading agree on
// the layout.
Rows GoodProfile() { return ServerEmulator::ProfileRecord(5).ToRows(); }

TEST(ProfileInfoRecordReading, OnlyAWholeRecordOfTheRightTypesIsRead) {
    engine::testing::LogCapture log;
    struct Case { const char* what; std::function<void(Rows&)> change; bool read; bool battleRoyal; };
    // Each case makes at most one change. The battle royale row is optional, so losing or
    // shortening it drops only that part, while a flaw in the header or in a class row refuses the
    // whole record. A 32-bit guid is refused too, not widened.
    const std::vector<Case> cases = {
        {"the emulator's record", [](Rows&) {}, true, true},
        {"without the battle royale row", [](Rows& r) { r.pop_back(); }, true, false},
        {"a short battle royale row", [](Rows& r) { r.back().pop_back(); }, true, false},
        {"five rows", [](Rows& r) { r.resize(5); }, false, false},
        {"a short header", [](Rows& r) { r[0].resize(6); }, false, false},
        {"a name that is a number", [](Rows& r) { r[0][6] = Value::Int32(7); }, false, false},
        {"a guid of 32 bits", [](Rows& r) { r[0][5] = Value::Int32(5); }, false, false},
        {"a class row of four", [](Rows& r) { r[3].pop_back(); }, false, false},
        {"a class value that is text", [](Rows& r) { r[2][1] = Value::String("9"); }, false, false},
    };
    for (const Case& c : cases) {
        // A new copy for every case, so that the changes do not add up.
        Rows rows = GoodProfile();
        c.change(rows);
        const auto rec = ProfileInfoRecord::Read(&rows, "Test");
        EXPECT_EQ(rec.has_value(), c.read) << c.what;
        if (rec) {
            EXPECT_EQ(rec->battleRoyal.has_value(), c.battleRoyal) << c.what;
        }
    }
    // A null list is a legal input and gives an empty result.
    EXPECT_FALSE(ProfileInfoRecord::Read(nullptr, "Test").has_value());
    const Rows good = GoodProfile();
    const auto rec = ProfileInfoRecord::Read(&good, "Test");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->guid, 5);
    EXPECT_EQ(rec->classes[2].wins, 3622);
}

TEST(ProfileTexts, TheBattleRoyaleShareRoundsHalfToEvenAndTheLikesBarStaysInRange) {
    using BR = std::optional<std::pair<int32_t, int32_t>>;
    // The pair holds the battles and the wins. No pair and a pair of zeros read the same, so
    // nothing is divided by 0.
    EXPECT_EQ(ProfileWindow::BattleRoyalText(BR{}), "0 (0%)");
    EXPECT_EQ(ProfileWindow::BattleRoyalText(BR{{8, 1}}), "8 (12%)");  // 12.5 to the even 12
    EXPECT_EQ(ProfileWindow::BattleRoyalText(BR{{3, 2}}), "3 (67%)");
    EXPECT_EQ(ProfileWindow::BattleRoyalText(BR{{0, 0}}), "0 (0%)");
    // 652 / 1260 is 51.7 percent, rounded to 52.
    EXPECT_EQ(ProfileWindow::BattleRoyalText(BR{{1260, 652}}), "1260 (52%)");
    struct Likes { int32_t l, d; float fill; };
    // The fill is likes / (likes + dislikes), with negative counts taken as 0 and 0.5 when both
    // are 0: 1000 / 1600 gives 0.625, and 10 against -3 gives 1. Two counts of INT32_MAX must
    // still give 0.5, although their sum does not fit in 32 bits.
    for (const Likes& c : {Likes{0, 0, 0.5f}, Likes{80, 20, 0.8f}, Likes{1000, 600, 0.625f}, Likes{-5, 10, 0.f},
                           Likes{-5, -5, 0.5f}, Likes{10, -3, 1.f}, Likes{INT32_MAX, INT32_MAX, 0.5f}})
        EXPECT_FLOAT_EQ(ProfileWindow::LikesFill(c.l, c.d), c.fill) << c.l << " " << c.d;
}

TEST(ProfileTexts, PlatformIconsGoByValueThenByBits) {
    struct Case { int32_t platform; const char* sprite; };
    // Combined values show which bit wins: 128 | 2048 gives the apple icon and 2048 | 16 the steam
    // one, so 128 goes before 2048 and 2048 before 16. 320 is 256 + 64 and is matched by its 64. A
    // value without a match, such as 8 alone, gives an empty name, yet 8 | 4 has an icon.
    for (const Case& c : {Case{1, "winPC_platform_ico"}, Case{8192, "vk_web_platform_ico"}, Case{16, "win_platform_ico"},
                          Case{64, "android_platform_ico"}, Case{128, "apple_platform_ico"},
                          Case{65536, "facebook_platform_ico"}, Case{4096, "steam_platform_ico"},
                          Case{131072, "kartridge_platform_ico"}, Case{320, "android_platform_ico"},
                          Case{128 | 2048, "apple_platform_ico"}, Case{2048 | 16, "steam_platform_ico"},
                          Case{16 | 4, "win_platform_ico"}, Case{65536 | 4, "facebook_platform_ico"},
                          Case{8 | 4, "vk_web_platform_ico"}, Case{0, ""}, Case{2, ""}, Case{8, ""},
                          Case{512, ""}, Case{32768, ""}})
        EXPECT_EQ(ProfileWindow::platformIconName(static_cast<PlatformType>(c.platform)), c.sprite) << c.platform;
}

TEST(LeaderboardRowReading, TheGuidComesFromAnOptionalSixthLongAndIsZeroOtherwise) {
    using engine::peer::Value;
    const engine::peer::Row five = {Value::Int32(1), Value::String("A"), Value::Int32(0), Value::Int32(0), Value::Int32(5)};
    const struct {
        const char* what;
        // An empty optional means that the row ends after five fields, which differs from a sixth
        // field holding a null.
        std::optional<Value> sixth;
        int64_t guid;
    } cases[] = {
        {"five fields", std::nullopt, 0},
        {"a long", Value::Int64(9001), 9001},
        {"an int, not a long", Value::Int32(9001), 0},
        {"a negative long", Value::Int64(-4), 0},
        {"a null", Value::Null(), 0},
    };
    for (const auto& c : cases) {
        engine::peer::Row row = five;
        if (c.sixth) row.push_back(*c.sixth);
        // A sixth field of the wrong type or below zero costs only the guid, which then reads 0;
        // an int of 9001 is not widened.
        const auto page = LeaderboardRow::ReadPage({row}, "Test");
        ASSERT_EQ(page.size(), 1u) << c.what;  // the row itself is read either way
        EXPECT_EQ(page[0].guid, c.guid) << c.what;
        EXPECT_EQ(page[0].playerName, "A") << c.what;
    }
}

TEST(ProfileEmulator, LeaderboardPagesArePlacedByPageAndTheProfileCarriesTheGuidAskedFor) {
    // A fixed seed makes the generated values the same in every run.
    ServerEmulator::SetRandomSeed(3);
    const auto page = LeaderboardRow::ReadPage(ServerEmulator::LeaderboardPageRows(2), "Test");
    ASSERT_EQ(page.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // With three rows to a page, page 2 starts at place (2 - 1) * 3 + 1 = 4.
        EXPECT_EQ(page[i].place, 4 + i);
        EXPECT_EQ(page[i].playerName, "PlayerName_" + std::to_string(4 + i));
        // The rank falls by 10 with each row: 9960, 9950, 9940.
        EXPECT_EQ(page[i].RankText(), std::to_string(9960 - 10 * i));
        EXPECT_TRUE(page[i].avatarId == 0 || page[i].avatarId == 1 || page[i].avatarId == 1001);
        // The row's guid asks for the profile of the player the row names.
        EXPECT_EQ(ServerEmulator::ProfileRecord(page[i].guid).name, page[i].playerName);
    }
    ServerEmulator::playerName = "Tester";
    // The emulator's own guid gives the name set above; another guid, such as 42, must come back
    // in the record with a different name.
    EXPECT_EQ(ServerEmulator::ProfileRecord(ServerEmulator::selfUnitGuid).name, "Tester");
    const ProfileInfoRecord other = ServerEmulator::ProfileRecord(42);
    EXPECT_EQ(other.guid, 42);
    EXPECT_NE(other.name, "Tester");
    // The name is static, so it is set again here for the tests that run later in the same
    // process.
    ServerEmulator::playerName = "Emulator";
}

}  // namespace
