// The sound controller: music by game mode, the effect pool, jingles, voices, the
// engine ramp, distance pitch, the round alarm and the money counters. Clips are made
// in memory with exact lengths; the step is 1/64 s so that lengths are whole frames.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/ClientEvents.h"
#include "core/sound/ListenerController.h"
#include "core/sound/SoundController.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Time.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Orvan::Sound;
using engine::audio::AudioClip;
using engine::audio::AudioSource;

// The step is a power of two, so adding it up carries no rounding error, and one step of a 640 Hz
// clip is exactly 10 samples.
constexpr double kStep = 1.0 / 64.0;

// The sample count is the length times 640, cut to a whole number: 0.5 s gives 320 samples, which
// is 32 steps. A steady 0.1 fills the clip, as the tests look at the state of the sources and not
// at the sound itself.
ClipRef Clip(std::string name, double seconds) {
    return std::make_shared<const AudioClip>(std::move(name), 640, 1,
                                             std::vector<float>(static_cast<size_t>(seconds * 640), 0.1f));
}

// Runs a controller in a world without content and fills its clip lists and sources by hand. The
// tests call the controller directly, step the clock with tw and read the result from the sources
// and the coroutine handles.
class SoundControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        // A fixed seed makes any random draw, such as a choice between tracks, come out the same
        // in each run.
        engine::Random::Seed(7);
        tw.RunFrames(1);
        auto& world = tw.GetWorld();
        auto* go = world.CreateGameObject("SoundsManager");
        sc = go->AddComponent<SoundController>();
        // The position in the list is the enum value, so effects2D[8] is the clip named "effect8".
        // The tests below index the list by number and rely on this order.
        for (int i = 0; i < static_cast<int>(SoundEffect2D::Total); ++i) {
            sc->effects2D.push_back(Clip("effect" + std::to_string(i), 1.0));
        }
        for (int i = 0; i < static_cast<int>(SoundEffectJingle::Total); ++i) {
            sc->effectsJingles.push_back(Clip("jingle" + std::to_string(i), 1.0));
        }
        // At 30 s these tracks outlast the fades and waits of the tests, so a change of clip comes
        // from the game mode and not from a track running out. The name prefixes are what
        // IsLobbyTrack and IsBattleTrack look at.
        sc->lobbySoundTracks = {Clip("lobby_a", 30.0), Clip("lobby_b", 30.0)};
        sc->battleSoundTracks = {Clip("battle_a", 30.0), Clip("battle_b", 30.0)};
        // The number of pool sources matters: three effects fill the pool, and the round alarm
        // takes the last one, Pool(2). Changing it breaks the tests that count on a full pool.
        for (int i = 0; i < 3; ++i) sc->sources.emplace_back(Source(go, "Source" + std::to_string(i)));
        for (int i = 0; i < 2; ++i) sc->voiceSources.emplace_back(Source(go, "Voice" + std::to_string(i)));
        sc->musicSource = Source(go, "Music");
    }
    // The time scale and the language provider are static and outlive the fixture. Without this
    // reset the double speed of one test or the language of another would carry over into the
    // next.
    void TearDown() override {
        engine::Time::SetTimeScale(1.f);
        SoundController::SetLanguageProvider({});
    }

    AudioSource* Source(engine::GameObject* parent, std::string name) {
        return tw.GetWorld().CreateGameObject(std::move(name), parent)->AddComponent<AudioSource>();
    }
    AudioSource* Music() const { return sc->musicSource.Get(); }
    AudioSource* Pool(size_t i) const { return sc->sources[i].Get(); }
    // A source may hold no clip, so null is checked first and counts as no track of either kind.
    static bool IsLobbyTrack(const ClipRef& c) { return c && c->Name().starts_with("lobby"); }
    static bool IsBattleTrack(const ClipRef& c) { return c && c->Name().starts_with("battle"); }

    // The order of these members matters: audio is built from the world in tw, so tw must be
    // constructed first and is destroyed last.
    engine::testing::TestWorld tw{{}, kStep};
    engine::audio::AudioSystem audio{tw.GetWorld()};
    SoundController* sc = nullptr;
};

// ---- Music ----

