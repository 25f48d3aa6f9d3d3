#include "engine/input/Input.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using engine::Axis;
using engine::Input;
using engine::KeyCode;
using engine::Touch;
using engine::TouchPhase;

namespace {

// What a frame shows of one key or button.
struct Seen {
    bool down, up, held;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Seen& s) {
    return o << "{down=" << s.down << " up=" << s.up << " held=" << s.held << "}";
}

// The events injected before one frame, as press (true) / release (false).
using Frames = std::vector<std::vector<bool>>;

struct PressCase {
    const char* name;
    Frames frames;
    std::vector<Seen> expected;  // one per frame
};

const std::vector<PressCase>& PressCases() {
    static const std::vector<PressCase> cases = {
        {"press, hold, release",
         {{true}, {}, {}, {false}, {}},
         {{true, false, true}, {false, false, true}, {false, false, true}, {false, true, false}, {false, false, false}}},
        {"tap between two frames", {{true, false}, {}}, {{true, true, false}, {false, false, false}}},
        {"repeated press while held", {{true}, {true}, {false}}, {{true, false, true}, {false, false, true}, {false, true, false}}},
        {"release without press", {{false}, {}}, {{false, false, false}, {false, false, false}}},
        {"release and press again in one frame", {{true}, {false, true}, {}},
         {{true, false, true}, {true, true, true}, {false, false, true}}},
    };
    return cases;
}

template <typename Inject, typename Read>
void RunPressCases(Inject inject, Read read) {
    for (const PressCase& c : PressCases()) {
        SCOPED_TRACE(c.name);
        inject(false);  // start released
        Input::BeginFrame();
        for (size_t f = 0; f < c.frames.size(); ++f) {
            for (bool press : c.frames[f]) inject(press);
            Input::BeginFrame();
            EXPECT_EQ(read(), c.expected[f]) << "frame " << f;
        }
    }
}

TEST(Input, KeysAreDownAndUpForExactlyOneFrame) {
    RunPressCases([](bool press) { Input::InjectKey(KeyCode::ScrollLock, press); },
                  [] {
                      return Seen{Input::GetKeyDown(KeyCode::ScrollLock), Input::GetKeyUp(KeyCode::ScrollLock),
                                  Input::GetKey(KeyCode::ScrollLock)};
                  });
    // Keys do not leak into each other or into the mouse.
    Input::InjectKey(KeyCode::LeftShift, true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    EXPECT_FALSE(Input::GetKey(KeyCode::RightShift));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::AnyKey());
    EXPECT_TRUE(Input::AnyKeyDown());
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
    EXPECT_EQ(engine::KeyName(KeyCode::F12), "F12");
    EXPECT_EQ(engine::KeyName(KeyCode::Alpha0), "Alpha0");
}

TEST(Input, MouseButtonsAreDownAndUpForExactlyOneFrame) {
    RunPressCases([](bool press) { Input::InjectMouseButton(0, press); },
                  [] { return Seen{Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), Input::GetMouseButton(0)}; });
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(-1));
    EXPECT_FALSE(Input::GetMouseButton(99));
}

TEST(Input, EventsWaitForTheNextFrame) {
    Input::BeginFrame();
    Input::InjectKey(KeyCode::Return, true);
    Input::InjectText("hé");
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_EQ(Input::InputString(), "");
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_EQ(Input::InputString(), "hé");
    Input::BeginFrame();
    EXPECT_EQ(Input::InputString(), "");
}

TEST(Input, PointerPositionAxesAndScroll) {
    Input::InjectMouseMove({100, 200});
    Input::BeginFrame();
    EXPECT_EQ(Input::MousePosition(), glm::vec2(100, 200));
    EXPECT_EQ(Input::GetAxisRaw(Axis::MouseX), 0.0f);  // no earlier position to move from

    Input::InjectMouseMove({110, 195});
    Input::InjectMouseMove({130, 190});
    Input::InjectMouseDelta({1, 1});
    Input::InjectScroll({0, 1});
    Input::InjectScroll({0, 2});
    Input::BeginFrame();
    EXPECT_EQ(Input::MousePosition(), glm::vec2(130, 190));
    EXPECT_EQ(Input::GetAxisRaw(Axis::MouseX), 31.0f);
    EXPECT_EQ(Input::GetAxisRaw("Mouse Y"), -9.0f);
    EXPECT_EQ(Input::GetAxisRaw("Mouse ScrollWheel"), 3.0f);
    EXPECT_EQ(Input::MouseScrollDelta(), glm::vec2(0, 3));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);

    // Deltas last one frame; the position stays.
    Input::BeginFrame();
    EXPECT_EQ(Input::GetAxisRaw(Axis::MouseX), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw(Axis::MouseScrollWheel), 0.0f);
    EXPECT_EQ(Input::MousePosition(), glm::vec2(130, 190));
}

