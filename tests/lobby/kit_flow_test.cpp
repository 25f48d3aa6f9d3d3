// The combat kit, the skills and the special offer played against the local server emulator: a
// consumable put into a kit slot from the lobby's kit panel is sent, bought and fitted; closing
// the kit window gives every moved unit back; the automatic refill takes stock or buys; a skill
// is upgraded and all skills reset; a special offer's reward opens the reward window.
#include <algorithm>

#include "core/ConfirmWindow.h"
#include "core/Constants.h"
#include "core/WindowsQueue.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/ShopConsumeItem.h"
#include "lobby/SkillsWindow.h"
#include "lobby/SpecialOfferWindow.h"
#include "net/PacketsReceiver.h"
#include "profile/RewardWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;
using engine::peer::Value;

// The emulator, with the kit's and the skills' requests written down as they pass.
struct RecordingEmulator : ServerEmulator {
    struct Kit {
        int32_t tank, settings;
        std::vector<int32_t> ids;
    };
    struct Buy {
        int32_t itemType, id, currency, param;
    };
    std::vector<Kit> kits;
    std::vector<Buy> buys;
    std::vector<std::pair<int32_t, int32_t>> skills;
    int shopLists = 0;

    void SendTankCombatKit(int32_t tank, int32_t settings, const std::vector<int32_t>& ids) override {
        kits.push_back({tank, settings, ids});
        ServerEmulator::SendTankCombatKit(tank, settings, ids);
    }
    void SendShopBuyOperation(int32_t itemType, int32_t id, int32_t currency, int32_t param) override {
        buys.push_back({itemType, id, currency, param});
        ServerEmulator::SendShopBuyOperation(itemType, id, currency, param);
    }
    void SendSkillsOperation(int32_t type, int32_t tankTemplate, int32_t param) override {
        skills.emplace_back(type, param);
        ServerEmulator::SendSkillsOperation(type, tankTemplate, param);
    }
    void SendConsumesShop() override {
        ++shopLists;
        ServerEmulator::SendConsumesShop();
    }
};

class KitFlow : public LobbyWorld {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
        IServerEmulator::Instance = &server;
        PlayAsNewGuest();
        tank = Lobby::Instance->SelectedTank()->tankInfo;
        // A known kit: empty slots, silver purchases, no automatic refill.
        tank->SetProperty(ObjectProperty::Flags, Value::Int32(16));
        for (ObjectProperty p : kSlots) tank->SetProperty(p, Value::Int32(0));
        tw->RunUntil([] { return !SceneManager::LockControls(); });
    }
    static constexpr ObjectProperty kSlots[3] = {ObjectProperty::Consume1_id, ObjectProperty::Consume2_id,
                                                 ObjectProperty::Consume3_id};
    std::vector<int32_t> Kit() const {
        return {tank->GetIntProperty(kSlots[0]), tank->GetIntProperty(kSlots[1]), tank->GetIntProperty(kSlots[2])};
    }
    static int32_t Stock(int32_t id) { return ConsumesWindow::GetConsumeInfo(id)->inStockCount; }
    // The player clicks the control, scrolling its list to it first.
    void Press(engine::GameObject* go) {
        ASSERT_NE(go, nullptr);
        if (!player->Locate(go)) player->ScrollIntoView(go);
        ASSERT_TRUE(player->Click(go));
    }
    engine::GameObject* PanelSlot(int i) const {
        return Helper::FindChild(Helper::FindChild(Lobby::Instance->LobbyScreen(), "ConsumesPanel"),
                                 "ConsumeItem_" + std::to_string(i));
    }
    // Opens the kit window from the lobby's panel slot and waits for its list.
    ConsumesWindow* OpenKitWindow(int slot) {
        Press(PanelSlot(slot));
        const bool listed = tw->RunUntil([] {
            ConsumesWindow* w = ConsumesWindow::Instance.Get();
            return w && w->ProcessState() == WindowProcessState::Shown && w->GetShopConsumeItem(14) &&
                   !SceneManager::LockControls();
        });
        EXPECT_TRUE(listed);
        if (!listed) {
            ConsumesWindow* w = ConsumesWindow::Instance.Get();
            ADD_FAILURE() << "window " << (w ? "yes" : "no") << " state " << (w ? int(w->ProcessState()) : -1)
                          << " lock " << SceneManager::LockControls() << " cause '" << SceneManager::LockControlsCause()
                          << "' card14 " << (w && w->GetShopConsumeItem(14)) << " shop " << ConsumesWindow::ShopConsumesInfo().has_value()
                          << " queue " << WindowsQueue::Requests().size();
        }
        return ConsumesWindow::Instance.Get();
    }
    bool ConfirmShown() {
        return tw->RunUntil([] {
            return ConfirmWindow::Instance && ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown &&
                   ConfirmWindow::Instance->WndInfo();
        });
    }
    void ClickCard(ConsumesWindow* w, int32_t id) {
        ShopConsumeItem* card = w->GetShopConsumeItem(id);
        ASSERT_NE(card, nullptr) << id;
        Press(card->GetGameObject());
    }

    RecordingEmulator server;
    ObjectInfoRef tank;
};

