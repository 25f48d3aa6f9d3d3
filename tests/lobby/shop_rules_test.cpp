// The shop's rules on their own: the price of taking a tank out of a battle, the tank info
// card's stat lines, the level packs' discount, the card's damage text and the grant of premium.
#include <gtest/gtest.h>

#include "engine/scene/Time.h"
#include "lobby/Lobby.h"
#include "lobby/TankInfoWindow.h"
#include "lobby/TankOfferWindow.h"
#include "lobby/TanksShopItem.h"

namespace {

using engine::peer::Value;

// Checks the shop's calculations by calling static functions directly, with no scene or emulator,
// and comparing the results with tables of inputs and expected values. The battle price reads its
// base and step from static fields of Lobby, so each row sets both before the call. The stat lines
// read an ObjectInfo that is filled first, and the discount and damage text take plain numbers.
TEST(ShopRules, TakingATankOutOfABattleCostsTheBasePricePerStepOfLevels) {
    const struct {
        // The price is the base times the number of steps begun: with base 10 and step 5, levels 1
        // to 5 cost 10, level 6 costs 20 and level 11 costs 30. A step of 0 or less charges the
        // base once. At the limit, 1073741823 * 2 still fits, while 1073741824 * 2 is one too many
        // and is held at INT32_MAX.
        int32_t base, step, level, price;
    } cases[] = {
        {10, 5, 1, 10}, {10, 5, 5, 10}, {10, 5, 6, 20}, {10, 5, 10, 20}, {10, 5, 11, 30},
        {10, 0, 1, 10}, {10, 0, 40, 10}, {10, -1, 40, 10}, {7, 1, 3, 21},
        // Server values whose product leaves 32 bits: held at the largest price, never wrapped.
        {2000000000, 1, 3, INT32_MAX}, {INT32_MAX, 1, INT32_MAX, INT32_MAX}, {1073741824, 1, 2, INT32_MAX},
        {1073741823, 1, 2, 2147483646},
    };
    for (const auto& c : cases) {
        Lobby::tankFromCombatPrice = c.base;
        Lobby::tankFromCombatLevelStep = c.step;
        EXPECT_EQ(Lobby::TakeTankFromCombatPrice(c.level), c.price) << c.base << " " << c.step << " " << c.level;
    }
}

TEST(ShopRules, AStatLineShowsTheBonusesInGreenRoundedHalfToEven) {
    const struct {
        ObjectProperty stat;
        // b0 is the base value, or the minimum for Damage; b1 is the maximum and is used by Damage
        // alone. The flat bonus is added before the percentage: (14 + 2) * 1.1 = 17.6 gives 18,
        // whereas 14 * 1.1 + 2 = 17.4 would give 17. Halves go to the even number: 12.5 becomes 12
        // and 13.5 becomes 14.
        int32_t b0, b1, flat;
        float pct;
        const char* text;
    } cases[] = {
        {ObjectProperty::Damage, 10, 14, 2, 10.f, "10-14([00ff00]13-18[-])"},
        {ObjectProperty::Damage, 10, 14, 2, 0.f, "10-14([00ff00]12-16[-])"},
        {ObjectProperty::Damage, 10, 14, 0, 0.f, "10-14"},
        {ObjectProperty::Damage, 12, 12, 0, 0.f, "12"},
        {ObjectProperty::Damage, 12, 12, 3, 0.f, "12([00ff00]15[-])"},
        {ObjectProperty::Damage, 10, 14, 2, -20.f, "10-14([00ff00]12-16[-])"},  // a negative percent counts as none
        {ObjectProperty::Health, 100, 0, 0, 5.f, "100([00ff00]105[-])"},
        {ObjectProperty::Health, 10, 0, 0, 25.f, "10([00ff00]12[-])"},
        {ObjectProperty::Health, 9, 0, 0, 50.f, "9([00ff00]14[-])"},
        {ObjectProperty::Speed, 3, 0, 1, 0.f, "3([00ff00]4[-])"},
        {ObjectProperty::ShootRange, 18, 0, 0, 0.f, "18"},
    };
    for (const auto& c : cases) {
        // A new object for each row, so that no bonus from an earlier row is carried over.
        ObjectInfoRef t = ObjectInfo::Create();
        switch (c.stat) {
            case ObjectProperty::Damage:
                t->SetProperty(ObjectProperty::MinDamage, Value::Int32(c.b0));
                t->SetProperty(ObjectProperty::MaxDamage, Value::Int32(c.b1));
                t->SetProperty(ObjectProperty::BonusDamage, Value::Int32(c.flat));
                t->SetProperty(ObjectProperty::BonusDamagePct, Value::Float(c.pct));
                break;
            case ObjectProperty::Health:
                t->SetProperty(ObjectProperty::MaxHealth, Value::Int32(c.b0));
                t->SetProperty(ObjectProperty::BonusHealth, Value::Int32(c.flat));
                t->SetProperty(ObjectProperty::BonusHealthPct, Value::Float(c.pct));
                break;
            case ObjectProperty::Speed:
                t->SetProperty(ObjectProperty::Speed, Value::Int32(c.b0));
                t->SetProperty(ObjectProperty::BonusSpeed, Value::Int32(c.flat));
                break;
            // Here the property named by the row is its own base value and no bonus is set, so the
            // line is the bare number.
            default:
                t->SetProperty(c.stat, Value::Int32(c.b0));
                break;
        }
        EXPECT_EQ(TankInfoWindow::tankInfoLineStr(*t, c.stat), c.text) << c.text;
    }
    // A property that is no stat line gives an empty text.
    EXPECT_EQ(TankInfoWindow::tankInfoLineStr(*ObjectInfo::Create(), ObjectProperty::Gold), "");
}

TEST(ShopRules, APacksDiscountIsCutTowardZeroAndNeedsAnOldPrice) {
    const struct {
        int32_t price, oldPrice;
        // Empty when the old price is not positive, which differs from 0, the result for equal
        // prices. For 250 against 540 it is 290 * 100 / 540 = 53.7, cut to 53; a price above the
        // old one gives a negative discount.
        std::optional<int32_t> discount;
    } cases[] = {{250, 540, 53}, {600, 1340, 55}, {1100, 2640, 58}, {100, 100, 0},
                 {150, 100, -50}, {250, 0, std::nullopt}, {250, -5, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(TankOfferWindow::Discount(c.price, c.oldPrice), c.discount) << c.price << "/" << c.oldPrice;
}

TEST(ShopRules, ACardShowsOneDamageNumberWhenMinAndMaxAgree) {
    EXPECT_EQ(TanksShopItem::DamageText(20, 20), "20");
    EXPECT_EQ(TanksShopItem::DamageText(20, 45), "20-45");
}

}  // namespace
