/*
 * Checks that TestWorld carries injected keys through the frame loop to components and steps the
 * clocks by a fixed amount.
 */
#include "engine/testing/TestWorld.h"

#include <gtest/gtest.h>

#include "engine/scene/Time.h"

namespace {

using engine::Input;
using engine::KeyCode;

// Notes, per frame, what the frame loop showed a component of the keyboard.
class KeyWatcher : public engine::Component {
public:
    // One entry for each Update, empty when the key was idle.
    std::vector<std::string> frames;

protected:
    void Update() override {
        std::string f;
        if (Input::GetKeyDown(KeyCode::Space)) f += "down ";
        if (Input::GetKey(KeyCode::Space)) f += "held ";
        if (Input::GetKeyUp(KeyCode::Space)) f += "up";
        frames.push_back(f);
    }
};

TEST(TestWorld, InjectedInputReachesComponentsThroughTheFrameLoop) {
    engine::testing::TestWorld tw;
    auto* w = tw.GetWorld().CreateGameObject("W")->AddComponent<KeyWatcher>();
    tw.RunFrames(1);
    // PressKey runs a frame of its own: the calls here ask for 1 + 1 + 3 + 1 frames, yet seven are
    // noted. The release shows in the frame after it.
    tw.PressKey(KeyCode::Space);
    tw.RunFrames(1);
    tw.KeyDown(KeyCode::Space);
    tw.RunFrames(3);
    tw.KeyUp(KeyCode::Space);
    tw.RunFrames(1);
    EXPECT_EQ(w->frames, (std::vector<std::string>{"", "down held ", "up", "down held ", "held ", "held ", "up"}));
}

TEST(TestWorld, RunForAdvancesTheClocksByFixedSteps) {
    engine::testing::TestWorld tw({}, 0.25);
    // 1.0 second at 0.25 a step makes 4 frames.
    tw.RunFor(1.0);
    EXPECT_EQ(engine::Time::FrameCount(), 4u);
    EXPECT_DOUBLE_EQ(engine::Time::RealTime(), 1.0);
    EXPECT_TRUE(tw.RunUntil([] { return engine::Time::FrameCount() == 10; }));
    // The limit of 3 ends a wait whose condition is never met, and the result is false.
    EXPECT_FALSE(tw.RunUntil([] { return false; }, 3));
}

}  // namespace
