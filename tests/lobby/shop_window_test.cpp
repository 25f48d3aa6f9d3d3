// The shop's edges against the emulator: answers of unknown kinds and failures, the grants of a
// tank and of premium, price rows and arrays shorter than their records, the class filter with
// the card camera's scroll range, the buy-silver amount, the tank info cards, the level-pack
// offer's checks and the take-from-battle button's checks.
#include "chat/ChatWindow.h"
#include "core/Constants.h"
#include "core/GlobalSettings.h"
#include "engine/scene/Time.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Grid.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Sprite.h"
#include "core/TextThemeController.h"
#include "lobby/HangarItem.h"
#include "lobby/ShopCamera.h"
#include "tests/lobby/ShopFixture.h"

namespace {

using namespace shoptest;
using engine::peer::Value;

class ShopWindowTest : public ShopWorld {
protected:
    bool Logged(const engine::testing::LogCapture& log, const std::string& start, engine::log::Level level) const {
        for (const auto& e : log.Entries())
            if (e.level == level && e.text.rfind(start, 0) == 0) return true;
        return false;
    }
    static bool ButtonEnabled(engine::GameObject* root, std::string_view name) {
        return Helper::FindChild(root, name)->GetComponent<engine::ui::Button>()->IsEnabled();
    }
};

TEST_F(ShopWindowTest, TabsSwitchInAShownShopButNotWhileTheControlsAreLocked) {
    PlayAsNewGuest();
    // Before any silver-per-gold rate the buy-silver tab shows no panel.
    ShopWindow::SilverByGoldRate = 0;
    ASSERT_TRUE(OpenShop("BuySilverTabChk"));
    EXPECT_FALSE(Helper::FindChild(Shop()->GetGameObject(), "BuySilverTab")->ActiveSelf());
    // A named tab while the shop is shown only switches the tab; an empty one queues the shop.
    ShopWindow::Show("PremiumTabChk");
    EXPECT_EQ(CheckedTab(), "PremiumTabChk");
    EXPECT_TRUE(Helper::FindChild(Shop()->GetGameObject(), "PremiumTab")->ActiveSelf());
    EXPECT_FALSE(WindowsQueue::IsWindowInQueue(WindowType::Shop));
    ShopWindow::Show("");
    EXPECT_TRUE(WindowsQueue::IsWindowInQueue(WindowType::Shop));
    WindowsQueue::RemoveWindow(WindowType::Shop);
    // Locked: a click on another tab leaves the chosen one on and greys the clicked one's icon.
    SceneManager::SetLockControls(true);
    engine::GameObject* tanks = Helper::FindChild(Shop()->GetGameObject(), "TanksTabChk");
    Click(tanks);
    EXPECT_EQ(CheckedTab(), "PremiumTabChk");
    EXPECT_FALSE(tanks->GetComponent<engine::ui::Toggle>()->Value());
    EXPECT_EQ(Helper::FindChild(tanks, "TabIcon")->GetComponent<engine::ui::Sprite>()->Color(), Constants::disableColor);
    EXPECT_TRUE(Helper::FindChild(Shop()->GetGameObject(), "PremiumTab")->ActiveSelf());
    SceneManager::SetLockControls(false);
}

TEST_F(ShopWindowTest, ABuyAnswerOfAnUnknownKindReleasesTheLockAndOnlyWarns) {
    PlayAsNewGuest();
    for (int32_t kind : {0, 8}) {
        SCOPED_TRACE(kind);
        engine::testing::LogCapture log;
        SceneManager::SetLockControls(true);
        PacketsReceiver::OnShopBuyOperationResult(0, kind, 1001, 1, 0);
        EXPECT_FALSE(SceneManager::LockControls());
        EXPECT_TRUE(Logged(log, "Lobby.OnBuyShopItemResult - unknown behaviour for itemType=", engine::log::Level::Warning));
        EXPECT_TRUE(Orvan::Analytics::Utils::purchaseData().empty());
        tw->RunFrames(5);
        EXPECT_FALSE(DialogShown());
    }
}

TEST_F(ShopWindowTest, AFailedPurchaseShowsOneDialogWhoseCloseGivesTheCardCameraBack) {
    PlayAsNewGuest();
    ASSERT_TRUE(OpenShop("TanksTabChk"));
    tw->RunFrames(3);
    ShopCamera* cam = Shop()->GetShopCamera();
    ASSERT_TRUE(cam->GetGameObject()->ActiveSelf());
    const int32_t id = Shop()->GridCards().front()->TemplateId();
    engine::testing::LogCapture log;
    SceneManager::SetLockControls(ShopOperations::TankLockCause(id), true);
    PacketsReceiver::OnShopBuyOperationResult(3, static_cast<int32_t>(ShopItemType::Tank), id, 1, 0);
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_TRUE(Logged(log, "ShopWindow.OnBuyShopItemResult code=3", engine::log::Level::Error));
    EXPECT_FALSE(cam->GetGameObject()->ActiveSelf());
    ASSERT_TRUE(tw->RunUntil([this] { return DialogShown(); }, 60));
    EXPECT_EQ(DialogTitle(), Helper::Localize("ShopBuyWindow_Title"));
    ASSERT_TRUE(Answer(true));
    tw->RunFrames(5);
    // No second dialog waits behind the first, and the cards are back.
    EXPECT_FALSE(DialogShown());
    EXPECT_TRUE(cam->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(Lobby::IsTankInHangar(id));
    EXPECT_NE(Shop()->Card(id), nullptr);
}

TEST_F(ShopWindowTest, TheGrantsOfATankAndOfPremium) {
    PlayAsNewGuest();
    // Premium: one second less than granted, from now or from the running end.
    Lobby::SetPremiumEndTime(0.f);
    const float now = static_cast<float>(engine::Time::RealTime());
    Lobby::AddPremium(86400);
    EXPECT_FLOAT_EQ(Lobby::PremiumEndTime(), now + 86399.f);
    Lobby::AddPremium(86400);
    EXPECT_FLOAT_EQ(Lobby::PremiumEndTime(), now + 2 * 86399.f);
    // The server's premium information with nothing left ends it.
    PacketsReceiver::OnPremiumInfo(&ServerEmulator::premiumPrices(), 0);
    EXPECT_EQ(Lobby::PremiumEndTime(), 0.f);

    // A tank added outside the lobby changes nothing, not even the stored choice.
    const int32_t before = GlobalSettings::GetInt("SelectedTankId", 0);
    SceneManager::gameMode = GameMode::Battlefield;
    Lobby::AddTank(2001);
    SceneManager::gameMode = GameMode::Lobby;
    EXPECT_EQ(GlobalSettings::GetInt("SelectedTankId", 0), before);
    EXPECT_FALSE(Lobby::Instance->needUpdateHangar);
    Lobby::AddTank(2001);
    EXPECT_EQ(GlobalSettings::GetInt("SelectedTankId", 0), 2001);
    EXPECT_TRUE(Lobby::Instance->needUpdateHangar);
}

TEST_F(ShopWindowTest, ShortPriceRowsAndArraysAreReadAsFarAsTheyGoAndWhatHasNoPriceCannotBeBought) {
    PlayAsNewGuest();
    ASSERT_TRUE(OpenShop("TanksTabChk"));
    const std::vector<engine::peer::Row> rows = {
        {Value::Int32(2001)}, {Value::Int32(2002), Value::Int32(300)},
        {Value::Int32(2003), Value::Int32(-1), Value::Int32(5000), Value::Int32(3), Value::Int32(1000)}, {}};
    engine::testing::LogCapture log;
    PacketsReceiver::OnTanksPrices(&rows);
    ASSERT_TRUE(tw->RunUntil([] { return Shop()->GridCards().size() == 3; }, 120));
    EXPECT_TRUE(Logged(log, "ShopWindow.OnTanksShopList - a price row without its tank", engine::log::Level::Warning));
    const struct {
        int32_t id;
        bool gold, silver;
    } cards[] = {{2001, false, false}, {2002, true, false}, {2003, false, true}};
    for (const auto& c : cards) {
        SCOPED_TRACE(c.id);
        TanksShopItem* card = Shop()->Card(c.id);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(Helper::FindChild(card->GetGameObject(), "realPanel")->ActiveSelf(), c.gold);
        EXPECT_EQ(Helper::FindChild(card->GetGameObject(), "silverPanel")->ActiveSelf(), c.silver);
        // A tank not sold for silver has its name in gold on a tinted card.
        auto* name = Helper::FindChild(card->GetGameObject(), "TankName")->GetComponent<TextThemeController>();
        EXPECT_EQ(name->GetTextColorTheme(), c.silver ? TextColorTheme::OrangeText3 : TextColorTheme::Gold);
        auto* bg = Helper::FindChild(card->GetGameObject(), "ItemBG")->GetComponent<engine::ui::Sprite>();
        EXPECT_EQ(bg->Color().g, 1.f);
        EXPECT_EQ(bg->Color().b, c.silver ? 1.f : 0.f);
    }
    EXPECT_EQ(Lobby::GetTankInfo(2003)->GetIntProperty(ObjectProperty::MinLevel), 3);

    // Three premium prices: the last two items have none and cannot be bought.
    const std::vector<int32_t> three = {50, 130, 250};
    PacketsReceiver::OnPremiumInfo(&three, 0);
    ASSERT_TRUE(OpenShop("PremiumTabChk"));
    engine::GameObject* tab = Shop()->GetGameObject();
    for (int i = 0; i < 5; ++i) {
        engine::GameObject* item = Helper::FindChild(tab, "PremItem_" + std::to_string(i));
        EXPECT_EQ(ButtonEnabled(item->GetTransform().Parent()->GetGameObject(), item->Name()), i < 3) << i;
    }
    const ::testing::AssertionResult click = player->Click(Helper::FindChild(tab, "PremItem_4"));
    EXPECT_FALSE(click);
    EXPECT_NE(std::string(click.message()).find("disabled"), std::string::npos) << click.message();
    tw->RunFrames(5);
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(CheckedTab(), "PremiumTabChk");
}

TEST_F(ShopWindowTest, TheClassFilterChoosesTheCardsAndTheCameraScrollsOverThem) {
    PlayAsNewGuest();
    ASSERT_TRUE(OpenShop("TanksTabChk"));
    tw->RunFrames(3);
    const float cell = Shop()->TanksGrid()->GetComponent<engine::ui::Grid>()->CellHeight();
    auto bounds = [] { return Shop()->CameraPositionBounds(); };
    auto scrollBar = [] { return Helper::FindChild(Shop()->GetGameObject(), "ShopListScrollBar"); };
    const size_t all = Shop()->GridCards().size();
    ASSERT_GE(all, 3u);
    EXPECT_FLOAT_EQ(bounds().w, bounds().y - cell * static_cast<float>(all - 3) - 213.f);
    EXPECT_TRUE(scrollBar()->ActiveSelf());
    // No owned tank is on sale.
    for (TanksShopItem* card : Shop()->GridCards()) EXPECT_FALSE(Lobby::IsTankInHangar(card->TankInfo()));

    engine::GameObject* filters = Helper::FindChild(Shop()->GetGameObject(), "FilterPanel");
    for (auto [name, cls] : {std::pair{"HeavyTanks", TankClass::Heavy}, std::pair{"LightTanks", TankClass::Light},
                             std::pair{"SPGs", TankClass::SPG}}) {
        SCOPED_TRACE(name);
        Click(filters, name);
        tw->RunFrames(3);
        EXPECT_EQ(Shop()->TankFilter(), cls);
        const size_t n = Shop()->GridCards().size();
        for (TanksShopItem* card : Shop()->GridCards())
            EXPECT_EQ(card->TankInfo()->GetIntProperty(ObjectProperty::Class), static_cast<int32_t>(cls));
        EXPECT_EQ(scrollBar()->ActiveSelf(), n > 2);
        EXPECT_FLOAT_EQ(bounds().w, n >= 3 ? bounds().y - cell * static_cast<float>(n - 3) - 213.f : bounds().y + 1.f);
        EXPECT_EQ(Shop()->GetShopCamera()->DragScale().y, n < 3 ? 0.f : 1.f);
    }
    // A filter toggle of an unknown name is reported and changes nothing.
    engine::GameObject* odd = Helper::FindChild(filters, "AllTanks");
    engine::testing::LogCapture log;
    odd->SetName("Tracked");
    Shop()->OnTankFilterChnged(odd->GetComponent<engine::ui::Toggle>(), true);
    EXPECT_TRUE(Logged(log, "ShopWindow.OnTankFilterChnged - unknown behaviour for filter name 'Tracked'",
                       engine::log::Level::Warning));
    EXPECT_EQ(Shop()->TankFilter(), TankClass::SPG);
}

TEST_F(ShopWindowTest, TheBuySilverAmountStepsByOneBetweenOneAndTwoHundred) {
    PlayAsNewGuest();
    ASSERT_TRUE(OpenShop("BuySilverTabChk"));
    engine::GameObject* tab = Helper::FindChild(Shop()->GetGameObject(), "BuySilverTab");
    auto* slider = Helper::FindChild(tab, "Counter")->GetComponent<engine::ui::Slider>();
    slider->SetValue(0.f);
    EXPECT_EQ(Shop()->BuySilverCurGold(), 1);
    EXPECT_FALSE(ButtonEnabled(tab, "PrevBtn"));
    for (int32_t amount = 1; amount < 200; ++amount) {
        if (amount == 1 || amount == 199) Click(tab, "NextBtn");
        else Shop()->OnBuySilverNextBtn();
        ASSERT_EQ(Shop()->BuySilverCurGold(), amount + 1);
    }
    EXPECT_FALSE(ButtonEnabled(tab, "NextBtn"));
    EXPECT_FALSE(player->Click(Helper::FindChild(tab, "NextBtn")));
    EXPECT_EQ(LabelText("silver_count"), std::to_string(200 * 50));
    for (int32_t amount = 200; amount > 1; --amount) {
        if (amount == 200 || amount == 2) Click(tab, "PrevBtn");
        else Shop()->OnBuySilverPrevBtn();
        ASSERT_EQ(Shop()->BuySilverCurGold(), amount - 1);
    }
    SetGold(100);
    slider->SetValue(1.f);
    EXPECT_EQ(Shop()->BuySilverCurGold(), 200);
    // The amount the gold does not cover is shown in red.
    EXPECT_EQ(Helper::FindChild(tab, "gold_count")->GetComponent<TextThemeController>()->GetTextColorTheme(),
              TextColorTheme::RedText);
}

TEST_F(ShopWindowTest, TankInfoShowsAtMostTwoCardsAndKeepsACardAlreadyShown) {
    PlayAsNewGuest();
    const std::vector<HangarItem*> cards = Cards();
    TankInfoWindow::Show({cards[0]->tankInfo, cards[1]->tankInfo, cards[2]->tankInfo});
    ASSERT_TRUE(tw->RunUntil([] { return Shown(TankInfoWindow::Instance[1].Get()); }, 120));
    EXPECT_TRUE(TankInfoWindow::IsTankInfoShown(cards[0]->tankInfo));
    EXPECT_TRUE(TankInfoWindow::IsTankInfoShown(cards[1]->tankInfo));
    EXPECT_FALSE(TankInfoWindow::IsTankInfoShown(cards[2]->tankInfo));
    // The selected tank's card stays where it is when a comparison opens beside it.
    TankInfoWindow* first = TankInfoWindow::Instance[0].Get();
    const glm::vec3 placed = first->GetTransform().LocalPosition();
    // The click also closes the cards shown, and the card kept skips that close.
    Click(cards[3]->GetGameObject(), "infoBtn");
    EXPECT_FALSE(first->SkipClose());
    tw->RunFrames(30);
    EXPECT_TRUE(Shown(first));
    EXPECT_EQ(first->GetTransform().LocalPosition(), placed);
    EXPECT_TRUE(TankInfoWindow::IsTankInfoShown(cards[3]->tankInfo));
    // Inside the shop no card offers a sale.
    TankInfoWindow::Close(-1, true);
    ASSERT_TRUE(OpenShop("TanksTabChk"));
    Click(Shop()->GridCards().front()->GetGameObject(), "compareBtn");
    ASSERT_TRUE(tw->RunUntil([] { return Shown(TankInfoWindow::Instance[1].Get()); }, 120));
    for (auto& slot : TankInfoWindow::Instance)
        EXPECT_FALSE(Helper::FindChild(slot->GetGameObject(), "SellBtnRoot")->ActiveSelf());
}

TEST_F(ShopWindowTest, TheLevelPackOfferChecksItsPacksAndItsTank) {
    PlayAsNewGuest();
    HangarItem* selected = Lobby::Instance->SelectedTank();
    selected->tankInfo->SetProperty(ObjectProperty::Level, Value::Int32(1));
    const struct {
        std::vector<int32_t> packs;
        int shown;
    } lists[] = {{{10, 250, 540, 15, 600, 1340}, 2}, {{10, 250, 540, 15, 600, 1340, 20, 900, 2000, 25, 1, 2}, 3}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.shown);
        TankOfferWindow::tankLevelPackPrices = l.packs;
        Click(selected->GetGameObject(), "offerBtn");
        ASSERT_TRUE(tw->RunUntil([] { return Shown(TankOfferWindow::Existing()); }, 300));
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(Helper::FindChild(TankOfferWindow::Existing()->GetGameObject(), "TankOffer_" + std::to_string(k))
                          ->ActiveSelf(),
                      k <= l.shown);
        // A second request while it is shown does nothing.
        Lobby::OnTankOfferClick(selected->TemplateId());
        EXPECT_FALSE(WindowsQueue::IsWindowInQueue(WindowType::TankOffer));
        // A pack object that names no pack is reported; the offer stays.
        engine::testing::LogCapture log;
        engine::GameObject* pack = Helper::FindChild(TankOfferWindow::Existing()->GetGameObject(), "TankOffer_3");
        pack->SetName("TankOffer_x");
        TankOfferWindow::Existing()->OnOfferClick(pack);
        EXPECT_TRUE(Logged(log, "TankOfferWindow.OnOfferClick - can't get index for 'TankOffer_x'", engine::log::Level::Error));
        pack->SetName("TankOffer_7");
        TankOfferWindow::Existing()->OnOfferClick(pack);
        pack->SetName("TankOffer_3");
        EXPECT_TRUE(Shown(TankOfferWindow::Existing()));
        tw->RunFrames(3);
        EXPECT_FALSE(DialogShown());
        TankOfferWindow::Existing()->Close(true);
        tw->RunFrames(3);
    }
    // No packs in the price list: never offered. A tank the cache does not know: the offer closes.
    TankOfferWindow::tankLevelPackPrices.reset();
    Lobby::OnTankOfferClick(selected->TemplateId());
    EXPECT_FALSE(WindowsQueue::IsWindowInQueue(WindowType::TankOffer));
    TankOfferWindow::tankLevelPackPrices = std::vector<int32_t>{10, 250, 540};
    TankOfferWindow::Show(77777);
    tw->RunFrames(60);
    EXPECT_FALSE(TankOfferWindow::Existing()->IsShown());
}

TEST_F(ShopWindowTest, TakingATankFromItsBattleWaitsForTheControlsAndNeedsASelection) {
    PlayAsNewGuest();
    HangarItem* selected = Lobby::Instance->SelectedTank();
    selected->tankInfo->SetProperty(ObjectProperty::State, Value::Int32(static_cast<int32_t>(TankState::InCombat)));
    Lobby::tankFromCombatPrice = 0;
    SceneManager::SetLockControls(true);
    Lobby::Instance->OnTakeTankFromCombatBtnClick();
    EXPECT_EQ(Purchases(), 0u);
    SceneManager::SetLockControls(false);
    Lobby::Instance->SelectHangarItem(nullptr);
    Lobby::Instance->OnTakeTankFromCombatBtnClick();
    EXPECT_EQ(Purchases(), 0u);
    // A free release is sent at once, without a dialog; the emulator brings the tank back.
    Lobby::Instance->SelectHangarItem(selected);
    ChatWindow::isShown = false;  // the panel lies where the lobby chat is
    Lobby::Instance->UpdateTakeTankFromCombatPanel();
    Click(Helper::FindChild(Helper::FindInScene("TakeTankFromCombatPanel"), "Background"));
    EXPECT_EQ(Purchases(), 1u);
    EXPECT_EQ(selected->tankInfo->GetIntProperty(ObjectProperty::State), 0);
    EXPECT_FALSE(SceneManager::LockControls());
    tw->RunFrames(3);
    EXPECT_FALSE(DialogShown());
    // Not offered at all: the panel stays hidden (the lobby chat, which covers it, is closed).
    ChatWindow::isShown = false;
    Lobby::tankFromCombatPrice = -1;
    selected->tankInfo->SetProperty(ObjectProperty::State, Value::Int32(static_cast<int32_t>(TankState::InCombat)));
    Lobby::Instance->UpdateTakeTankFromCombatPanel();
    EXPECT_FALSE(Helper::FindInScene("TakeTankFromCombatPanel")->ActiveSelf());
    Lobby::tankFromCombatPrice = 5;
    Lobby::Instance->UpdateTakeTankFromCombatPanel();
    EXPECT_TRUE(Helper::FindInScene("TakeTankFromCombatPanel")->ActiveSelf());
}

}  // namespace
