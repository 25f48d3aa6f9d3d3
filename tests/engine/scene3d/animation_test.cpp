// Named animation clips on the fixed-step clock: key evaluation, playing forwards and backwards
// from a set time, wrap modes, values relative to the rest pose, clocks, and clips from content.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/Fields.h"
#include "engine/scene/Time.h"
#include "engine/scene3d/Animation.h"
#include "engine/ui/Sprite.h"
#include "tests/engine/ui/UiScene.h"

using engine::scene3d::Animation;
using engine::scene3d::AnimationClip;
using engine::scene3d::AnimationTrack;
using Method = engine::ui::Tween::Method;

namespace {

// Each key is a time in seconds and a vec3; a property with a single value, such as alpha, uses x
// only.
AnimationTrack Track(AnimationTrack::Property p, std::vector<AnimationTrack::Key> keys, Method m = Method::Linear) {
    AnimationTrack t;
    t.property = p;
    t.method = m;
    t.keys = std::move(keys);
    return t;
}

// Slides 100 up and fades out over a second.
AnimationClip Hide() {
    AnimationClip c;
    // No length or wrap is set here, so the tests also rely on the length taken from the last key
    // and on the default wrap, which stops at the end.
    c.name = "hide";
    c.tracks = {Track(AnimationTrack::Property::Position, {{0.f, {0, 0, 0}}, {1.f, {0, 100, 0}}}),
                Track(AnimationTrack::Property::Alpha, {{0.f, {1, 0, 0}}, {1.f, {0, 0, 0}}})};
    return c;
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ten frames of 0.1 s make up the one second that the hide clip lasts.
        s.tw.SetStep(0.1);
        // The panel rests at (20, 30). Position tracks add to that, so the tests expect y to be 30
        // plus the track's value.
        sprite = s.Widget<engine::ui::Sprite>("Panel", {20, 30}, {100, 20});
        go = sprite->GetGameObject();
        anim = go->AddComponent<Animation>();
        anim->AddClip(Hide());
    }
    glm::vec3 Pos() const { return go->GetTransform().LocalPosition(); }
    uitest::UiScene s;
    engine::ui::Sprite* sprite = nullptr;
    engine::GameObject* go = nullptr;
    Animation* anim = nullptr;
};

TEST(AnimationTrackTest, KeysAreEasedBetweenAndHeldOutside) {
    AnimationTrack linear = Track(AnimationTrack::Property::Position, {{1.f, {0, 0, 0}}, {3.f, {10, -4, 2}}});
    AnimationTrack easeIn = linear;
    easeIn.method = Method::EaseIn;
    AnimationTrack three = Track(AnimationTrack::Property::Alpha, {{0.f, {0, 0, 0}}, {1.f, {1, 0, 0}}, {2.f, {0.5f, 0, 0}}});
    struct Case {
        const AnimationTrack* track;
        float time;
        glm::vec3 want;
    } cases[] = {
        {&linear, 0.f, {0, 0, 0}},        {&linear, 1.f, {0, 0, 0}},     {&linear, 2.f, {5, -2, 1}},
        {&linear, 3.f, {10, -4, 2}},      {&linear, 9.f, {10, -4, 2}},   {&easeIn, 2.f, {10.f * (1.f - std::cos(0.785398f)), 0, 0}},
        {&three, 0.5f, {0.5f, 0, 0}},     {&three, 1.5f, {0.75f, 0, 0}}, {&three, 2.5f, {0.5f, 0, 0}},
    };
    // Time 2 lies halfway between the keys at 1 and 3, so the linear track gives (5, -2, 1), while
    // easing in gives 10 * (1 - cos 0.785) = 2.93 for x. Times before the first key or after the
    // last take that key's value.
    for (const Case& c : cases) {
        const glm::vec3 got = c.track->Evaluate(c.time);
        EXPECT_NEAR(got.x, c.want.x, 1e-4f) << "time " << c.time;
        // The eased case spells out x only; its y and z in the table are not expected values.
        if (c.track != &easeIn) {
            EXPECT_NEAR(got.y, c.want.y, 1e-4f) << "time " << c.time;
            EXPECT_NEAR(got.z, c.want.z, 1e-4f) << "time " << c.time;
        }
    }
}

