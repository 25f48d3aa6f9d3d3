// Clips load on a worker thread and reach their requests in a later frame. The
// tests poll frames against a generous deadline; nothing depends on how fast the
// worker is.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Fields.h"
#include "engine/render/Backend.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using engine::audio::AudioClip;
using engine::audio::AudioOptions;
using engine::audio::AudioSystem;
using engine::log::Level;

// Runs frames (with a short pause, so the worker gets the CPU) until pred holds.
bool RunUntil(engine::testing::TestWorld& tw, const std::function<bool()>& pred) {
    return pred() || tw.RunUntilRealTime(pred, std::chrono::seconds(60));
}

// A decoder that holds every load until the test opens the gate, and counts calls.
struct GatedDecoder {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> calls{0};

    engine::audio::ClipDecoder Decoder() {
        return [this](const fs::path& file, std::string name, std::string& error) {
            ++calls;
            std::unique_lock lock(mutex);
            cv.wait(lock, [this] { return open; });
            return engine::audio::DecodeClipFile(file, std::move(name), error);
        };
    }
    void Open() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        cv.notify_all();
    }
};

class ClipLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { engine::log::SetEchoToStderr(false); }
    engine::testing::TestWorld tw;
};

TEST_F(ClipLoaderTest, ALoadNeverHoldsUpAFrameAndCompletesInALaterOne) {
    GatedDecoder gate;
    AudioSystem audio(tw.GetWorld(), AudioOptions{.decoder = gate.Decoder()});
    auto request = audio.LoadClipAsync("Russian/attack_2_1");
    EXPECT_FALSE(request->IsDone());
    // Frames go on while the decoder is stuck.
    tw.RunFrames(30);
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(audio.PendingLoads(), 1u);

    std::shared_ptr<const AudioClip> seen;
    int callbacks = 0;
    request->Then([&](const std::shared_ptr<const AudioClip>& clip) {
        seen = clip;
        ++callbacks;
    });
    gate.Open();
    ASSERT_TRUE(RunUntil(tw, [&] { return request->IsDone(); }));
    ASSERT_NE(request->Clip(), nullptr);
    EXPECT_EQ(request->Clip()->Name(), "Russian/attack_2_1");
    EXPECT_GT(request->Clip()->Length(), 0.3);
    EXPECT_EQ(seen, request->Clip());
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(audio.PendingLoads(), 0u);
}

// A backend that writes each presented frame into the shared log of events. Its first frame
// waits a while for a decode that should not come, so that a worker let loose before the
// picture has every chance to get into the log first.
class LoggingBackend final : public engine::render::Backend {
public:
    explicit LoggingBackend(std::vector<std::string>& log, std::mutex& mutex, std::condition_variable& cv)
        : log_(log), mutex_(mutex), cv_(cv) {}
    std::string_view Name() const override { return "logging"; }
    void PollEvents() override {}
    int Width() const override { return 640; }
    int Height() const override { return 480; }
    void Draw(const engine::render::DrawList&) override {
        std::unique_lock lock(mutex_);
        if (frames_ == 0) cv_.wait_for(lock, std::chrono::milliseconds(300), [this] { return !log_.empty(); });
        log_.push_back("present");
        ++frames_;
    }
    unsigned long FramesDrawn() const override { return frames_; }

private:
    std::vector<std::string>& log_;
    std::mutex& mutex_;
    std::condition_variable& cv_;
    unsigned long frames_ = 0;
};

// The sounds asked for while the client starts wait until the first frame is on the screen:
// the worker takes nothing before the first present, and then decodes them as usual.
TEST_F(ClipLoaderTest, NothingIsDecodedBeforeTheFirstFrameIsPresented) {
    std::vector<std::string> events;
    std::mutex mutex;
    std::condition_variable cv;
    LoggingBackend backend(events, mutex, cv);
    tw.GetWorld().SetBackend(&backend);
    AudioSystem audio(tw.GetWorld(), AudioOptions{.decoder = [&](const fs::path& file, std::string name,
                                                                 std::string& error) {
                                                      {
                                                          std::lock_guard lock(mutex);
                                                          events.push_back("decode " + name);
                                                      }
                                                      cv.notify_all();
                                                      return engine::audio::DecodeClipFile(file, std::move(name), error);
                                                  }});
    auto first = audio.LoadClipAsync("Russian/attack_2_1");
    // Time enough for a free worker to have taken the job many times over.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(events.empty());
    }
    EXPECT_FALSE(first->IsDone());
    // A sound asked for in the first frame's logic waits as well.
    std::shared_ptr<engine::audio::ClipRequest> second;
    auto asked = tw.GetWorld().AfterLateUpdate.Connect([&] {
        if (!second) second = audio.LoadClipAsync("Russian/attack_2_2");
    });
    ASSERT_TRUE(RunUntil(tw, [&] { return first->IsDone() && second && second->IsDone(); }));
    tw.GetWorld().AfterLateUpdate.Disconnect(asked);
    tw.GetWorld().SetBackend(&tw.Backend());
    EXPECT_NE(first->Clip(), nullptr);
    EXPECT_NE(second->Clip(), nullptr);
    std::lock_guard lock(mutex);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "present");
    EXPECT_EQ(std::count(events.begin(), events.end(), "decode Russian/attack_2_1"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "decode Russian/attack_2_2"), 1);
}

