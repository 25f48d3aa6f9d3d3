// Playback timing without a device: the silent backend keeps each voice's time
// with the frame clock. The step is 1/64 s so that every length here is a whole
// number of frames and no rounding hides an off-by-one-frame fault.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Time.h"
#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::audio::AudioClip;
using engine::audio::AudioSource;

constexpr double kStep = 1.0 / 64.0;

std::shared_ptr<const AudioClip> Clip(double seconds, int rate = 6400) {
    return std::make_shared<const AudioClip>("test", rate, 1,
                                             std::vector<float>(static_cast<size_t>(seconds * rate), 0.25f));
}

// Frames run until the source stops playing (at most limit).
int FramesUntilSilent(engine::testing::TestWorld& tw, const AudioSource& source, int limit = 2000) {
    int frames = 0;
    while (source.IsPlaying() && frames < limit) {
        tw.RunFrames(1);
        ++frames;
    }
    return frames;
}

class SilentPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        tw.RunFrames(1);
        source = tw.GetWorld().CreateGameObject("Speaker")->AddComponent<AudioSource>();
    }
    void TearDown() override { engine::Time::SetTimeScale(1.f); }
    engine::testing::TestWorld tw{{}, kStep};
    engine::audio::AudioSystem audio{tw.GetWorld()};
    AudioSource* source = nullptr;
};

TEST_F(SilentPlaybackTest, PlaysForTheClipLengthAtItsPitchOnItsClock) {
    struct Case {
        float pitch;
        bool gameClock;
        float timeScale;
        int frames;  // 0.5 s clip
    };
    const Case cases[] = {
        {1.f, false, 1.f, 32}, {2.f, false, 1.f, 16}, {0.5f, false, 1.f, 64},
        // The real clock ignores the time scale, as a device does.
        {1.f, false, 0.5f, 32}, {1.f, false, 4.f, 32},
        // The game clock follows it.
        {1.f, true, 0.5f, 64}, {2.f, true, 2.f, 8}, {0.5f, true, 4.f, 16},
    };
    for (const auto& c : cases) {
        engine::Time::SetTimeScale(c.timeScale);
        source->SetClip(Clip(0.5));
        source->SetPitch(c.pitch);
        source->SetUsesGameClock(c.gameClock);
        source->Play();
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_EQ(FramesUntilSilent(tw, *source), c.frames)
            << "pitch " << c.pitch << ", game clock " << c.gameClock << ", time scale " << c.timeScale;
        source->SetClip(nullptr);
    }
}

// Started from inside a frame, the frame's own time does not count.
class PlaysInUpdate : public engine::Component {
public:
    AudioSource* target = nullptr;
    bool armed = false;
    void Update() override {
        if (!armed) return;
        armed = false;
        target->Play();
    }
};

TEST_F(SilentPlaybackTest, APlayFromUpdateLastsTheSameNumberOfFrames) {
    source->SetClip(Clip(0.5));
    auto* player = source->GetGameObject()->AddComponent<PlaysInUpdate>();
    player->target = source;
    player->armed = true;
    tw.RunFrames(1);
    ASSERT_TRUE(source->IsPlaying());
    EXPECT_EQ(FramesUntilSilent(tw, *source), 32);
}

TEST_F(SilentPlaybackTest, PlayDelayedWaitsThenPlaysAndCountsAsPlayingMeanwhile) {
    source->SetClip(Clip(0.5));
    source->PlayDelayed(0.25f);
    tw.RunFrames(15);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.f);
    tw.RunFrames(9);  // 8 frames past the delay
    EXPECT_FLOAT_EQ(source->Time(), 0.125f);
    EXPECT_EQ(FramesUntilSilent(tw, *source), 24);

    // On the game clock the delay follows the time scale too (but not the pitch).
    engine::Time::SetTimeScale(0.5f);
    source->SetUsesGameClock(true);
    source->SetPitch(2.f);
    source->PlayDelayed(0.25f);
    EXPECT_EQ(FramesUntilSilent(tw, *source), 32 + 32);
}

TEST_F(SilentPlaybackTest, ALoopPlaysOnAndWrapsUntilStopped) {
    source->SetClip(Clip(0.5));
    source->SetLoop(true);
    source->Play();
    tw.RunFrames(100);  // 1.5625 s
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.0625f);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.f);

    // Turning the loop off lets the current pass finish.
    source->Play();
    tw.RunFrames(40);
    source->SetLoop(false);
    EXPECT_EQ(FramesUntilSilent(tw, *source), 24);
}

TEST_F(SilentPlaybackTest, ChangesWhilePlayingActFromThatFrameOn) {
    source->SetClip(Clip(0.5));
    source->Play();
    tw.RunFrames(16);  // half-way at pitch 1
    source->SetPitch(2.f);
    EXPECT_EQ(FramesUntilSilent(tw, *source), 8);

    // Seeking.
    source->SetPitch(1.f);
    source->Play();
    tw.RunFrames(4);
    source->SetTime(0.375f);
    EXPECT_EQ(FramesUntilSilent(tw, *source), 8);

    // A start offset set before Play.
    source->SetTime(0.25f);
    EXPECT_FLOAT_EQ(source->Time(), 0.25f);
    source->Play();
    EXPECT_EQ(FramesUntilSilent(tw, *source), 16);
}

TEST_F(SilentPlaybackTest, PitchZeroAndTimeScaleZeroHoldTheSound) {
    source->SetClip(Clip(0.5));
    source->SetPitch(0.f);
    source->Play();
    tw.RunFrames(500);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.f);

    source->SetPitch(1.f);
    source->SetUsesGameClock(true);
    tw.RunFrames(8);
    engine::Time::SetTimeScale(0.f);
    tw.RunFrames(500);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.125f);
    engine::Time::SetTimeScale(1.f);
    EXPECT_EQ(FramesUntilSilent(tw, *source), 24);
}

TEST_F(SilentPlaybackTest, NothingPlaysWithoutAClipAndDisablingStops) {
    source->Play();
    EXPECT_FALSE(source->IsPlaying());

    source->SetClip(Clip(0.5));
    source->SetLoop(true);
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());

    source->SetEnabled(true);
    source->Play();
    source->GetGameObject()->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());

    // A new clip cuts off the old one.
    source->GetGameObject()->SetActive(true);
    source->Play();
    source->SetClip(Clip(1.0));
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(SilentPlaybackTest, ValuesOutOfRangeAreClamped) {
    struct Case {
        float set;
        float volume;
        float pitch;
    };
    const Case cases[] = {{-1.f, 0.f, 0.f}, {0.5f, 0.5f, 0.5f}, {2.f, 1.f, 2.f}, {9.f, 1.f, 3.f}, {NAN, 0.f, 0.f}};
    for (const auto& c : cases) {
        source->SetVolume(c.set);
        source->SetPitch(c.set);
        EXPECT_EQ(source->Volume(), c.volume) << c.set;
        EXPECT_EQ(source->Pitch(), c.pitch) << c.set;
    }
}

}  // namespace
