// The lobby, a window and the battle's panels in windows of the shapes players have, from 4:3
// to 21:9: everything a player needs lies whole on the screen. With HEXTANKS_SCREENSHOT_DIR set
// the test also writes what it saw there, for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/ui/Widget.h"
#include "lobby/ShopWindow.h"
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
    // Whether the object's rectangle lies whole on the screen (its collider's, else its widget's).
    ::testing::AssertionResult Whole(engine::GameObject* go) const {
        if (!go) return ::testing::AssertionFailure() << "missing";
        engine::ui::Rect r;
        if (auto* c = go->GetComponent<engine::ui::Collider>()) r = c->ScreenRect();
        else if (auto* w = go->GetComponent<engine::ui::Widget>()) r = w->ScreenRect();
        else return ::testing::AssertionFailure() << InputDriver::PathOf(go) << " has no rectangle";
        const glm::vec2 s = player->ScreenSize();
        if (r.xMin >= -0.5f && r.yMin >= -0.5f && r.xMax <= s.x + 0.5f && r.yMax <= s.y + 0.5f) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << InputDriver::PathOf(go) << " (" << r.xMin << ", " << r.yMin << ")-(" << r.xMax
                                             << ", " << r.yMax << ") is cut off by the " << s.x << "x" << s.y << " window";
    }
    void Picture(const std::string& what) {
        const char* dir = std::getenv("HEXTANKS_SCREENSHOT_DIR");
        if (!dir || !*dir || !tw->WindowBackend()) return;
        tw->GetWorld().Tick(tw->Step());
        const std::string name = what + "_" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + ".png";
        EXPECT_TRUE(tw->WindowBackend()->Capture().WritePng((std::filesystem::path(dir) / name).string()));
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
