/*
 * Turns presses, drags, pinches and wheel steps into battle orders or camera movement and checks
 * which of the two comes out. The first fixture hands pointer events straight to the input
 * manager, which tests the path from a screen position through the camera and terrain to a map
 * cell and its object. The second injects fingers, mouse and wheel into the engine and runs
 * frames, so the per-frame reading of devices is covered too. Both listen to BattlefieldClicked,
 * and both place the camera before working out any screen position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ClientEvents.h"
#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "engine/ui/Widget.h"
#include "tests/battle/BattleFixture.h"

namespace {

using P = Point;
using engine::TouchPhase;

// A 15 x 15 battle on flat ground, seen through the battle camera from either side.
class BattleInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tank has to be alive before the input is switched on, because switching it on is
        // refused otherwise.
        f.battlefield->selfUnitAlive = true;
        f.input->SetEnableMovingInput(true);
        f.battlefield->BattlefieldClicked.Connect([this](Point cell, BaseObject* obj) { clicks.emplace_back(cell, obj); });
        // Columns run along rising x and rows along falling z, so cell (14, 0) is the upper corner
        // of the bounds and (0, 14) the lower one.
        const glm::vec3 far = f.map->GetPositionByCellIndex(P(14, 0)), near = f.map->GetPositionByCellIndex(P(0, 14));
        // Both sides get the whole map as bounds, so the same middle cell can be looked at from
        // either of them.
        for (int team = 0; team < 2; ++team) {
            f.settings->CameraMinDistMinBounds[static_cast<size_t>(team)] = {near.x, 0.f, near.z};
            f.settings->CameraMinDistMaxBounds[static_cast<size_t>(team)] = {far.x, 0.f, far.z};
            f.settings->CameraMaxDistMinBounds[static_cast<size_t>(team)] = {near.x, 0.f, near.z};
            f.settings->CameraMaxDistMaxBounds[static_cast<size_t>(team)] = {far.x, 0.f, far.z};
        }
        View(0.f);
    }
    // The rig over the map's middle, turned for the team's side.
    void View(float rotation) {
        f.rig->LookAt = f.map->GetPositionByCellIndex(P(7, 7));
        f.rig->Distance = 30.f;
        f.rig->MaxDistance = 32.f;
        f.rig->Tilt = 55.f;
        // The turn is made at once and the update forced after it. ScreenOf reads the camera
        // directly, so without this it would work with the previous view.
        f.rig->ImmediatelyRotate(rotation);
        f.rig->ProcessCameraUpdate(true);
    }
    glm::vec2 ScreenOf(const glm::vec3& world) const { return glm::vec2(f.camera->WorldToScreenPoint(world)); }
    glm::vec2 ScreenOf(Point cell) const { return ScreenOf(f.map->GetPositionByCellIndex(cell)); }
    // Equal points make a tap, and points far enough apart make a drag. The middle step matters,
    // since that is where a press can turn into a camera movement.
    void Tap(glm::vec2 at, glm::vec2 release) {
        f.input->HandleInput(UserInputType::ClickDown, at);
        f.input->HandleInput(UserInputType::Pressed, release);
        f.input->HandleInput(UserInputType::ClickUp, release);
    }

    BattleFixture f{OpenMap(15, 15), {.terrain = true, .camera = true}};
    std::vector<std::pair<Point, BaseObject*>> clicks;
};

// Goes the whole way round for all 225 cells from each side: cell to world, world to screen, and
// back to a cell through a tap.
TEST_F(BattleInputTest, EveryCellCentreResolvesToItsCellFromBothSides) {
    for (float rotation : {0.f, 180.f}) {
        SCOPED_TRACE(rotation);
        View(rotation);
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 15; ++x) {
                clicks.clear();
                glm::vec2 s = ScreenOf(P(x, y));
                // A centre outside the 1280 x 720 picture could not be tapped by a player, and the
                // case would prove nothing.
                ASSERT_TRUE(s.x > 0.f && s.x < 1280.f && s.y > 0.f && s.y < 720.f) << x << "," << y;
                Tap(s, s);
                // Exactly one click is required before its entry is read below.
                ASSERT_EQ(clicks.size(), 1u) << x << "," << y;
                EXPECT_EQ(clicks[0].first, P(x, y));
                EXPECT_EQ(f.input->lastClickPoint, P(x, y));
            }
        }
    }
    // From the first team's side row 0 is at the top of the picture; from the second's at the bottom.
    View(0.f);
    // Screen y grows upwards, so the larger value is nearer the top.
    EXPECT_GT(ScreenOf(P(7, 0)).y, ScreenOf(P(7, 14)).y);
    EXPECT_LT(ScreenOf(P(0, 7)).x, ScreenOf(P(14, 7)).x);
    View(180.f);
    EXPECT_LT(ScreenOf(P(7, 0)).y, ScreenOf(P(7, 14)).y);
}

TEST_F(BattleInputTest, TapsDragsAndWhatTheyHit) {
    const glm::vec2 c = ScreenOf(P(7, 7));
    struct Case {
        const char* name;
        glm::vec2 at;
        glm::vec2 release;
        bool order;
        // The state after moving but before release, which is where a tap and a drag part.
        InputState afterPress;
    };
    const glm::vec2 offMap = ScreenOf(glm::vec3(-2.5f, 0.f, 1.f));  // on the terrain, outside the map
    // The limit applies to the straight distance, not to each axis: (30, 40) is 50 pixels long and
    // drags, although neither part reaches 50.
    const std::vector<Case> cases = {
        {"a tap", c, c, true, InputState::FirstClick},
        {"49 pixels is still a tap", c, c + glm::vec2(49.f, 0.f), true, InputState::FirstClick},
        {"50 pixels is a drag", c, c + glm::vec2(30.f, 40.f), false, InputState::CameraMoving},
        {"terrain outside the map", offMap, offMap, false, InputState::FirstClick},
        {"no terrain at all", {640.f, 719.f}, {640.f, 719.f}, false, InputState::FirstClick},
    };
    std::vector<Point> told;  // what the event seam hears
    // The signal outlives the test, `told` does not: the listener goes when the test ends.
    const engine::Connection listening = ClientEvents::battlefieldTapped.Connect([&](Point cell) { told.push_back(cell); });
    struct Unlisten {
        engine::Connection connection;
        ~Unlisten() { ClientEvents::battlefieldTapped.Disconnect(connection); }
    } unlisten{listening};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clicks.clear();
        told.clear();
        // A known cell is put in first, so that the reset to Unspecified by a tap that hits
        // nothing can be seen.
        f.input->lastClickPoint = P(1, 1);
        f.input->HandleInput(UserInputType::ClickDown, k.at);
        f.input->HandleInput(UserInputType::Pressed, k.release);
        EXPECT_EQ(f.input->State(), k.afterPress);
        f.input->HandleInput(UserInputType::ClickUp, k.release);
        EXPECT_EQ(f.input->State(), InputState::WaitForInput);
        EXPECT_EQ(clicks.size(), k.order ? 1u : 0u);
        // The event outside the battle must report the same cell that the input remembers, once
        // per order and not at all otherwise.
        EXPECT_EQ(told, k.order ? std::vector<Point>{f.input->lastClickPoint} : std::vector<Point>{});
        if (!k.order && k.afterPress == InputState::FirstClick) {
            EXPECT_EQ(f.input->lastClickPoint, Point::Unspecified);
        }
    }
    // A press on the interface is left to it: neither an order nor a drag.
    engine::GameObject* button = f.tw.GetWorld().CreateGameObject("Button");
    button->GetTransform().SetPosition({c.x, c.y, 0.f});
    button->AddComponent<engine::ui::Collider>()->SetSize({120.f, 60.f});
    clicks.clear();
    f.input->HandleInput(UserInputType::ClickDown, c);
    EXPECT_EQ(f.input->State(), InputState::WaitForInput);
    // 80 pixels would be a drag anywhere else. Since the press itself was not taken, the later
    // movement has nothing to continue.
    f.input->HandleInput(UserInputType::Pressed, c + glm::vec2(80.f, 0.f));
    EXPECT_EQ(f.input->State(), InputState::WaitForInput);
    f.input->HandleInput(UserInputType::ClickUp, c);
    EXPECT_TRUE(clicks.empty());
    // The list was last emptied before the final case of the table, which gives no order, so an
    // entry here could only come from the button.
    EXPECT_TRUE(told.empty());
}

TEST_F(BattleInputTest, TheFirstObjectOfTheCellIsPassed) {
    BaseObject* first = f.Place(ObjectType::Unit, P(5, 5), "First");
    f.Place(ObjectType::MapItem, P(5, 5), "Second");
    glm::vec2 s = ScreenOf(P(5, 5));
    Tap(s, s);
    ASSERT_EQ(clicks.size(), 1u);
    // Both objects stand on the cell, and the one placed first is handed on, not both.
    EXPECT_EQ(clicks[0].second, first);
    EXPECT_EQ(f.input->lastClickObject.Get(), first);
}

// The switch governs orders only and leaves the camera free. Changing it also touches the input
// state, which is why the state is checked next to the flag.
TEST_F(BattleInputTest, MovingInputSwitch) {
    const glm::vec2 c = ScreenOf(P(7, 7));
    f.input->SetEnableMovingInput(false);
    Tap(c, c);
    EXPECT_TRUE(clicks.empty());
    f.input->HandleInput(UserInputType::ClickDown, c);
    f.input->HandleInput(UserInputType::Pressed, c + glm::vec2(0.f, 60.f));
    EXPECT_EQ(f.input->State(), InputState::CameraMoving);  // dragging still pans
    // Switching it on while the own tank is dead is refused; switching off always works.
    f.battlefield->selfUnitAlive = false;
    f.input->SetEnableMovingInput(true);
    EXPECT_FALSE(f.input->EnableMovingInput());
    // No release was sent, so the drag is still going on, and the refused switch leaves it alone.
    EXPECT_EQ(f.input->State(), InputState::CameraMoving);
    f.battlefield->selfUnitAlive = true;
    f.input->SetEnableMovingInput(true);
    EXPECT_TRUE(f.input->EnableMovingInput());
    // A switch that is accepted starts afresh and drops the unfinished drag.
    EXPECT_EQ(f.input->State(), InputState::WaitForInput);
}

// The per-frame input: fingers, the pinch and its lockout, the wheel.
class BattleGestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.battlefield->selfUnitAlive = true;
        f.input->SetEnableMovingInput(true);
        f.battlefield->BattlefieldClicked.Connect([this](Point, BaseObject*) { ++clicks; });
        for (size_t team = 0; team < 2; ++team) {
            f.settings->CameraMinDistMinBounds[team] = f.settings->CameraMaxDistMinBounds[team] = {0.f, 0.f, -30.f};
            f.settings->CameraMinDistMaxBounds[team] = f.settings->CameraMaxDistMaxBounds[team] = {30.f, 0.f, 0.f};
        }
        f.rig->LookAt = f.map->GetPositionByCellIndex(P(5, 5));
        f.rig->MaxDistance = 32.f;
        f.rig->Distance = 20.f;
        // Without smoothing a zoom shows in full on the next frame, so the distances can be
        // compared after a single one.
        f.rig->Smoothing = false;
        f.rig->ProcessCameraUpdate(true);
        // One frame is run before the screen position of the centre is taken, so that it belongs
        // to the settled camera.
        f.tw.RunFrames(1);
        centre = glm::vec2(f.camera->WorldToScreenPoint(f.map->GetPositionByCellIndex(P(5, 5))));
    }
    // Each phase gets a frame of its own, because devices are read once per frame and the press
    // has to be seen before the release.
    void FingerTap(glm::vec2 at) {
        f.tw.Touch(0, TouchPhase::Began, at);
        f.tw.RunFrames(1);
        f.tw.Touch(0, TouchPhase::Ended, at);
        f.tw.RunFrames(1);
    }
    BattleFixture f{OpenMap(11, 11), {.terrain = true, .camera = true, .sceneManager = true}};
    int clicks = 0;
    glm::vec2 centre{0.f};
};

TEST_F(BattleGestureTest, PinchZoomsAndLiftingAFingerLocksInputBriefly) {
    // A tap that works before the pinch shows that the later silence comes from the lockout.
    FingerTap(centre);
    EXPECT_EQ(clicks, 1);
    const float before = f.rig->CurrentDistance();
    f.tw.Touch(0, TouchPhase::Began, centre - glm::vec2(50.f, 0.f));
    f.tw.Touch(1, TouchPhase::Began, centre + glm::vec2(50.f, 0.f));
    f.tw.RunFrames(1);
    // The fingers go from 100 to 200 pixels apart, evenly about the centre.
    f.tw.Touch(0, TouchPhase::Moved, centre - glm::vec2(100.f, 0.f));
    f.tw.Touch(1, TouchPhase::Moved, centre + glm::vec2(100.f, 0.f));
    f.tw.RunFrames(1);
    EXPECT_LT(f.rig->CurrentDistance(), before);  // spreading the fingers brings the camera closer
    f.tw.Touch(1, TouchPhase::Ended, centre + glm::vec2(100.f, 0.f));
    f.tw.RunFrames(1);
    // The remaining finger neither taps nor drags during the lockout.
    f.tw.Touch(0, TouchPhase::Ended, centre - glm::vec2(100.f, 0.f));
    f.tw.RunFrames(1);
    FingerTap(centre);
    // Two releases and a whole tap have passed since the pinch, and the count is still that of the
    // first tap.
    EXPECT_EQ(clicks, 1);
    f.tw.RunFor(InputManager::kPinchLockout);
    FingerTap(centre);
    EXPECT_EQ(clicks, 2);
}

TEST_F(BattleGestureTest, TheWheelZoomsWhenTheMouseIsUsed) {
    const float before = f.rig->CurrentDistance();
    // The flag is static and shared, so each part sets it instead of relying on what was there.
    SceneManager::useMouse = false;
    engine::Input::InjectScroll({0.f, 3.f});
    f.tw.RunFrames(1);
    EXPECT_EQ(f.rig->CurrentDistance(), before);  // a touch device: no wheel
    SceneManager::useMouse = true;
    f.tw.MouseMove(centre);
    engine::Input::InjectScroll({0.f, 3.f});
    f.tw.RunFrames(1);
    EXPECT_LT(f.rig->CurrentDistance(), before);
    // Through the pinch's guards: not while the camera control is off.
    const float now = f.rig->CurrentDistance();
    // Only the camera is switched off here. The click further down is made with this still in
    // force and gives an order all the same.
    f.scrolling->EnableCameraControl = false;
    engine::Input::InjectScroll({0.f, 3.f});
    f.tw.RunFrames(1);
    EXPECT_EQ(f.rig->CurrentDistance(), now);
    // A mouse click is a tap like a finger's.
    f.tw.MouseButton(0, true);
    f.tw.RunFrames(1);
    f.tw.MouseButton(0, false);
    f.tw.RunFrames(1);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
