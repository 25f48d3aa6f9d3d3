// The damage estimate, the ammunition, the shop and consumables, the capture-base panel and the
// abilities allies share, driven through the battle's messages.
#include <gtest/gtest.h>

#include "battle/DamageEstimate.h"
#include "core/TextThemeController.h"
#include "core/TooltipController.h"
#include "engine/render/Skin.h"
#include "engine/system/Application.h"
#include "engine/testing/LogCapture.h"
#include "core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "tests/battle/OrdersFixture.h"

namespace orders {
namespace {

// Each coefficient counts only when its flag is set, and the fraction is dropped after each
// multiplication, not once at the end. For 5 with two coefficients of 1.5, 7.5 is cut to 7 and
// 10.5 to 10, where a single cut of 11.25 would give 11. A small result may become 0: 3 x 0.3 =
// 0.9 gives 0.
TEST(DamageEstimateRule, CoefficientsMultiplyInSinglePrecisionAndCutTowardsZero) {
    struct Case {
        int32_t minDamage;
        float objectX, heavy;
        bool isObjectX, isHeavy;
        int32_t expected;
    };
    for (Case c : {Case{7, 1.f, 1.5f, false, true, 10}, Case{5, 1.5f, 1.5f, true, true, 10},
                   Case{20, 0.5f, 3.f, true, false, 10}, Case{20, 0.5f, 3.f, false, false, 20},
                   Case{3, 0.3f, 1.f, true, false, 0}, Case{10, 1.f, 0.1f, false, true, 1}}) {
        EXPECT_EQ(DamageEstimate::ShotDamage(c.minDamage, c.objectX, c.heavy, c.isObjectX, c.isHeavy), c.expected)
            << c.minDamage << " " << c.objectX << " " << c.heavy;
    }
}

const Point kA(4, 4), kB(6, 4);

// The estimate on a tank is a sum of parts, one per attacker, and each part can be taken back
// without disturbing the others. The steps below run on one battle and build on each other, so the
// expected numbers depend on their order.
TEST_F(OrdersTest, TheEstimateAddsEveryAttackerAndShowsOnTheEnemyBar) {
    Open();
    Set(kEnemy2, ObjectProperty::Class, 3);
    // This coefficient is set on the shooter, while the class that triggers it is set on the
    // target, so the same shell is worth 20 on one enemy and 30 on the other.
    UnitOf(kSelf)->Info()->SetProperty(ObjectProperty::Damage2HeavyCoef, Value::Float(1.5f));
    StartRound(1);
    Unit* foe = UnitOf(kEnemy);
    Tap(kA);
    // The estimate itself can be read directly after the tap, but the bar is compared only after
    // running the battle on.
    Run();
    EXPECT_EQ(foe->EstimatedDamage(), 20);
    // The expected bar shows what would remain after the hit: 200 health less 20 leaves 180 of
    // 200.
    EXPECT_FLOAT_EQ(foe->expectedDmgBarGO->FillAmount(), 180.f / 200.f);
    EXPECT_EQ(foe->healthBarGO->Color(), Unit::estimateDmgHitColor);
    // The ally's shot on the same tank adds its own part.
    Play(Event("ShowShootMarker", {L(kAlly), kA, I(0), I(0)}));
    EXPECT_EQ(foe->EstimatedDamage(), 40);
    // High explosive on the empty cell between both enemies reaches both (splash 1).
    B().OnBulletChanged(2);
    Tap(Point(5, 4));
    // The second own shot adds to the first instead of replacing it: 20 from the first tap, 20
    // from the ally and 20 from the splash.
    EXPECT_EQ(foe->EstimatedDamage(), 60);
    EXPECT_EQ(UnitOf(kEnemy2)->EstimatedDamage(), 30);  // 20 x 1.5 against the heavy one
    // Withdrawing the own shots replaces only the own part.
    Tap(Point(3, 9));
    // Both own parts go at once, 60 - 40 = 20, and what stays is the ally's shot.
    EXPECT_EQ(foe->EstimatedDamage(), 20);
    EXPECT_EQ(UnitOf(kEnemy2)->EstimatedDamage(), 0);
    // A dead ally's part is taken back.
    Set(kAlly, ObjectProperty::Health, 0);
    EXPECT_EQ(foe->EstimatedDamage(), 0);
    Run();
    // With no estimate left the two bars must coincide, otherwise the tank would still look
    // threatened.
    EXPECT_FLOAT_EQ(foe->expectedDmgBarGO->FillAmount(), foe->healthBarGO->FillAmount());
    // Enough to kill turns the bar black.
    Set(kSelf, ObjectProperty::MinDamageMod, 250);
    // Back to kind 0, so that the last step is a direct hit on one tank and not a splash.
    B().OnBulletChanged(0);
    Tap(kA);
    Run();
    EXPECT_EQ(foe->healthBarGO->Color(), Unit::estimateDmgKillColor);
    // 250 damage against 200 health would leave -50, and the bar stops at empty.
    EXPECT_FLOAT_EQ(foe->expectedDmgBarGO->FillAmount(), 0.f);
}

// ---- ammunition ----

engine::ui::Label* CountLabel(Battlefield& b, int k) { return b.bulletsLbl[static_cast<size_t>(k)].Get(); }

// A count of -1 means unlimited. It is written as an 8 turned by 90 degrees, which reads as an
// infinity sign, and has its own colour. A count of 0 is shown in red, and choosing that kind
// leaves the current one in place.
TEST_F(OrdersTest, ShellCountsShowTheirLabelsAndAnEmptyKindCannotBeChosen) {
    Open({-1, 0, 3});
    EXPECT_EQ(CountLabel(B(), 0)->Text(), "8");
    EXPECT_FLOAT_EQ(CountLabel(B(), 0)->GetTransform().LocalEulerAngles().z, 90.f);
    EXPECT_EQ(CountLabel(B(), 0)->Color(), TextThemeController::GetColorTheme(TextColorTheme::Yellow));
    EXPECT_EQ(CountLabel(B(), 1)->Text(), "0");
    EXPECT_EQ(CountLabel(B(), 1)->Color(), TextThemeController::GetColorTheme(TextColorTheme::RedText));
    EXPECT_EQ(CountLabel(B(), 2)->Text(), "3");
    B().OnBulletChanged(1);
    EXPECT_EQ(B().currentBulletType, 0);

    // The first row of the list holds the shell counts by kind and replaces those the battle was
    // opened with.
    Play(Event("ItemsList", {Value::MakeRowArray({Ints({0, -1, 2})})}));
    auto* add1 = Helper::FindChild(Helper::FindChild(B().bulletsPanelGO.Get(), "Bullet_1"), "Add_bullet");
    auto* add2 = Helper::FindChild(Helper::FindChild(B().bulletsPanelGO.Get(), "Bullet_2"), "Add_bullet");
    // Kind 1 is now unlimited, so there is nothing to buy. Kind 2 has a finite count of 2 and can
    // still be topped up.
    EXPECT_FALSE(add1->GetComponent<engine::ui::Button>()->IsEnabled());
    EXPECT_TRUE(add2->GetComponent<engine::ui::Button>()->IsEnabled());
}

// An unlimited kind wins even over an earlier one with shells left: {3, 2, -1} chooses 2. Without
// one, the lowest kind that has shells is taken, even if the current kind has some too: {1, 4, 2}
// moves from 1 to 0. If all are empty the current choice stays.
TEST_F(OrdersTest, TheSuitableKindIsUnlimitedFirstThenAnyLeftInOrder) {
    struct Case {
        std::vector<int32_t> shells;
        int32_t before, chosen;
    };
    Open();
    for (const Case& c : {Case{{0, 2, 0}, 0, 1}, Case{{0, 0, 0}, 2, 2}, Case{{3, 2, -1}, 0, 2}, Case{{1, 4, 2}, 1, 0}}) {
        // The counts and the current kind are written directly, so that each case starts from
        // exactly this state and not from what the previous one chose.
        B().bulletsLeft = {c.shells[0], c.shells[1], c.shells[2]};
        B().currentBulletType = c.before;
        B().detectSuitableBulletsType();
        EXPECT_EQ(B().currentBulletType, c.chosen);
    }
}

// Two counts are kept apart here: itemsList holds what the tank owns, and bulletsLeft what remains
// after the shots already planned. A purchase has to raise both by the same amount, or the planned
// shot would be handed back or charged twice.
TEST_F(OrdersTest, PurchasesChangeCountsOnlyWhenApprovedAndKeepThePlannedShots) {
    Open({0, 2, 0});
    // The first row carries the shell prices by kind, and the second those of the shop items.
    Play(Event("CombatConstants", {Value::MakeRowArray({Ints({0, 30, 50}), Ints({5, 6, 7})}),
                                   Value::Int32Array({3, 3, 1, 1}), L(kBattle), I(2)}));
    // Each buy button carries the price of one shell of its kind.
    for (auto [kind, price] : {std::pair{1, "30"}, std::pair{2, "50"}}) {
        engine::GameObject* add = Helper::FindChild(
            Helper::FindChild(B().bulletsPanelGO.Get(), "Bullet_" + std::to_string(kind)), "Add_bullet");
        engine::GameObject* label = Helper::FindChild(add, "Price");
        // A missing label ends the test here, since the next line reads through the pointer.
        ASSERT_NE(label, nullptr) << kind;
        EXPECT_EQ(label->GetComponent<engine::ui::Label>()->Text(), price);
        EXPECT_TRUE(label->ActiveInHierarchy());
    }
    Set(kSelf, ObjectProperty::Money, 100);
    StartRound(1);
    Tap(kA);  // one light shot planned
    // Kind 1 is the only one in stock. Of its 2 shells one is planned, which leaves 1.
    EXPECT_EQ(B().bulletsLeft[1], 1);
    // Setting up and tapping may have sent requests of their own. The list is emptied so that the
    // exact comparison below sees only the purchase.
    server.calls.clear();
    B().OnBuyBulletBtnClick(1);
    EXPECT_EQ(server.calls, std::vector<std::string>{"BuyOperation(1,1)"});
    // Controls stay locked from the request until its answer, which keeps a second purchase from
    // being started in between. A refusal has to release them as well.
    EXPECT_TRUE(SceneManager::LockControls());
    // The capture has to exist before the answer is played, because the error is logged while that
    // answer is handled.
    engine::testing::LogCapture log;
    // A non-zero code is a refusal. The rest of the answer repeats the item and the count, and
    // neither of the two counts may change.
    Play(Response("BuyOperation", 3, {I(1), I(1)}));
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_EQ(B().itemsList[0][1], 2);
    EXPECT_EQ(B().bulletsLeft[1], 1);
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "can't buy item: code=3 id=1 count=1"));
    B().OnBuyBulletBtnClick(1);
    Play(Response("BuyOperation", 0, {I(1), I(1)}));
    EXPECT_EQ(B().itemsList[0][1], 3);
    // Owned 3 less the one planned gives 2. The label shows this remainder, not the 3 owned.
    EXPECT_EQ(B().bulletsLeft[1], 2);
    EXPECT_EQ(CountLabel(B(), 1)->Text(), "2");
    // Too little money: a notice, no request.
    Set(kSelf, ObjectProperty::Money, 10);
    server.calls.clear();
    B().OnBuyBulletBtnClick(2);
    // Kind 2 costs 50 and only 10 is left, so the request is held back on the client.
    EXPECT_TRUE(server.calls.empty());
}

