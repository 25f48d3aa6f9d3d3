// Reward rows as the server sends them, and the reward window's layout of its items.
#include <gtest/gtest.h>

#include "engine/testing/LogCapture.h"
#include "lobby/ConsumesWindow.h"
#include "profile/PostWindow.h"
#include "profile/RewardGrants.h"
#include "profile/RewardWindow.h"

namespace {

using engine::peer::Row;
using engine::peer::Value;

Row Ints(std::initializer_list<int32_t> values) {
    Row row;
    for (int32_t v : values) row.push_back(Value::Int32(v));
    return row;
}

TEST(RewardRecords, RowsThatFitAreReadAndTheOthersSkipped) {
    engine::testing::LogCapture log;
    std::vector<Row> rows;
    rows.push_back(Ints({1, 150}));          // silver
    rows.push_back(Ints({4, 7, 2}));         // two of consumable 7
    rows.push_back(Ints({4, 7}));            // a consumable without its count
    rows.push_back(Ints({5}));               // a tank without its id
    Row wrong = Ints({2, 0});
    wrong[1] = Value::String("20");          // an amount of another type
    rows.push_back(wrong);
    rows.push_back(Ints({5, 0}));            // model 0 is a valid tank id as far as the row goes
    rows.push_back(Ints({3, 9}));            // Money: kept, the window hides it
    rows.push_back(Ints({42, 1}));           // a kind outside the enumeration: kept as its number
    const std::vector<RewardRecord> out = RewardRecord::ReadAll(&rows, "Test.rewards");
    const std::vector<RewardRecord> expected = {{RewardType::Silver, 150, 0}, {RewardType::Consume, 7, 2},
                                                {RewardType::Tank, 0, 0},     {RewardType::Money, 9, 0},
                                                {static_cast<RewardType>(42), 1, 0}};
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(log.Contains("Test.rewards - a reward row that does not fit is skipped"));
    EXPECT_TRUE(RewardRecord::ReadAll(nullptr, "Test.rewards").empty());
    // The row form reads back as the same record.
    for (const RewardRecord& r : expected) EXPECT_EQ(RewardRecord::Read(r.ToRow(), "Test.back"), r);
}

TEST(RewardWindowLayout, RowsFromTheTopAndTheBackgroundFollowTheItemCount) {
    struct Case {
        int n;
        std::vector<int> rows;
        int width, height;
    };
    const Case cases[] = {
        {0, {}, 1000, 595},           {1, {1}, 1000, 595},           {5, {5}, 1500, 595},
        {6, {3, 3}, 1000, 855},       {7, {4, 3}, 1240, 855},        {11, {4, 4, 3}, 1240, 1115},
        {15, {5, 5, 5}, 1500, 1115},  {16, {5, 5, 5}, 1500, 1115},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RewardWindow::RowSizes(c.n), c.rows) << c.n;
        EXPECT_EQ(RewardWindow::BackgroundSize(c.n), glm::ivec2(c.width, c.height)) << c.n;
    }
}

TEST(MailLetters, AnotherPlayersNameAndTextShowAsTypedAndNamesAreCutByCharacters) {
    struct Case {
        int64_t sender;
        std::string name, message, shownName, shownMessage;
    };
    const Case cases[] = {
        {7, "[ff0000]Red", "[s]gone[-]", "[[ff0000]Red", "[[s]gone[[-]"},
        // 20 characters, two bytes each: the first 17 characters stay whole.
        {7, "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", "hi",
         "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", "hi"},
        // The server's own text keeps its markup.
        {0, "Server", "[ff0000]News[-]", "", "[ff0000]News[-]"},
    };
    for (const Case& c : cases) {
        MailLetterRecord letter;
        letter.senderGuid = c.sender;
        letter.senderName = c.name;
        letter.message = c.message;
        if (c.sender != 0) {
            EXPECT_EQ(PostWindow::SenderText(letter), c.shownName);
        }
        EXPECT_EQ(PostWindow::MessageText(letter), c.shownMessage);
    }
    // A row of another shape is no letter.
    MailLetterRecord good;
    good.guid = 9;
    good.message = "x";
    Row row = good.ToRow();
    EXPECT_TRUE(MailLetterRecord::Read(row));
    row[0] = Value::Int32(9);
    EXPECT_FALSE(MailLetterRecord::Read(row));
    row.resize(8);
    EXPECT_FALSE(MailLetterRecord::Read(row));
}

}  // namespace

TEST(GiftStock, AGiftAddsWithinRangeAndNeverTakesAway) {
    engine::testing::LogCapture log;
    ConsumeInfoRef info = ConsumesWindow::GetConsumeInfo(3);
    ASSERT_NE(info, nullptr);
    const struct {
        int32_t before, gift, after;
    } cases[] = {{5, 3, 8}, {INT32_MAX - 1, 5, INT32_MAX}, {7, INT32_MAX, INT32_MAX}, {5, 0, 5}, {5, -3, 5}, {5, INT32_MIN, 5}};
    for (const auto& c : cases) {
        info->inStockCount = c.before;
        RewardGrants::AddConsumeToStock(3, c.gift);
        EXPECT_EQ(info->inStockCount, c.after) << c.before << " + " << c.gift;
    }
    EXPECT_TRUE(log.Contains("RewardGrants.AddConsumeToStock - a gift of -3 of consumable 3 is refused"));
    info->inStockCount = 0;
}