TEST_F(KitFlow, AConsumableToBuyIsSentBoughtAndFittedFromThePanel) {
    // The emulator's stock at the lobby entry: none of consumable 1, ten of 5.
    ASSERT_EQ(Stock(1), 0);
    ASSERT_EQ(Stock(5), 10);
    ConsumesWindow* w = OpenKitWindow(1);
    ASSERT_NE(w, nullptr);
    // The first opening asked for the shop list; the panel's slot is selected.
    EXPECT_EQ(server.shopLists, 1);
    EXPECT_EQ(w->SelectedSlot(), 1);
    ASSERT_TRUE(ConsumesWindow::ShopConsumesInfo().has_value());
    EXPECT_EQ(ConsumesWindow::ShopConsumesInfo()->size(), 14u);
    for (const ConsumeInfoRef& c : *ConsumesWindow::ShopConsumesInfo()) EXPECT_GE(c->modelId, 0) << c->templateId;

    // Consumable 1 has no stock: the selected slot takes it to buy and its price enters the total.
    ClickCard(w, 1);
    EXPECT_EQ(w->KitIds(), (std::array<int32_t, 3>{0, -1, 0}));
    // The next free slot is selected; consumable 5 comes from stock.
    EXPECT_EQ(w->SelectedSlot(), 0);
    ClickCard(w, 5);
    EXPECT_EQ(w->KitIds(), (std::array<int32_t, 3>{5, -1, 0}));
    EXPECT_EQ(Stock(5), 9);
    tw->RunFrames(1);
    EXPECT_EQ(w->SilverTotal(), ConsumesWindow::GetConsumeInfo(1)->silverPrice);
    EXPECT_EQ(w->GoldTotal(), 0);

    // OK sends the kit with the settings' higher bits kept; the answer stores it and buys the slot.
    Press(Helper::FindChild(w->GetGameObject(), "OkBtn"));
    ASSERT_EQ(server.kits.size(), 1u);
    EXPECT_EQ(server.kits[0].tank, tank->TemplateId());
    EXPECT_EQ(server.kits[0].settings, 16);
    EXPECT_EQ(server.kits[0].ids, (std::vector<int32_t>{5, -1, 0}));
    ASSERT_EQ(server.buys.size(), 1u);
    EXPECT_EQ(server.buys[0].itemType, 2);
    EXPECT_EQ(server.buys[0].id, 1);
    EXPECT_EQ(server.buys[0].currency, 0);
    EXPECT_EQ(server.buys[0].param, tank->TemplateId());
    // The purchase's answer fits the bought unit, paid from the player's silver.
    EXPECT_EQ(Kit(), (std::vector<int32_t>{5, 1, 0}));
    EXPECT_EQ(MainPlayer::MainPlayerInfo()->GetIntProperty(ObjectProperty::Silver),
              155000 - ConsumesWindow::GetConsumeInfo(1)->silverPrice);
    auto* icon = Helper::FindChild(PanelSlot(1), "icon")->GetComponent<engine::ui::Sprite>();
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_EQ(Stock(1), 0);
    EXPECT_EQ(icon->Color(), glm::vec4(1.f));
    EXPECT_TRUE(icon->GetGameObject()->ActiveSelf());
    EXPECT_EQ(icon->SpriteName(), "icon_200_2bullets");
}

