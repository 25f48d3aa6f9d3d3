// The event system: hover, press, click, double click, select, drag, scroll, keys, touch.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "tests/engine/ui/UiScene.h"

using namespace engine::ui;
using Events = std::vector<std::string>;

namespace {

// Two clickable sprites stand to the left and right of the centre, and the scene writes every
// event it hears to a log as name and object. The tests send mouse, touch or key input, run frames
// so that the event system handles it, and compare the log, whole or filtered with Only, against
// the exact expected order. Selection, hover and the tooltip delay live in the EventSystem's
// static interface, so a test changes them there and the log shows the result.
class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.Widget<Sprite>("A", {-200, 0}, {100, 100}, 0, true);
        s.Widget<Sprite>("B", {200, 0}, {100, 100}, 0, true);
        s.tw.MouseMove({0, 0});  // over nothing
        s.tw.RunFrames(1);
        // Cleared last, so that whatever creating the widgets and placing the pointer logged does
        // not stand in front of a test's own events.
        s.log.clear();
    }
    glm::vec2 A() const { return uitest::UiScene::Screen({-200, 0}); }
    glm::vec2 B() const { return uitest::UiScene::Screen({200, 0}); }
    uitest::UiScene s;
};

TEST_F(EventsTest, AClickIsPressAndReleaseOnTheSameObject) {
    ASSERT_TRUE(s.tw.Click("A"));
    EXPECT_EQ(s.log, (Events{"HoverIn:A", "Press:A", "Select:A", "Release:A", "Click:A"}));
    EXPECT_EQ(EventSystem::Selected()->Name(), "A");
    EXPECT_EQ(EventSystem::Hovered()->Name(), "A");
}

TEST_F(EventsTest, ReleasingElsewhereIsNoClickAndHoverWaitsForTheRelease) {
    s.tw.MouseMove(A());
    s.tw.RunFrames(1);
    s.tw.MouseButton(0, true);
    s.tw.RunFrames(1);
    // The log restarts after the press, so the lists below hold only what the move and the release
    // cause.
    s.log.clear();
    s.tw.MouseMove(B());
    s.tw.RunFrames(1);
    s.tw.MouseButton(0, false);
    s.tw.RunFrames(1);
    // Filtering by "Hover" picks up both HoverIn and HoverOut. While the button is down A keeps
    // the hover, so B gets its HoverIn only after A was released, and neither gets a click.
    EXPECT_EQ(s.Only({"Press", "Release", "Click", "Hover"}), (Events{"Release:A", "HoverOut:A", "HoverIn:B"}));
    EXPECT_EQ(s.Only({"DragStart", "DragEnd"}), (Events{"DragStart:A", "DragEnd:A"}));
}

TEST_F(EventsTest, TwoQuickClicksMakeADoubleClickAndSlowOnesDoNot) {
    ASSERT_TRUE(s.tw.DoubleClick("A"));
    EXPECT_EQ(s.Only({"Click", "DoubleClick"}), (Events{"Click:A", "Click:A", "DoubleClick:A"}));
    s.log.clear();
    // This click follows the double click at once, yet no second DoubleClick appears. A finished
    // pair is used up and its last click does not begin another, and the half second of waiting
    // then keeps the following click separate too.
    s.tw.Click("A");
    s.tw.RunFor(0.5);
    s.tw.Click("A");
    EXPECT_EQ(s.Only({"Click", "DoubleClick"}), (Events{"Click:A", "Click:A"}));
}

TEST_F(EventsTest, PressingChangesTheSelectionAndPressingNothingClearsIt) {
    s.tw.Click("A");
    s.tw.Click("B");
    // The old object is told it lost the selection before the new one is told it gained it.
    EXPECT_EQ(s.Only({"Select", "Deselect"}), (Events{"Select:A", "Deselect:A", "Select:B"}));
    s.tw.MouseMove(uitest::UiScene::Screen({0, 300}));
    s.tw.RunFrames(1);
    s.tw.MouseButton(0, true);
    s.tw.RunFrames(1);
    s.tw.MouseButton(0, false);
    s.tw.RunFrames(1);
    EXPECT_EQ(EventSystem::Selected(), nullptr);
    EXPECT_EQ(s.log.back(), "Deselect:B");
}

TEST_F(EventsTest, DragsStartPastTheThresholdAndGoUpToAHandler) {
    // A parent that takes drags; the child has a collider and no handler of its own.
    struct Catcher : engine::Component, EventHandler {
        glm::vec2 total{0.f};
        int starts = 0, ends = 0;
        // The comma expression counts the call and then returns true, which marks the event as
        // handled.
        bool OnDragStart() override { return ++starts, true; }
        bool OnDrag(glm::vec2 d) override { return total += d, true; }
        bool OnDragEnd() override { return ++ends, true; }
    };
    auto* parent = s.Object("Parent", nullptr, {0, 200});
    auto* catcher = parent->AddComponent<Catcher>();
    s.Widget<Sprite>("Child", {0, 0}, {80, 80}, 0, true, parent);
    // A single step of 3 pixels stays under the threshold, so no drag reaches the catcher and
    // total is still zero when the second drag begins.
    ASSERT_TRUE(s.tw.Drag("Child", {3, 0}, 1));  // inside the 4-pixel threshold: a click
    EXPECT_EQ(catcher->starts, 0);
    EXPECT_EQ(s.Only({"Click"}), (Events{"Click:Child"}));
    ASSERT_TRUE(s.tw.Drag("Child", {60, -30}, 6));
    EXPECT_EQ(catcher->starts, 1);
    EXPECT_EQ(catcher->ends, 1);
    // Six steps of (10, -5) add up to (60, -30). If the part that crossed the threshold were lost,
    // the sum would fall short by about one step.
    EXPECT_NEAR(catcher->total.x, 60.f, 0.01f);  // the movement before the threshold counts too
    EXPECT_NEAR(catcher->total.y, -30.f, 0.01f);
    EXPECT_EQ(s.Only({"Click"}).size(), 1u);     // no click after a drag
}