TEST_F(AnimationTest, PlaysForwardToItsEndThenStopsAndReportsOnce) {
    std::vector<std::string> finished;
    anim->Finished.Connect([&](const std::string& name) { finished.push_back(name); });
    EXPECT_EQ(anim->GetState("hide")->length, 1.f);  // taken from the last key
    ASSERT_TRUE(anim->Play("hide"));
    // Half a second in, the offset is 50 of 100 and alpha has fallen from 1 to 0.5.
    s.tw.RunFrames(5);
    EXPECT_NEAR(Pos().y, 30.f + 50.f, 1e-3f);
    EXPECT_NEAR(Pos().x, 20.f, 1e-4f);
    EXPECT_NEAR(sprite->Alpha(), 0.5f, 1e-3f);
    EXPECT_TRUE(anim->IsPlaying());
    // Eleven frames in all, one more than the clip needs, so a sum of 0.1 steps that lands just
    // short of 1 cannot leave it unfinished.
    s.tw.RunFrames(6);
    EXPECT_NEAR(Pos().y, 130.f, 1e-4f);
    EXPECT_FLOAT_EQ(sprite->Alpha(), 0.f);
    EXPECT_FALSE(anim->IsPlaying("hide"));
    // Further frames after the end must not report the clip again.
    s.tw.RunFrames(3);
    EXPECT_EQ(finished, std::vector<std::string>{"hide"});
}

TEST_F(AnimationTest, PlayingBackwardsFromTheEndReturnsToTheRestPose) {
    // Hidden first, then shown by playing the same clip backwards from its length.
    anim->Play("hide");
    s.tw.RunFrames(11);
    engine::scene3d::AnimationState* st = anim->FirstState();
    ASSERT_NE(st, nullptr);
    // Play goes on from the state's time, so a backward run has to be placed at the end first;
    // from time 0 it would be over at once.
    st->time = st->length;
    st->speed = -1.f;
    anim->Play("hide");
    // Three frames back from 1.0 leave the time at 0.7, an offset of 70.
    s.tw.RunFrames(3);
    EXPECT_NEAR(Pos().y, 30.f + 70.f, 1e-3f);
    s.tw.RunFrames(8);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_NEAR(Pos().y, 30.f, 1e-4f);
    EXPECT_FLOAT_EQ(sprite->Alpha(), 1.f);
    EXPECT_FLOAT_EQ(st->time, 0.f);
    // A clip played again where it stopped finishes at once: Play keeps the time it is given.
    anim->Play("hide");
    // Time is 0 and speed is still -1, so there is nothing left to play and the pose stays at
    // rest.
    s.tw.RunFrames(1);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_NEAR(Pos().y, 30.f, 1e-4f);
}

TEST_F(AnimationTest, LoopAndPingPongKeepPlaying) {
    struct Case {
        AnimationClip::Wrap wrap;
        float yAfter15;  // offset after 1.5 s
        float speedAfter15;
    } cases[] = {{AnimationClip::Wrap::Loop, 50.f, 1.f}, {AnimationClip::Wrap::PingPong, 50.f, -1.f}};
    for (const Case& c : cases) {
        AnimationClip clip = Hide();
        clip.name = "cycle";
        clip.wrap = c.wrap;
        // Drops the alpha track, leaving only the position to follow.
        clip.tracks.pop_back();
        // The second round adds a clip under the same name, whose wrap mode must take the place of
        // the first.
        anim->AddClip(clip);
        anim->PlayFromStart("cycle");
        // After 1.5 s both modes stand at an offset of 50: Loop has started again and is rising,
        // PingPong has turned and is coming back. Only the sign of the speed tells them apart.
        s.tw.RunFrames(15);
        EXPECT_NEAR(Pos().y, 30.f + c.yAfter15, 1e-3f);
        EXPECT_FLOAT_EQ(anim->GetState("cycle")->speed, c.speedAfter15);
        EXPECT_TRUE(anim->IsPlaying("cycle"));
        anim->Stop();
        EXPECT_FALSE(anim->IsPlaying());
        // Puts the object back at its rest position, so the next round starts from the same place.
        anim->Sample("cycle", 0.f);
    }
}