TEST_F(SoundControllerTest, MusicFollowsTheGameModeWithFadesOnTheScaledClock) {
    sc->OnGameModeChanged(GameMode::None, GameMode::Login);
    tw.RunFrames(2);
    ASSERT_TRUE(Music()->IsPlaying());
    const ClipRef lobbyTrack = Music()->Clip();
    EXPECT_TRUE(IsLobbyTrack(lobbyTrack));
    // Two frames into a 5 s fade the volume is about 0.03 / 5 = 0.006, well under the limit.
    EXPECT_LT(Music()->Volume(), 0.05f);  // fades in from silence
    tw.RunFor(5.1);
    EXPECT_FLOAT_EQ(Music()->Volume(), 1.f);

    // Login to Lobby keeps the track going.
    const float before = Music()->Time();
    sc->OnGameModeChanged(GameMode::Login, GameMode::Lobby);
    tw.RunFrames(4);
    EXPECT_EQ(Music()->Clip(), lobbyTrack);
    EXPECT_GT(Music()->Time(), before);
    EXPECT_FLOAT_EQ(Music()->Volume(), 1.f);

    // Into the battle at double speed: the 5 s fade-out takes 2.5 s of real time.
    engine::Time::SetTimeScale(2.f);
    sc->OnGameModeChanged(GameMode::Lobby, GameMode::Battlefield);
    // 1.25 s at double speed is 2.5 s on the scaled clock, half of the 5 s fade, so the volume is
    // near 0.5. A fade on real time would still stand at 0.75.
    tw.RunFor(1.25);
    EXPECT_NEAR(Music()->Volume(), 0.5f, 0.02f);
    EXPECT_EQ(Music()->Clip(), lobbyTrack);
    // Now 2.45 s have passed, or 4.9 s scaled: the fade is almost done, but the old track must
    // still be there. About three more frames finish it.
    tw.RunFor(1.2);
    EXPECT_TRUE(Music()->IsPlaying());
    EXPECT_EQ(Music()->Clip(), lobbyTrack);
    int frames = 0;
    // The cap of 64 frames keeps a track that never changes from hanging the test; the check on
    // frames then fails instead.
    while (Music()->Clip() == lobbyTrack && frames < 64) {
        tw.RunFrames(1);
        ++frames;
    }
    // Stopped at the end of the fade, and the battle track follows within a few frames.
    EXPECT_LE(frames, 8);
    ASSERT_TRUE(IsBattleTrack(Music()->Clip()));
    EXPECT_TRUE(Music()->IsPlaying());
    EXPECT_LT(Music()->Volume(), 0.05f);
}

TEST_F(SoundControllerTest, TheMusicPlayerPlaysTrackAfterTrack) {
    // With a single track in the list the next one is the same clip again, so the test watches
    // IsPlaying rather than the clip.
    sc->lobbySoundTracks = {Clip("lobby_short", 0.5)};
    sc->OnGameModeChanged(GameMode::None, GameMode::Lobby);
    tw.RunFrames(2);
    ASSERT_TRUE(Music()->IsPlaying());
    // The track ends after 0.5 s; the next one starts once its length plus 1 s has passed.
    tw.RunFor(1.0);
    EXPECT_FALSE(Music()->IsPlaying());
    // About 1.6 s have passed since the start, just beyond the 0.5 s length plus the 1 s pause.
    tw.RunFor(0.6);
    EXPECT_TRUE(Music()->IsPlaying());
}

TEST_F(SoundControllerTest, AnUnexpectedModeStopsTheMusicWithAWarning) {
    sc->OnGameModeChanged(GameMode::None, GameMode::Lobby);
    // Six seconds let the 5 s fade-in finish, so the stop below begins from full volume.
    tw.RunFor(6.0);
    engine::testing::LogCapture log;
    // The value 9 stands for a mode the music has no tracks for. The warning is expected from the
    // call itself, before another frame runs.
    sc->OnGameModeChanged(GameMode::Lobby, static_cast<GameMode>(9));
    EXPECT_TRUE(
        log.Contains(engine::log::Level::Warning, "OnGameModeChanged: Unexpected game mode for music playback"));
    // The music does not break off at once: the wait leaves room for a full 5 s fade-out. After it
    // the coroutine handle must be empty too, not just the source silent.
    tw.RunFor(6.0);
    EXPECT_FALSE(Music()->IsPlaying());
    EXPECT_FALSE(sc->musicCoroutine);
    // The same mode again changes nothing.
    sc->OnGameModeChanged(static_cast<GameMode>(9), static_cast<GameMode>(9));
    tw.RunFor(1.0);
    EXPECT_FALSE(Music()->IsPlaying());
}