TEST_F(KitFlow, ClosingWithoutOkGivesEveryMovedUnitBack) {
    // A stored kit: 7 fitted, 2 still to buy (one unit of 2 is in stock by now).
    tank->SetProperty(kSlots[0], Value::Int32(7));
    tank->SetProperty(kSlots[1], Value::Int32(-2));
    const int32_t stock7 = Stock(7), stock2 = Stock(2), stock9 = Stock(9);
    ASSERT_EQ(stock2, 1);
    ConsumesWindow* w = OpenKitWindow(0);
    ASSERT_NE(w, nullptr);
    // Opening fits the unit of 2 from stock; the fitted 7 is not counted in its stock.
    EXPECT_EQ(w->KitIds(), (std::array<int32_t, 3>{7, 2, 0}));
    EXPECT_EQ(Stock(2), 0);
    EXPECT_EQ(Stock(7), stock7);
    ClickCard(w, 7);  // out of the kit, back in stock
    EXPECT_EQ(Stock(7), stock7 + 1);
    ClickCard(w, 9);  // the same kind as nothing left in the kit: into the selected slot
    EXPECT_EQ(Stock(9), stock9 - 1);
    w->OnClose(nullptr);
    EXPECT_EQ(Stock(7), stock7);
    EXPECT_EQ(Stock(2), stock2);
    EXPECT_EQ(Stock(9), stock9);
    EXPECT_TRUE(server.kits.empty());
    EXPECT_EQ(Kit(), (std::vector<int32_t>{7, -2, 0}));

    // A window waiting for its list is freed by an empty template answer as well.
    SceneManager::SetLockControls(true);
    const std::vector<engine::peer::Row> none;
    PacketsReceiver::OnConsumeTemplateInfo(&none);
    EXPECT_FALSE(SceneManager::LockControls());
}

TEST_F(KitFlow, TheAutomaticRefillTakesStockThenBuysAndAsksWhenMoneyIsShort) {
    ConsumesWindow* w = OpenKitWindow(0);  // every template described
    ASSERT_NE(w, nullptr);
    w->OnClose(nullptr);
    tw->RunFrames(30);
    ConsumesWindow::GetConsumeInfo(5)->inStockCount = 1;
    ConsumesWindow::GetConsumeInfo(6)->inStockCount = 0;
    tank->SetProperty(ObjectProperty::Flags, Value::Int32(16 | 1 | 4));  // refill, slot 2 in gold
    tank->SetProperty(kSlots[0], Value::Int32(-5));
    tank->SetProperty(kSlots[1], Value::Int32(-6));
    tank->SetProperty(kSlots[2], Value::Int32(2));
    Lobby::AutoRechargeTankConsumes(tank->TemplateId());
    ASSERT_EQ(server.kits.size(), 1u);
    EXPECT_EQ(server.kits[0].ids, (std::vector<int32_t>{5, -6, 2}));
    EXPECT_EQ(Stock(5), 0);
    ASSERT_EQ(server.buys.size(), 1u);
    EXPECT_EQ(server.buys[0].id, 6);
    EXPECT_EQ(server.buys[0].currency, 1);
    EXPECT_EQ(Kit(), (std::vector<int32_t>{5, 6, 2}));

    // Too little money: nothing is bought, the refill is switched off here and the player asked.
    tank->SetProperty(kSlots[0], Value::Int32(-5));
    MainPlayer::MainPlayerInfo()->SetProperty(ObjectProperty::Gold, Value::Int32(0));
    MainPlayer::MainPlayerInfo()->SetProperty(ObjectProperty::Silver, Value::Int32(0));
    Lobby::AutoRechargeTankConsumes(tank->TemplateId());
    EXPECT_EQ(server.buys.size(), 1u);
    EXPECT_EQ(tank->GetIntProperty(ObjectProperty::Flags), 16 | 4);
    ASSERT_TRUE(ConfirmShown());
    EXPECT_EQ(ConfirmWindow::Instance->WndInfo()->title, Helper::Localize("AutoRefillConsumes_Title"));
    // The panel tints a slot still to buy.
    Lobby::Instance->UpdateConsumesPanel();
    EXPECT_EQ(Helper::FindChild(PanelSlot(0), "icon")->GetComponent<engine::ui::Sprite>()->Color(),
              glm::vec4(Constants::noConsumeColor) / 255.f);
    // With the refill off, selecting the tank again neither takes stock nor buys.
    ConsumesWindow::GetConsumeInfo(5)->inStockCount = 3;
    Lobby::AutoRechargeTankConsumes(tank->TemplateId());
    EXPECT_EQ(Stock(5), 3);
    EXPECT_EQ(server.kits.size(), 1u);

    // A slot paid in gold for a consumable not sold for gold is neither summed nor bought.
    MainPlayer::MainPlayerInfo()->SetProperty(ObjectProperty::Gold, Value::Int32(460));
    MainPlayer::MainPlayerInfo()->SetProperty(ObjectProperty::Silver, Value::Int32(155000));
    ConsumesWindow::GetConsumeInfo(6)->goldPrice = -1;
    tank->SetProperty(kSlots[0], Value::Int32(5));
    tank->SetProperty(kSlots[1], Value::Int32(-6));
    engine::testing::LogCapture log;
    Lobby::BuyConsumes(tank->TemplateId());
    EXPECT_EQ(server.buys.size(), 1u);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "consumeTemplId=6 is not sold for gold"));
}