TEST_F(OrdersTest, ShopItemsFollowPricesMoneyAndPurchases) {
    Open();
    // Only three shop prices are sent, which leaves the fourth item without one.
    Play(Event("CombatConstants", {Value::MakeRowArray({Ints({0, 30, 50}), Ints({40, 80, 500})}),
                                   Value::Int32Array({3, 3, 1, 1}), L(kBattle), I(2)}));
    Set(kSelf, ObjectProperty::Money, 100);
    // The second row tells which shop items are already bought, by position. The empty first row
    // keeps it in its place.
    Play(Event("ItemsList", {Value::MakeRowArray({Row{}, Ints({0, 1, 0})})}));
    auto item = [&](int i) { return B().shopItems[static_cast<size_t>(i)].first.Get(); };
    auto price = [&](int i) { return Helper::FindChild(item(i)->GetGameObject(), "Price"); };
    EXPECT_EQ(price(0)->GetComponent<engine::ui::Label>()->Text(), "40");
    EXPECT_TRUE(item(0)->IsEnabled());
    EXPECT_FALSE(item(1)->IsEnabled());  // bought
    // A bought item has no use for a price, so the label is switched off as well as the button.
    EXPECT_FALSE(price(1)->ActiveSelf());
    EXPECT_FALSE(item(2)->IsEnabled());  // dearer than the money
    auto* cooldown = Helper::FindChild(item(2)->GetGameObject(), "cooldown")->GetComponent<engine::ui::Sprite>();
    // The cover shows the share of the price still missing: 1 - 100 / 500 = 0.8.
    EXPECT_FLOAT_EQ(cooldown->FillAmount(), 0.8f);
    EXPECT_EQ(price(3)->GetComponent<engine::ui::Label>()->Text(), "");  // no price came for it
    StartRound(1);
    server.calls.clear();
    // Shop items are numbered from 100 in requests and answers, so 100 is the item at index 0.
    // Shells use their bare kind in the same operation.
    B().OnShopItemClick(100);
    Play(Response("BuyOperation", 0, {I(100), I(1)}));
    // Comparing the whole list after the answer also shows that the approval sends nothing
    // further.
    EXPECT_EQ(server.calls, std::vector<std::string>{"BuyOperation(100,1)"});
    EXPECT_TRUE(B().shopItems[0].second);
    EXPECT_TRUE(Helper::FindChild(item(0)->GetGameObject(), "Checkmark")->ActiveSelf());
}

