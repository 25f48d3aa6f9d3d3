// The emulator's purchases and sales: each purchase charges the price its screen showed, in the
// currency the purchase names, after its property updates and before its answer; a bought tank
// reaches the hangar, bought premium days arrive as the premium time, and silver costs the gold
// the shop shows at the rate it shows.
#include "emulator/ServerEmulator.h"
#include "engine/scene/Time.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/SkillsWindow.h"
#include "tests/lobby/ShopFixture.h"

namespace {

using namespace shoptest;
using engine::peer::Value;

class ShopAnswers : public ShopWorld {
protected:
    // The handlers the request's answer called, in order.
    std::vector<std::string> Handlers() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.handler);
        return out;
    }
};

// A tank of the emulator's world the shop sells in the currency and the hangar lacks.
int32_t TankForSale(bool gold) {
    for (auto [templ, model] : ServerEmulator::tankTempl2Model()) {
        auto it = Lobby::tanksInfo.find(templ);
        if (it == Lobby::tanksInfo.end() || !it->second || Lobby::IsTankInHangar(templ)) continue;
        if (it->second->GetIntProperty(gold ? ObjectProperty::Gold : ObjectProperty::Silver) > 0) return templ;
    }
    return 0;
}

TEST_F(ShopAnswers, EachPurchaseChargesThePriceItsScreenShowsAfterWhatItBoughtAndBeforeTheAnswer) {
    PlayAsNewGuest();
    // The lists the shop and the kit show their prices from.
    IServerEmulator::Instance->SendTanksPrices();
    IServerEmulator::Instance->SendConsumeTemplateInfo({5, 9});
    ASSERT_TRUE(tw->RunUntil([] { return TankForSale(true) && TankForSale(false) && ConsumesWindow::GetConsumeInfo(9)->goldPrice > 0; }, 60));
    // Enough of both for every purchase.
    SetGold(100000);
    MainPlayer::MainPlayerInfo()->SetProperty(ObjectProperty::Silver, Value::Int32(1000000));
    HangarItem* selected = Lobby::Instance->SelectedTank();
    const int32_t owned = selected->TemplateId();
    const int32_t goldTank = TankForSale(true), silverTank = TankForSale(false);
    auto tankPrice = [](int32_t id, ObjectProperty currency) { return Lobby::tanksInfo[id]->GetIntProperty(currency); };
    auto pack = [](int32_t level) {
        const auto& packs = *TankOfferWindow::tankLevelPackPrices;
        for (size_t i = 0; i + 2 < packs.size(); i += 3)
            if (packs[i] == level) return packs[i + 1];
        return -1;
    };
    using T = ShopItemType;
    constexpr int32_t kSilver = 0, kGold = 1;
    const struct {
        const char* what;
        ShopItemType type;
        int32_t id, currency, param;
        int32_t shown;    // the price the screen showed, in the purchase's currency
        int32_t gained;   // silver the purchase brings
        std::vector<std::string> before;  // what comes before the money and the answer
    } cases[] = {
        {"tank for gold", T::Tank, goldTank, kGold, 0, tankPrice(goldTank, ObjectProperty::Gold), 0, {"OnHangarTanksList"}},
        {"tank for silver", T::Tank, silverTank, kSilver, 0, tankPrice(silverTank, ObjectProperty::Silver), 0,
         {"OnHangarTanksList"}},
        {"one level", T::TankLevel, owned, kGold, 5, selected->tankInfo->GetIntProperty(ObjectProperty::LevelupPrice), 0,
         {"OnPropertyUpdate"}},
        {"level pack", T::TankOffer, owned, kGold, 15, pack(15), 0, {"OnPropertyUpdate"}},
        {"silver", T::BuySilver, 20, kGold, 0, 20, 20 * ShopWindow::SilverByGoldRate, {"OnPropertyUpdate"}},
        {"tank from combat", T::TankFromCombat, owned, kGold, 0, Lobby::TakeTankFromCombatPrice(15), 0,
         {"OnPropertyUpdate"}},
        {"premium 3 days", T::Premium, 3, kGold, 0, ShopWindow::premiumPrices[1], 0, {"OnPremiumInfo"}},
        {"kit item for silver", T::Consume, 5, kSilver, owned, ConsumesWindow::GetConsumeInfo(5)->silverPrice, 0, {}},
        {"kit item for gold", T::Consume, 9, kGold, owned, ConsumesWindow::GetConsumeInfo(9)->goldPrice, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.shown, 0);
        const int32_t gold = Gold(), silver = Silver();
        ClearCalls();
        IServerEmulator::Instance->SendShopBuyOperation(static_cast<int32_t>(c.type), c.id, c.currency, c.param);
        EXPECT_EQ(Gold(), gold - (c.currency == kGold ? c.shown : 0));
        EXPECT_EQ(Silver(), silver - (c.currency == kSilver ? c.shown : 0) + c.gained);
        std::vector<std::string> expected = c.before;
        expected.push_back("OnPropertyUpdate");  // the money
        expected.push_back("OnShopBuyOperationResult");
        // The handlers a message calls on its way (the property rows, the lobby's answer) are
        // left out: only the messages the emulator delivers count.
        std::vector<std::string> got;
        for (const auto& c2 : calls)
            if (c2.handler != "OnPropertyUpdate" || c2.args.size() == 3) got.push_back(c2.handler);
        EXPECT_EQ(got, expected);
        const auto answer = Calls("OnShopBuyOperationResult");
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(*answer[0].args[0].AsInt32(), 0);
        EXPECT_EQ(*answer[0].args[2].AsInt32(), c.id);
        EXPECT_EQ(*answer[0].args[4].AsInt32(), c.param);
    }
    EXPECT_EQ(Lobby::GetTankInfo(owned)->GetIntProperty(ObjectProperty::Level), 15);
    EXPECT_TRUE(Lobby::IsTankInHangar(goldTank));
    // The skills reset costs what the skills window shows.
    const int32_t gold = Gold();
    IServerEmulator::Instance->SendSkillsOperation(2, owned, 0);
    EXPECT_EQ(Gold(), gold - SkillsWindow::skillsResetCost);
    // Money never goes below 0; an item kind with no price of its own costs 1000 silver.
    SetGold(50);
    IServerEmulator::Instance->SendShopBuyOperation(static_cast<int32_t>(T::Premium), 30, kGold, 0);
    EXPECT_EQ(Gold(), 0);
    const int32_t silver = Silver();
    IServerEmulator::Instance->SendShopBuyOperation(9, 1, kSilver, 0);
    EXPECT_EQ(Silver(), silver - 1000);
}

TEST_F(ShopAnswers, PremiumDaysAddToTheRunningPremiumAndASaleAnswersWithoutMoney) {
    PlayAsNewGuest();
    // An hour of premium is running, as the emulator counts it.
    ServerEmulator::premiumEndsAt = engine::Time::RealTime() + 3600.0;
    ClearCalls();
    IServerEmulator::Instance->SendShopBuyOperation(static_cast<int32_t>(ShopItemType::Premium), 7, 1, 0);
    const auto info = Calls("OnPremiumInfo");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_NEAR(*info[0].args[1].AsInt32(), 3600 + 7 * 86400, 2);
    const int32_t silver = Silver();
    ClearCalls();
    IServerEmulator::Instance->SendShopSellOperation(static_cast<int32_t>(ShopItemType::Tank), 1001, 0);
    ASSERT_EQ(Calls("OnShopSellOperationResult").size(), 1u);
    EXPECT_EQ(Silver(), silver);
}

}  // namespace
