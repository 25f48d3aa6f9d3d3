// The emulator's purchases and sales: each purchase's property updates come before its answer,
// the price is taken in the currency the purchase names, a bought tank reaches the hangar, bought
// premium days arrive as the premium time, and silver costs the gold the shop shows.
#include "engine/scene/Time.h"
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

TEST_F(ShopAnswers, EachPurchaseChangesWhatItBoughtThenTheMoneyThenAnswers) {
    PlayAsNewGuest();
    const int32_t owned = Lobby::Instance->SelectedTank()->TemplateId();
    using T = ShopItemType;
    const struct {
        ShopItemType type;
        int32_t id, currency, param;
        int32_t gold, silver;  // the changes
        std::vector<std::string> before;  // what comes before the money and the answer
    } cases[] = {
        {T::Tank, 2001, 1, 0, -100, 0, {"OnHangarTanksList"}},
        {T::Tank, 2002, 0, 0, 0, -1000, {"OnHangarTanksList"}},
        {T::TankLevel, owned, 1, 5, -10, 0, {"OnPropertyUpdate"}},
        {T::TankOffer, owned, 0, 15, 0, -100, {"OnPropertyUpdate"}},
        {T::BuySilver, 20, 1, 0, -20, 1000, {"OnPropertyUpdate"}},
        {T::TankFromCombat, owned, 1, 0, -1, 0, {"OnPropertyUpdate"}},
        {T::Premium, 3, 1, 0, -100, 0, {"OnPremiumInfo"}},
        {T::Consume, 5, 1, owned, -100, 0, {}},
        {static_cast<T>(9), 1, 0, 0, 0, -1000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const int32_t gold = Gold(), silver = Silver();
        ClearCalls();
        IServerEmulator::Instance->SendShopBuyOperation(static_cast<int32_t>(c.type), c.id, c.currency, c.param);
        EXPECT_EQ(Gold(), gold + c.gold);
        EXPECT_EQ(Silver(), silver + c.silver);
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
    EXPECT_TRUE(Lobby::IsTankInHangar(2001));
    // Money never goes below 0.
    SetGold(50);
    IServerEmulator::Instance->SendShopBuyOperation(static_cast<int32_t>(T::Tank), 2003, 1, 0);
    EXPECT_EQ(Gold(), 0);
}

TEST_F(ShopAnswers, PremiumDaysAddToTheRunningPremiumAndASaleAnswersWithoutMoney) {
    PlayAsNewGuest();
    Lobby::SetPremiumEndTime(static_cast<float>(engine::Time::RealTime()) + 3600.f);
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