// Each consumable is checked in the two places where its picture is chosen, the slot and the mark
// over the tank. A sprite name that its atlas lacks would otherwise go unnoticed until somebody
// looked at the screen.
TEST_F(OrdersTest, EveryConsumableInASlotOrOverATankShowsAPictureOfItsAtlas) {
    Open();
    StartRound(1);
    Unit* self = UnitOf(kSelf);
    for (int32_t t = 1; t <= 14; ++t) {
        SCOPED_TRACE(t);
        // Consumables are the third row, one entry per slot. The other two slots stay at 0, which
        // means empty.
        Play(Event("ItemsList", {Value::MakeRowArray({Row{}, Row{}, Ints({t, 0, 0})})}));
        auto* icon = Helper::FindChild(Helper::FindChild(B().bulletsPanelGO.Get(), "ConsumeItem_0"), "icon")
                         ->GetComponent<engine::ui::Sprite>();
        EXPECT_TRUE(icon->GetGameObject()->ActiveSelf());
        EXPECT_TRUE(engine::render::Skin::Has(icon->Atlas(), icon->SpriteName())) << icon->Atlas() << "/" << icon->SpriteName();
        // The same consumable used by the tank shows over its bar.
        self->OnNotificationImpl(6, {t});
    }
    // The marks of all fourteen uses are looked through together. Other sprites of the tank's
    // interface are passed over by name.
    for (auto* sprite : self->unitGUI->GetComponentsInChildren<engine::ui::Sprite>(true)) {
        if (sprite->GetGameObject()->Name() != "BuffIcon") continue;
        EXPECT_TRUE(engine::render::Skin::Has(sprite->Atlas(), sprite->SpriteName()))
            << sprite->Atlas() << "/" << sprite->SpriteName();
    }
}

