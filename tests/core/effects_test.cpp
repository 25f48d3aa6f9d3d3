// The phased effects on the game clock, the floating text's fade, the flash's light and the
// lifetime controller.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Effects.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/Light.h"
#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

namespace {

// Steps of 1/16 s of game time, exact in binary: every phase boundary below falls on a frame.
constexpr double kStep = 1.0 / 16.0;
// Each test builds its own world, so neither objects nor game time carry over from one test to the
// next. The step is fixed at construction, which lets the tests count frames instead of waiting.
struct EffectWorld {
    EffectWorld() : tw(engine::testing::SourceContentDir(), kStep) { engine::log::SetEchoToStderr(false); }
    template <typename T>
    T* Make(const std::string& name = "Effect") {
        // The component's setup has run by the time this returns: the first test reads the parked
        // position without running a frame.
        engine::GameObject* go = tw.GetWorld().CreateGameObject(name);
        return go->AddComponent<T>();
    }
    engine::testing::TestWorld tw;
};

TEST(Effects, PhasesRunInOrderWithTheirCallbacksAndTheEffectGoesBack) {
    EffectWorld w;
    auto* e = w.Make<EffectBase>();
    EXPECT_EQ(e->GetTransform().LocalPosition(), glm::vec3(-10000.f, 0.f, 0.f));  // parked until configured
    std::vector<std::string> seen;
    e->StartTime = 0.125f;
    e->EffectTime = 2.f;
    e->EndTime = 0.25f;
    e->SetLocalStartEndPosition({0.f, 0.f, 0.f}, {0.f, 100.f, 0.f}, true);
    e->StartCallback.push_back([&](EffectBase&) { seen.push_back("start"); });
    e->EffectCallback.push_back([&](EffectBase&) { seen.push_back("effect"); });
    e->EndCallback.push_back([&](EffectBase&) { seen.push_back("end"); });
    e->FinishCallback.push_back([&](EffectBase&) { seen.push_back("finish"); });
    e->Show();
    w.tw.RunFrames(1);  // the run begins on the frame after Show, with its start callback
    EXPECT_EQ(seen, std::vector<std::string>{"start"});
    EXPECT_EQ(e->timeMode, EffectTimeMode::Start);
    w.tw.RunFrames(2);  // 0.125 s later: fully visible
    EXPECT_EQ(e->timeMode, EffectTimeMode::Effect);
    // 16 steps of 1/16 s make 1 s of the 2 s effect time, so y is at half of 100.
    w.tw.RunFrames(16);  // halfway through the movement
    EXPECT_FLOAT_EQ(e->GetTransform().LocalPosition().y, 50.f);
    w.tw.RunFrames(16);
    EXPECT_EQ(e->timeMode, EffectTimeMode::End);
    EXPECT_EQ(e->GetTransform().LocalPosition().y, 100.f);
    // 3 steps are 0.1875 s, still short of the 0.25 s end phase.
    w.tw.RunFrames(3);
    EXPECT_EQ(e->timeMode, EffectTimeMode::End);
    // The handle turns null when the object is destroyed, while the raw pointer would dangle.
    // After the next frame only the handle may be used.
    engine::Ptr<EffectBase> handle(e);
    w.tw.RunFrames(1);  // 2.375 s after the first frame: given back (no pool here: destroyed)
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "effect", "end", "finish"}));
    EXPECT_EQ(handle.Get(), nullptr);
}

TEST(Effects, AnEffectWithoutDurationsRunsEveryStepOnItsFirstFrame) {
    EffectWorld w;
    auto* e = w.Make<EffectBase>();
    // The start and end times keep their defaults, so the single-frame run also depends on those
    // adding no time.
    e->EffectTime = 0.f;
    int calls = 0;
    for (auto* list : {&e->StartCallback, &e->EffectCallback, &e->EndCallback, &e->FinishCallback}) {
        list->push_back([&](EffectBase&) { ++calls; });
    }
    // Keeps the object alive after its finish step; otherwise reading timeMode below would touch a
    // destroyed component.
    e->AutoDestroy = false;
    e->Show();
    w.tw.RunFrames(1);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(e->timeMode, EffectTimeMode::Finish);
}