TEST_F(AnimationTest, ScaleAndRotationAreRelativeToTheRestPose) {
    go->GetTransform().SetLocalScale({2.f, 2.f, 1.f});
    go->GetTransform().SetLocalEulerAngles({0.f, 0.f, 30.f});
    // The rest pose must be taken again after the transform was changed by hand; otherwise the
    // tracks would build on the earlier scale and angle.
    anim->SetRestPose();
    AnimationClip c;
    c.name = "pop";
    c.tracks = {Track(AnimationTrack::Property::Scale, {{0.f, {1, 1, 1}}, {1.f, {0.5f, 0.5f, 1}}}),
                Track(AnimationTrack::Property::Rotation, {{0.f, {0, 0, 0}}, {1.f, {0, 0, 60}}})};
    anim->AddClip(c);
    // Scale multiplies the rest value and rotation adds to it: 2 * 0.5 = 1 for x, 1 * 1 = 1 for z,
    // and 30 + 60 = 90 degrees.
    anim->Sample("pop", 1.f);
    EXPECT_NEAR(go->GetTransform().LocalScale().x, 1.f, 1e-5f);
    EXPECT_NEAR(go->GetTransform().LocalScale().z, 1.f, 1e-5f);
    EXPECT_NEAR(go->GetTransform().LocalEulerAngles().z, 90.f, 1e-3f);
    // The position track of another clip still adds to the position the object rests at.
    anim->Sample("hide", 0.5f);
    EXPECT_NEAR(Pos().y, 80.f, 1e-4f);
}

TEST_F(AnimationTest, GameTimeStopsWithTheTimeScaleAndRealTimeDoesNot) {
    // Sits on an object of its own, so the two players cannot disturb each other's pose.
    auto* real = s.Object("Other")->AddComponent<Animation>();
    real->ignoreTimeScale = true;
    real->AddClip(Hide());
    engine::Time::SetTimeScale(0.f);
    anim->Play("hide");
    real->Play("hide");
    // Five frames at time scale 0 move the game clock by nothing and the real one by 0.5 s.
    s.tw.RunFrames(5);
    engine::Time::SetTimeScale(1.f);
    EXPECT_FLOAT_EQ(anim->GetState("hide")->time, 0.f);
    EXPECT_NEAR(real->GetState("hide")->time, 0.5f, 1e-4f);
}

TEST_F(AnimationTest, AnUnknownClipPlaysNothing) {
    EXPECT_FALSE(anim->Play("missing"));
    EXPECT_FALSE(anim->IsPlaying());
    auto* empty = s.Object("Empty")->AddComponent<Animation>();
    EXPECT_EQ(empty->FirstState(), nullptr);
    // Play without a name uses the default clip, and with no clip at all there is none to play.
    EXPECT_FALSE(empty->Play());
}

TEST_F(AnimationTest, ClipsComeFromContentAndBadOnesAreReportedAndSkipped) {
    const nlohmann::json j = nlohmann::json::parse(R"({
        "clip": "slide", "ignoreTimeScale": true,
        "clips": [
            {"name": "slide", "wrap": "Once", "tracks": [
                {"property": "position", "method": "EaseOut", "keys": [[0, [0, 0]], [0.4, [-80, 0]]]},
                {"property": "alpha", "keys": [[0, 1], [0.4, 0.25]]}]},
            {"name": "bad property", "tracks": [{"property": "colour", "keys": [[0, 1]]}]},
            {"name": "bad key", "tracks": [{"property": "alpha", "keys": [[0]]}]},
            {"tracks": []},
            {"name": "bad wrap", "wrap": "Sometimes"}
        ]})");
    auto* loaded = s.Widget<engine::ui::Sprite>("Loaded", {}, {10, 10})->GetGameObject()->AddComponent<Animation>();
    engine::content::Fields fields(j, "test.json", "/components/0/fields", loaded->GetGameObject());
    loaded->Deserialize(fields);
    // One error each for the unknown property, the key without a value, the clip without a name
    // and the unknown wrap mode. Each costs only its own clip, so the valid one still loads.
    EXPECT_EQ(fields.ErrorCount(), 4);
    ASSERT_EQ(loaded->States().size(), 1u);
    EXPECT_EQ(loaded->DefaultClip(), "slide");
    EXPECT_TRUE(loaded->ignoreTimeScale);
    // Taken from the last key again, as the content gives no length.
    EXPECT_NEAR(loaded->FirstState()->length, 0.4f, 1e-6f);
    const AnimationClip* clip = loaded->GetClip("slide");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->tracks[0].method, Method::EaseOut);
    // Position keys in content may leave out z, and alpha keys are plain numbers that end up in x.
    EXPECT_FLOAT_EQ(clip->tracks[0].Evaluate(0.4f).x, -80.f);
    EXPECT_FLOAT_EQ(clip->tracks[1].Evaluate(0.4f).x, 0.25f);
}

}  // namespace