TEST_F(OrdersTest, AnEstimateBelowZeroIsIgnoredAndKeepsItsValue) {
    Open();
    StartRound(1);
    Unit* foe = UnitOf(kEnemy);
    Tap(kA);
    // The 20 is asserted first because the case rests on it: taking back 20 from the 5 set below
    // would give -15.
    ASSERT_EQ(foe->EstimatedDamage(), 20);
    // An estimate lowered meanwhile (below what is taken back) keeps its value when the shot is
    // withdrawn, rather than dropping to a made-up 0.
    foe->SetEstimatedDamage(5);
    Tap(Point(3, 9));
    EXPECT_EQ(foe->EstimatedDamage(), 5);
    // A negative number given directly meets the same rule, and the 5 stays.
    foe->SetEstimatedDamage(-3);
    EXPECT_EQ(foe->EstimatedDamage(), 5);
}

// When several tanks stand on one cell, a shot at it counts on a single one of them, the one
// created first, even if that one is already a wreck. The others must stay at 0.
TEST_F(OrdersTest, TheTankAShotCountsOnIsTheFirstCreatedOnItsCell) {
    Open();
    StartRound(1);
    struct Case {
        Point cell;
        std::vector<int64_t> created;  // in this order, each on a cell of its own
        bool firstIsWreck;
    };
    // Rising, falling and mixed guids, driven onto the cell last created first, so that neither
    // the guid, the table's order nor the order of arrival can stand in for the order of creation.
    int staged = 0;
    for (const Case& c : {Case{Point(5, 6), {700, 701, 702}, false}, Case{Point(6, 6), {712, 711, 710}, false},
                          Case{Point(4, 6), {721, 723, 720, 722}, false}, Case{Point(5, 5), {733, 731, 732}, true}}) {
        SCOPED_TRACE(c.cell.ToString());
        for (int64_t guid : c.created) {
            // Every tank starts on a cell of its own, counted along rows of twelve. The cases
            // create 13 in all, so the last one starts at (0, 1).
            Play(Event("CreateOther", {Point(staged % 12, staged / 12), Tank(guid, "Foe", 1, 2)}));
            ++staged;
        }
        if (c.firstIsWreck) Set(c.created.front(), ObjectProperty::Health, 0);  // a wreck still counts
        // Walking the list backwards makes the first created tank the last to arrive. Picking the
        // earliest arrival would therefore give a different tank and fail.
        for (auto g = c.created.rbegin(); g != c.created.rend(); ++g) battle->map->MoveObject(UnitOf(*g), c.cell);
        // This makes sure that the tanks really share the cell, since otherwise the single
        // estimate would prove nothing.
        for (int64_t guid : c.created) ASSERT_EQ(UnitOf(guid)->MapPosition(), c.cell) << guid;
        Tap(c.cell);
        // One own order is there before the tap, and the shot makes two. The check for 1 after the
        // withdrawal confirms that the next case starts from the same place.
        ASSERT_EQ(Own().size(), 2u);
        for (int64_t guid : c.created) {
            EXPECT_EQ(UnitOf(guid)->EstimatedDamage(), guid == c.created.front() ? 20 : 0) << guid;
        }
        Tap(Point(3, 9));  // the own cell: the shot withdrawn before the next case
        ASSERT_EQ(Own().size(), 1u);
    }
}

