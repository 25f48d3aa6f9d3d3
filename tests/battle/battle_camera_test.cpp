/*
 * Tests how the battle camera's rig limits, places and moves the view, and how scrolling drives
 * it. A test sets the rig's public fields or calls the scrolling, runs ProcessCameraUpdate and
 * reads back the bounds, the look-at point or the camera's transform. The border margin is static
 * state of RtsCamera, computed from the screen's size by OnStartInit, so it outlives a test and
 * has to be computed again after each change of size.
 */
#include <gtest/gtest.h>

#include "engine/scene3d/Ray.h"

#include <cmath>
#include <vector>

#include "engine/input/Input.h"
#include "tests/battle/BattleFixture.h"

namespace {

using P = Point;

TEST(BattleCameraMargin, FollowsTheScreensAspect) {
    struct Case {
        int width, height;
        float coefficient;
    };
    // The coefficient grows evenly from 0 at an aspect of 4:3 to 5 at 2:1 and is held at both
    // ends. For 1280x720 that is (1.7778 - 1.3333) / (2 - 1.3333) * 5 = 3.3333. A height of zero
    // must give 0 and not a division by zero.
    for (const Case& c : std::vector<Case>{{1024, 768, 0.f}, {1440, 720, 5.f}, {3000, 1000, 5.f}, {1280, 720, 3.33333f},
                                           {1280, 0, 0.f}, {900, 1600, 0.f}}) {
        RtsCamera::OnStartInit(c.width, c.height);
        EXPECT_NEAR(RtsCamera::BorderMarginCoefficient(), c.coefficient, 1e-3f) << c.width << "x" << c.height;
        EXPECT_TRUE(std::isfinite(RtsCamera::BorderMarginCoefficient()));
    }
    engine::Application::SetScreenSize(1440, 720);
    // Without arguments the size comes from the application; 1440x720 is 2:1 and so gives the full
    // 5.
    RtsCamera::OnStartInit();
    EXPECT_NEAR(RtsCamera::BorderMarginCoefficient(), 5.f, 1e-4f);
}

class BattleCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t team = 0; team < 2; ++team) {
            float shift = team == 0 ? 0.f : 100.f;  // the second side's boxes lie elsewhere
            // The box for the smallest distance is 20 wide and the one for the largest 12, both
            // centred on (10, -10) for the first side, so a blend of the two can be told from
            // either.
            f.settings->CameraMinDistMinBounds[team] = {shift + 0.f, 0.f, -20.f};
            f.settings->CameraMinDistMaxBounds[team] = {shift + 20.f, 0.f, 0.f};
            f.settings->CameraMaxDistMinBounds[team] = {shift + 4.f, 0.f, -16.f};
            f.settings->CameraMaxDistMaxBounds[team] = {shift + 16.f, 0.f, -4.f};
        }
        rig().MinDistance = 8.f;
        rig().MaxDistance = 32.f;
        rig().Smoothing = false;
        rig().LookAt = {10.f, 0.f, -10.f};
        // A 4:3 screen makes the margin 0, so tests start from the plain boxes whatever size an
        // earlier test has left behind.
        engine::Application::SetScreenSize(1024, 768);
        RtsCamera::OnStartInit();
    }
    RtsCamera& rig() { return *f.rig; }
    BattleFixture f{OpenMap(8, 8), {.camera = true}};
};

TEST_F(BattleCameraTest, BoundsBlendWithTheZoomAndNarrowOnWideScreens) {
    // (20 - 8) / (32 - 8) = 0.5, so the left bound lies midway between 0 and 4, at 2, and the
    // upper z bound midway between 0 and -4, at -2.
    rig().Distance = 20.f;  // halfway
    rig().ProcessCameraUpdate(true);
    EXPECT_NEAR(rig().MinBounds.x, 2.f, 1e-4f);
    EXPECT_NEAR(rig().MaxBounds.z, -2.f, 1e-4f);
    engine::Application::SetScreenSize(1440, 720);
    RtsCamera::OnStartInit();
    rig().ProcessCameraUpdate(true);
    // The margin is 5 * 20 / 50 = 2 and is taken from both sides: 2 + 2 = 4 on the left and 18 - 2
    // = 16 on the right.
    EXPECT_NEAR(rig().MinBounds.x, 4.f, 1e-4f);  // a margin of 2 at distance 20
    EXPECT_NEAR(rig().MaxBounds.x, 16.f, 1e-4f);
    // Margins that cross pin the look-at point to the right bound.
    rig().Distance = 32.f;
    // At distance 32 the margin is 3.2, which would put the left bound at 12.2 and the right one
    // at 7.8. Both become 7.8, and the look-at point is moved there from 0.
    f.settings->CameraMaxDistMinBounds[0].x = 9.f;
    f.settings->CameraMaxDistMaxBounds[0].x = 11.f;
    rig().LookAt = {0.f, 0.f, -10.f};
    rig().ProcessCameraUpdate(true);
    EXPECT_EQ(rig().MinBounds.x, rig().MaxBounds.x);
    EXPECT_NEAR(rig().LookAt.x, 11.f - 5.f * 32.f / 50.f, 1e-4f);
}