TEST_F(ClipLoaderTest, OneDecodePerNameWhileAnythingHoldsTheClip) {
    GatedDecoder gate;
    gate.Open();
    AudioSystem audio(tw.GetWorld(), AudioOptions{.decoder = gate.Decoder()});
    auto a = audio.LoadClipAsync("Effects/alarm_time");
    auto b = audio.LoadClipAsync("Effects/alarm_time");
    ASSERT_TRUE(RunUntil(tw, [&] { return a->IsDone() && b->IsDone(); }));
    ASSERT_NE(a->Clip(), nullptr);
    EXPECT_EQ(a->Clip(), b->Clip());

    // Held by a: served from memory, but still handed over in a later frame.
    auto c = audio.LoadClipAsync("Effects/alarm_time");
    EXPECT_FALSE(c->IsDone());
    tw.RunFrames(1);
    EXPECT_TRUE(c->IsDone());
    EXPECT_EQ(c->Clip(), a->Clip());
    EXPECT_EQ(gate.calls.load(), 1);

    // Once nobody holds it, it is decoded again.
    a.reset();
    b.reset();
    c.reset();
    auto d = audio.LoadClipAsync("Effects/alarm_time");
    ASSERT_TRUE(RunUntil(tw, [&] { return d->IsDone(); }));
    EXPECT_NE(d->Clip(), nullptr);
    EXPECT_EQ(gate.calls.load(), 2);
}

TEST_F(ClipLoaderTest, AMissingOrBrokenSoundIsNullWithAnErrorNamingIt) {
    auto dir = fs::temp_directory_path() / ("hextanks_sounds_" + std::to_string(::getpid()));
    fs::create_directories(dir / "English");
    std::ofstream(dir / "English/broken.ogg") << "not audio";
    engine::testing::LogCapture log;
    {
        AudioSystem audio(tw.GetWorld(), AudioOptions{.soundsDir = dir});
        auto missing = audio.LoadClipAsync("English/attack_9_9");
        auto broken = audio.LoadClipAsync("English/broken");
        EXPECT_FALSE(missing->IsDone());
        ASSERT_TRUE(RunUntil(tw, [&] { return missing->IsDone() && broken->IsDone(); }));
        EXPECT_EQ(missing->Clip(), nullptr);
        EXPECT_EQ(broken->Clip(), nullptr);
    }
    EXPECT_TRUE(log.Contains(Level::Error, "'English/attack_9_9': no such sound"));
    EXPECT_TRUE(log.Contains(Level::Error, "'English/broken': broken.ogg: not an OGG Vorbis stream"));
    fs::remove_all(dir);
}

TEST_F(ClipLoaderTest, NamesThatLeaveTheSoundsFolderAreRefusedAtOnce) {
    GatedDecoder gate;
    gate.Open();
    AudioSystem audio(tw.GetWorld(), AudioOptions{.decoder = gate.Decoder()});
    for (const char* name : {"../project", "../../etc/passwd", "/etc/passwd", "English/../../scenes/boot",
                             "English/./attack_1_1", "English//attack_1_1", "English\\attack_1_1", "C:attack",
                             "English/attack\n", ""}) {
        engine::testing::LogCapture log;
        auto request = audio.LoadClipAsync(name);
        EXPECT_TRUE(request->IsDone()) << name;
        EXPECT_EQ(request->Clip(), nullptr) << name;
        EXPECT_TRUE(log.Contains(Level::Error, "refused")) << name;
    }
    tw.RunFrames(3);
    EXPECT_EQ(gate.calls.load(), 0);
    EXPECT_EQ(audio.PendingLoads(), 0u);
}

TEST_F(ClipLoaderTest, ASourceFromContentLoadsItsClipAndPlaysOnAwake) {
    AudioSystem audio(tw.GetWorld());
    auto* go = tw.GetWorld().CreateGameObject("Beeper");
    go->SetActive(false);
    auto* source = go->AddComponent<engine::audio::AudioSource>();
    nlohmann::json fields = {{"clip", "Effects/get_bonus_box"}, {"playOnAwake", true}, {"volume", 0.4},
                             {"output", "Main/Effects"}};
    engine::content::Fields f(fields, "test.json", "/components/0/fields", go);
    source->Deserialize(f);
    EXPECT_EQ(f.ErrorCount(), 0);
    go->SetActive(true);  // awakes: the load starts
    EXPECT_EQ(source->Clip(), nullptr);
    EXPECT_FALSE(source->IsPlaying());
    ASSERT_TRUE(RunUntil(tw, [&] { return source->IsPlaying(); }));
    EXPECT_EQ(source->Clip()->Name(), "Effects/get_bonus_box");
    EXPECT_EQ(source->OutputGroup(), audio.FindGroup("Main/Effects"));
    audio.Mixer("Main")->SetFloat("SoundEffectsVolume", -6.0206f);
    EXPECT_NEAR(source->EffectiveGain(), 0.2f, 1e-4f);
}

TEST_F(ClipLoaderTest, ASourceDestroyedWhileItsClipLoadsIsLeftAlone) {
    GatedDecoder gate;
    AudioSystem audio(tw.GetWorld(), AudioOptions{.decoder = gate.Decoder()});
    auto* go = tw.GetWorld().CreateGameObject("Short-lived");
    go->SetActive(false);
    auto* source = go->AddComponent<engine::audio::AudioSource>();
    nlohmann::json fields = {{"clip", "Effects/alarm_time"}, {"playOnAwake", true}};
    engine::content::Fields f(fields, "test.json", "", go);
    source->Deserialize(f);
    go->SetActive(true);
    engine::Destroy(go);
    tw.RunFrames(2);
    gate.Open();
    ASSERT_TRUE(RunUntil(tw, [&] { return audio.PendingLoads() == 0; }));
    tw.RunFrames(2);  // nothing touches the destroyed source (ASan would tell)
}

}  // namespace
