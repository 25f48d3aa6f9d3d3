// A light brightens the meshes within its range, most at its centre, towards its colour.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene3d/Light.h"
#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"

using engine::scene3d::Light;

namespace {

TEST(LightTest, TintFallsOffWithDistanceAndFollowsIntensityAndColour) {
    engine::log::SetEchoToStderr(false);
    engine::testing::TestWorld tw;
    EXPECT_EQ(Light::TintAt({0.f, 0.f, 0.f}), glm::vec4(1.f));  // no light at all
    engine::GameObject* go = tw.GetWorld().CreateGameObject("Flash");
    go->GetTransform().SetPosition({10.f, 0.f, 0.f});
    auto* light = go->AddComponent<Light>();
    light->color = {1.f, 0.5f, 0.f, 1.f};
    light->range = 4.f;
    struct Case {
        float intensity;
        float distance;
        float gain;  // the red channel's gain; green is half of it, blue none
    } cases[] = {
        {15.f, 0.f, 0.8f}, {10.f, 0.f, 0.8f}, {5.f, 0.f, 0.4f}, {15.f, 2.f, 0.2f},
        {15.f, 4.f, 0.f},  {15.f, 9.f, 0.f},  {0.f, 0.f, 0.f},  {-3.f, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        light->SetIntensity(c.intensity);
        const glm::vec4 t = Light::TintAt({10.f + c.distance, 0.f, 0.f});
        EXPECT_NEAR(t.r, 1.f + c.gain, 1e-5f) << c.intensity << " at " << c.distance;
        EXPECT_NEAR(t.g, 1.f + c.gain * 0.5f, 1e-5f) << c.intensity << " at " << c.distance;
        EXPECT_FLOAT_EQ(t.b, 1.f);
        EXPECT_FLOAT_EQ(t.a, 1.f);
    }
    // Two lights add up; a switched-off one counts for nothing.
    light->SetIntensity(15.f);
    auto* second = tw.GetWorld().CreateGameObject("Second")->AddComponent<Light>();
    second->GetTransform().SetPosition({10.f, 0.f, 0.f});
    second->color = {0.f, 0.f, 1.f, 1.f};
    second->range = 4.f;
    second->SetIntensity(15.f);
    EXPECT_NEAR(Light::TintAt({10.f, 0.f, 0.f}).b, 1.8f, 1e-5f);
    second->SetEnabled(false);
    EXPECT_FLOAT_EQ(Light::TintAt({10.f, 0.f, 0.f}).b, 1.f);
}

}  // namespace
