/*
 * Feeds offer records to the special offer window and checks what its static members hold
 * afterwards. A record is taken whole or not at all, so every rejected one must leave the earlier
 * offer readable. The first test therefore depends on its order: store a good offer, try the bad
 * ones against it, then end and reset it. The second test pins the text key and colour of each
 * bundle's reward line.
 */
#include <gtest/gtest.h>

#include "engine/testing/LogCapture.h"
#include "lobby/SpecialOfferWindow.h"

namespace {

using engine::peer::Row;
using engine::peer::Value;

// One row per bundle, each holding {consumable, count} pairs; an empty row is a valid bundle
// without consumables.
Row Sets() {
    return {Value::MakeRow({Value::Int32Array({10, 1})}), Value::MakeRow({}),
            Value::MakeRow({Value::Int32Array({3, 5}), Value::Int32Array({4, 0})}), Value::MakeRow({})};
}

// Field 1 is the time left, 2 and 3 the gold and silver of the four bundles, 4 their consumables
// and 5 the tank id.
Row Offer(int32_t seconds) {
    return {Value::Int32(30), Value::Int32(seconds), Value::Int32Array({50, 110, 50, 350}),
            Value::Int32Array({3000, 7000, 0, 25000}), Value::MakeRow(Sets()), Value::Int32(2001)};
}

TEST(SpecialOffer, ARecordThatDoesNotFitIsRejectedWholeAndTheStoredOfferStays) {
    SpecialOfferWindow::OnUpdateSpecialOffer(Offer(3600));
    ASSERT_TRUE(SpecialOfferWindow::offers.has_value());
    EXPECT_EQ(SpecialOfferWindow::tankId, 2001);
    EXPECT_EQ((*SpecialOfferWindow::offers)[3].silver, 25000);
    EXPECT_EQ((*SpecialOfferWindow::offers)[2].consumes, (std::vector<std::pair<int32_t, int32_t>>{{3, 5}, {4, 0}}));
    EXPECT_GT(SpecialOfferWindow::specialOfferEndTime, 0.f);

    auto with = [](size_t i, Value v) {
        Row r = Offer(60);
        r[i] = std::move(v);
        return r;
    };
    Row shortRow = Offer(60);
    shortRow.pop_back();
    Row badSet = Sets();
    // A pair with one number, nested two levels down, must still sink the whole record.
    badSet[1] = Value::MakeRow({Value::Int32Array({7})});
    const Row cases[] = {
        shortRow,
        with(1, Value::String("soon")),
        with(2, Value::Int32Array({1, 2, 3})),
        with(3, Value::Int32(9)),
        with(4, Value::MakeRow({Value::MakeRow({})})),
        with(4, Value::MakeRow(badSet)),
        with(5, Value::Null()),
    };
    for (const Row& bad : cases) {
        engine::testing::LogCapture log;
        SpecialOfferWindow::OnUpdateSpecialOffer(bad);
        EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "the offer is rejected"));
        // The bad records are mostly built with 60 seconds, so 3600 shows that the time was not
        // stored before a later field failed.
        EXPECT_EQ(SpecialOfferWindow::timeLeft, 3600);
        ASSERT_TRUE(SpecialOfferWindow::offers.has_value());
        EXPECT_EQ((*SpecialOfferWindow::offers)[1].gold, 110);
    }

    // Time 0 ends the offer; the login's reset clears everything.
    SpecialOfferWindow::OnUpdateSpecialOffer(Offer(0));
    EXPECT_FALSE(SpecialOfferWindow::offers.has_value());
    EXPECT_EQ(SpecialOfferWindow::specialOfferEndTime, 0.f);
    SpecialOfferWindow::OnUpdateSpecialOffer(Offer(-20));
    SpecialOfferWindow::StaticInit();
    EXPECT_EQ(SpecialOfferWindow::timeLeft, 0);
    EXPECT_EQ(SpecialOfferWindow::tankId, 0);
    EXPECT_FALSE(SpecialOfferWindow::offers.has_value());
}

// Key and theme vary independently: bundles 1 and 3 share a key but not a colour, 2 and 3 a colour
// but not a key.
TEST(SpecialOffer, EachBundlesRewardLine) {
    struct Case {
        int32_t index;
        const char* key;
        TextColorTheme theme;
    } cases[] = {{0, "SpecialOffer_1", TextColorTheme::LightGreenText},
                 {1, "SpecialOffer_2", TextColorTheme::LightBlueText2},
                 {2, "SpecialOffer_3", TextColorTheme::Violet},
                 {3, "SpecialOffer_2", TextColorTheme::Violet}};
    for (const Case& c : cases) {
        EXPECT_EQ(SpecialOfferWindow::RewardLineKey(c.index), c.key) << c.index;
        EXPECT_EQ(SpecialOfferWindow::RewardLineTheme(c.index), static_cast<int>(c.theme)) << c.index;
    }
}

}  // namespace