// ---- Effect pool, jingles, alarm ----

TEST_F(SoundControllerTest, EffectsTakeTheFirstFreeSourceAndAreSkippedWhenNoneIsFree) {
    // The three effects started here land on sources 0, 1 and 2 in turn, since a source counts as
    // taken as soon as it plays, with no frame in between. Volume and pitch are set on the source
    // itself, which is why stopping has to put them back to 1.
    sc->PlayGetBonusBox();
    EXPECT_EQ(Pool(0)->Clip(), sc->effects2D[8]);
    EXPECT_FLOAT_EQ(Pool(0)->Volume(), 0.4f);
    sc->PlayAlarmBeingDetected();
    EXPECT_EQ(Pool(1)->Clip(), sc->effects2D[1]);
    EXPECT_FLOAT_EQ(Pool(1)->Pitch(), 0.2f);
    sc->PlayPurchaseArtifact();
    EXPECT_EQ(Pool(2)->Clip(), sc->effects2D[3]);
    EXPECT_EQ(sc->GetSamePlaying(sc->effects2D[3]), Pool(2));

    engine::testing::LogCapture log;
    // With all three sources busy a fourth effect is dropped with an error. It neither waits nor
    // cuts off another sound, unlike the money counter and the round alarm.
    sc->PlayAlarmCaptureBase(0.5f, true);
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "No free sound sources for 2D sound"));
    EXPECT_FALSE(SoundController::IsPlaying(sc->effects2D[0], sc->sources));

    // StopEffect clears every source playing that effect and resets it.
    sc->StopEffect(SoundEffect2D::AlarmBeingDetected);
    EXPECT_FALSE(Pool(1)->IsPlaying());
    EXPECT_EQ(Pool(1)->Clip(), nullptr);
    EXPECT_FLOAT_EQ(Pool(1)->Pitch(), 1.f);
    // StopSoundsUI stops the rest but leaves their clips.
    sc->StopSoundsUI();
    EXPECT_FALSE(Pool(0)->IsPlaying());
    EXPECT_EQ(Pool(0)->Clip(), sc->effects2D[8]);
    EXPECT_FLOAT_EQ(Pool(0)->Volume(), 1.f);
}

TEST_F(SoundControllerTest, TheAnthemPlaysOnlyInUkrainian) {
    // One row: the language, the jingle requested and the jingle expected on the source. Defeat is
    // there to show that the replacement by Victory concerns the anthem and not other jingles.
    struct Case {
        const char* language;
        SoundEffectJingle asked;
        SoundEffectJingle heard;
    };
    const Case cases[] = {
        {"Ukrainian", SoundEffectJingle::Anthem, SoundEffectJingle::Anthem},
        {"Russian", SoundEffectJingle::Anthem, SoundEffectJingle::Victory},
        {"English", SoundEffectJingle::Anthem, SoundEffectJingle::Victory},
        {"English", SoundEffectJingle::Defeat, SoundEffectJingle::Defeat},
    };
    for (const auto& c : cases) {
        std::string language = c.language;
        // The lambda holds its own copy of the string, because the provider stays installed after
        // this pass of the loop has ended.
        SoundController::SetLanguageProvider([language] { return language; });
        sc->PlayJingle(c.asked, 0.6f);
        EXPECT_EQ(Pool(0)->Clip(), sc->effectsJingles[static_cast<size_t>(c.heard)]) << c.language;
        EXPECT_FLOAT_EQ(Pool(0)->Volume(), 0.6f);
        // Frees source 0, so that the next case finds its jingle there again and not on source 1.
        SoundController::Stop(Pool(0));
    }
}

