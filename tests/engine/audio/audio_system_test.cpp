/*
 * Checks which backend is chosen, how listeners hand over to each other, and what a source does
 * once its audio system is gone. The backend choice is a plain table; the other two tests share a
 * fixture whose test world owns the objects they create. The source test builds its audio system
 * in an inner scope, so the world and the source outlive it.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::audio::AudioListener;
using engine::audio::BackendKind;
using engine::audio::ChooseBackend;

TEST(AudioBackendChoice, TheDeviceUnlessHeadlessOrTheDummyDriver) {
    struct Case {
        bool headless;
        const char* driver;
        BackendKind kind;
    };
    // Headless wins over the driver name: "alsa" gives Silent with it, while "pulseaudio" gives
    // Device without it.
    const Case cases[] = {
        {false, nullptr, BackendKind::Device}, {false, "pulseaudio", BackendKind::Device},
        {false, "dummy", BackendKind::Silent}, {true, nullptr, BackendKind::Silent},
        {true, "alsa", BackendKind::Silent},   {false, "", BackendKind::Device},
    };
    for (const auto& c : cases) {
        // Streaming a null char pointer is undefined, so an unset driver needs its own text in the
        // message.
        EXPECT_EQ(ChooseBackend(c.headless, c.driver), c.kind) << c.headless << " " << (c.driver ? c.driver : "(unset)");
    }
}

class AudioSystemTest : public ::testing::Test {
protected:
    void SetUp() override { engine::log::SetEchoToStderr(false); }
    engine::testing::TestWorld tw;
};

TEST_F(AudioSystemTest, TheLastEnabledListenerIsHeardAndTheEarlierOneTakesOverAgain) {
    auto* first = tw.GetWorld().CreateGameObject("Main")->AddComponent<AudioListener>();
    EXPECT_EQ(AudioListener::Current(), first);
    engine::testing::LogCapture log;
    auto* battleGo = tw.GetWorld().CreateGameObject("Listener");
    battleGo->GetTransform().SetPosition({3, 4, 5});
    auto* battle = battleGo->AddComponent<AudioListener>();
    EXPECT_EQ(AudioListener::Current(), battle);
    EXPECT_EQ(AudioListener::Current()->Position(), glm::vec3(3, 4, 5));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "'Listener' takes over from 'Main'"));
    // Deactivating is enough to give up the role; the listener still exists, yet the earlier one
    // is current again.
    battleGo->SetActive(false);
    EXPECT_EQ(AudioListener::Current(), first);
    engine::Destroy(first->GetGameObject());
    tw.RunFrames(1);
    EXPECT_EQ(AudioListener::Current(), nullptr);
}

TEST_F(AudioSystemTest, SourcesOutliveTheSystemQuietly) {
    // Declared outside the scope because the pointer is used after the system's destructor has
    // run.
    engine::audio::AudioSource* source = nullptr;
    {
        engine::audio::AudioSystem audio(tw.GetWorld());
        EXPECT_EQ(engine::audio::AudioSystem::Current(), &audio);
        source = tw.GetWorld().CreateGameObject("Speaker")->AddComponent<engine::audio::AudioSource>();
        source->SetClip(std::make_shared<const engine::audio::AudioClip>("c", 100, 1, std::vector<float>(100)));
        source->SetOutputGroup(audio.FindGroup("Main/Music"));
        source->Play();
        EXPECT_TRUE(source->IsPlaying());
    }
    EXPECT_EQ(engine::audio::AudioSystem::Current(), nullptr);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->OutputGroup(), nullptr);
    // Playing without a system has to be harmless, and the frames that follow update the world
    // with the orphaned source still in it.
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    tw.RunFrames(2);
}

}  // namespace
