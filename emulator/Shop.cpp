// The emulator's answers for the shop's purchases and sales of tanks, premium, silver and levels.
// A purchase changes only what the client shows: the bought item through property updates (a
// bought tank through a one-row hangar list, premium days through the premium information),
// then the price through the money convention, then the answer.
#include <algorithm>
#include <iterator>

#include "emulator/ServerEmulator.h"
#include "engine/scene/Time.h"
#include "lobby/Lobby.h"
#include "lobby/ShopItemType.h"
#include "net/MainPlayer.h"
#include "net/PacketsReceiver.h"

namespace {

using Value = engine::peer::Value;
using Row = engine::peer::Row;
using Rows = std::vector<Row>;
using PR = PacketsReceiver;

Value I(int32_t v) { return Value::Int32(v); }
Row Prop(ObjectProperty p, int32_t v) { return {I(static_cast<int32_t>(p)), I(v)}; }

constexpr int32_t kSecondsPerDay = 86400;

}  // namespace

ServerEmulator::Row ServerEmulator::NewHangarRow(int32_t templateId) {
    return {I(templateId), I(0), I(0), I(0), I(0), I(0), I(1), I(0), I(1000), I(0), Value::Null(), I(0),
            Value::Float(0.f), I(0), Value::Float(0.f), I(0), I(0), I(0), I(0), I(kLevelupPrice)};
}

bool ServerEmulator::DeliverShop(const std::string&, const std::vector<Value>&) { return false; }

void ServerEmulator::SendShopBuyOperation(int32_t itemType, int32_t id, int32_t currencyType, int32_t param) {
    const bool gold = currencyType != 0;
    // What the screens showed for the item; kinds the emulator sent no price for cost 100 gold
    // or 1000 silver.
    Price price{100, 1000};
    auto listed = [&](const std::map<int32_t, Price>& book) {
        if (auto it = book.find(id); it != book.end()) price = it->second;
    };
    switch (static_cast<ShopItemType>(itemType)) {
        case ShopItemType::TankLevel:
        case ShopItemType::TankOffer: {
            PR::OnPropertyUpdate(id, 1,
                                 Rows{Prop(ObjectProperty::Experience, 10), Prop(ObjectProperty::LevelExperience, 1000),
                                      Prop(ObjectProperty::Level, param), Prop(ObjectProperty::SkillPoints, 10)});
            // One level costs the tank's level-up price; an offer costs its pack of the price set.
            int32_t cost = kLevelupPrice;
            if (static_cast<ShopItemType>(itemType) == ShopItemType::TankOffer) {
                const auto pack = levelPackPrices().find(param);
                cost = pack != levelPackPrices().end() ? pack->second : kLevelupPrice;
            }
            price = {cost, cost};
            break;
        }
        case ShopItemType::BuySilver:
            // n gold buy n times the rate the shop shows, and cost the n gold.
            AddMoney(ObjectProperty::Silver, id * kSilverByGoldRate);
            price = {id, id};
            break;
        case ShopItemType::TankFromCombat: {
            // The lobby's price: the base price once more for every level step the tank has made.
            const ObjectInfoRef tank = Lobby::GetTankInfo(id);
            const int32_t level = tank ? std::max(tank->GetIntProperty(ObjectProperty::Level), 1) : 1;
            const int32_t cost = kTankFromCombatBasePrice * ((level - 1) / kTankFromCombatLevelStep + 1);
            PR::OnPropertyUpdate(id, 1, Rows{Prop(ObjectProperty::State, 0)});
            price = {cost, cost};
            break;
        }
        case ShopItemType::Tank: {
            listed(tankPrices());
            // The bought tank joins the hangar before the answer, as a server's hangar list would.
            const Rows hangar = {NewHangarRow(id)};
            PR::OnHangarTanksList(&hangar);
            break;
        }
        case ShopItemType::Consume: listed(consumePrices()); break;
        case ShopItemType::Premium: {
            static constexpr int32_t kDays[] = {1, 3, 7, 14, 30};
            const auto& prices = premiumPrices();
            for (size_t i = 0; i < std::size(kDays) && i < prices.size(); ++i)
                if (kDays[i] == id) price.gold = prices[i];
            premiumEndsAt = engine::Time::RealTime() + PremiumSecondsLeft() + static_cast<double>(id) * kSecondsPerDay;
            PR::OnPremiumInfo(&prices, PremiumSecondsLeft());
            break;
        }
        default: break;
    }
    // A price below 0 (not sold in that currency) takes nothing.
    const ObjectProperty currency = gold ? ObjectProperty::Gold : ObjectProperty::Silver;
    AddMoney(currency, -std::max(gold ? price.gold : price.silver, 0));
    PR::OnShopBuyOperationResult(0, itemType, id, currencyType, param);
}

void ServerEmulator::SendShopSellOperation(int32_t itemType, int32_t id, int32_t param) {
    PR::OnShopSellOperationResult(0, itemType, id, param);
}