TEST_F(SoundControllerTest, TheRoundAlarmCutsOffTheLastSourceFadesInAndEnds) {
    // Both remaining sources are then made busy, so the alarm can play only by cutting one off. It
    // has to be the last one; the jingle on source 0 goes on.
    sc->sources.pop_back();  // two sources: the alarm takes the second
    sc->PlayJingle(SoundEffectJingle::Defeat, 1.f);
    sc->PlayPurchaseArtifact();
    ASSERT_EQ(Pool(1)->Clip(), sc->effects2D[3]);

    // The routine runs up to its first wait inside StartRoutine, so the alarm is already on the
    // source in the next line, without a frame.
    sc->StartRoutine(sc->PlayAlarmTime(4.f));
    EXPECT_EQ(Pool(1)->Clip(), sc->effects2D[2]);
    EXPECT_TRUE(Pool(1)->Loop());
    EXPECT_EQ(Pool(0)->Clip(), sc->effectsJingles[1]);  // untouched
    EXPECT_TRUE(sc->alarmCoroutine);
    // The volume climbs from 0.01 to 1 over 2 s: after 1 s it is 0.01 + 0.99 * 0.5 = 0.505, and
    // after 2.1 s it is full.
    tw.RunFor(1.0);
    EXPECT_NEAR(Pool(1)->Volume(), 0.01f + 0.99f * 0.5f, 0.02f);
    tw.RunFor(1.1);
    EXPECT_FLOAT_EQ(Pool(1)->Volume(), 1.f);
    EXPECT_TRUE(Pool(1)->IsPlaying());
    // Ends 0.1 s after the duration.
    tw.RunFor(1.95);
    EXPECT_TRUE(Pool(1)->IsPlaying());
    tw.RunFor(0.1);
    EXPECT_FALSE(Pool(1)->IsPlaying());
    EXPECT_FALSE(sc->alarmCoroutine);
}

TEST_F(SoundControllerTest, AnAlarmWhoseSourceStopsEndsWithAWarning) {
    sc->StartRoutine(sc->PlayAlarmTime(4.f));
    tw.RunFrames(3);
    engine::testing::LogCapture log;
    // The source is stopped behind the back of the routine, which has to notice it on a following
    // frame, end early and still clear the clip it had set.
    Pool(2)->Stop();
    tw.RunFrames(2);
    EXPECT_TRUE(
        log.Contains(engine::log::Level::Warning, "PlayAlarmTime: stopping - sound source is null or not playing"));
    EXPECT_FALSE(sc->alarmCoroutine);
    EXPECT_EQ(Pool(2)->Clip(), nullptr);
}

// ---- Engine ramp and distance ----

TEST_F(SoundControllerTest, TheEngineRampsPitchAndVolumeTogether) {
    AudioSource* engineSound = Source(nullptr, "Tank");
    engineSound->SetClip(Clip("engine", 1.0));
    engineSound->SetLoop(true);
    sc->Play(engineSound);
    // The arguments are the pitch to reach and the volume per unit of pitch. From pitch 1 to 2 the
    // ramp takes 0.5 s, so 0.25 s gives 1.5; at the end the volume is 2 * 0.5 = 1.
    sc->PlayEngineEffect(engineSound, 2.f, 0.5f);
    tw.RunFor(0.25);
    EXPECT_NEAR(engineSound->Pitch(), 1.5f, 0.05f);
    EXPECT_NEAR(engineSound->Volume(), engineSound->Pitch() * 0.5f, 1e-6f);
    tw.RunFor(0.3);
    EXPECT_FLOAT_EQ(engineSound->Pitch(), 2.f);
    EXPECT_FLOAT_EQ(engineSound->Volume(), 1.f);

    engine::testing::LogCapture log;
    sc->PlayEngineEffect(nullptr, 1.f, 0.5f);
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Tank Engine AudioSource component is not available"));
}