TEST_F(KitFlow, ASkillIsUpgradedTwiceAndAllSkillsAreReset) {
    tank->SetProperty(ObjectProperty::SkillPoints, Value::Int32(5));
    tank->SetProperty(ObjectProperty::SkillUpgrades, Value::Int32Array({-1, -101, -201, -301}));
    Press(Helper::FindChild(Lobby::Instance->LobbyScreen(), "Menu_talents"));
    ASSERT_TRUE(tw->RunUntil([] {
        SkillsWindow* w = SkillsWindow::Instance.Get();
        return w && w->ProcessState() == WindowProcessState::Shown && w->SelectedSkill();
    }));
    SkillsWindow* w = SkillsWindow::Instance.Get();
    EXPECT_EQ(w->SelectedSkill(), w->GetCurrentSkill(0, 0));
    engine::GameObject* upgrade = Helper::FindChild(w->GetGameObject(), "SkillUpgradeBtn");
    Press(upgrade);
    ASSERT_EQ(server.skills.size(), 1u);
    EXPECT_EQ(server.skills[0], std::make_pair(1, -1));
    EXPECT_EQ(w->GetCurrentSkill(0, 0)->SkillId(), 1);
    EXPECT_EQ(tank->GetProperty(ObjectProperty::SkillUpgrades), Value::Int32Array({1, -101, -201, -301}));
    EXPECT_EQ(tank->GetIntProperty(ObjectProperty::SkillPoints), 4);
    EXPECT_FALSE(SceneManager::LockControls());
    Press(upgrade);
    EXPECT_EQ(server.skills.back(), std::make_pair(1, 1));
    EXPECT_EQ(w->GetCurrentSkill(0, 0)->SkillId(), 11);
    EXPECT_EQ(tank->GetProperty(ObjectProperty::SkillUpgrades), Value::Int32Array({11, -101, -201, -301}));
    // The second skill of the tree waits for the first to be complete.
    w->OnSelectSkill(w->GetCurrentSkill(0, 1));
    EXPECT_FALSE(upgrade->GetComponent<engine::ui::Button>()->IsEnabled());

    // A reset, confirmed, asks the server and forgets every skill.
    SkillsWindow::skillsResetCost = 10;
    w->OnSkillsReset();
    ASSERT_TRUE(ConfirmShown());
    Press(Helper::FindChild(ConfirmWindow::Instance->GetGameObject(), "OkBtn"));
    ASSERT_TRUE(tw->RunUntil([&] { return server.skills.size() == 3; }));
    EXPECT_EQ(server.skills.back(), std::make_pair(2, 0));
    EXPECT_EQ(tank->GetIntProperty(ObjectProperty::SkillPoints), 30);
    EXPECT_EQ(tank->GetProperty(ObjectProperty::SkillUpgrades), Value::Int32Array({-1, -101, -201, -301}));
    ASSERT_TRUE(tw->RunUntil([&] { return w->GetCurrentSkill(0, 0) && w->GetCurrentSkill(0, 0)->SkillId() == -1; }));
}

