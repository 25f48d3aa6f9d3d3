// The buttons inside the lobby's scrolling lists, clicked as a person clicks them in a window:
// the hangar cards' "i" and "%", and the shop cards' "Compare" and price buttons. Each list is
// a clipped view whose items hold buttons of their own; the items answer, and so must the
// buttons they hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lobby/TankOfferWindow.h"
#include "tests/lobby/ShopFixture.h"

namespace {

class ListButtons : public shoptest::ShopWorld {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        ShopWorld::SetUp();
        PlayAsNewGuest();
        tw->RunFrames(10);
    }
    engine::GameObject* In(engine::Component* item, const char* name) {
        engine::GameObject* go = Helper::FindChild(item->GetGameObject(), name);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
};

TEST_F(ListButtons, TheHangarCardsInfoAndOfferButtonsAnswer) {
    HangarItem* card = nullptr;
    for (HangarItem* c : Cards())
        if (!card && Helper::FindChild(c->GetGameObject(), "offerBtn")->ActiveInHierarchy()) card = c;
    ASSERT_NE(card, nullptr) << "no card offers its tank";
    ASSERT_TRUE(player->ScrollIntoView(In(card, "offerBtn")));
    ASSERT_TRUE(player->Click(In(card, "infoBtn")));
    EXPECT_TRUE(tw->RunUntil([] { return TankInfoWindow::IsTankInfoShown(); }, 120));
    TankInfoWindow::Close(-1, true);
    ASSERT_TRUE(RunUntilNoWindow());
    ASSERT_TRUE(player->Click(In(card, "offerBtn")));
    EXPECT_TRUE(tw->RunUntil([] { return TankOfferWindow::Existing() && TankOfferWindow::Existing()->IsShown(); }, 300));
}

TEST_F(ListButtons, TheShopCardsCompareAndPriceButtonsAnswer) {
    ASSERT_TRUE(OpenShop("TanksTabChk"));
    tw->RunFrames(30);
    TanksShopItem* card = Shop()->GridCards().front();
    ASSERT_TRUE(player->Click(In(card, "compareBtn")));
    EXPECT_TRUE(tw->RunUntil([] { return TankInfoWindow::IsTankInfoShown(); }, 120));
    TankInfoWindow::Close(-1, true);
    tw->RunFrames(30);
    ASSERT_TRUE(player->Click(In(card, "silverPanel")));
    EXPECT_TRUE(tw->RunUntil([this] { return DialogShown(); }, 120));
}

}  // namespace