TEST_F(SoundControllerTest, BattleSoundsAreDampedByTheirDistanceFromTheListener) {
    auto* listener = tw.GetWorld().CreateGameObject("Listener");
    listener->AddComponent<engine::audio::AudioListener>();
    listener->AddComponent<ListenerController>();
    tw.RunFrames(1);
    AudioSource* shot = Source(nullptr, "Shot");
    // Each pair is a distance and the pitch expected there. The values fit 80 / distance, capped
    // at 1: 160 gives 0.5 and 320 gives 0.25, while 80 and anything nearer keep 1. The row with 0
    // covers a source right at the listener, where a plain division would fail.
    const float cases[][2] = {{160.f, 0.5f}, {320.f, 0.25f}, {80.f, 1.f}, {30.f, 1.f}, {0.f, 1.f}};
    for (const auto& c : cases) {
        shot->GetTransform().SetPosition({0.f, c[0], 0.f});
        SoundController::SetDistantSound(shot);
        EXPECT_FLOAT_EQ(shot->Pitch(), c[1]) << "distance " << c[0];
    }
}

// ---- Money counters ----

TEST_F(SoundControllerTest, OneMoneyCounterPerCurrencyOutsideBattle) {
    // The first argument sets the pitch: 10 gives 1.5 here, and 40 gives 2.5 for silver below. The
    // sound loops, since the duration and not the clip length decides when it ends.
    sc->PlayMoneyCounter(10.f, 1.f, false, 0.f, CounterType::Gold);
    tw.RunFrames(1);
    AudioSource* gold = sc->GetSamePlaying(sc->effects2D[4]);
    ASSERT_NE(gold, nullptr);
    EXPECT_TRUE(gold->Loop());
    EXPECT_FLOAT_EQ(gold->Pitch(), 0.5f + 0.5f * 2.f);
    // A second gold counter is ignored; silver has its own.
    sc->PlayMoneyCounter(0.f, 1.f, false, 0.f, CounterType::Gold);
    sc->PlayMoneyCounter(40.f, 1.f, false, 0.f, CounterType::Silver);
    tw.RunFrames(1);
    // Two sources, one per currency: had the second gold call been accepted, there would be three.
    const auto playing = std::count_if(sc->sources.begin(), sc->sources.end(),
                                       [](const SourceRef& s) { return s->IsPlaying(); });
    EXPECT_EQ(playing, 2);
    AudioSource* silver = sc->GetSamePlaying(sc->effects2D[6]);
    ASSERT_NE(silver, nullptr);
    EXPECT_FLOAT_EQ(silver->Pitch(), 2.5f);
    // Both end after their duration and give their sources back clean.
    tw.RunFor(1.1);
    EXPECT_FALSE(gold->IsPlaying());
    EXPECT_EQ(gold->Clip(), nullptr);
    EXPECT_FALSE(gold->Loop());
    EXPECT_FALSE(sc->counterRoutines[0] || sc->counterRoutines[1]);
}

TEST_F(SoundControllerTest, InBattleOneCounterSoundPerRoundPhaseFollowingTheRoundState) {
    // Outside a battle the currency decides whether a counter may start; after this event the
    // round phase does. The third argument of PlayMoneyCounter tells the phase: true for the start
    // of a round, false for its end.
    ClientEvents::battleEntered.Emit();

    // A round-start counter while the round has not started is silent...
    sc->PlayMoneyCounter(0.f, 2.f, true, 0.f, CounterType::Silver);
    tw.RunFrames(1);
    AudioSource* counter = sc->GetSamePlaying(sc->effects2D[6]);
    ASSERT_NE(counter, nullptr);
    EXPECT_FLOAT_EQ(counter->Volume(), 0.f);
    EXPECT_FLOAT_EQ(sc->startingRoundCounterDuration, 2.f);
    // ...and heard once the round starts, silent again when it ends.
    ClientEvents::roundStarted.Emit(1);
    EXPECT_FLOAT_EQ(counter->Volume(), 1.f);
    ClientEvents::roundEnded.Emit(1);
    EXPECT_FLOAT_EQ(counter->Volume(), 0.f);
    ClientEvents::roundStarted.Emit(2);

    // Another counter of the same phase ends at once, whatever its currency.
    sc->PlayMoneyCounter(0.f, 2.f, true, 0.f, CounterType::Gold);
    tw.RunFrames(1);
    EXPECT_FALSE(SoundController::IsPlaying(sc->effects2D[4], sc->sources));
    EXPECT_FALSE(sc->counterRoutines[static_cast<size_t>(CounterType::Gold)]);
    // The other phase has its own counter sound; a round-end one is silent while the round runs.
    sc->PlayMoneyCounter(0.f, 0.5f, false, 0.f, CounterType::Gold);
    tw.RunFrames(1);
    AudioSource* endCounter = sc->GetSamePlaying(sc->effects2D[4]);
    ASSERT_NE(endCounter, nullptr);
    EXPECT_FLOAT_EQ(endCounter->Volume(), 0.f);

    // Outlasts both counters, of 2 s and 0.5 s. A phase duration of 0 is the mark that the phase
    // is free, which the last call of the test relies on.
    tw.RunFor(2.1);
    EXPECT_FLOAT_EQ(sc->startingRoundCounterDuration, 0.f);
    EXPECT_FLOAT_EQ(sc->endRoundCounterDuration, 0.f);
    // The phase is free again.
    sc->PlayMoneyCounter(0.f, 1.f, true, 0.f, CounterType::Gold);
    tw.RunFrames(1);
    EXPECT_TRUE(SoundController::IsPlaying(sc->effects2D[4], sc->sources));
}