TEST_F(BattleCameraTest, TheSideOfTheBoundsIsClampedToATeam) {
    struct Case {
        int team;
        BattleGameMode mode;
        float minX;
    };
    // At the smallest distance the near box applies unblended, so its left edge, 0 or 100, tells
    // which side was chosen.
    rig().Distance = 8.f;
    // Index 7 is taken as the second side and -3 as the first. In PvPBR10 the first side's box is
    // used even for index 1.
    for (const Case& c : std::vector<Case>{{0, BattleGameMode::PvP1x1, 0.f}, {1, BattleGameMode::PvP1x1, 100.f},
                                           {7, BattleGameMode::PvP3x3, 100.f}, {-3, BattleGameMode::PvP3x3, 0.f},
                                           {1, BattleGameMode::PvPBR10, 0.f}}) {
        f.battlefield->selfTeamIndex = c.team;
        f.battlefield->battleGameMode = c.mode;
        rig().ProcessCameraUpdate(true);
        EXPECT_EQ(rig().MinBounds.x, c.minX) << c.team;
    }
}

TEST_F(BattleCameraTest, DistancesAndTheZoomFraction) {
    // The request is cut to MaxDistance, and both the current and the wanted distance take the cut
    // value.
    rig().SetCurrentDistance(100.f);
    EXPECT_EQ(rig().CurrentDistance(), 32.f);
    EXPECT_EQ(rig().Distance, 32.f);
    EXPECT_EQ(rig().ZoomFraction(), 1.f);
    // With equal limits the zoom range is zero. The fraction must then be 0, as a NaN from
    // dividing by the range would spread into the bounds and the camera's position.
    rig().MinDistance = rig().MaxDistance = 12.f;
    rig().Distance = 12.f;
    EXPECT_EQ(rig().ZoomFraction(), 0.f);
    rig().ProcessCameraUpdate(true);
    EXPECT_TRUE(std::isfinite(f.camera->GetTransform().Position().x));
    EXPECT_EQ(rig().MinBounds, f.settings->CameraMinDistMinBounds[0]);
}

TEST_F(BattleCameraTest, PlacementAndDamping) {
    rig().Distance = 10.f;
    rig().Tilt = 90.f;
    rig().MaxTilt = 90.f;
    rig().ProcessCameraUpdate(false);  // without smoothing every wanted value is reached at once
    const glm::vec3 p = f.camera->GetTransform().Position();
    EXPECT_NEAR(p.x, 10.f, 1e-4f);
    EXPECT_NEAR(p.y, 10.f, 1e-4f);  // straight above the look-at point
    EXPECT_NEAR(p.z, -10.f, 1e-4f);
    // The camera looks along its local +z axis, which at a tilt of 90 must point straight down.
    EXPECT_NEAR(glm::length(f.camera->GetTransform().Rotation() * glm::vec3(0, 0, 1) - glm::vec3(0, -1, 0)), 0.f, 1e-4f);
    // With smoothing a long frame moves only by its capped step.
    rig().Smoothing = true;
    rig().Distance = 20.f;
    // The frame lasts a full second but counts as 0.01, with a damping of 5: 10 + 10 * 0.01 * 5 =
    // 10.5. Uncapped, the same formula would give 60, far past the wanted 20.
    f.tw.SetStep(1.0);
    f.tw.RunFrames(1);
    EXPECT_NEAR(rig().CurrentDistance(), 10.f + 10.f * 0.01f * 5.f, 1e-3f);
}