TEST_F(OrdersTest, ThePremiumConsumableAndTheSlotsFollowTheItemsList) {
    Open();
    engine::GameObject* premium = B().premiumConsumeGO.Get();
    // The premium consumable is the fourth row, a type with its parameter. Type -1 hides the whole
    // widget, 0 shows it without a picture, and a real type shows its picture.
    auto premiumList = [&](int32_t type, int32_t param) {
        Play(Event("ItemsList", {Value::MakeRowArray({Row{}, Row{}, Row{}, Ints({type, param})})}));
    };
    premiumList(-1, 4);
    EXPECT_FALSE(premium->ActiveSelf());
    premiumList(0, 4);
    EXPECT_TRUE(premium->ActiveSelf());
    EXPECT_FALSE(Helper::FindChild(premium, "icon")->ActiveSelf());
    premiumList(3, 2);
    auto* icon = Helper::FindChild(premium, "icon")->GetComponent<engine::ui::Sprite>();
    EXPECT_TRUE(icon->GetGameObject()->ActiveSelf());
    EXPECT_EQ(icon->SpriteName(), "icon_200_tool_big");
    auto* tip = Helper::FindChild(premium, "PremiumConsumeItem")->GetComponent<TooltipController>();
    ASSERT_NE(tip, nullptr);
    // The parameter ends up in the tooltip: the localized text is filled in with the 2 sent above.
    EXPECT_EQ(tip->tipString, Log::FormatArgs(engine::ui::Localization::Get("NotificationText_3"), 2));

    // Two slots with one template: a use empties the first of them.
    Play(Event("ItemsList", {Value::MakeRowArray({Row{}, Row{}, Ints({7, 0, 7})})}));
    StartRound(1);
    server.calls.clear();
    B().OnConsumeItemClick(2);
    // The request names the template found in the clicked slot, not the slot. The answer therefore
    // cannot tell two equal slots apart.
    EXPECT_EQ(server.calls, std::vector<std::string>{"UseConsume(7)"});
    Play(Response("UseConsume", 0, {I(7), I(1)}));
    // The stored list has no shop row, so the consumables sent as row 2 are kept at index 1 and
    // the premium one at index 2. Slot 2 was clicked, yet slot 0 is emptied, being the first with
    // template 7.
    EXPECT_EQ(B().itemsList[1], (std::vector<int32_t>{0, 0, 7}));
    engine::testing::LogCapture log;
    // No slot holds template 9, so the answer is reported in the log.
    Play(Response("UseConsume", 0, {I(9), I(1)}));
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "can't find consume item with consumeTemplate=9"));
    // The id 1000 refers to the premium consumable, whose stored type must be 0 afterwards.
    Play(Response("UseConsume", 0, {I(1000), I(1)}));
    EXPECT_EQ(B().itemsList[2][0], 0);
}