TEST_F(SoundControllerTest, ACounterWaitsForAFreeSourceAndSaysSoOnce) {
    for (size_t i = 0; i < sc->sources.size(); ++i) sc->PlayPurchaseArtifact();  // 1 s each
    engine::testing::LogCapture log;
    // Unlike an effect, a counter that finds no source keeps trying. The 0.5 s that follow are
    // some 32 frames of trying, yet the log may hold one error only.
    sc->PlayMoneyCounter(0.f, 0.5f, false, 0.f, CounterType::Silver);
    tw.RunFor(0.5);
    EXPECT_FALSE(SoundController::IsPlaying(sc->effects2D[6], sc->sources));
    size_t errors = 0;
    for (const auto& e : log.Entries()) errors += e.text.find("No free sound sources") != std::string::npos;
    EXPECT_EQ(errors, 1u);
    // Once a source frees up the counter plays on it for its duration.
    tw.RunFor(0.55);
    EXPECT_TRUE(SoundController::IsPlaying(sc->effects2D[6], sc->sources));
    tw.RunFor(0.55);
    EXPECT_FALSE(SoundController::IsPlaying(sc->effects2D[6], sc->sources));
    // A new run of the counter reports again.
    for (size_t i = 0; i < sc->sources.size(); ++i) sc->PlayPurchaseArtifact();
    sc->PlayMoneyCounter(0.f, 0.5f, false, 0.f, CounterType::Silver);
    tw.RunFrames(3);
    errors = 0;
    // The log still holds the error of the first run, so a total of 2 means one new error, even
    // though three frames went by without a source.
    for (const auto& e : log.Entries()) errors += e.text.find("No free sound sources") != std::string::npos;
    EXPECT_EQ(errors, 2u);
}

// ---- Voices ----

TEST(SoundLanguage, VoiceFoldersByLocalizationLanguage) {
    engine::log::SetEchoToStderr(false);
    // Each pair is a localization language and the folder its voices come from. Belarusian borrows
    // the Russian folder, while Japanese and German fall back to English. A name with a path
    // separator or a drive colon is refused, because it would point elsewhere than to a folder
    // directly inside the sounds.
    const std::pair<const char*, const char*> cases[] = {
        {"English", "English"},   {"Russian", "Russian"},   {"Ukrainian", "Ukrainian"},
        {"Belarusian", "Russian"}, {"Japanese", "English"}, {"German", "English"},
        // Not a language the system reports: used as it is...
        {"Klingon", "Klingon"},
        // ...but only as one folder inside the sounds.
        {"../../etc", "English"}, {"Voices/Extra", "English"}, {"", "English"}, {"C:", "English"},
    };
    for (const auto& [language, folder] : cases) {
        EXPECT_EQ(SoundController::SoundLanguage(language), folder) << language;
    }
}

