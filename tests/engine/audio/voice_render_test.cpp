// What the device backend hears: the voice bank rendering into a stereo buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/VoiceBank.h"

namespace {

using engine::audio::AudioClip;
using engine::audio::VoiceBank;
using engine::audio::VoiceParams;

// Powers of two keep every step exact.
constexpr int kRate = 1024;

// A mono clip with the same value in every frame, so any change in the output comes from the bank
// and not from the clip.
std::shared_ptr<const AudioClip> Constant(int frames, float value) {
    return std::make_shared<const AudioClip>("c", kRate, 1, std::vector<float>(static_cast<size_t>(frames), value));
}

std::vector<float> Render(VoiceBank& bank, int frames) {
    // Two interleaved floats per frame. The fill value lies far outside the clipped range, so a
    // sample left unwritten cannot pass for silence or sound.
    std::vector<float> out(static_cast<size_t>(frames) * 2, -9.f);  // Render must overwrite
    bank.Render(out.data(), frames, kRate);
    return out;
}

// How many frames of a stereo buffer hold the value (both channels must agree).
int CountSounding(const std::vector<float>& out, float value) {
    int n = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        EXPECT_EQ(out[i], out[i + 1]) << "frame " << i / 2;
        // Looking at the left sample is enough, as the line above has already compared it with the
        // right one.
        if (std::abs(out[i] - value) < 1e-5f) ++n;
    }
    return n;
}

// Each case plays a clip of 128 frames at 0.5 through a fresh bank and renders past its end.
TEST(VoiceRender, GainPitchDelayAndLoopShapeTheOutput) {
    struct Case {
        const char* what;
        VoiceParams params;
        double delay;
        int frames;          // rendered
        float level;         // expected sample value while sounding
        int sounding;        // frames at that level
        int leadingSilence;  // frames of silence before it
        bool activeAfter;
    };
    // The parameters are gain, pitch, clock rate and loop. At pitch 2 the 128 frames last 64, at
    // pitch 0.5 they last 256. A delay of 32 / 1024 s is 32 frames; a half-speed clock stretches
    // both delay and clip, to 64 and 256 frames. Pitch 0 never moves on, so the first sample is
    // held and the voice stays active.
    const Case cases[] = {
        {"plain", {1.f, 1.f, 1.f, false}, 0.0, 400, 0.5f, 128, 0, false},
        {"half gain", {0.5f, 1.f, 1.f, false}, 0.0, 400, 0.25f, 128, 0, false},
        {"pitch 2", {1.f, 2.f, 1.f, false}, 0.0, 400, 0.5f, 64, 0, false},
        {"pitch 0.5", {1.f, 0.5f, 1.f, false}, 0.0, 400, 0.5f, 256, 0, false},
        {"delayed", {1.f, 1.f, 1.f, false}, 32.0 / kRate, 400, 0.5f, 128, 32, false},
        {"delay on a half-speed clock", {1.f, 1.f, 0.5f, false}, 32.0 / kRate, 400, 0.5f, 256, 64, false},
        {"looped", {1.f, 1.f, 1.f, true}, 0.0, 400, 0.5f, 400, 0, true},
        {"held by pitch 0", {1.f, 0.f, 1.f, false}, 0.0, 400, 0.5f, 400, 0, true},
    };
    for (const auto& c : cases) {
        VoiceBank bank;
        auto id = bank.Start(Constant(128, 0.5f), c.delay, 0.0, c.params, 0);
        auto out = Render(bank, c.frames);
        EXPECT_EQ(CountSounding(out, c.level), c.sounding) << c.what;
        for (int i = 0; i < c.leadingSilence; ++i) ASSERT_EQ(out[static_cast<size_t>(i) * 2], 0.f) << c.what << " " << i;
        // Sound and silence together must fill the buffer, so the edges of a clip may not pass
        // through in-between values.
        EXPECT_EQ(CountSounding(out, c.level) + CountSounding(out, 0.f), c.frames) << c.what << ": stray values";
        EXPECT_EQ(bank.IsActive(id), c.activeAfter) << c.what;
    }
}

TEST(VoiceRender, VoicesAddUpAndTheSumIsClipped) {
    VoiceBank bank;
    bank.Start(Constant(100, 0.3f), 0.0, 0.0, {}, 0);
    bank.Start(Constant(50, 0.4f), 0.0, 0.0, {}, 0);
    auto out = Render(bank, 100);
    EXPECT_FLOAT_EQ(out[0], 0.7f);
    // Frame 60, left channel: the 50-frame voice has ended and only the 0.3 one remains.
    EXPECT_FLOAT_EQ(out[2 * 60], 0.3f);

    // The first render used up both earlier voices, so these two sum alone to 1.6, which is cut to
    // 1.
    bank.Start(Constant(100, 0.8f), 0.0, 0.0, {}, 0);
    bank.Start(Constant(100, 0.8f), 0.0, 0.0, {}, 0);
    out = Render(bank, 10);
    EXPECT_EQ(out[0], 1.f);
}

TEST(VoiceRender, SlowPlaybackInterpolatesAndStereoKeepsItsChannels) {
    std::vector<float> ramp;
    for (int i = 0; i < 100; ++i) {
        ramp.push_back(i / 100.f);   // left rises
        ramp.push_back(-i / 100.f);  // right falls
    }
    VoiceBank bank;
    bank.Start(std::make_shared<const AudioClip>("ramp", kRate, 2, ramp), 0.0, 0.0, {1.f, 0.5f, 1.f, false}, 0);
    auto out = Render(bank, 20);
    for (int k = 0; k < 20; ++k) {
        // At pitch 0.5 output frame k reads clip position k / 2, whose value is k / 200. Odd
        // frames fall between two samples: frame 3 reads position 1.5 and gives 0.015. The right
        // channel has the opposite sign, so swapped or mixed channels would fail.
        EXPECT_NEAR(out[k * 2], k / 200.f, 1e-6f) << k;
        EXPECT_NEAR(out[k * 2 + 1], -k / 200.f, 1e-6f) << k;
    }
}

TEST(VoiceRender, StoppedAndEndedVoicesFallSilentAndAreCollected) {
    VoiceBank bank;
    auto a = bank.Start(Constant(100, 0.5f), 0.0, 0.0, {.loop = true}, 0);
    auto b = bank.Start(Constant(10, 0.5f), 0.0, 0.0, {}, 0);
    Render(bank, 20);
    EXPECT_TRUE(bank.IsActive(a));
    // A voice counts as ended as soon as rendering passes its last frame, before Collect has
    // removed it.
    EXPECT_FALSE(bank.IsActive(b));
    bank.Stop(a);
    EXPECT_FALSE(bank.IsActive(a));
    // Rendered between Stop and Collect, when the stopped voice must already be silent.
    auto out = Render(bank, 20);
    EXPECT_EQ(CountSounding(out, 0.f), 20);
    bank.Collect();
    EXPECT_EQ(bank.ActiveCount(), 0u);
    // An empty clip or an offset past the end starts nothing.
    EXPECT_FALSE(bank.IsActive(bank.Start(Constant(0, 0.5f), 0.0, 0.0, {}, 0)));
    // The third argument is the start offset in seconds: 5 s lies far beyond a clip of 10 / 1024
    // s. Start still returns an id that can be asked about.
    EXPECT_FALSE(bank.IsActive(bank.Start(Constant(10, 0.5f), 0.0, 5.0, {}, 0)));
}

}  // namespace