// ---- capture bases, characteristics, shared abilities ----

int Children(engine::GameObject* parent, std::string_view prefix) {
    int n = 0;
    for (engine::Transform* c : Helper::FindChild(parent, "BasePoints")->GetTransform().Children()) {
        engine::GameObject* go = c->GetGameObject();
        // Rebuilding a panel can leave the old points in the hierarchy, marked for destruction.
        // Counting them would mix two layouts.
        if (!go->IsDestroyPending() && go->Name().starts_with(prefix)) ++n;
    }
    return n;
}

// A panel's position depends on the screen's proportions, and the place of its points on how many
// there are. The number needed comes from the server, so an absurd 5000 may create no more than
// 100 objects.
TEST_F(OrdersTest, BasePanelsAreLaidOutByScreenShapeAndBoundedInPoints) {
    struct Case {
        int width, height, needed;
        float ownX, firstPointX;
        int points, delimiters;
    };
    Open();
    for (Case c : {Case{1280, 720, 20, -210.f, 14 * 45.f - 322.5f, 20, 2},
                   Case{1024, 768, 10, -150.f, 9 * 45.f - 207.5f, 10, 1}, Case{1280, 720, 5000, -210.f, 0.f, 100, 0}}) {
        SCOPED_TRACE(c.needed);
        // The size has to be set before the panel is shown, because the layout is worked out at
        // that moment.
        engine::Application::SetScreenSize(c.width, c.height);
        (*B().captureBaseInfo)[0][2] = c.needed;
        engine::GameObject* panel = B().selfBaseInfo.Get();
        B().showCaptureBaseGUI(panel, 0);
        EXPECT_TRUE(panel->ActiveSelf());
        EXPECT_FLOAT_EQ(panel->GetTransform().LocalPosition().x, c.ownX);
        EXPECT_EQ(Children(panel, "basePoint_"), c.points);
        // The bounded case is checked by its number of points alone. Its delimiters and first
        // position are not compared.
        if (c.needed <= 20) {
            EXPECT_EQ(Children(panel, "basePointsDelimiter"), c.delimiters);
            EXPECT_FLOAT_EQ(Helper::FindChild(panel, "basePoint_1")->GetTransform().LocalPosition().x, c.firstPointX);
        }
        // Running on between the cases lets the replaced points go before the next panel is
        // searched by name.
        Run();
    }
    // Captured points light their lamps, and out-of-range counts are bounded.
    (*B().captureBaseInfo)[1][2] = 3;
    B().showCaptureBaseGUI(B().enemyBaseInfo.Get(), 1);
    B().updateCaptureBasePoints(B().enemyBaseInfo.Get(), 1, 99);
    // In an entry of captureBaseInfo, index 1 is the number captured and index 2 the number
    // needed. The reported 99 is cut to the 3 needed, which also keeps the lamp lookup within the
    // points that exist.
    EXPECT_EQ((*B().captureBaseInfo)[1][1], 3);
    auto* lamp = Helper::FindChild(B().enemyBaseInfo.Get(), "basePoint_3")->GetComponent<engine::ui::Sprite>();
    EXPECT_EQ(lamp->SpriteName(), "lamp_on");
    (*B().captureBaseInfo)[1][2] = 0;
    // With no points needed there is no base to capture, and showing the panel hides it.
    B().showCaptureBaseGUI(B().enemyBaseInfo.Get(), 1);
    EXPECT_FALSE(B().enemyBaseInfo->ActiveSelf());
}

