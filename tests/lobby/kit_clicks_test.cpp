// The combat kit as a player fills it: the lobby's kit slot he clicks is the slot the chosen
// consumable goes into, and the card's texts stay clear of its prices.
#include <set>

#include "engine/ui/Label.h"
#include "engine/ui/Widget.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/ShopConsumeItem.h"
#include "lobby/SpecialOfferWindow.h"
#include "lobby/TankInfoWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;
using engine::peer::Value;

// Every test here starts from a lobby whose selected tank has an empty kit, and fills it only by
// clicks. A kit slot holds 0 when empty, a positive id when a unit is fitted and a negative id
// when it is still to buy.
class KitClicks : public WindowedLobby {
protected:
    void SetUp() override {
        WindowedLobby::SetUp();
        tank = Lobby::Instance->SelectedTank()->tankInfo;
        // The whole property is overwritten, so bit 1 (refill) and bit 4 (slot 2 paid in gold) are
        // both clear.
        tank->SetProperty(ObjectProperty::Flags, Value::Int32(16));  // no automatic refill
        for (ObjectProperty p : {ObjectProperty::Consume1_id, ObjectProperty::Consume2_id, ObjectProperty::Consume3_id})
            tank->SetProperty(p, Value::Int32(0));
        // The slots were written straight into the tank, so the panel is refreshed by hand to
        // match them.
        Lobby::Instance->UpdateConsumesPanel();
        tw->RunUntil([] { return !SceneManager::LockControls(); });
    }
    ConsumesWindow* OpenFromPanel(int slot) {
        engine::GameObject* panel = Helper::FindChild(Lobby::Instance->LobbyScreen(), "ConsumesPanel");
        EXPECT_TRUE(player->Click(Helper::FindChild(panel, "ConsumeItem_" + std::to_string(slot))));
        // Shown alone is not enough: card 5 must exist and the lock be gone before a card can be
        // clicked. EXPECT is used because gtest's ASSERT macros cannot stand in a function that
        // returns a value, so callers check the pointer.
        EXPECT_TRUE(tw->RunUntil([] {
            ConsumesWindow* w = ConsumesWindow::Instance.Get();
            return w && w->ProcessState() == WindowProcessState::Shown && w->GetShopConsumeItem(5) && !SceneManager::LockControls();
        }));
        return ConsumesWindow::Instance.Get();
    }
    ObjectInfoRef tank;
};

// The order 1, 0, 2, 0, 1, 2, 1 makes each of the six moves from one slot to a different one
// exactly once, so a stale selection shows whichever way it goes.
TEST_F(KitClicks, TheClickedSlotTakesTheChosenConsumable) {
    // Each slot after each other: the window remembers the slot it selected last time.
    for (int slot : {1, 0, 2, 0, 1, 2, 1}) {
        SCOPED_TRACE(slot);
        ConsumesWindow* w = OpenFromPanel(slot);
        ASSERT_NE(w, nullptr);
        // Checked before the card is clicked, because a pick can move the selection on to the next
        // free slot.
        EXPECT_EQ(w->SelectedSlot(), slot);
        engine::GameObject* card = w->GetShopConsumeItem(5)->GetGameObject();
        ASSERT_TRUE(player->ScrollIntoView(card));
        ASSERT_TRUE(player->Click(card));
        // Built anew each round: for slot 2 it is {0, 0, 5}, so a unit left over from an earlier
        // round fails too.
        std::array<int32_t, 3> expected{0, 0, 0};
        expected[static_cast<size_t>(slot)] = 5;
        EXPECT_EQ(w->KitIds(), expected);
        // Closed without OK, so the pick is dropped and the next round finds an empty kit.
        ASSERT_TRUE(player->Click(Helper::FindChild(w->GetGameObject(), "CloseBtn")));
        ASSERT_TRUE(tw->RunUntil([w] { return w->ProcessState() == WindowProcessState::Hiden; }));
        tw->RunFrames(3);
    }
}

