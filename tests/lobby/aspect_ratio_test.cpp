// The lobby and a window (the shop) in windows of the shapes players have, from 4:3 to 21:9:
// everything a player needs lies whole on the screen. With HEXTANKS_SCREENSHOT_DIR set the test
// keeps what it saw there (lobby-WxH.png, shop-WxH.png), for a person to look at; the battle's
// are tests/battle/hud_aspect_ratio_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Widget.h"
#include "lobby/ShopWindow.h"
#include "tests/fixtures/ScreenshotCheck.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using engine::testing::InputDriver;

struct Shape {
    int width, height;
};

class AspectRatio : public lobbytest::LobbyWorld, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{GetParam().width, GetParam().height};
        LobbyWorld::SetUp();
    }
    ::testing::AssertionResult Whole(engine::GameObject* go) const { return player->Whole(go); }
    // The picture of this moment, kept under its name in docs/screenshots/ when
    // HEXTANKS_SCREENSHOT_DIR is set.
    void Picture(const std::string& what) {
        // The lobby at 1280x720 is the lobby screenshot test's picture.
        if (what == "lobby" && GetParam().width == 1280 && GetParam().height == 720) return;
        const std::string name = what + "-" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + ".png";
        EXPECT_TRUE(screenshot::Drawn(screenshot::Take(*tw, name), GetParam().width, GetParam().height)) << name;
    }
};

TEST_P(AspectRatio, NothingAPlayerNeedsIsCutOff) {
    PlayAsNewGuest();
    tw->RunFrames(60);
    for (const char* name : {"PlayerInfoPanel", "PremiumOff", "SpecialOfferBG", "PlayBtn", "Menu_daily", "Menu_exit",
                             "goldPanel", "silverPanel", "HangarPrevBtn", "HangarNextBtn", "ConsumeItem_2"}) {
        engine::GameObject* go = Helper::FindInScene(name);
        if (go && !go->GetComponent<engine::ui::Collider>() && !go->GetComponent<engine::ui::Widget>()) {
            // A panel object: each of its parts.
            for (auto* w : go->GetComponentsInChildren<engine::ui::Widget>()) EXPECT_TRUE(Whole(w->GetGameObject())) << name;
        } else {
            EXPECT_TRUE(Whole(go)) << name;
        }
    }
    Picture("lobby");
    ShopWindow::Show("TanksTabChk");
    ASSERT_TRUE(tw->RunUntil([] { return ShopWindow::Instance && ShopWindow::Instance->IsShown(); }, 300));
    tw->RunFrames(30);
    for (const char* name : {"CloseBtn", "TanksTabChk", "MoneyTabChk", "AllTanks", "SPGs"})
        EXPECT_TRUE(Whole(Helper::FindChild(ShopWindow::Instance->GetGameObject(), name))) << name;
    // The console's tab lies under the window, never over it.
    if (engine::GameObject* tab = player->Find(".../ConsoleWindow/ShowHideButton")) {
        const ::testing::AssertionResult reach = player->Locate(tab);
        EXPECT_FALSE(reach) << "the console's tab covers the window";
        EXPECT_NE(std::string(reach.message()).find("covered at"), std::string::npos) << reach.message();
    }
    Picture("shop");
}

INSTANTIATE_TEST_SUITE_P(Shapes, AspectRatio,
                         ::testing::Values(Shape{1024, 768}, Shape{960, 600}, Shape{1280, 720}, Shape{2560, 1080}),
                         [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

}  // namespace
