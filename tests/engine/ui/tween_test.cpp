// Tweens on the fixed-step clock: styles, delay, direction, time scale and finish callbacks.
#include <gtest/gtest.h>

#include "engine/scene/Time.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Tween.h"
#include "tests/engine/ui/UiScene.h"

using namespace engine::ui;

namespace {

// Runs tweens on one sprite in a scene with a fixed step, so a tween's progress follows from the
// number of frames run. A test starts a tween with Begin, runs frames and compares the sprite's
// value with the fraction of the duration that has passed.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // At 0.1 s a frame, a one-second tween is half-way after 5 frames and done after 10. The
        // tests run 11 to be past the end.
        s.tw.SetStep(0.1);
        sprite = s.Widget<Sprite>("W", {}, {100, 20});
    }
    uitest::UiScene s;
    Sprite* sprite = nullptr;
};

TEST_F(TweenTest, OnceRunsToTheEndThenDisablesAndCallsBack) {
    auto* t = TweenWidth::Begin(sprite->GetGameObject(), 1.f, 200);
    int finished = 0;
    // The handler checks the state at the moment of the call: the tween is already disabled and is
    // still the current one. It runs again after the reverse play, so both ends are checked.
    t->Finished.Connect([&] {
        ++finished;
        EXPECT_EQ(Tween::Current(), t);
        EXPECT_FALSE(t->Enabled());
    });
    s.tw.RunFrames(5);
    EXPECT_EQ(sprite->Width(), 150);
    s.tw.RunFrames(6);
    EXPECT_EQ(sprite->Width(), 200);
    EXPECT_EQ(finished, 1);
    // A finished tween must stay quiet: more frames may not raise the count again.
    s.tw.RunFrames(5);
    EXPECT_EQ(finished, 1);
    // Played back from the end.
    t->PlayReverse();
    s.tw.RunFrames(11);
    EXPECT_EQ(sprite->Width(), 100);
    EXPECT_EQ(finished, 2);
}

TEST_F(TweenTest, LoopAndPingPongNeverFinish) {
    struct Case {
        Tween::Style style;
        std::vector<float> alphas;  // after frames 5, 10 (+0.05), 15
    } cases[] = {
        {Tween::Style::Loop, {0.5f, 0.f, 0.5f}},
        {Tween::Style::PingPong, {0.5f, 1.f, 0.5f}},
    };
    for (const auto& c : cases) {
        auto* t = TweenAlpha::Begin(sprite->GetGameObject(), 1.f, 1.f);
        // With from at 0 and the target at 1, the alpha equals the tween's factor. Setting it by
        // hand also gives the second case the same range, whatever alpha the first one left on the
        // sprite.
        t->from = 0.f;
        t->style = c.style;
        int finished = 0;
        t->Finished.Connect([&] { ++finished; });
        std::vector<float> seen;
        for (int i = 0; i < 3; ++i) {
            s.tw.RunFrames(5);
            seen.push_back(sprite->Alpha());
        }
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.alphas[i], 0.02f) << i;
        EXPECT_EQ(finished, 0);
        // Neither style ends by itself, so the tween is stopped before the next case animates the
        // same sprite.
        t->SetEnabled(false);
    }
}

TEST_F(TweenTest, DelayAndEasing) {
    auto* t = TweenPosition::Begin(sprite->GetGameObject(), 1.f, {100, 0, 0});
    t->delay = 0.5f;
    t->method = Tween::Method::EaseIn;
    t->ResetToBeginning();
    // Five frames use up just the 0.5 s delay, so the position has not moved yet.
    s.tw.RunFrames(5);
    EXPECT_FLOAT_EQ(sprite->GetTransform().LocalPosition().x, 0.f);
    s.tw.RunFrames(5);  // half-way in time
    float x = sprite->GetTransform().LocalPosition().x;
    EXPECT_NEAR(x, 100.f * Tween::Ease(Tween::Method::EaseIn, 0.5f), 0.5f);
    EXPECT_LT(x, 50.f);  // easing in is slow at first
    // Each curve has to start at 0 and end at 1, or a tween would miss its from or to value.
    for (auto m : {Tween::Method::Linear, Tween::Method::EaseIn, Tween::Method::EaseOut, Tween::Method::EaseInOut,
                   Tween::Method::BounceIn, Tween::Method::BounceOut}) {
        EXPECT_NEAR(Tween::Ease(m, 0.f), 0.f, 1e-5f);
        EXPECT_NEAR(Tween::Ease(m, 1.f), 1.f, 1e-5f);
    }
}

TEST_F(TweenTest, RealTimeByDefaultGameTimeOnRequest) {
    engine::Time::SetTimeScale(0.f);
    auto* real = TweenScale::Begin(sprite->GetGameObject(), 1.f, {2, 2, 1});
    auto* other = s.Widget<Sprite>("Other", {}, {10, 10});
    auto* game = TweenRotation::Begin(other->GetGameObject(), 1.f, {0, 0, 90});
    // The other tween keeps the default and finishes while the time scale is 0; this one waits
    // until the scale is 1 again.
    game->ignoreTimeScale = false;
    s.tw.RunFrames(11);
    EXPECT_FLOAT_EQ(sprite->GetTransform().LocalScale().x, 2.f);
    EXPECT_FALSE(real->Enabled());
    EXPECT_NEAR(other->GetTransform().LocalEulerAngles().z, 0.f, 0.01f);
    engine::Time::SetTimeScale(1.f);
    s.tw.RunFrames(11);
    EXPECT_NEAR(other->GetTransform().LocalEulerAngles().z, 90.f, 0.01f);
}

TEST_F(TweenTest, ColourAndHeightFollowTheFactor) {
    auto* c = TweenColor::Begin(sprite->GetGameObject(), 1.f, {0, 0, 0, 1});
    auto* h = TweenHeight::Begin(sprite->GetGameObject(), 1.f, 60);
    // SetFactor applies the value at once, with no frame run: red goes from 1 to 0.75, and height
    // from 20 to 40, half-way to 60.
    c->SetFactor(0.25f);
    h->SetFactor(0.5f);
    EXPECT_NEAR(sprite->Color().r, 0.75f, 1e-5f);
    EXPECT_EQ(sprite->Height(), 40);
}

}  // namespace