TEST_F(EventsTest, TheWheelScrollsTheObjectUnderThePointer) {
    ASSERT_TRUE(s.tw.Scroll("B", 2.f));
    EXPECT_EQ(s.Only({"Scroll"}), (Events{"Scroll:B"}));
}

TEST_F(EventsTest, TouchesPressClickAndDragWithoutHover) {
    ASSERT_TRUE(s.tw.Tap("A", 3));
    EXPECT_EQ(s.log, (Events{"Press:A", "Select:A", "Release:A", "Click:A"}));
    s.log.clear();
    s.tw.Touch(1, engine::TouchPhase::Began, B());
    s.tw.RunFrames(1);
    // A move of 20 pixels would start a mouse drag, whose threshold is 4, but a finger is allowed
    // more play, so no DragStart is logged.
    s.tw.Touch(1, engine::TouchPhase::Moved, B() + glm::vec2(20, 0));  // under the touch threshold
    s.tw.RunFrames(1);
    s.tw.Touch(1, engine::TouchPhase::Canceled, B());
    s.tw.RunFrames(2);
    // A is still selected from the tap, since clearing the log does not touch the selection. That
    // is why its Deselect comes before B's Select.
    EXPECT_EQ(s.log, (Events{"Press:B", "Deselect:A", "Select:B", "Release:B"}));  // canceled: no click
}

TEST_F(EventsTest, UseMouseOffIgnoresTheMouseButNotTouches) {
    s.events->SetUseMouse(false);
    s.tw.MouseMove(A());
    s.tw.RunFrames(1);
    s.tw.MouseButton(0, true);
    s.tw.RunFrames(1);
    s.tw.MouseButton(0, false);
    s.tw.RunFrames(1);
    EXPECT_TRUE(s.log.empty());
    s.tw.Touch(0, engine::TouchPhase::Began, A());
    s.tw.RunFrames(1);
    s.tw.Touch(0, engine::TouchPhase::Ended, A());
    s.tw.RunFrames(1);
    EXPECT_EQ(s.Only({"Click"}), (Events{"Click:A"}));
}

// In the first row the keys turn into Submit and Cancel, and Cancel also drops the selection. With
// None bound, the same two keys arrive as plain Key events and the selection stays.
TEST_F(EventsTest, SubmitAndCancelKeysCanBeSwitchedOff) {
    struct Case {
        engine::KeyCode submit, cancel;
        Events expected;
    } cases[] = {
        {engine::KeyCode::Return, engine::KeyCode::Escape, {"Submit:A", "Cancel:A", "Deselect:A"}},
        {engine::KeyCode::None, engine::KeyCode::None, {"Key:A", "Key:A"}},
    };
    for (const auto& c : cases) {
        s.events->SetSubmitKey(c.submit);
        s.events->SetCancelKey(c.cancel);
        // Selected anew for each row, because Escape in the first one clears the selection. The
        // log is emptied afterwards so that the selecting itself is not counted.
        EventSystem::SetSelected(s.tw.FindAny("UI/A"));
        s.log.clear();
        s.tw.PressKey(engine::KeyCode::Return);
        s.tw.PressKey(engine::KeyCode::Escape);
        EXPECT_EQ(s.Only({"Submit", "Cancel", "Deselect", "Key"}), c.expected);
    }
}

TEST_F(EventsTest, TooltipsShowAfterTheDelayAndHideOnLeaving) {
    EventSystem::SetTooltipDelay(0.2f);
    s.tw.Hover("A");
    s.tw.RunFor(0.1);
    EXPECT_TRUE(s.Only({"Tooltip"}).empty());
    s.tw.RunFor(0.15);
    EXPECT_EQ(s.Only({"Tooltip"}), (Events{"TooltipShow:A"}));
    s.tw.Hover("B");
    // Leaving A hides its tooltip without a wait, while B shows none yet because its own delay has
    // only begun.
    EXPECT_EQ(s.Only({"Tooltip"}), (Events{"TooltipShow:A", "TooltipHide:A"}));
}

TEST_F(EventsTest, TestWorldRefusesToClickWhatIsCoveredOrMissing) {
    // The cover spans x from -350 to -50 at a greater depth, which hides A completely and leaves
    // B, from 150 to 250, free. Click returns false where the pointer would hit something else, so
    // a test cannot press a widget that a user could not reach.
    s.Widget<Sprite>("Cover", {-200, 0}, {300, 300}, 10, true);
    EXPECT_FALSE(s.tw.Click("A"));
    EXPECT_FALSE(s.tw.Click("NoSuchThing"));
    EXPECT_TRUE(s.tw.Click("B"));
}

}  // namespace
