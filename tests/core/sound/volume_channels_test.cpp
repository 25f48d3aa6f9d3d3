// The volume channels and the listening object.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/sound/ListenerController.h"
#include "core/sound/SoundController.h"
#include "core/sound/SoundManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"

namespace fs = std::filesystem;
using engine::audio::AudioSource;
using engine::prefs::PreferenceStore;

namespace {

fs::path TempDir() {
    std::string pattern = (fs::temp_directory_path() / "volumes-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// One run of the client: its store, its world and its sound object.
struct ClientRun {
    explicit ClientRun(const fs::path& prefsDir) {
        PreferenceStore::SetCurrent(PreferenceStore::Open(prefsDir, "player"));
        tw.RunFrames(1);
        object = Helper::CreateSingleton("SoundManager", "SoundsManager", false);
        tw.RunFrames(1);
        manager = SoundManager::Instance();
    }
    ~ClientRun() { PreferenceStore::SetCurrent(nullptr); }

    float Parameter(std::string_view name) const {
        float db = 123.f;
        if (auto* mixer = audio.Mixer("Main")) mixer->GetFloat(name, db);
        return db;
    }

    engine::testing::TestWorld tw{engine::testing::SourceContentDir()};
    mutable engine::audio::AudioSystem audio{tw.GetWorld()};
    engine::GameObject* object = nullptr;
    SoundManager* manager = nullptr;
};

class VolumeChannelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        dir_ = TempDir();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST(VolumeRule, LinearSliderValuesBecomeDecibelsOnTheChannelsMixer) {
    engine::log::SetEchoToStderr(false);
    engine::testing::TestWorld tw{engine::testing::SourceContentDir()};
    engine::audio::AudioSystem audio{tw.GetWorld()};
    auto* go = tw.GetWorld().CreateGameObject("SoundsManager");
    auto* manager = go->AddComponent<SoundManager>();
    auto* speaker = tw.GetWorld().CreateGameObject("Speaker")->AddComponent<AudioSource>();
    speaker->SetOutputGroup(audio.FindGroup("Main/Music"));

    struct Case {
        float volume;
        float decibels;
    };
    const Case cases[] = {
        {1.0f, 0.f},     {0.5f, -10.f},  {0.3f, -14.f}, {0.01f, -19.8f},
        {0.009f, -80.f}, {0.0f, -80.f},  {-1.f, -80.f},  // below the range: silence
        {1.5f, 0.f},  // above it: full volume
    };
    for (const auto& c : cases) {
        manager->SetAudioVolume(AudioVolumeType::Music, c.volume);
        float db = 123.f;
        ASSERT_TRUE(audio.Mixer("Main")->GetFloat("MusicVolume", db));
        EXPECT_NEAR(db, c.decibels, 1e-4f) << "volume " << c.volume;
        // What the player hears follows: the mixer level, not the slider value itself.
        EXPECT_NEAR(speaker->EffectiveGain(), engine::audio::DecibelsToGain(c.decibels), 1e-5f) << c.volume;
    }
    // The rule is linear in the slider, not logarithmic.
    EXPECT_FLOAT_EQ(SoundManager::ConvertVolume(0.75f), -5.f);
    // Each channel reaches only its own parameter.
    manager->SetAudioVolume(AudioVolumeType::Speech, 0.5f);
    float music = 0, speech = 0, effects = 0;
    audio.Mixer("Main")->GetFloat("MusicVolume", music);
    audio.Mixer("Main")->GetFloat("SpeechVolume", speech);
    audio.Mixer("Main")->GetFloat("SoundEffectsVolume", effects);
    EXPECT_FLOAT_EQ(music, 0.f);  // the last case above
    EXPECT_FLOAT_EQ(speech, -10.f);
    EXPECT_FLOAT_EQ(effects, 0.f);  // never set: the mixer's own level
}

TEST_F(VolumeChannelsTest, WithoutStoredValuesTheChannelsStartAtTheirDefaults) {
    ClientRun run(dir_);
    ASSERT_NE(run.manager, nullptr);
    const float expected[] = {1.0f, 0.3f, 0.9f, 1.0f, 1.0f};
    for (int i = 0; i < SoundManager::kChannels; ++i) {
        auto type = static_cast<AudioVolumeType>(i);
        EXPECT_FLOAT_EQ(run.manager->GetAudioVolume(type), expected[i]) << i;
        EXPECT_FLOAT_EQ(run.Parameter(SoundManager::audioVolumePropName[i]), SoundManager::ConvertVolume(expected[i]))
            << i;
    }
    // Reading the defaults writes nothing.
    EXPECT_FALSE(PreferenceStore::Current().HasKey("MusicVolume"));
}

TEST_F(VolumeChannelsTest, VolumesPersistAcrossARestartOnlyWhenStored) {
    // The first run happens in a child process, so that the second starts with nothing
    // cached, as a new start of the client does (each test has a process of its own, so
    // no earlier test has read these keys here either).
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        int code = 0;
        {
            ClientRun run(dir_);
            if (!run.manager) _exit(10);
            run.manager->SetAudioVolume(AudioVolumeType::Music, 0.55f);
            run.manager->SetAudioVolume(AudioVolumeType::Master, 0.8f);
            // Setting alone stores nothing.
            if (PreferenceStore::OpenFile(PreferenceStore::FileFor(dir_, "player"))->HasKey("MusicVolume")) code = 11;
            run.manager->StoreAudioVolumes();
            // A live change after storing, like a slider moved and then cancelled, is not kept.
            run.manager->SetAudioVolume(AudioVolumeType::Effects, 0.2f);
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    ClientRun run(dir_);
    ASSERT_NE(run.manager, nullptr);
    EXPECT_FLOAT_EQ(run.manager->GetAudioVolume(AudioVolumeType::Music), 0.55f);
    EXPECT_FLOAT_EQ(run.manager->GetAudioVolume(AudioVolumeType::Master), 0.8f);
    EXPECT_FLOAT_EQ(run.manager->GetAudioVolume(AudioVolumeType::Effects), 0.9f);
    EXPECT_FLOAT_EQ(run.manager->GetAudioVolume(AudioVolumeType::Speech), 1.0f);
    // Applied to the mixer on start.
    EXPECT_NEAR(run.Parameter("MusicVolume"), -9.f, 1e-4f);
    EXPECT_NEAR(run.Parameter("MasterVolume"), -4.f, 1e-4f);
    EXPECT_NEAR(run.Parameter("SoundEffectsVolume"), -2.f, 1e-4f);
}

TEST_F(VolumeChannelsTest, TheSoundObjectIsBuiltCompleteFromItsTemplate) {
    engine::testing::LogCapture log;
    ClientRun run(dir_);
    auto* sc = Orvan::Sound::SoundController::Instance();
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(sc->GetGameObject(), run.object);
    // The clips decode on the loader's thread: frames run, with a short pause each, until
    // all have arrived or a generous deadline passes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.audio.PendingLoads() > 0 && std::chrono::steady_clock::now() < deadline) {
        run.tw.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(run.audio.PendingLoads(), 0u);
    ASSERT_EQ(sc->effects2D.size(), 9u);
    ASSERT_EQ(sc->effectsJingles.size(), 8u);
    EXPECT_EQ(sc->effects2D[2]->Name(), "Effects/alarm_time");
    EXPECT_EQ(sc->effectsJingles[7]->Name(), "Jingles/anthem");
    EXPECT_EQ(sc->lobbySoundTracks.size(), 2u);
    EXPECT_EQ(sc->battleSoundTracks.size(), 2u);
    for (const auto& c : sc->effects2D) EXPECT_NE(c, nullptr);
    ASSERT_FALSE(sc->sources.empty());
    EXPECT_EQ(sc->sources.front()->OutputGroup(), run.audio.FindGroup("Main/Effects"));
    ASSERT_EQ(sc->voiceSources.size(), 2u);
    EXPECT_EQ(sc->voiceSources.front()->OutputGroup(), run.audio.FindGroup("Main/Speech"));
    ASSERT_NE(sc->musicSource.Get(), nullptr);
    EXPECT_EQ(sc->musicSource->OutputGroup(), run.audio.FindGroup("Main/Music"));
    for (const auto& e : log.Entries()) EXPECT_LT(e.level, engine::log::Level::Warning) << e.text;
}

TEST_F(VolumeChannelsTest, TheSoundObjectSurvivesSceneLoads) {
    ClientRun run(dir_);
    run.tw.LoadScene("boot");
    run.tw.RunFrames(1);
    EXPECT_EQ(SoundManager::Instance(), run.manager);
    EXPECT_NE(run.tw.Find("SoundsManager"), nullptr);
}

class ListeningObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        tw.RunFrames(1);
        manager = tw.GetWorld().CreateGameObject("SoundsManager")->AddComponent<SoundManager>();
        tw.RunFrames(1);
    }
    void TearDown() override { ListenerController::SetSceneView({}); }

    engine::testing::TestWorld tw{engine::testing::SourceContentDir()};
    engine::audio::AudioSystem audio{tw.GetWorld()};
    SoundManager* manager = nullptr;
};

TEST_F(ListeningObjectTest, OutsideBattleMainGetsASourceOnTheEffectsChannel) {
    auto* bare = tw.GetWorld().CreateGameObject("Main");
    manager->OnGameModeChanged(GameMode::None, GameMode::Login);
    auto* source = bare->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->OutputGroup(), audio.FindGroup("Main/Effects"));

    // A source with its own output keeps it; a second change adds no second source.
    source->SetOutputGroup(audio.FindGroup("Main/Ambient"));
    manager->OnGameModeChanged(GameMode::Login, GameMode::Lobby);
    EXPECT_EQ(bare->GetComponents<AudioSource>().size(), 1u);
    EXPECT_EQ(source->OutputGroup(), audio.FindGroup("Main/Ambient"));
}

TEST_F(ListeningObjectTest, ASceneWithoutMainGetsNothingAndNothingIsLogged) {
    engine::testing::LogCapture log;
    manager->OnGameModeChanged(GameMode::None, GameMode::Lobby);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(tw.Find("Listener"), nullptr);
}

TEST_F(ListeningObjectTest, TheBattleListenerFollowsTheCameraOnceItHasMovedFarEnough) {
    glm::vec3 camera{10.f, 20.f, 50.f};
    ListenerController::SetSceneView({
        .cameraPosition = [&] { return std::optional<glm::vec3>(camera); },
        .viewportRay = [&](glm::vec3) { return std::optional<ViewRay>(ViewRay{camera, {0.f, 0.f, -1.f}}); },
        .terrainHit =
            [](const ViewRay& ray, float length) -> std::optional<glm::vec3> {
                // Flat ground at height 0, reached only within the ray's length.
                if (ray.origin.z > length) return std::nullopt;
                return glm::vec3(ray.origin.x, ray.origin.y, 0.f);
            },
        .terrainPosition = [] { return std::optional<glm::vec3>(glm::vec3(0.f)); },
    });
    manager->OnGameModeChanged(GameMode::Lobby, GameMode::Battlefield);
    engine::GameObject* listener = tw.Find("Listener");
    ASSERT_NE(listener, nullptr);
    ASSERT_NE(listener->GetComponent<engine::audio::AudioListener>(), nullptr);
    ASSERT_NE(listener->GetComponent<AudioSource>(), nullptr);
    EXPECT_EQ(listener->GetComponent<AudioSource>()->OutputGroup(), audio.FindGroup("Main/Effects"));
    tw.RunFrames(2);
    EXPECT_EQ(ListenerController::Instance(), listener->GetComponent<ListenerController>());
    EXPECT_EQ(engine::audio::AudioListener::Current(), listener->GetComponent<engine::audio::AudioListener>());

    // Turned round about the up axis when it starts.
    glm::vec3 forward = listener->GetTransform().Rotation() * glm::vec3(1.f, 0.f, 0.f);
    EXPECT_NEAR(forward.x, -1.f, 1e-5f);

    // Camera moves below the threshold leave it where it was made.
    camera.x += 0.49f;
    tw.RunFrames(2);
    EXPECT_EQ(listener->GetTransform().Position(), glm::vec3(0.f));

    // Further away: above the point looked at, by a tenth of the camera's distance to the terrain.
    camera = {13.f, 20.f, 50.f};
    tw.RunFrames(1);
    const float lift = 0.1f * glm::length(camera);
    glm::vec3 placed = listener->GetTransform().Position();
    EXPECT_NEAR(placed.x, 13.f, 1e-4f);
    EXPECT_NEAR(placed.y, 20.f, 1e-4f);
    EXPECT_NEAR(placed.z, lift, 1e-4f);

    // No hit: it stays.
    camera = {30.f, 20.f, 2000.f};
    tw.RunFrames(1);
    EXPECT_EQ(listener->GetTransform().Position(), placed);

    // Every change into a battle makes a new listener.
    manager->OnGameModeChanged(GameMode::Battlefield, GameMode::Battlefield);
    tw.RunFrames(1);
    EXPECT_NE(ListenerController::Instance(), listener->GetComponent<ListenerController>());
}

}  // namespace
