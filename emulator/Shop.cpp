// The emulator's answers for the shop's purchases and sales of tanks, premium, silver and levels.
// A purchase changes only what the client shows: the bought item through property updates (a
// bought tank through a one-row hangar list, premium days through the premium information),
// then the price through the money convention, then the answer.
#include <algorithm>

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

// The money convention: the current amount is read from the player's bag, changed, and
// delivered as the player's property update.
void SetMoney(ObjectProperty prop, int32_t value) {
    PR::OnPropertyUpdate(ServerEmulator::selfUnitGuid, prop, Value::Int32(std::max(value, 0)));
}
int32_t Money(ObjectProperty prop) {
    ObjectInfoRef info = MainPlayer::MainPlayerInfo();
    return info ? info->GetIntProperty(prop) : 0;
}

// A new tank of the hangar's row layout: level 1, no experience, no kit, no skills.
Row NewHangarRow(int32_t templateId) {
    return {I(templateId), I(0), I(0), I(0), I(0), I(0), I(1), I(0), I(1000), I(0), Value::Null(), I(0),
            Value::Float(0.f), I(0), Value::Float(0.f), I(0), I(0), I(0), I(0), I(100)};
}

}  // namespace

bool ServerEmulator::DeliverShop(const std::string&, const std::vector<Value>&) { return false; }

void ServerEmulator::SendShopBuyOperation(int32_t itemType, int32_t id, int32_t currencyType, int32_t param) {
    int32_t unit = 100;
    switch (static_cast<ShopItemType>(itemType)) {
        case ShopItemType::TankLevel:
        case ShopItemType::TankOffer:
            PR::OnPropertyUpdate(id, 1,
                                 Rows{Prop(ObjectProperty::Experience, 10), Prop(ObjectProperty::LevelExperience, 1000),
                                      Prop(ObjectProperty::Level, param), Prop(ObjectProperty::SkillPoints, 10)});
            unit = 10;
            break;
        case ShopItemType::BuySilver:
            // n gold buy n times the lobby's silver per gold, and cost the n gold the shop shows.
            SetMoney(ObjectProperty::Silver, Money(ObjectProperty::Silver) + id * 50);
            unit = id;
            break;
        case ShopItemType::TankFromCombat:
            PR::OnPropertyUpdate(id, 1, Rows{Prop(ObjectProperty::State, 0)});
            unit = 1;
            break;
        case ShopItemType::Tank: {
            // The bought tank joins the hangar before the answer, as a server's hangar list would.
            const Rows hangar = {NewHangarRow(id)};
            PR::OnHangarTanksList(&hangar);
            break;
        }
        case ShopItemType::Premium: {
            const float now = static_cast<float>(engine::Time::RealTime());
            const int32_t left = Lobby::premiumEndTime > now ? static_cast<int32_t>(Lobby::premiumEndTime - now) : 0;
            PR::OnPremiumInfo(&premiumPrices(), left + id * kSecondsPerDay);
            break;
        }
        default: break;
    }
    if (currencyType != 0) SetMoney(ObjectProperty::Gold, Money(ObjectProperty::Gold) - unit);
    else SetMoney(ObjectProperty::Silver, Money(ObjectProperty::Silver) - 10 * unit);
    PR::OnShopBuyOperationResult(0, itemType, id, currencyType, param);
}

void ServerEmulator::SendShopSellOperation(int32_t itemType, int32_t id, int32_t param) {
    PR::OnShopSellOperationResult(0, itemType, id, param);
}
