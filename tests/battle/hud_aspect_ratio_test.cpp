// The battle's HUD in windows of the shapes players have, from 4:3 to 21:9: every panel a player
// needs lies whole on the screen and every control on it can be reached. With
// HEXTANKS_SCREENSHOT_DIR set the test keeps what it saw there (battle-hud-WxH.png), for a person to
// look at.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "tests/battle/WindowedBattle.h"
#include "tests/fixtures/ScreenshotCheck.h"

namespace {

struct Shape {
    int width, height;
};

class HudAspectRatio : public windowedbattle::WindowedBattle, public ::testing::WithParamInterface<Shape> {
public:
    engine::testing::TestWorld::Window Size() const override { return {GetParam().width, GetParam().height}; }
};

TEST_P(HudAspectRatio, NothingAPlayerNeedsIsCutOff) {
    // The own side's sight uncovers the fog around it, as in a battle under way.
    for (Point p : {Point(7, 12), Point(5, 12)}) B().HighlightZone(p, 5, true);
    tw->RunFrames(30);
    for (const char* panel : {"PlayerInfoPanel", "BattlefieldTimer", "BattlefieldMinimap", "BattlefieldConsumePanel",
                              "BattlefieldShopPanel", "BattlefieldRoundMoneyPanel"}) {
        engine::GameObject* go = player->Find(".../" + std::string(panel));
        ASSERT_NE(go, nullptr) << panel;
        int parts = 0;
        for (auto* w : go->GetComponentsInChildren<engine::ui::Widget>()) {
            if (w->FinalAlpha() <= 0.01f) continue;
            ++parts;
            EXPECT_TRUE(player->Whole(w->GetGameObject())) << panel;
        }
        EXPECT_GT(parts, 0) << panel << " shows nothing";
        for (auto* b : go->GetComponentsInChildren<engine::ui::Button>())
            EXPECT_TRUE(player->Locate(b->GetGameObject())) << panel;
    }
    // The player's panel heads the allies' list: it neither covers the list nor drifts from it.
    engine::GameObject* head = player->Find(".../PlayerInfoPanel/Background");
    engine::GameObject* list = player->Find(".../FriendsPlayersGrid");
    ASSERT_TRUE(head && list);
    const engine::ui::Rect panel = head->GetComponent<engine::ui::Widget>()->ScreenRect();
    int rows = 0;
    for (auto* w : list->GetComponentsInChildren<engine::ui::Widget>()) {
        const engine::ui::Rect r = w->ScreenRect();
        if (r.xMax <= r.xMin) continue;
        ++rows;
        EXPECT_TRUE(r.yMax <= panel.yMin + 0.5f || r.xMin >= panel.xMax || r.xMax <= panel.xMin)
            << engine::testing::InputDriver::PathOf(w->GetGameObject()) << " lies under the player's panel";
        EXPECT_NEAR(r.xMin, panel.xMin, 0.02f * static_cast<float>(GetParam().width))
            << engine::testing::InputDriver::PathOf(w->GetGameObject()) << " is not below the player's panel";
    }
    EXPECT_GT(rows, 0);
    const std::string name = "battle-hud-" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + ".png";
    EXPECT_TRUE(screenshot::Drawn(screenshot::Take(*tw, name), GetParam().width, GetParam().height)) << name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, HudAspectRatio,
                         ::testing::Values(Shape{1024, 768}, Shape{960, 600}, Shape{1280, 720}, Shape{2560, 1080}),
                         [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

}  // namespace