TEST(Effects, ASpeedTurnsTheDistanceIntoTheEffectTime) {
    EffectWorld w;
    auto* e = w.Make<GOEffect>();
    // This value must be replaced: the distance is sqrt(60² + 80²) = 100, and 100 / 50 gives 2 s.
    // No frame is run, so the new time has to be there when Show returns.
    e->EffectTime = 7.f;
    e->EffectSpeed = 50.f;
    e->SetLocalStartEndPosition({0.f, 0.f, 0.f}, {60.f, 80.f, 0.f}, true);
    e->Show();
    EXPECT_FLOAT_EQ(e->EffectTime, 2.f);
}

TEST(Effects, TheFloatingTextFadesItsAlphaOnlyAndATextWithoutLabelDoesNotCrash) {
    EffectWorld w;
    engine::GameObject* go = w.tw.GetWorld().CreateGameObject("Text");
    // The object is assembled while inactive and activated last, so the label child already exists
    // when the effect looks for its target.
    go->SetActive(false);
    engine::GameObject* lblGo = w.tw.GetWorld().CreateGameObject("TextLabel", go);
    auto* label = lblGo->AddComponent<engine::ui::Label>();
    auto* text = go->AddComponent<TextEffect>();
    go->SetActive(true);
    ASSERT_EQ(text->Target(), label);
    EXPECT_FALSE(label->Enabled());
    text->SetText("-42");
    // Red and green differ from each other, so a fade that overwrote the colour instead of just
    // its alpha would show up below.
    label->SetColor({1.f, 0.2f, 0.2f, 1.f});
    text->StartTime = 0.25f;
    text->Show();
    w.tw.RunFrames(1);  // Start begins
    // 2 steps are 0.125 s of the 0.25 s start phase, hence an alpha of 0.5.
    w.tw.RunFrames(2);  // halfway through it
    EXPECT_TRUE(label->Enabled());
    EXPECT_NEAR(label->Color().a, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(label->Color().r, 1.f);
    EXPECT_FLOAT_EQ(label->Color().g, 0.2f);

    // The capture has to exist before the bare effect is made, or a warning logged during its
    // setup would be missed.
    engine::testing::LogCapture log;
    auto* bare = w.Make<TextEffect>("Bare");
    EXPECT_EQ(bare->Target(), nullptr);
    bare->SetText("x");
    bare->Show();
    w.tw.RunFrames(30);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "TextLabel"));
}

TEST(Effects, TheFlashFollowsItsSineAndTheLightNeverGoesBelowZero) {
    EffectWorld w;
    engine::GameObject* go = w.tw.GetWorld().CreateGameObject("Flash");
    go->SetActive(false);
    auto* light = go->AddComponent<engine::scene3d::Light>();
    go->AddComponent<ExplosionFlash>();
    go->SetActive(true);
    // Here t = 0.0625 + 0.2 = 0.2625, just past the sine's peak, which gives an intensity of about
    // 14.95.
    w.tw.RunFrames(1);  // t = one step + 0.2 at the first update
    EXPECT_NEAR(light->Intensity(), std::sin(2.f * static_cast<float>(kStep + 0.2) * 3.14159265f) * 15.f, 1e-3f);
    // Nine steps in, t = 0.5625 + 0.2 = 0.7625 and the formula gives about -14.95, which must read
    // as 0.
    w.tw.RunFrames(8);  // past t = 0.5 the formula is negative: dark, not below zero
    EXPECT_EQ(light->Intensity(), 0.f);
    // A direct write shows that the light itself holds the lower bound, whatever the flash
    // computes.
    light->SetIntensity(-3.f);
    EXPECT_EQ(light->Intensity(), 0.f);
    go->SetActive(false);
    EXPECT_EQ(light->Intensity(), 0.f);
}

TEST(Effects, ATimedLifetimeGivesTheObjectBackWhenItsTimeIsSpent) {
    EffectWorld w;
    auto* life = w.Make<EffectLifetimeController>();
    life->destroyMode = EffectDestroyMode::TimeSpend;
    life->param = 1.5f;
    engine::Ptr<EffectLifetimeController> handle(life);
    // 23 steps are 1.4375 s, one step short of the limit.
    w.tw.RunFrames(23);
    EXPECT_NE(handle.Get(), nullptr);
    w.tw.RunFrames(1);  // the 24th step makes 1.5 s
    EXPECT_EQ(handle.Get(), nullptr);
}

}  // namespace