TEST_F(KitFlow, ASpecialOfferRunsAndItsRewardOpensTheRewardWindow) {
    // The emulator's offer runs: its button shows the time left.
    EXPECT_GT(SpecialOfferWindow::timeLeft, 0);
    engine::GameObject* timer = Helper::FindChild(Lobby::Instance->LobbyScreen(), "SpecialOfferTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->GetTransform().Parent()->GetGameObject()->ActiveSelf());
    // A new offer opens its window at once and runs from then on.
    const engine::peer::Row record = {
        Value::Int32(30), Value::Int32(-3600), Value::Int32Array({50, 110, 50, 350}),
        Value::Int32Array({3000, 7000, 0, 25000}),
        Value::MakeRow({Value::MakeRow({Value::Int32Array({10, 1})}), Value::MakeRow({Value::Int32Array({6, 2})}),
                        Value::MakeRow({Value::Int32Array({3, 5}), Value::Int32Array({4, 0})}),
                        Value::MakeRow({})}),
        Value::Int32(2001)};
    PacketsReceiver::OnNotification(8, Value::MakeRow(record));
    ASSERT_TRUE(tw->RunUntil([] {
        SpecialOfferWindow* w = SpecialOfferWindow::Instance.Get();
        return w && w->ProcessState() == WindowProcessState::Shown;
    }));
    EXPECT_EQ(SpecialOfferWindow::timeLeft, 3600);
    SpecialOfferWindow* w = SpecialOfferWindow::Instance.Get();
    // The third slot: the player has no tank 2001, so it shows the tank's bundle; a zero silver
    // and a zero count show no item.
    EXPECT_EQ(w->ShownBundles(), (std::array<int, 3>{0, 1, 2}));
    engine::GameObject* third = Helper::FindChild(Helper::FindChild(w->GetGameObject(), "SpecialOffer_3"), "OfferItems");
    EXPECT_EQ(third->GetTransform().Children().size(), 2u);  // gold 50, consumable 3

    // The reward of bundle 3 shows the second bundle's line in violet.
    const std::vector<engine::peer::Row> reward = {{Value::Int32(2), Value::Int32(350)}};
    engine::testing::LogCapture log;
    PacketsReceiver::OnCombatMissionReward(10103, &reward);
    for (const auto& e : log.Entries()) ADD_FAILURE() << e.text;
    // It waits in the queue behind the open offer window and shows once that closes.
    EXPECT_TRUE(WindowsQueue::IsWindowInQueue(WindowType::Reward));
    w->OnClose(nullptr);
    ASSERT_TRUE(tw->RunUntil([] {
        return RewardWindow::Instance && RewardWindow::Instance->ProcessState() == WindowProcessState::Shown &&
               RewardWindow::Instance->WndInfo();
    }));
    EXPECT_EQ(RewardWindow::Instance->WndInfo()->singleText.theme, TextColorTheme::Violet);
    EXPECT_EQ(RewardWindow::Instance->WndInfo()->singleText.text, Helper::Localize("SpecialOffer_2"));
    RewardWindow::Instance->OnClose(nullptr);

    // The offer button opens the window again; an offer that ends closes it.
    ASSERT_TRUE(tw->RunUntil([] { return !RewardWindow::Instance->IsShown() && !SceneManager::LockControls(); }));
    engine::GameObject* offer = Helper::FindChild(Lobby::Instance->LobbyScreen(), "SpecialOfferBG");
    ASSERT_TRUE(tw->RunUntil([&] { return !SceneManager::Instance->IsOpenWindow() && player->Locate(offer); }, 120))
        << player->Locate(offer).message();
    Press(offer);
    ASSERT_TRUE(tw->RunUntil([] { return SpecialOfferWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
    PacketsReceiver::OnNotification(8, Value::MakeRow({Value::Int32(30), Value::Int32(0), record[2], record[3],
                                                       record[4], record[5]}));
    EXPECT_EQ(SpecialOfferWindow::timeLeft, 0);
    EXPECT_FALSE(SpecialOfferWindow::offers.has_value());
    ASSERT_TRUE(tw->RunUntil([] { return !SpecialOfferWindow::Instance->IsShown(); }));
    EXPECT_FALSE(timer->GetTransform().Parent()->GetGameObject()->ActiveSelf());
}

}  // namespace