struct TouchStep {
    std::function<void()> inject;
    // fingerId, phase, position x of every touch of the frame, in order.
    std::vector<std::tuple<int, TouchPhase, float>> expected;
};

void RunTouchSteps(const char* name, const std::vector<TouchStep>& steps) {
    SCOPED_TRACE(name);
    for (size_t f = 0; f < steps.size(); ++f) {
        if (steps[f].inject) steps[f].inject();
        Input::BeginFrame();
        std::vector<std::tuple<int, TouchPhase, float>> got;
        for (const Touch& t : Input::Touches()) got.emplace_back(t.fingerId, t.phase, t.position.x);
        EXPECT_EQ(got, steps[f].expected) << "frame " << f;
        EXPECT_EQ(Input::TouchCount(), static_cast<int>(got.size()));
    }
}

TEST(Input, TouchPhasesProgressFrameByFrame) {
    using P = TouchPhase;
    RunTouchSteps("one finger through every phase",
                  {
                      {[] { Input::InjectTouchDown(3, {10, 0}); }, {{3, P::Began, 10}}},
                      {nullptr, {{3, P::Stationary, 10}}},
                      {[] { Input::InjectTouchMove(3, {15, 0}); Input::InjectTouchMove(3, {18, 0}); }, {{3, P::Moved, 18}}},
                      {nullptr, {{3, P::Stationary, 18}}},
                      {[] { Input::InjectTouchUp(3, {20, 0}); }, {{3, P::Ended, 20}}},
                      {nullptr, {}},
                  });
    RunTouchSteps("a tap between two frames shows both phases",
                  {
                      {[] { Input::InjectTouchDown(0, {5, 0}); Input::InjectTouchMove(0, {6, 0}); Input::InjectTouchUp(0, {7, 0}); },
                       {{0, P::Began, 6}}},
                      {nullptr, {{0, P::Ended, 7}}},
                      {nullptr, {}},
                  });
    RunTouchSteps("two fingers keep their ids and order; cancel",
                  {
                      {[] { Input::InjectTouchDown(7, {1, 0}); }, {{7, P::Began, 1}}},
                      {[] { Input::InjectTouchDown(2, {2, 0}); Input::InjectTouchMove(7, {4, 0}); },
                       {{7, P::Moved, 4}, {2, P::Began, 2}}},
                      {[] { Input::InjectTouchCancel(7); }, {{7, P::Canceled, 4}, {2, P::Stationary, 2}}},
                      {[] { Input::InjectTouchUp(2, {2, 0}); }, {{2, P::Ended, 2}}},
                      {nullptr, {}},
                  });
    RunTouchSteps("a finger that lifts and lands again in one frame",
                  {
                      {[] { Input::InjectTouchDown(1, {1, 0}); }, {{1, P::Began, 1}}},
                      {[] { Input::InjectTouchUp(1, {1, 0}); Input::InjectTouchDown(1, {9, 0}); }, {{1, P::Ended, 1}}},
                      {nullptr, {{1, P::Began, 9}}},
                      {nullptr, {{1, P::Stationary, 9}}},
                  });
    RunTouchSteps("moves and lifts of unknown fingers are ignored",
                  {
                      {[] { Input::InjectTouchMove(5, {1, 0}); Input::InjectTouchUp(6, {1, 0}); }, {{1, P::Stationary, 9}}},
                  });

    // The delta of a touch is its movement during the frame.
    Input::InjectTouchMove(1, {12, 4});
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(3, 4));
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0, 0));
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range: a default touch
}

TEST(Input, ReleaseAllOnFocusLoss) {
    Input::InjectKey(KeyCode::W, true);
    Input::InjectMouseButton(1, true);
    Input::InjectTouchDown(4, {1, 1});
    Input::BeginFrame();
    Input::InjectReleaseAll();
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Input::BeginFrame();
    EXPECT_FALSE(Input::AnyKey());
    EXPECT_EQ(Input::TouchCount(), 0);
}

}  // namespace
