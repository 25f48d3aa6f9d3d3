/*
 * Checks the records of consumables and the catalogue that shares them, with no lobby on screen.
 * The plain tests call the static functions directly, for icon names, sort order, stock counts and
 * slot names. The CatalogueEvents tests put a recording server in place, hand shop, template and
 * stock data straight to the ConsumesWindow handlers, then read the shared records back. The
 * catalogue is static state, and two of the tests check that it is empty before they fill it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/ConsumeInfo.h"
#include "engine/testing/LogCapture.h"
#include "net/ClientManager.h"
#include "tests/fixtures/NullServerEmulator.h"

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
    // The constructor takes only the template id, so the model is set afterwards. With model -1
    // the template decides: 7 gives the small bullet. A model can also decide: template 30 with
    // model 16 gives speed_premium.
    for (const Case& c : cases) {
        ConsumeInfo info(c.templateId);
        info.modelId = c.modelId;
        EXPECT_EQ(info.ConsumeIconName(), c.icon) << "template " << c.templateId << " model " << c.modelId;
    }
    // The static lookup does name an icon for 15, while the record of template 15 with model -1
    // above gets an empty name. A negative id such as -4 falls back to the armor icon.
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
    // Only the sign of CompareConsume counts. Testing for below zero makes equal records "not
    // less", which std::sort requires. TurnShots comes before Speed, so 9 leads despite its larger
    // id, then 2 and 5 follow by id.
    std::sort(list.begin(), list.end(),
              [](const ConsumeInfoRef& a, const ConsumeInfoRef& b) { return ConsumeInfo::CompareConsume(a.get(), b.get()) < 0; });
    EXPECT_EQ(list[0]->templateId, 9);
    EXPECT_EQ(list[1]->templateId, 2);
    EXPECT_EQ(list[2]->templateId, 5);
    EXPECT_EQ(ConsumeInfo::CompareConsume(list[0].get(), list[0].get()), 0);
    // A null record sorts before a real one, from either side.
    EXPECT_LT(ConsumeInfo::CompareConsume(nullptr, list[0].get()), 0);
    EXPECT_GT(ConsumeInfo::CompareConsume(list[0].get(), nullptr), 0);
}

TEST(ConsumesCatalogue, OneSharedRecordPerIdAndNoneForNonPositiveIds) {
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(0), nullptr);
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(-3), nullptr);
    // Asking for 0 or -3 must not leave a record behind.
    EXPECT_TRUE(ConsumesWindow::ConsumesInfo().empty());
    EXPECT_FALSE(ConsumesWindow::ExistConsumeInfo(4));
    // Asking for an unknown positive id creates its record, with -1 for the model and both prices
    // until a template describes it.
    ConsumeInfoRef a = ConsumesWindow::GetConsumeInfo(4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->modelId, -1);
    EXPECT_EQ(a->silverPrice, -1);
    EXPECT_EQ(a->goldPrice, -1);
    EXPECT_EQ(a->inStockCount, 0);
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(4), a);
    // The count shows through the pointer taken earlier, because the record is shared. Id 9 had no
    // record, so adding stock creates one.
    ConsumesWindow::AddConsumeToStock(4, 3);
    ConsumesWindow::AddConsumeToStock(9, 2);
    EXPECT_EQ(a->inStockCount, 3);
    EXPECT_TRUE(ConsumesWindow::ExistConsumeInfo(9));
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(9)->inStockCount, 2);
}

namespace {

// The requests the catalogue sends, written down.
struct CatalogueServer final : NullServerEmulator {
    // One entry per call, so the size counts the requests and each entry holds the ids asked for.
    std::vector<std::vector<int32_t>> templateRequests;
    void SendConsumeTemplateInfo(const std::vector<int32_t>& ids) override { templateRequests.push_back(ids); }
};

class CatalogueEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ClientManager::Init(ClientManager::EmulatorServer);
        IServerEmulator::Instance = &server;
    }
    // The server is a member of the fixture and dies with it, so the static pointer must be
    // cleared first.
    void TearDown() override { IServerEmulator::Instance = nullptr; }
    static engine::peer::Row Template(int32_t id, int32_t model, int32_t type, int32_t param, int32_t silver, int32_t gold) {
        using engine::peer::Value;
        return {Value::Int32(id), Value::Int32(model), Value::Int32(type), Value::Int32(param), Value::Int32(silver),
                Value::Int32(gold)};
    }
    CatalogueServer server;
};

TEST_F(CatalogueEvents, TheShopListAsksOnceForWhatIsNeitherDescribedNorRequested) {
    ConsumesWindow::GetConsumeInfo(5)->modelId = 5;                               // described
    ConsumesWindow::GetConsumeInfo(7)->modelId = ConsumeInfo::ModelRequested;  // asked before
    // 0 and -2 are dropped, 5 is described and 7 already requested, which leaves 3 and 9 for a
    // single request. 5 and 7 still count as on sale.
    const std::vector<int32_t> list = {3, 0, 5, -2, 7, 9};
    ConsumesWindow::OnConsumesShop(&list);
    ASSERT_EQ(server.templateRequests.size(), 1u);
    EXPECT_EQ(server.templateRequests[0], (std::vector<int32_t>{3, 9}));
    ASSERT_TRUE(ConsumesWindow::ShopConsumesInfo().has_value());
    std::vector<int32_t> onSale;
    for (const ConsumeInfoRef& c : *ConsumesWindow::ShopConsumesInfo()) onSale.push_back(c->templateId);
    EXPECT_EQ(onSale, (std::vector<int32_t>{3, 5, 7, 9}));
    // This mark is what keeps the second list from asking for 9 again.
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(3)->modelId, ConsumeInfo::ModelRequested);
    // Everything now described or asked for: a new list asks nothing and replaces the old one.
    const std::vector<int32_t> again = {9, 5};
    ConsumesWindow::OnConsumesShop(&again);
    EXPECT_EQ(server.templateRequests.size(), 1u);
    EXPECT_EQ(ConsumesWindow::ShopConsumesInfo()->size(), 2u);
}

TEST_F(CatalogueEvents, TemplateRecordsDescribeAndStockRowsReplaceTheCounts) {
    engine::testing::LogCapture log;
    const ConsumesWindow::Rows none;
    ConsumesWindow::OnConsumeTemplateInfo(&none);
    ConsumesWindow::OnConsumeTemplateInfo(nullptr);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "ConsumesWindow.OnConsumeTemplateInfo - WTF?"));
    EXPECT_TRUE(ConsumesWindow::ConsumesInfo().empty());

    // Stock may arrive before the description. Template rows carry no count, so the 4 must survive
    // them.
    ConsumesWindow::AddConsumeToStock(2, 4);
    const ConsumesWindow::Rows rows = {Template(20, 20, 3, 0, 12000, -1), {engine::peer::Value::Int32(21)},
                                       Template(2, 2, 2, 1, 5000, 30)};
    ConsumesWindow::OnConsumeTemplateInfo(&rows);
    const ConsumeInfoRef twenty = ConsumesWindow::GetConsumeInfo(20);
    EXPECT_EQ(twenty->modelId, 20);
    EXPECT_EQ(twenty->consumeType, ConsumeType::RestoreHP);
    EXPECT_EQ(twenty->silverPrice, 12000);
    EXPECT_EQ(twenty->goldPrice, -1);
    EXPECT_EQ(twenty->inStockCount, 0);
    EXPECT_FALSE(ConsumesWindow::ExistConsumeInfo(21));  // the short row is skipped
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(2)->inStockCount, 4);  // stock untouched

    // A stock event that names only some consumables leaves every other at 0.
    using engine::peer::Value;
    // Id 20 goes from 0 to 3, the unknown 8 gets a record, and 2 drops from 4 to 0 because no row
    // names it.
    const ConsumesWindow::Rows stock = {{Value::Int32(20), Value::Int32(3)}, {Value::Int32(8), Value::Int32(1)}};
    ConsumesWindow::OnConsumesInStock(&stock);
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(20)->inStockCount, 3);
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(8)->inStockCount, 1);
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(2)->inStockCount, 0);
}

// Valid indexes run from 0 to 2, so "ConsumeItem_3" gives none. The prefix is not required: a bare
// "1" gives 1.
TEST(ConsumesWindowSlots, ASlotIndexComesOnlyFromASlotName) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"ConsumeItem_0", 0}, {"ConsumeItem_2", 2}, {"ConsumeItem_3", std::nullopt}, {"ConsumeItem_9", std::nullopt},
        {"ConsumeItem_x", std::nullopt}, {"", std::nullopt}, {"1", 1},
    };
    for (const auto& [name, index] : cases) EXPECT_EQ(ConsumesWindow::SlotIndexOfName(name), index) << name;
}

}  // namespace
