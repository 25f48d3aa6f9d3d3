// The shop played against the local emulator: a tank bought for gold becomes the selected card
// and its level-pack offer opens, a pack is bought, a tank is sold by typing its price, a
// purchase the gold does not cover opens the money tab instead of being sent, and bought premium
// shows its countdown.
#include "chat/ChatWindow.h"
#include "core/ClientEvents.h"
#include "core/GlobalSettings.h"
#include "engine/scene/Time.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/TextInput.h"
#include "lobby/HangarItem.h"
#include "lobby/ShopCamera.h"
#include "lobby/ConsumesWindow.h"
#include "tests/lobby/ShopFixture.h"

namespace {

using namespace shoptest;
using engine::peer::Value;

// Plays the lobby and its shop as a new guest, mostly through clicks, and checks both what the
// emulator answered and what the client holds afterwards. The usual path is a click that opens the
// confirm dialog, Answer to confirm it, then Purchases or Calls to see what came of it. ClearCalls
// goes just before the step under test so that earlier calls are not counted. Windows open and the
// hangar is rebuilt over several frames, so those changes are waited for with RunUntil, while the
// answer to a purchase is checked as soon as Answer returns.
class ShopFlow : public ShopWorld {};

TEST_F(ShopFlow, ATankBoughtForGoldBecomesTheSelectedCardAndItsPackIsBought) {
    PlayAsNewGuest();
    // The balance must cover both purchases of this test, and the checks count down from it: 2000
    // - price after the tank, and 250 less after the pack.
    SetGold(2000);
    ASSERT_TRUE(OpenShop("TanksTabChk"));
    tw->RunFrames(2);
    // The first card sold for gold that the hangar does not hold.
    TanksShopItem* card = nullptr;
    // A negative Gold means the tank has no gold price. The loop runs to its end, and the test for
    // an empty card keeps the first match.
    for (TanksShopItem* c : Shop()->GridCards())
        if (c->TankInfo()->GetIntProperty(ObjectProperty::Gold) >= 0 && !card) card = c;
    ASSERT_NE(card, nullptr);
    // Id and price are copied now because the purchase takes this card out of the shop; card must
    // not be used after the dialog is confirmed.
    const int32_t id = card->TemplateId();
    const int32_t price = card->TankInfo()->GetIntProperty(ObjectProperty::Gold);
    ASSERT_FALSE(Lobby::IsTankInHangar(id));

    Click(card->GetGameObject(), "realPanel");
    ASSERT_TRUE(tw->RunUntil([this] { return DialogShown(); }, 120));
    EXPECT_EQ(DialogPriceLine(), Helper::Localize("ShopBuyWindow_Text2") + " " + std::to_string(price));
    EXPECT_FALSE(Shop()->GetShopCamera()->GetGameObject()->ActiveSelf());  // hidden under the dialog
    ClearCalls();
    ASSERT_TRUE(Answer(true));

    // The emulator charges the price the dialog showed and sends the tank in a hangar list
    // before the answer.
    ASSERT_EQ(Purchases(), 1u);
    EXPECT_EQ(Gold(), 2000 - price);
    EXPECT_TRUE(Lobby::IsTankInHangar(id));
    // The new tank's id is stored in the settings at once, while the hangar itself shows the tank
    // only after the rebuild waited for below.
    EXPECT_EQ(GlobalSettings::GetInt("SelectedTankId", 0), id);
    EXPECT_EQ(Shop()->Card(id), nullptr);
    // A tank purchase locks the controls under a named cause; an empty cause shows that the answer
    // has released that lock.
    EXPECT_EQ(SceneManager::LockControlsCause(), "");
    // The hangar is rebuilt with the new tank selected, and its level-pack offer opens.
    ASSERT_TRUE(tw->RunUntil([] { return Shown(TankOfferWindow::Existing()); }, 300));
    ASSERT_NE(Lobby::Instance->SelectedTank(), nullptr);
    EXPECT_EQ(Lobby::Instance->SelectedTank()->TemplateId(), id);
    EXPECT_EQ(TankOfferWindow::Existing()->TankInfo()->TemplateId(), id);
    EXPECT_FALSE(SceneManager::LockControls());

    // The first pack: level 10 for 250 gold.
    Click(TankOfferWindow::Existing()->GetGameObject(), "TankOffer_1");
    ASSERT_TRUE(tw->RunUntil([this] { return DialogShown(); }, 120));
    EXPECT_EQ(DialogPriceLine(), ShopOperations::PriceText(250, true));
    ClearCalls();
    std::vector<std::vector<int32_t>> told;  // the answers the event seam hears
    // Connected before the dialog is confirmed, because the answer has already arrived when Answer
    // returns.
    ClientEvents::purchaseAnswered.Connect([&](int32_t code, int32_t type, int32_t item, int32_t currency, int32_t param) {
        told.push_back({code, type, item, currency, param});
    });
    ASSERT_TRUE(Answer(true));
    ASSERT_EQ(Purchases(), 1u);
    const std::vector<Value> answer = Calls("OnShopBuyOperationResult")[0].args;
    ASSERT_EQ(told.size(), 1u);
    // The event must pass on the first five arguments of the recorded answer unchanged and in the
    // same order: code, type, item, currency, param.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(told[0][i], *answer[i].AsInt32()) << i;
    EXPECT_EQ(*answer[1].AsInt32(), static_cast<int32_t>(ShopItemType::TankOffer));
    // For a level pack the last argument is the level the pack leads to, which the tank's cached
    // info must then hold as well.
    EXPECT_EQ(*answer[4].AsInt32(), 10);
    EXPECT_EQ(Lobby::GetTankInfo(id)->GetIntProperty(ObjectProperty::Level), 10);
    EXPECT_EQ(Gold(), 2000 - price - 250);
    EXPECT_FALSE(SceneManager::LockControls());
}

TEST_F(ShopFlow, ATankIsSoldByTypingItsPrice) {
    PlayAsNewGuest();
    // The selected tank's info button opens its card alone.
    HangarItem* card = Lobby::Instance->SelectedTank();
    ASSERT_NE(card, nullptr);
    // Read before the sale, since the tank's card leaves the hangar with it.
    const int32_t id = card->TemplateId();
    const int32_t price = card->tankInfo->GetIntProperty(ObjectProperty::SellPrice);
    ASSERT_GT(price, 0);
    Click(card->GetGameObject(), "infoBtn");
    ASSERT_TRUE(tw->RunUntil([] { return Shown(TankInfoWindow::Instance[0].Get()); }, 120));
    engine::GameObject* infoCard = TankInfoWindow::Instance[0]->GetGameObject();
    ASSERT_TRUE(Helper::FindChild(infoCard, "SellBtnRoot")->ActiveSelf());
    Click(infoCard, "SellTankBtn");
    ASSERT_TRUE(tw->RunUntil([this] { return DialogShown(); }, 120));
    // The info card gives way to the sale dialog instead of staying open beneath it.
    EXPECT_FALSE(Shown(TankInfoWindow::Instance[0].Get()));
    auto* ok = Helper::FindChild(Dialog()->GetGameObject(), "OkBtn")->GetComponent<engine::ui::Button>();
    auto* input = Helper::FindInScene("SellConfirmInput")->GetComponent<engine::ui::TextInput>();
    // With nothing typed yet the sale cannot be confirmed.
    EXPECT_FALSE(ok->IsEnabled());
    // A leading zero is not the price; the price itself is.
    const struct {
        std::string typed;
        bool enabled;
    } typing[] = {{"0" + std::to_string(price), false}, {std::to_string(price + 1), false}, {std::to_string(price), true}};
    // The right price comes last so that the button is left enabled for Answer. For a price of 500
    // the inputs are 0500, 501 and 500; the first has the same numeric value, so its refusal shows
    // that the text itself must match.
    for (const auto& t : typing) {
        input->SetValue(t.typed);
        EXPECT_EQ(ok->IsEnabled(), t.enabled) << t.typed;
    }
    ClearCalls();
    ASSERT_TRUE(Answer(true));
    ASSERT_EQ(Calls("OnShopSellOperationResult").size(), 1u);
    EXPECT_FALSE(Lobby::IsTankInHangar(id));
    EXPECT_FALSE(SceneManager::LockControls());
    // The sale is answered before the hangar is rebuilt, so the number of cards has to be waited
    // for.
    ASSERT_TRUE(tw->RunUntil([&] { return Cards().size() == 5; }, 60));
    // The sold tank's info stays in the cache, but what belonged to the owned tank (its kit, flags
    // and state) must read 0.
    for (ObjectProperty p : {ObjectProperty::Consume1_id, ObjectProperty::Flags, ObjectProperty::State})
        EXPECT_EQ(Lobby::GetTankInfo(id)->GetIntProperty(p), 0);
}

TEST_F(ShopFlow, ASoldTanksKitGoesBackToStock) {
    PlayAsNewGuest();
    HangarItem* card = Cards().back();
    const int32_t id = card->TemplateId();
    // Kit 7/0/9: two fitted units and an empty slot.
    const ObjectProperty slots[] = {ObjectProperty::Consume1_id, ObjectProperty::Consume2_id, ObjectProperty::Consume3_id};
    const int32_t kit[] = {7, 0, 9};
    for (int i = 0; i < 3; ++i) card->tankInfo->SetProperty(slots[i], Value::Int32(kit[i]));
    auto stock = [](int32_t c) { return ConsumesWindow::GetConsumeInfo(c)->inStockCount; };
    // Both counts are taken after the kit is set and before the sale, so any difference comes from
    // the sale alone.
    const int32_t stock7 = stock(7), stock9 = stock(9);
    ClearCalls();
    // Sends the sale directly, without the dialog and its typed price; the answer is there when
    // the call returns.
    ShopOperations::SendSell(ShopItemType::Tank, id, card->tankInfo->GetIntProperty(ObjectProperty::SellPrice));
    ASSERT_EQ(Calls("OnShopSellOperationResult").size(), 1u);
    EXPECT_FALSE(Lobby::IsTankInHangar(id));
    // Each fitted unit adds one to its own stock. The 0 in the middle slot names no consumable, so
    // it must not disturb the return of the 9 after it.
    EXPECT_EQ(stock(7), stock7 + 1);
    EXPECT_EQ(stock(9), stock9 + 1);
}

TEST_F(ShopFlow, APurchaseTheGoldDoesNotCoverOpensTheMoneyTabInsteadOfBeingSent) {
    PlayAsNewGuest();
    HangarItem* selected = Lobby::Instance->SelectedTank();
    ASSERT_NE(selected, nullptr);
    // Five ways to spend gold the player does not have. The first two go to the money tab straight
    // from the click; the other three first show the dialog with its price in red and go there
    // once it is confirmed.
    const struct {
        const char* what;
        std::function<void()> start;  // leads to the dialog, or straight to the money tab
        bool dialog;
    } cases[] = {
        {"premium days",
         [&] {
             ASSERT_TRUE(OpenShop("PremiumTabChk"));
             Click(Helper::FindChild(Shop()->GetGameObject(), "PremItem_0"));
         },
         false},
        {"silver",
         [&] {
             ASSERT_TRUE(OpenShop("BuySilverTabChk"));
             // The amount starts at 1 and grows by one per click, so 19 clicks give 20.
             for (int i = 0; i < 19; ++i) Click(Shop()->GetGameObject(), "NextBtn");
             ASSERT_EQ(Shop()->BuySilverCurGold(), 20);
             Click(Helper::FindChild(Shop()->GetGameObject(), "BuyBtn"));
         },
         false},
        {"a tank level", [&] { Click(Helper::FindInScene("addTankLevelBtn")); }, true},
        {"taking the tank from its battle",
         [&] {
             // The state has to be set before the panel is updated, because the update decides
             // from it whether there is a panel to click.
             selected->tankInfo->SetProperty(ObjectProperty::State, Value::Int32(static_cast<int32_t>(TankState::InCombat)));
             ChatWindow::isShown = false;  // the panel lies where the lobby chat is
             Lobby::Instance->UpdateTakeTankFromCombatPanel();
             Click(Helper::FindChild(Helper::FindInScene("TakeTankFromCombatPanel"), "Background"));
         },
         true},
        {"a level pack",
         [&] {
             selected->tankInfo->SetProperty(ObjectProperty::Level, Value::Int32(1));
             Click(selected->GetGameObject(), "offerBtn");
             ASSERT_TRUE(tw->RunUntil([] { return Shown(TankOfferWindow::Existing()); }, 300));
             Click(TankOfferWindow::Existing()->GetGameObject(), "TankOffer_2");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before ends with the shop open on the money tab. Left open, it would satisfy
        // the wait at the end of this case before anything had happened.
        if (Shop() && Shop()->IsShown()) {
            Shop()->Close(true);
            tw->RunFrames(2);
        }
        // Clears the in-combat state that an earlier case may have left on the shared tank.
        selected->tankInfo->SetProperty(ObjectProperty::State, Value::Int32(0));
        SetGold(0);
        ClearCalls();
        c.start();
        if (c.dialog) {
            ASSERT_TRUE(tw->RunUntil([this] { return DialogShown(); }, 120));
            // The red colour tag in the price line marks a price the gold does not cover.
            EXPECT_NE(DialogPriceLine().find("[ff0000]"), std::string::npos) << DialogPriceLine();
            ASSERT_TRUE(Answer(true));
        }
        ASSERT_TRUE(tw->RunUntil([this] { return Shown(Shop()) && CheckedTab() == "MoneyTabChk"; }, 300));
        // The client has to turn the purchase down by itself: no request may be answered, and the
        // balance stays at 0.
        EXPECT_EQ(Purchases(), 0u);
        EXPECT_EQ(Gold(), 0);
        EXPECT_FALSE(DialogShown());
    }
}

// Tests the edge of the comparison between gold and price: an equal amount is enough and leaves
// nothing over, while a price too large for 32 bits is held at INT32_MAX and refused.
TEST_F(ShopFlow, GoldExactlyThePriceBuysAndAnOverflowingPriceIsNeverAfforded) {
    PlayAsNewGuest();
    HangarItem* selected = Lobby::Instance->SelectedTank();
    ASSERT_NE(selected, nullptr);
    const struct {
        const char* what;
        std::function<int32_t()> start;  // leads to the dialog; gives the price asked
        bool afford;                      // the player holds exactly the price
    } cases[] = {
        {"a tank level, gold equal to its price",
         [&] {
             const int32_t price = selected->tankInfo->GetIntProperty(ObjectProperty::LevelupPrice);
             // Gold is set before the dialog opens, since the colour of the price line depends on
             // the balance.
             SetGold(price);
             Lobby::Instance->OnAddTankLevelClick();
             return price;
         },
         true},
        {"taking the tank from its battle, gold equal to its price",
         [&] {
             selected->tankInfo->SetProperty(ObjectProperty::State, Value::Int32(static_cast<int32_t>(TankState::InCombat)));
             const int32_t price = Lobby::TakeTankFromCombatPrice(selected->Level());
             SetGold(price);
             Lobby::Instance->OnTakeTankFromCombatBtnClick();
             return price;
         },
         true},
        {"taking the tank from its battle at a price that leaves 32 bits",
         [&] {
             selected->tankInfo->SetProperty(ObjectProperty::State, Value::Int32(static_cast<int32_t>(TankState::InCombat)));
             selected->tankInfo->SetProperty(ObjectProperty::Level, Value::Int32(3));
             // Level 3 with a step of 1 makes three steps, so the price would be 6000000000, far
             // above INT32_MAX (2147483647). Wrapped to 32 bits it would show as 1705032704. This
             // case stands last because it changes the static price and step that the case before
             // it reads.
             Lobby::tankFromCombatPrice = 2000000000;
             Lobby::tankFromCombatLevelStep = 1;
             SetGold(1000);
             Lobby::Instance->OnTakeTankFromCombatBtnClick();
             return INT32_MAX;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selected->tankInfo->SetProperty(ObjectProperty::State, Value::Int32(0));
        ClearCalls();
        const int32_t price = c.start();
        ASSERT_TRUE(tw->RunUntil([this] { return DialogShown(); }, 120));
        EXPECT_EQ(DialogPriceLine().find("[ff0000]") == std::string::npos, c.afford) << DialogPriceLine();
        // The bracket before the number closes the colour tag and [-] ends the colour, so the
        // whole number must match: 50 is not found in a line that shows 150.
        EXPECT_NE(DialogPriceLine().find("]" + std::to_string(price) + "[-]"), std::string::npos) << DialogPriceLine();
        ASSERT_TRUE(Answer(true));
        // A fixed run of frames serves both outcomes, and gives a money tab that should not open
        // the time to appear.
        tw->RunFrames(30);
        EXPECT_EQ(Purchases(), c.afford ? 1u : 0u);
        EXPECT_EQ(Shown(Shop()) && CheckedTab() == "MoneyTabChk", !c.afford);
        if (c.afford) {
            EXPECT_EQ(Gold(), 0);  // the whole price, no more
        }
        if (Shop() && Shop()->IsShown()) {
            Shop()->Close(true);
            tw->RunFrames(2);
        }
    }
}

// A player without premium never sees a premium time: not in the lobby's first frames, nor
// while it waits on its own.
TEST_F(ShopFlow, ANewPlayerSeesNoPremiumFromTheLobbysFirstFrameOn) {
    std::vector<std::string> premiumSeen;  // what the panel showed, in the frames it showed premium
    // Called over and over from login onwards, so it has to cope with a lobby or a panel that does
    // not exist yet.
    auto look = [&premiumSeen] {
        engine::GameObject* panel = Lobby::Instance ? Helper::FindInScene("PremiumTimerPanel") : nullptr;
        if (!panel) return;
        engine::GameObject* off = Helper::FindChild(panel, "PremiumOff");
        auto* timer = Helper::FindChild(panel, "timerLbl")->GetComponent<engine::ui::Label>();
        // One sign is enough to record the frame: the premium part visible, the no-premium part
        // hidden, or text in the timer.
        if (Helper::FindChild(panel, "PremiumOn")->ActiveInHierarchy() || !off->ActiveInHierarchy() ||
            !timer->Text().empty())
            premiumSeen.push_back("frame " + std::to_string(engine::Time::FrameCount()) + ": '" + timer->Text() + "'");
    };
    // The look is handed to the login so that the lobby's first frames are seen too, not just
    // those after entry.
    PlayAsNewGuest(look);
    // A fatal failure inside a helper only leaves that helper, so the test must stop here itself.
    ASSERT_FALSE(HasFatalFailure());
    const double until = engine::Time::RealTime() + 15.0;
    // RunUntil serves as a loop here: its condition looks at the panel each time and turns true
    // once 15 seconds of real time have passed.
    tw->RunUntil([&] {
        look();
        return engine::Time::RealTime() >= until;
    });
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(premiumSeen.empty()) << premiumSeen.size() << " frames, first " << premiumSeen.front();
    EXPECT_EQ(Lobby::PremiumEndTime(), 0.f);
    EXPECT_EQ(Helper::FindChild(Helper::FindInScene("PremiumOff"), "Lbl")->GetComponent<engine::ui::Label>()->Text(),
              Helper::Localize("Lobby_NoPremium"));
}

TEST_F(ShopFlow, BoughtPremiumShowsItsCountdown) {
    PlayAsNewGuest();
    engine::GameObject* panel = Helper::FindInScene("PremiumTimerPanel");
    ASSERT_FALSE(Helper::FindChild(panel, "PremiumOn")->ActiveSelf());
    ASSERT_TRUE(OpenShop("PremiumTabChk"));
    Click(Helper::FindChild(Shop()->GetGameObject(), "PremItem_0"));
    ASSERT_TRUE(tw->RunUntil([this] { return DialogShown(); }, 120));
    EXPECT_EQ(DialogPriceLine(), ShopOperations::PlainPriceText(50));
    ClearCalls();
    ASSERT_TRUE(Answer(true));
    ASSERT_EQ(Purchases(), 1u);
    // The server's premium information comes with the purchase; the shop closes.
    const float left = Lobby::PremiumEndTime() - static_cast<float>(engine::Time::RealTime());
    EXPECT_NEAR(left, 86400.f, 5.f);
    // A new guest starts with 460 gold, so 410 must be left.
    EXPECT_EQ(Gold(), 460 - 50);
    ASSERT_TRUE(tw->RunUntil([] { return !Shop()->IsShown(); }, 120));
    tw->RunFrames(2);
    EXPECT_TRUE(Helper::FindChild(panel, "PremiumOn")->ActiveSelf());
    EXPECT_NE(LabelText("timerLbl"), "");
    // The server keeps the bought days: the next lobby entry's premium information holds them.
    ClientManager::SendLobbyLoadComplete();
    tw->RunFrames(2);
    // Still about one day: the information sent on entry sets the end time. Were it added to the
    // running premium, nearly 172800 seconds would be left.
    EXPECT_NEAR(Lobby::PremiumEndTime() - static_cast<float>(engine::Time::RealTime()), 86400.f, 5.f);
    EXPECT_TRUE(Helper::FindChild(panel, "PremiumOn")->ActiveSelf());
}

}  // namespace
