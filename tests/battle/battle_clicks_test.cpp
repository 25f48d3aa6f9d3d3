// The battlefield played as a person plays it, in a window: clicks on cells, on the HUD over
// the map and on the shell toggles, and drags, all through the window's own events.
#include <gtest/gtest.h>

#include <vector>

#include "engine/testing/InputDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "tests/battle/OrdersFixture.h"

namespace {

using namespace orders;

class BattleClicks : public WindowedOrdersTest {
protected:
    void SetUp() override {
        WindowedOrdersTest::SetUp();
        Open();
        StartRound(1);
        B().BattlefieldClicked.Connect([this](Point cell, BaseObject*) { clicks.push_back(cell); });
        battle->rig->LookAt = battle->map->GetPositionByCellIndex(Point(5, 6));
        battle->rig->Distance = 22.f;
        battle->rig->ProcessCameraUpdate(true);
        Run(2);
        ASSERT_TRUE(battle->input->EnableMovingInput());
    }
    // A cell in the open, with no interface over its centre.
    Point OpenCell() const {
        for (Point cell : {Point(5, 6), Point(6, 7), Point(4, 7), Point(7, 6)}) {
            if (!engine::ui::EventSystem::Raycast(ScreenOf(cell))) return cell;
        }
        ADD_FAILURE() << "every cell near the middle is under the interface";
        return Point(5, 6);
    }

    static bool IsBelow(const engine::GameObject* go, const engine::GameObject* ancestor) {
        for (const engine::Transform* t = &go->GetTransform(); t; t = t->Parent())
            if (t->GetGameObject() == ancestor) return true;
        return false;
    }

    std::vector<Point> clicks;
};

TEST_F(BattleClicks, ACellTakesAClickHowEverShortItIs) {
    const Point cell = OpenCell();
    for (int hold : {0, 1, 6}) {
        SCOPED_TRACE(hold);
        clicks.clear();
        player->ClickAt(ScreenOf(cell), hold);
        Run(1);
        EXPECT_EQ(clicks, std::vector<Point>{cell});
    }
}

TEST_F(BattleClicks, APressThatTravelsTheThresholdIsADragAndNoOrder) {
    const Point cell = OpenCell();
    const glm::vec2 from = ScreenOf(cell);
    const struct {
        float distance;
        int steps;
        bool tap;
    } cases[] = {{44.f, 4, true}, {49.f, 1, true}, {49.f, 0, true}, {50.f, 5, false},
                 {56.f, 0, false}, {56.f, 1, false}, {56.f, 6, false}, {120.f, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " px in " << c.steps << " steps");
        clicks.clear();
        player->DragAt(from, from + glm::vec2(c.distance, 0.f), c.steps);
        Run(1);
        EXPECT_EQ(clicks.size(), c.tap ? 1u : 0u);
    }
}

TEST_F(BattleClicks, TheShellTogglesSwitchTheKindAndGiveNoOrderToTheMapBeneath) {
    for (int kind : {2, 1, 0, 2}) {
        SCOPED_TRACE(kind);
        clicks.clear();
        ASSERT_TRUE(player->Click(".../BattlefieldConsumePanel/.../Bullet_" + std::to_string(kind)));
        Run(1);
        EXPECT_EQ(B().currentBulletType, kind);
        for (int k = 0; k < 3; ++k) {
            auto* toggle = player->Find(".../BattlefieldConsumePanel/.../Bullet_" + std::to_string(k))
                               ->GetComponent<engine::ui::Toggle>();
            EXPECT_EQ(toggle->Value(), k == kind) << k;
        }
        EXPECT_TRUE(clicks.empty());
    }
}

TEST_F(BattleClicks, AClickOnTheBottomPanelGivesNoOrderWhereverItLands) {
    // Every point of a grid over the window where the bottom panel takes the pointer with its
    // background or a shell toggle (its other buttons open windows or spend money).
    engine::GameObject* panel = player->Find(".../BattlefieldConsumePanel");
    ASSERT_NE(panel, nullptr);
    int tried = 0;
    for (float x = 4.f; x < 1280.f; x += 16.f) {
        for (float y = 2.f; y < 720.f; y += 16.f) {
            engine::GameObject* hit = engine::ui::EventSystem::Raycast({x, y});
            if (!hit || !IsBelow(hit, panel)) continue;
            auto* button = hit->GetComponent<engine::ui::Button>();
            if (button && !dynamic_cast<engine::ui::Toggle*>(button)) continue;
            ++tried;
            clicks.clear();
            player->ClickAt({x, y}, 1);
            Run(1);
            EXPECT_TRUE(clicks.empty()) << "a click at (" << x << ", " << y << ") on '"
                                        << engine::testing::InputDriver::PathOf(hit) << "' gave an order";
        }
    }
    EXPECT_GT(tried, 20);
}

// The wheel zooms the camera over the map and not over the interface; and a frame in which the
// pointer stands still over the map walks the interface once, the event system's walk, the wheel
// left still (the zoom asks whether the pointer is over the interface only when the wheel turned).
TEST_F(BattleClicks, TheWheelZoomsOnlyOverTheMapAndAStillFrameHitTestsOnce) {
    const Point cell = OpenCell();
    player->MoveTo(ScreenOf(cell));
    Run(2);
    const uint64_t before = engine::ui::EventSystem::HitTestsMade();
    Run(10);
    EXPECT_EQ(engine::ui::EventSystem::HitTestsMade() - before, 10u);

    const float far = battle->rig->CurrentDistance();
    player->Wheel(1.f);
    Run(1);
    const float near = battle->rig->CurrentDistance();
    EXPECT_LT(near, far) << "the wheel over the map did not zoom";
    ASSERT_TRUE(player->Scroll(".../BattlefieldConsumePanel/.../Bullet_1", 1.f));
    Run(1);
    EXPECT_EQ(battle->rig->CurrentDistance(), near) << "the wheel over the interface zoomed the map";
    EXPECT_TRUE(clicks.empty());
}

TEST_F(BattleClicks, AfterTheOwnTankDiesTheWayOutIsShownAndAClickOnItAsksToLeave) {
    battle->tw.RunFor(6.5);
    Play(Event("Update", {L(kSelf), I(0), Props{{Key::Health, I(0)}}}));
    Run(30);
    ASSERT_TRUE(UnitOf(kSelf)->IsDead());
    engine::GameObject* banner = player->Find(".../ExitBattlePanel/.../ExitBattleLbl");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->ActiveInHierarchy());
    auto* label = banner->GetComponent<engine::ui::Label>();
    EXPECT_GT(label->FinalAlpha(), 0.5f);
    const engine::ui::Rect r = label->ScreenRect();
    EXPECT_TRUE(engine::ui::Rect({0, 0, 1280, 720}).Contains(r.Center()));
    ASSERT_EQ(B().exitRequest, nullptr);
    ASSERT_TRUE(player->Click(".../ExitBattlePanel/Background"));
    Run(1);
    EXPECT_NE(B().exitRequest, nullptr);
}

}  // namespace