// Loads real voice files through the loader's thread, so unlike the tests above it needs the
// content and has to wait in real time. A derived fixture swaps the files by overriding SoundsDir.
class VoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        // Built here and not as a plain member, because SoundsDir is virtual: called while the
        // base class is being constructed, it would not reach the override of a derived fixture.
        audio = std::make_unique<engine::audio::AudioSystem>(tw.GetWorld(),
                                                              engine::audio::AudioOptions{.soundsDir = SoundsDir()});
        tw.RunFrames(1);
        auto* go = tw.GetWorld().CreateGameObject("SoundsManager");
        sc = go->AddComponent<SoundController>();
        for (int i = 0; i < 2; ++i) {
            sc->voiceSources.emplace_back(
                tw.GetWorld().CreateGameObject("Voice", go)->AddComponent<AudioSource>());
        }
    }
    void TearDown() override { SoundController::SetLanguageProvider({}); }
    // Empty: the sounds of the content.
    virtual std::filesystem::path SoundsDir() { return {}; }
    // True means that the loading came to an end in time, not that all files were found; the tests
    // check voiceEffects for that.
    bool LoadVoices() {
        SoundController::InitBattlefield();
        return RunUntilLoaded();
    }
    // Decoding runs on the loader's thread at its own pace: frames run, with a short
    // pause each, until the voice loader is done or a generous deadline passes.
    bool RunUntilLoaded() {
        // The limit is in real time, since the frames here run at their own speed and a count of
        // them would say nothing about the decoding.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (sc->IsRoutineRunning(sc->voiceDataLoadingCoroutine)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            tw.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    engine::testing::TestWorld tw{engine::testing::SourceContentDir(), kStep};
    std::unique_ptr<engine::audio::AudioSystem> audio;
    SoundController* sc = nullptr;
};