TEST_F(KitClicks, ASlotChosenInTheWindowTakesTheNextConsumable) {
    ConsumesWindow* w = OpenFromPanel(0);
    ASSERT_NE(w, nullptr);
    // Indexed by slot, not by round: slot 2 takes 9 first, then slot 0 takes 5 and slot 1 takes
    // 14.
    const int32_t ids[3] = {5, 14, 9};
    std::array<int32_t, 3> expected{0, 0, 0};
    for (int slot : {2, 0, 1}) {
        SCOPED_TRACE(slot);
        // The lobby's panel has slots of the same names, so the search starts at the window.
        ASSERT_TRUE(player->Click(Helper::FindChild(w->GetGameObject(), "ConsumeItem_" + std::to_string(slot))));
        EXPECT_EQ(w->SelectedSlot(), slot);
        engine::GameObject* card = w->GetShopConsumeItem(ids[slot])->GetGameObject();
        ASSERT_TRUE(player->ScrollIntoView(card));
        ASSERT_TRUE(player->Click(card));
        // The sign depends on stock, so it is read from the window and only the id is compared.
        expected[static_cast<size_t>(slot)] = w->KitIds()[static_cast<size_t>(slot)];
        EXPECT_EQ(std::abs(expected[static_cast<size_t>(slot)]), ids[slot]);
    }
    // Looked at again after the last pick, since a later one could have displaced an earlier one.
    EXPECT_EQ(std::abs(w->KitIds()[0]), 5);
    EXPECT_EQ(std::abs(w->KitIds()[1]), 14);
    EXPECT_EQ(std::abs(w->KitIds()[2]), 9);
}

// Where a centred label's printed text lies on the screen.
engine::ui::Rect PrintedRect(engine::GameObject* go) {
    auto* label = go->GetComponent<engine::ui::Label>();
    const glm::vec2 size = label->PrintedSize();
    // The rectangle is centred on the label's origin: a size of 80 by 20 gives -40, -10, 40, 10.
    // Screen coordinates make labels under different parents comparable.
    return engine::ui::LocalToScreen(go->GetTransform(), {-size.x / 2, -size.y / 2, size.x / 2, size.y / 2});
}

TEST_F(KitClicks, TheCardsRemoveAndReplaceTextsStayClearOfThePrices) {
    ConsumesWindow* w = OpenFromPanel(0);
    ASSERT_NE(w, nullptr);
    engine::GameObject* fitted = w->GetShopConsumeItem(5)->GetGameObject();
    ASSERT_TRUE(player->ScrollIntoView(fitted));
    // Fitting 5 is what brings up the remove and replace texts on the cards.
    ASSERT_TRUE(player->Click(fitted));
    std::set<std::string> shown;
    for (const ConsumeInfoRef& c : *ConsumesWindow::ShopConsumesInfo()) {
        engine::GameObject* card = w->GetShopConsumeItem(c->templateId)->GetGameObject();
        engine::GameObject* remove = Helper::FindChild(card, "RemoveLbl");
        if (!remove->ActiveSelf()) continue;
        SCOPED_TRACE(c->templateId);
        shown.insert(remove->GetComponent<engine::ui::Label>()->Text());
        const engine::ui::Rect text = PrintedRect(remove);
        for (const char* other : {"LabelL", "LabelR", "InStockCount", "StockCaption"}) {
            const engine::ui::Rect r = PrintedRect(Helper::FindChild(card, other));
            EXPECT_TRUE(text.Intersect(r).Empty()) << other;
        }
    }
    // Cards without an active text are skipped above, so this proves that both texts did appear
    // and were measured, and no third one.
    EXPECT_EQ(shown, (std::set<std::string>{Helper::Localize("ConsumesWindow_RemoveConsumeItem"),
                                           Helper::Localize("ConsumesWindow_SameTypeConsumeItem")}));
}

}  // namespace

namespace {

// The special offer's tank card opens in front of the offer, where the player can read it.
class OfferTankCard : public lobbytest::WindowedLobby {};

TEST_F(OfferTankCard, OpensInFrontOfTheOffer) {
    ASSERT_GT(SpecialOfferWindow::timeLeft, 0);
    ASSERT_TRUE(player->Click(Helper::FindInScene("SpecialOfferBG")));
    ASSERT_TRUE(tw->RunUntil([] { return SpecialOfferWindow::Instance && SpecialOfferWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
    engine::GameObject* info = Helper::FindChild(SpecialOfferWindow::Instance->GetGameObject(), "TankInfoBtn");
    ASSERT_TRUE(player->Click(info));
    // The state does not tell which window lies in front, so pointing at the background has to.
    ASSERT_TRUE(tw->RunUntil([] { return TankInfoWindow::Instance[0] && TankInfoWindow::Instance[0]->ProcessState() == WindowProcessState::Shown; }));
    // The card's background takes the pointer: a person can point at it, nothing covers it.
    EXPECT_TRUE(player->Locate(Helper::FindChild(TankInfoWindow::Instance[0]->GetGameObject(), "BG")));
}

}  // namespace