TEST_F(OrdersTest, TheCaptureReportNamesProgressAndActingAbilitiesOnly) {
    Open();
    // Looks for the localized text anywhere inside a notification, because the messages carry more
    // than that text, such as the progress.
    auto reported = [&](std::string_view key) {
        for (const auto& n : SceneManager::textNotificationsQueue) {
            if (n->text.find(engine::ui::Localization::Get(key)) != std::string::npos) return true;
        }
        return false;
    };
    SceneManager::textNotificationsQueue.clear();
    B().captureBaseNotification();  // nothing changed
    EXPECT_TRUE(SceneManager::textNotificationsQueue.empty());
    // Two of the three points needed are captured. The change is reported by the next call, not by
    // the update itself.
    B().updateCaptureBasePoints(B().selfBaseInfo.Get(), 0, 2);
    B().captureBaseNotification();
    ASSERT_EQ(SceneManager::textNotificationsQueue.size(), 1u);
    EXPECT_TRUE(reported("BaseCaptureNotification_SelfProgress"));
    EXPECT_NE(SceneManager::textNotificationsQueue[0]->text.find(" 2/3[-]"), std::string::npos);
    // A capturer acts from round 2 on, in the rounds its parameter names.
    SceneManager::textNotificationsQueue.clear();
    Set(kAlly, ObjectProperty::PassiveAbilityType, static_cast<int32_t>(PassiveAbilityType::CapturingBase));
    Set(kAlly, ObjectProperty::PassiveAbilityParam, 2);
    // With parameter 2, round 1 is too early and round 2 is not one of the ability's rounds, so of
    // these three only round 3 is reported.
    for (int32_t round : {1, 2, 3}) {
        B().roundNum = round;
        B().captureBaseNotification();
        EXPECT_EQ(reported("FriendlyUnitsCaptureBasePoints"), round == 3) << round;
        // A report left in the queue would be found again in the next round.
        SceneManager::textNotificationsQueue.clear();
    }
}

// The animations are sampled at chosen moments of simulated time, so the durations given to RunFor
// are part of what is tested.
TEST_F(OrdersTest, TheLampFliesInAndBlinksIntoAHigherLevelAndCapturedPointsPulse) {
    Open();
    StartRound(1);
    engine::GameObject* lamp = B().lampIcon.Get();
    engine::GameObject* holder = lamp->GetTransform().Parent()->GetGameObject();
    EXPECT_FALSE(holder->ActiveSelf());
    B().SetIntuitionLevel(0);
    battle->tw.RunFor(2.0);
    // Even level 0 brings the lamp in. After two seconds its holder has reached its resting
    // height.
    EXPECT_TRUE(holder->ActiveSelf());
    EXPECT_FLOAT_EQ(holder->GetTransform().LocalPosition().y, 477.f);
    EXPECT_EQ(lamp->GetComponent<engine::ui::Sprite>()->SpriteName(), "lamp");
    // Emptied so that the single notification counted below belongs to the rise in level.
    SceneManager::textNotificationsQueue.clear();
    B().SetIntuitionLevel(2);
    battle->tw.RunFor(0.1);
    // The new picture comes only after the blinking: 0.1 seconds in it is still the old one, and a
    // second later it has changed.
    EXPECT_EQ(lamp->GetComponent<engine::ui::Sprite>()->SpriteName(), "lamp");  // blinking
    battle->tw.RunFor(1.0);
    EXPECT_EQ(lamp->GetComponent<engine::ui::Sprite>()->SpriteName(), "lamp_fiolet");
    EXPECT_EQ(B().intuitionCode[0], 2);
    EXPECT_EQ(SceneManager::textNotificationsQueue.size(), 1u);

    B().updateCaptureBasePoints(B().selfBaseInfo.Get(), 0, 2);
    B().captureBaseNotification();
    engine::GameObject* point = Helper::FindChild(B().selfBaseInfo.Get(), "basePoint_2");
    battle->tw.RunFor(0.75);
    EXPECT_GT(point->GetTransform().LocalScale().x, 1.1f);
    battle->tw.RunFor(2.0);
    // The pulse has to end at exactly the normal size, or repeated captures would leave the points
    // enlarged.
    EXPECT_FLOAT_EQ(point->GetTransform().LocalScale().x, 1.f);
}

