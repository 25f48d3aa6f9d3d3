// Loading the voices never holds up a frame: the decoder runs on the loader's thread,
// and the voice loader waits for one file at a time while frames go on.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/sound/SoundController.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Time.h"
#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Orvan::Sound;
using engine::audio::AudioClip;

// A decoder that holds every file until the gate opens.
class GatedDecoder {
public:
    std::shared_ptr<const AudioClip> Decode(const std::filesystem::path&, std::string name, std::string&) {
        std::unique_lock lock(mutex_);
        ++started_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        return std::make_shared<const AudioClip>(std::move(name), 640, 1, std::vector<float>(64, 0.1f));
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits (with a deadline) until the loader's thread has taken a file.
    bool WaitStarted() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return started_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int started_ = 0;
};

TEST(VoiceLoading, FramesGoOnWhileAVoiceDecodesAndFilesLoadOneAtATime) {
    engine::log::SetEchoToStderr(false);
    auto decoder = std::make_shared<GatedDecoder>();
    engine::testing::TestWorld tw{engine::testing::SourceContentDir()};
    engine::audio::AudioSystem audio{tw.GetWorld(),
                                     {.decoder = [decoder](const std::filesystem::path& file, std::string name,
                                                           std::string& error) {
                                         return decoder->Decode(file, std::move(name), error);
                                     }}};
    tw.RunFrames(2);  // past the start, when decoding opens once the first frame is drawn
    auto* sc = tw.GetWorld().CreateGameObject("SoundsManager")->AddComponent<SoundController>();
    // However the test ends, the loader's thread is let go before the system joins it.
    struct OpenOnExit {
        GatedDecoder& d;
        ~OpenOnExit() { d.Open(); }
    } release{*decoder};

    const uint64_t before = engine::Time::FrameCount();
    SoundController::InitBattlefield();
    ASSERT_TRUE(decoder->WaitStarted());
    // The decoder is stuck, yet frames run and the loader waits for its first file.
    tw.RunFrames(30);
    EXPECT_EQ(engine::Time::FrameCount(), before + 30);
    EXPECT_TRUE(sc->IsRoutineRunning(sc->voiceDataLoadingCoroutine));
    EXPECT_EQ(audio.PendingLoads(), 1u);
    EXPECT_FALSE(sc->IsVoiceEffectCanPlay(SoundEffectVoice::Attack));

    decoder->Open();
    size_t mostPending = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sc->IsRoutineRunning(sc->voiceDataLoadingCoroutine) && std::chrono::steady_clock::now() < deadline) {
        tw.RunFrames(1);
        mostPending = std::max(mostPending, audio.PendingLoads());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_FALSE(sc->IsRoutineRunning(sc->voiceDataLoadingCoroutine));
    EXPECT_LE(mostPending, 1u);
    EXPECT_TRUE(sc->IsVoiceEffectCanPlay(SoundEffectVoice::Attack));
}

}  // namespace
