#include <gtest/gtest.h>

#include <algorithm>

#include "lobby/ConsumeInfo.h"
#include "lobby/ConsumesWindow.h"

TEST(ConsumeInfo, IconOfARecordFollowsItsModelOrItsTemplate) {
    struct Case {
        int32_t templateId, modelId;
        const char* icon;
    } cases[] = {
        {7, -1, "icon_200_bullet_small"}, {20, -1, ""},          {14, -1, "icon_200_armor"},
        {3, -2, "icon_200_armor"},        {3, 0, "icon_200_armor"}, {3, 17, "icon_200_armor"},
        {30, 16, "speed_premium"},        {2, 1, "icon_200_2bullets"}, {15, -1, ""},
    };
    for (const Case& c : cases) {
        ConsumeInfo info(c.templateId);
        info.modelId = c.modelId;
        EXPECT_EQ(info.ConsumeIconName(), c.icon) << "template " << c.templateId << " model " << c.modelId;
    }
    EXPECT_EQ(ConsumeInfo::GetConsumeIconName(15), "radar_range_premium");
    EXPECT_EQ(ConsumeInfo::GetConsumeIconName(-4), "icon_200_armor");
}

TEST(ConsumeInfo, ShopOrderIsKindThenTemplateId) {
    auto make = [](int32_t id, ConsumeType type) {
        auto info = std::make_shared<ConsumeInfo>(id);
        info->consumeType = type;
        return info;
    };
    std::vector<ConsumeInfoRef> list = {make(5, ConsumeType::Speed), make(9, ConsumeType::TurnShots),
                                        make(2, ConsumeType::Speed)};
    std::sort(list.begin(), list.end(),
              [](const ConsumeInfoRef& a, const ConsumeInfoRef& b) { return ConsumeInfo::CompareConsume(a.get(), b.get()) < 0; });
    EXPECT_EQ(list[0]->templateId, 9);
    EXPECT_EQ(list[1]->templateId, 2);
    EXPECT_EQ(list[2]->templateId, 5);
    EXPECT_EQ(ConsumeInfo::CompareConsume(list[0].get(), list[0].get()), 0);
    EXPECT_LT(ConsumeInfo::CompareConsume(nullptr, list[0].get()), 0);
    EXPECT_GT(ConsumeInfo::CompareConsume(list[0].get(), nullptr), 0);
}

TEST(ConsumesCatalogue, OneSharedRecordPerIdAndNoneForNonPositiveIds) {
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(0), nullptr);
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(-3), nullptr);
    EXPECT_TRUE(ConsumesWindow::ConsumesInfo().empty());
    EXPECT_FALSE(ConsumesWindow::ExistConsumeInfo(4));
    ConsumeInfoRef a = ConsumesWindow::GetConsumeInfo(4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->modelId, -1);
    EXPECT_EQ(a->silverPrice, -1);
    EXPECT_EQ(a->goldPrice, -1);
    EXPECT_EQ(a->inStockCount, 0);
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(4), a);
    ConsumesWindow::AddConsumeToStock(4, 3);
    ConsumesWindow::AddConsumeToStock(9, 2);
    EXPECT_EQ(a->inStockCount, 3);
    EXPECT_TRUE(ConsumesWindow::ExistConsumeInfo(9));
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(9)->inStockCount, 2);
}