// A sounds folder of its own with one voice folder, "TestVoices": every Attack file but
// attack_3_1 (attack_3_2 is there: a later file does not fill the gap), all of Move,
// nothing else.
class PartialVoicesTest : public VoiceTest {
protected:
    void TearDown() override {
        VoiceTest::TearDown();
        std::error_code ec;
        // The error code overload does not throw, so a folder that cannot be deleted does not fail
        // the test.
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path SoundsDir() override {
        // mkdtemp writes the final name over the six X's in place, so it needs the writable buffer
        // of a string; pattern is the real path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "voices-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return {};
        root_ = pattern;
        const auto english = engine::testing::SourceContentDir() / "sounds" / "English";
        std::filesystem::create_directories(root_ / "TestVoices");
        // The names read kind, variant, delivery. The files are copies of the English ones, and a
        // missing source file makes copy_file throw, so the test cannot go on with fewer voices
        // than listed.
        for (const std::string name : {"attack_1_1", "attack_1_2", "attack_2_1", "attack_3_2", "move_1_1", "move_2_1",
                                       "move_3_1", "move_3_2"}) {
            std::filesystem::copy_file(english / (name + ".ogg"), root_ / "TestVoices" / (name + ".ogg"));
        }
        return root_;
    }
    std::filesystem::path root_;
};

TEST_F(VoiceTest, VoicesLoadFromTheLanguageFolderNumberedWithoutGaps) {
    EXPECT_FALSE(sc->voiceEffects.has_value());
    SoundController::SetLanguageProvider([] { return std::string("Japanese"); });
    engine::testing::LogCapture log;
    ASSERT_TRUE(LoadVoices());
    ASSERT_TRUE(sc->voiceEffects.has_value());
    // The nesting is kind, then variant, then the list of deliveries. Indexes start at 0 but file
    // numbers at 1, so the first entry of variant index 0 ends in "_1_1". The folder is English
    // because Japanese has none of its own.
    for (int k = 0; k < SoundController::kVoiceKinds; ++k) {
        const auto& lists = (*sc->voiceEffects)[static_cast<size_t>(k)];
        ASSERT_TRUE(lists.has_value()) << k;
        for (int v = 0; v < 3; ++v) {
            const auto& list = (*lists)[static_cast<size_t>(v)];
            ASSERT_TRUE(list.has_value());
            ASSERT_EQ(list->size(), 2u);  // the content has deliveries 1 and 2
            const std::string expected =
                "English/" + sc->voiceFilePrefixNames[static_cast<size_t>(k)] + "_" + std::to_string(v + 1) + "_1";
            EXPECT_EQ(list->front()->Name(), expected);
        }
    }
    // The end of each variant's numbering is not an error.
    for (const auto& e : log.Entries()) EXPECT_NE(e.level, engine::log::Level::Error) << e.text;
}

TEST_F(VoiceTest, AVoiceNeverSpeaksOverItselfAndAlternatesItsFirstTwoVariants) {
    ASSERT_TRUE(LoadVoices());
    EXPECT_TRUE(sc->IsVoiceEffectCanPlay(SoundEffectVoice::Move));
    engine::Random::Seed(3);
    std::vector<int> variants;
    for (int n = 0; n < 6; ++n) {
        sc->PlayVoice(SoundEffectVoice::Move);
        // Either of the two voice sources may have been chosen; the check that follows also
        // catches the case that neither plays.
        auto* playing = sc->voiceSources[0]->IsPlaying() ? sc->voiceSources[0].Get() : sc->voiceSources[1].Get();
        ASSERT_TRUE(playing->IsPlaying());
        variants.push_back(sc->prevVariant);
        // While it speaks, the same kind does not start again; another kind may.
        EXPECT_FALSE(sc->IsVoiceEffectCanPlay(SoundEffectVoice::Move));
        EXPECT_TRUE(sc->IsVoiceEffectCanPlay(SoundEffectVoice::Attack));
        // Waits until the voice has finished; otherwise the next PlayVoice would be ignored and
        // prevVariant would repeat the old value.
        ASSERT_TRUE(tw.RunUntil([&] { return sc->IsVoiceEffectCanPlay(SoundEffectVoice::Move); }, 2000));
    }
    // Which variant comes first is left open; what counts is that no two in a row are equal.
    for (size_t n = 1; n < variants.size(); ++n) EXPECT_NE(variants[n], variants[n - 1]);
}

TEST_F(PartialVoicesTest, AKindMissingItsThirdVariantNeverSpeaks) {
    SoundController::SetLanguageProvider([] { return std::string("TestVoices"); });
    ASSERT_TRUE(LoadVoices());

    // The first variant has both deliveries and the second has one. The third is absent: its
    // numbering stops at the missing attack_3_1, so attack_3_2 is not reached. That one gap
    // silences the whole kind, whereas Move may speak with a single delivery in two of its
    // variants.
    const auto& attack = (*sc->voiceEffects)[0];
    ASSERT_TRUE(attack.has_value());
    EXPECT_EQ((*attack)[0]->size(), 2u);
    EXPECT_EQ((*attack)[1]->size(), 1u);
    EXPECT_FALSE((*attack)[2].has_value());
    EXPECT_FALSE(sc->IsVoiceEffectCanPlay(SoundEffectVoice::Attack));
    sc->PlayVoice(SoundEffectVoice::Attack);
    EXPECT_FALSE(sc->voiceSources[0]->IsPlaying());
    EXPECT_TRUE(sc->IsVoiceEffectCanPlay(SoundEffectVoice::Move));
    EXPECT_FALSE((*sc->voiceEffects)[2].has_value());  // no hit files at all
    EXPECT_FALSE(sc->IsVoiceEffectCanPlay(SoundEffectVoice::TargetHit));
}

TEST_F(VoiceTest, ALanguageChangeInBattleReloadsTheVoices) {
    ASSERT_TRUE(LoadVoices());
    // Puts the controller into battle, the state in which a change of language reloads the voices
    // right away.
    sc->OnGameModeChanged(GameMode::Lobby, GameMode::Battlefield);
    SoundController::SetLanguageProvider([] { return std::string("Russian"); });
    sc->OnLocalizationChanged();
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ((*(*sc->voiceEffects)[0])[0]->front()->Name(), "Russian/attack_1_1");

    // Outside a battle a change of language waits for the next battle.
    sc->OnGameModeChanged(GameMode::Battlefield, GameMode::Lobby);
    SoundController::SetLanguageProvider([] { return std::string("Ukrainian"); });
    sc->OnLocalizationChanged();
    tw.RunFrames(2);
    // The voices loaded before stay in place, although the provider already answers Ukrainian.
    EXPECT_EQ((*(*sc->voiceEffects)[0])[0]->front()->Name(), "Russian/attack_1_1");
}

}  // namespace