TEST_F(BattleCameraTest, UserControlPansAndZooms) {
    rig().Distance = 8.f;
    rig().ProcessCameraUpdate(true);
    f.scrolling->Zoom(10.f);
    EXPECT_NEAR(rig().CurrentDistance(), 8.f, 1e-5f);  // already at the smallest distance
    f.scrolling->Zoom(-10.f);
    EXPECT_NEAR(rig().CurrentDistance(), 9.f, 1e-5f);  // 0.1 per pixel near, more when far
    // With control switched off, neither the zoom nor the drag below may change the view.
    f.scrolling->EnableCameraControl = false;
    f.scrolling->Zoom(-10.f);
    EXPECT_NEAR(rig().CurrentDistance(), 9.f, 1e-5f);
    engine::Input::InjectMouseDelta({2.f, 0.f});
    f.tw.RunFrames(1);
    // Read after the frame and just before Move, so that the comparison covers Move and the update
    // alone.
    const glm::vec3 before = rig().LookAt;
    f.scrolling->Move();
    rig().ProcessCameraUpdate(true);
    EXPECT_EQ(rig().LookAt, before);
    f.scrolling->EnableCameraControl = true;
    engine::Input::InjectMouseDelta({2.f, 0.f});
    f.tw.RunFrames(1);
    const glm::vec3 start = rig().LookAt;
    f.scrolling->Move();
    rig().ProcessCameraUpdate(true);
    EXPECT_LT(rig().LookAt.x, start.x);  // the ground follows the finger
}

TEST_F(BattleCameraTest, ADragMovesTheMapByThePointersWayOverTheGroundAtEveryZoom) {
    // The ground point under the pointer when the drag step began is under it again after the
    // step, near and far, turned or not.
    auto groundAt = [&](glm::vec2 screen) {
        const engine::scene3d::Ray ray = f.camera->ScreenPointToRay(screen);
        // The ray meets the ground plane y = 0 where origin.y + t * direction.y = 0. From a height
        // of 10 with a direction.y of -0.5, t is 20. The ray must not be level.
        return ray.At(-ray.origin.y / ray.direction.y);
    };
    const glm::vec2 start(512.f, 384.f), drag(40.f, -25.f);
    // The smallest, the middle and the largest distance of the rig's range.
    for (float distance : {8.f, 20.f, 32.f}) {
        for (float rotation : {0.f, 180.f}) {
            SCOPED_TRACE(testing::Message() << "distance " << distance << " rotation " << rotation);
            rig().Distance = distance;
            rig().ImmediatelyRotate(rotation);
            // Undoes the previous pass's drag. From the centre the look-at point has 6 units to
            // each side even in the tightest box, which leaves the drag room before the bounds
            // would stop it.
            rig().LookAt = {10.f, 0.f, -10.f};
            rig().ProcessCameraUpdate(true);
            // The pointer is first brought to the start and a frame is run, so that the next move
            // covers just `drag`.
            engine::Input::InjectMouseMove(start);
            f.tw.RunFrames(1);
            rig().ProcessCameraUpdate(true);
            const glm::vec3 grabbed = groundAt(start);
            engine::Input::InjectMouseMove(start + drag);
            f.tw.RunFrames(1);
            f.scrolling->Move();
            rig().ProcessCameraUpdate(true);
            const glm::vec3 under = groundAt(start + drag);
            EXPECT_NEAR(under.x, grabbed.x, 0.02f);
            EXPECT_NEAR(under.z, grabbed.z, 0.02f);
        }
    }
}

// Following ends in three ways here: by a visible pan, by JumpTo and by EndFollow. Follow is
// called again before each of the last two, since the step before has ended it.
TEST_F(BattleCameraTest, Following) {
    engine::GameObject* tank = f.tw.GetWorld().CreateGameObject("Tank");
    // This lies inside even the tightest box, so the bounds do not shift the look-at point away
    // from the tank.
    tank->GetTransform().SetPosition({12.f, 0.f, -6.f});
    rig().Follow(tank, true);
    EXPECT_TRUE(rig().IsFollowing());
    rig().ProcessCameraUpdate(true);
    EXPECT_EQ(rig().LookAt, glm::vec3(12.f, 0.f, -6.f));
    // A pan too small to see does not end following; a real one does.
    engine::Input::InjectMouseDelta({0.0001f, 0.f});
    f.tw.RunFrames(1);
    f.scrolling->Move();
    EXPECT_TRUE(rig().IsFollowing());
    engine::Input::InjectMouseDelta({1.f, 0.f});
    f.tw.RunFrames(1);
    f.scrolling->Move();
    EXPECT_FALSE(rig().IsFollowing());
    rig().Follow(tank, false);
    rig().JumpTo(glm::vec3(5.f, 0.f, -5.f), true);
    EXPECT_FALSE(rig().IsFollowing());
    rig().Follow(tank, false);
    rig().ProcessCameraUpdate(true);
    rig().EndFollow();
    // The tank moves only after EndFollow, so a rig still following would be seen to leave (12,
    // -6).
    tank->GetTransform().SetPosition({1.f, 0.f, -1.f});
    rig().ProcessCameraUpdate(true);
    EXPECT_EQ(rig().LookAt, glm::vec3(12.f, 0.f, -6.f));  // stays where it was
}

}  // namespace
