// The device backend on SDL's "dummy" driver, which consumes samples in real
// time on an audio thread without any hardware: the voices must end, loop and
// stop just as on a sound card, with the bank shared between the two threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::audio::AudioClip;
using engine::log::Level;

// A square wave that changes sign every 8 samples, so one period is 16 samples, or 500 Hz at the
// 8000 Hz rate. Tone(0.05) holds 400 samples.
std::shared_ptr<const AudioClip> Tone(double seconds) {
    std::vector<float> samples(static_cast<size_t>(seconds * 8000));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 8) % 2 ? 0.2f : -0.2f;
    return std::make_shared<const AudioClip>("tone", 8000, 1, std::move(samples));
}

// The audio thread runs at its own pace, so the tests poll every 5 ms instead of sleeping for a
// fixed time. The long deadline is reached only on failure, when the result is false.
bool WaitFor(const std::function<bool()>& pred) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class DeviceBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        // Set before the backend is opened, because SDL picks its driver when audio is
        // initialised. The last argument replaces a value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        backend = engine::audio::OpenSdlDeviceBackend(error);
        // A skip in SetUp also keeps the test body from running, so the bodies can use backend
        // without a null check.
        if (!backend) GTEST_SKIP() << "SDL's dummy audio driver is not available: " << error;
    }
    std::unique_ptr<engine::audio::AudioBackend> backend;
};

TEST_F(DeviceBackendTest, VoicesPlayOutLoopAndStopOnTheAudioThread) {
    EXPECT_TRUE(backend->IsAudible());
    auto once = backend->Start(Tone(0.05), 0.0, 0.0, {}, 1);
    auto looped = backend->Start(Tone(0.05), 0.0, 0.0, {.loop = true}, 1);
    // The second argument is the delay in seconds: this voice sounds from about 0.1 s to 0.15 s,
    // by which time the loop has passed the end of its 0.05 s clip more than once.
    auto delayed = backend->Start(Tone(0.05), 0.1, 0.0, {}, 1);
    EXPECT_TRUE(backend->IsActive(once));
    ASSERT_TRUE(WaitFor([&] { return !backend->IsActive(once); }));
    EXPECT_TRUE(backend->IsActive(looped));
    ASSERT_TRUE(WaitFor([&] { return !backend->IsActive(delayed); }));
    // The loop outlived two ends of its clip and still runs.
    EXPECT_TRUE(backend->IsActive(looped));
    double at = backend->Position(looped);
    EXPECT_GE(at, 0.0);
    // The position of a loop wraps within the clip instead of adding up over the passes.
    EXPECT_LT(at, 0.05);
    backend->EndFrame(0.0, 2);  // drops the ended voices on this thread
    backend->Stop(looped);
    // Checked without waiting: a stop must be visible to the caller at once, not after the next
    // audio callback.
    EXPECT_FALSE(backend->IsActive(looped));
}

TEST_F(DeviceBackendTest, ParameterChangesFromTheMainThreadRaceNothing) {
    auto voice = backend->Start(Tone(0.5), 0.0, 0.0, {.loop = true}, 1);
    for (int i = 0; i < 2000; ++i) {
        // Gain runs from 0 to 0.9 and pitch from 0.5 to 2.5. Set takes the whole parameter set, so
        // loop is repeated here; left out, it would fall back to false and the voice could end.
        backend->Set(voice, {.gain = (i % 10) / 10.f, .pitch = 0.5f + (i % 5) / 2.f, .loop = true});
        if (i % 100 == 0) backend->Seek(voice, 0.25);
        if (i % 250 == 0) backend->EndFrame(0.0, static_cast<uint64_t>(i));
    }
    // The assertion shows only that the voice survived; an unguarded access is more likely to show
    // as a crash or under a thread sanitizer.
    EXPECT_TRUE(backend->IsActive(voice));
    backend->Stop(voice);
}

TEST(DeviceFallback, WithoutADeviceTheSystemIsSilentAndSaysSoOnce) {
    engine::log::SetEchoToStderr(false);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::testing::LogCapture log;
    engine::testing::TestWorld tw;
    // The first system is destroyed before the second is built, so the single warning expected
    // below has to hold across systems, not just within one.
    for (int i = 0; i < 2; ++i) {
        engine::audio::AudioSystem audio(tw.GetWorld(), {.backend = engine::audio::BackendKind::Device});
        EXPECT_EQ(audio.Backend().Name(), "silent");
        EXPECT_FALSE(audio.Backend().IsAudible());
    }
    size_t warnings = 0;
    // Each comparison adds 0 or 1, which makes this a count of the matching entries.
    for (const auto& e : log.Entries()) warnings += e.level == Level::Warning && e.text.find("no sound device") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
}

}  // namespace