// Damage is built from two properties and shrinks to one number when both ends are equal, so 20
// and 20 give \"20\" and not \"20-20\". Health is read from the maximum, not from what is left.
TEST(TankInfoLine, DamageShowsItsRangeAndOtherPropertiesOneValue) {
    auto info = ObjectInfo::Create();
    info->SetProperty(ObjectProperty::MinDamageMod, engine::peer::Value::Int32(20));
    info->SetProperty(ObjectProperty::MaxDamageMod, engine::peer::Value::Int32(30));
    info->SetProperty(ObjectProperty::MaxHealth, engine::peer::Value::Int32(400));
    EXPECT_EQ(Battlefield::tankInfoLineStr(*info, ObjectProperty::Damage), "20-30");
    EXPECT_EQ(Battlefield::tankInfoLineStr(*info, ObjectProperty::Health), "400");
    info->SetProperty(ObjectProperty::MaxDamageMod, engine::peer::Value::Int32(20));
    EXPECT_EQ(Battlefield::tankInfoLineStr(*info, ObjectProperty::Damage), "20");
    engine::testing::LogCapture log;
    // A property the line has no rule for gives an empty text and a warning, not a failure.
    EXPECT_EQ(Battlefield::tankInfoLineStr(*info, ObjectProperty::Money), "");
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "tankInfoLineStr - unknown behaviour"));
}

// Abilities spread within a team only, and one is the same as another when both its type and its
// parameter match. Those meant for a class reach only allies of that class.
TEST_F(OrdersTest, AlliesShareTheirAbilitiesOnceAndByClass) {
    Open();
    auto ability = [&](int64_t g, PassiveAbilityType t, int32_t p) {
        Set(g, ObjectProperty::PassiveAbilityType, static_cast<int32_t>(t));
        Set(g, ObjectProperty::PassiveAbilityParam, p);
    };
    ability(kSelf, PassiveAbilityType::AddSight, 2);
    ability(kAlly, PassiveAbilityType::AddSight, 2);
    ability(kEnemy, PassiveAbilityType::AddSight, 3);
    ability(kEnemy2, PassiveAbilityType::AddShootRangeToHeavy, 1);
    // Class 3 is the heavy one. Without it the range ability would not reach this tank, and its
    // list would hold one entry.
    Set(kEnemy, ObjectProperty::Class, 3);
    B().updateUnitsPassiveAbilities();
    EXPECT_EQ(UnitOf(kSelf)->abilsList[0].size(), 1u);  // the ally's copy is the same ability
    EXPECT_EQ(UnitOf(kEnemy)->abilsList[0].size(), 2u);  // its own, and the heavy's range
    EXPECT_EQ(UnitOf(kEnemy2)->abilsList[0].size(), 2u);  // its own, and the sight
    auto* bg = UnitOf(kEnemy)->abilsList[0][0]->GetComponent<engine::ui::Sprite>();
    EXPECT_EQ(bg->SpriteName(), "button_bg_big_hover");  // its own comes first
    // The type is still the same, but 3 differs from the 2 of the own tank, so both are now
    // listed.
    ability(kAlly, PassiveAbilityType::AddSight, 3);
    B().updateUnitsPassiveAbilities();
    EXPECT_EQ(UnitOf(kSelf)->abilsList[0].size(), 2u);
}

TEST(PassiveAbilityIcons, ItemsAndAbilitiesHaveTheirSprites) {
    engine::testing::TestWorld tw(engine::testing::SourceContentDir());
    auto* s = tw.GetWorld().CreateGameObject("icon")->AddComponent<engine::ui::Sprite>();
    struct Case {
        PassiveAbilityType type;
        int32_t param;
        const char* sprite;
    };
    // For the auto-buying type the parameter is the item's number and decides the picture. For the
    // other two types here the picture follows from the type.
    for (Case c : {Case{PassiveAbilityType::ArtefactAutoBuying, 100, "icon_200_charging_mechanism"},
                   Case{PassiveAbilityType::ArtefactAutoBuying, 106, "PassiveAbility_13"},
                   Case{PassiveAbilityType::ArtefactAutoBuying, 109, "icon_200_shooting_range"},
                   Case{PassiveAbilityType::AddDamagePctToDestroyerAgainstHeavy, 0, "icon_200_best_bullets"},
                   Case{PassiveAbilityType::AddSight, 2, "PassiveAbility_3"}}) {
        Unit::setPassiveAbilIcon(s, c.type, c.param);
        EXPECT_EQ(s->SpriteName(), c.sprite);
    }
    // The sprite still carries the picture of the last case above, so the expected name depends on
    // the order of that table.
    Unit::setPassiveAbilIcon(s, PassiveAbilityType::ArtefactAutoBuying, 42);  // unknown item: unchanged
    EXPECT_EQ(s->SpriteName(), "PassiveAbility_3");
}

}  // namespace
}  // namespace orders
