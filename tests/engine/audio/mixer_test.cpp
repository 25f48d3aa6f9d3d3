/*
 * Checks the mixer from the decibel arithmetic up to the gain a source ends with. Levels in
 * decibels become linear gains, which multiply from a group up through its parents to the root,
 * and an audio source applies its own volume on top. Exposed parameters are the named handles
 * through which those group levels are changed at run time. The fixture tests use the mixer named
 * "Main" from the content, while the description test builds small mixers from JSON to see which
 * faults reject the whole mixer and which cost only a group or a field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::audio::AudioMixer;
using engine::audio::DecibelsToGain;
using engine::audio::GainToDecibels;
using engine::log::Level;

// The mapping is gain = 10^(dB / 20), so -20 dB is 0.1 and -6.0206 dB is one half. The gain
// tolerance is relative, because the gains span five orders of magnitude; the decibel tolerance is
// absolute.
TEST(DecibelMapping, LevelsBecomeGainsAndBack) {
    struct Case {
        float db;
        float gain;
    };
    const Case cases[] = {
        {0.f, 1.f},         {-6.0206f, 0.5f},  {-20.f, 0.1f}, {-40.f, 0.01f},
        {-60.f, 0.001f},    {+6.0206f, 2.f},   {+20.f, 10.f}, {-79.f, 1.1220185e-4f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(DecibelsToGain(c.db), c.gain, c.gain * 1e-4f) << c.db << " dB";
        EXPECT_NEAR(GainToDecibels(c.gain), c.db, 1e-3f) << "gain " << c.gain;
    }
}

TEST(DecibelMapping, TheEndsOfTheRangeAreSilenceAndPlusTwenty) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // -80 dB and below is silence, not a tiny gain.
    for (float db : {-80.f, -80.5f, -200.f, -std::numeric_limits<float>::infinity(), nan}) {
        // Compared exactly: silence must be a true zero, and NaN must not pass through into the
        // samples.
        EXPECT_EQ(DecibelsToGain(db), 0.f) << db;
    }
    // Levels above +20 dB are held there, so 40 dB gives a gain of 10 and not 100.
    EXPECT_FLOAT_EQ(DecibelsToGain(40.f), 10.f);
    // A gain of 1e-4 is -80 dB, the floor itself. Zero, negative and NaN gains have no usable
    // logarithm and land on the floor too.
    for (float gain : {0.f, -1.f, 1e-4f, 1e-6f, nan}) EXPECT_EQ(GainToDecibels(gain), -80.f) << gain;
    EXPECT_EQ(GainToDecibels(1000.f), 20.f);
}

// The audio system is built on the world of tw, so tw must stay declared first: members are
// constructed in order and destroyed in reverse.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::log::SetEchoToStderr(false); }
    engine::testing::TestWorld tw;
    engine::audio::AudioSystem audio{tw.GetWorld()};
};

TEST_F(MixerTest, TheContentMixerExposesTheFiveChannelVolumes) {
    AudioMixer* mixer = audio.Mixer("Main");
    ASSERT_NE(mixer, nullptr);
    // The comparison covers the order of the names as well as the names themselves.
    EXPECT_EQ(mixer->ExposedParameters(), (std::vector<std::string>{"MasterVolume", "MusicVolume", "SoundEffectsVolume",
                                                                     "AmbientSoundsVolume", "SpeechVolume"}));
    for (const char* group : {"Music", "Effects", "Ambient", "Speech"}) {
        // A group path is the mixer's name, a slash and the group's name; the groups between are
        // not spelled out.
        auto* g = audio.FindGroup(std::string("Main/") + group);
        ASSERT_NE(g, nullptr) << group;
        EXPECT_EQ(g->Parent(), mixer->Root()) << group;
        EXPECT_FLOAT_EQ(g->Gain(), 1.f) << group;
    }
    EXPECT_EQ(audio.Mixer("Main"), mixer);  // loaded once
}

TEST_F(MixerTest, GroupVolumesMultiplyDownTheTreeIntoTheSourceGain) {
    AudioMixer* mixer = audio.Mixer("Main");
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(mixer->SetFloat("MasterVolume", -20.f));
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -6.0206f));
    auto* music = mixer->FindGroup("Music");
    auto* effects = mixer->FindGroup("Effects");
    // Master at -20 dB gives 0.1 and Music at -6.0206 dB gives 0.5, together 0.05. Effects stays
    // at 0 dB and so has just the master's 0.1.
    EXPECT_NEAR(music->Gain(), 0.05f, 1e-5f);
    EXPECT_NEAR(effects->Gain(), 0.1f, 1e-6f);

    auto* source = tw.GetWorld().CreateGameObject("Music")->AddComponent<engine::audio::AudioSource>();
    source->SetVolume(0.5f);
    source->SetOutputGroup(music);
    // The source's volume of 0.5 times the group's 0.05. No frame is run between the changes and
    // the checks, so a new level must count immediately.
    EXPECT_NEAR(source->EffectiveGain(), 0.025f, 1e-5f);
    mixer->SetFloat("SpeechVolume", -80.f);  // another branch: no effect
    EXPECT_NEAR(source->EffectiveGain(), 0.025f, 1e-5f);
    mixer->SetFloat("MasterVolume", -80.f);
    // Exact, since one silent group on the way to the root makes the whole product zero.
    EXPECT_EQ(source->EffectiveGain(), 0.f);
}

TEST_F(MixerTest, ParametersClampRestoreAndRefuseUnknownNames) {
    AudioMixer* mixer = audio.Mixer("Main");
    ASSERT_NE(mixer, nullptr);
    // Starts at a value that none of the checks below expects, so a GetFloat that wrote nothing
    // would be noticed.
    float db = 1.f;
    ASSERT_TRUE(mixer->SetFloat("SpeechVolume", -300.f));
    ASSERT_TRUE(mixer->GetFloat("SpeechVolume", db));
    EXPECT_EQ(db, -80.f);
    ASSERT_TRUE(mixer->SetFloat("SpeechVolume", 45.f));
    mixer->GetFloat("SpeechVolume", db);
    EXPECT_EQ(db, 20.f);
    // Clearing drops the value set at run time and brings back the group's own level, 0 dB here,
    // rather than the last value before the clamp.
    ASSERT_TRUE(mixer->ClearFloat("SpeechVolume"));
    mixer->GetFloat("SpeechVolume", db);
    EXPECT_EQ(db, 0.f);

    engine::testing::LogCapture log;
    EXPECT_FALSE(mixer->SetFloat("MusicVolum", -10.f));
    EXPECT_TRUE(log.Contains(Level::Warning, "MusicVolum"));
    db = 7.f;
    EXPECT_FALSE(mixer->GetFloat("MusicVolum", db));
    // A failed read leaves the caller's variable as it was, so a default put there beforehand
    // survives.
    EXPECT_EQ(db, 7.f);
    mixer->GetFloat("MusicVolume", db);
    EXPECT_EQ(db, 0.f);  // the misspelt call changed nothing
}

TEST_F(MixerTest, MissingGroupsAndMixersAreNullWithAnError) {
    engine::testing::LogCapture log;
    // In turn: a misspelt group, an unknown mixer, a path without a mixer part, and one that tries
    // to climb out of the folder.
    for (const char* path : {"Main/Musik", "Other/Music", "Music", "../Main/Music"}) {
        EXPECT_EQ(audio.FindGroup(path), nullptr) << path;
        EXPECT_TRUE(log.Contains(Level::Error, path)) << path;
    }
}

TEST(MixerDescription, FaultsAreReportedAndTheRestIsBuilt) {
    engine::log::SetEchoToStderr(false);
    // Here groups is the number that survive, counted only if a mixer was built, and a null logged
    // means that nothing at all may be logged.
    struct Case {
        const char* json;
        bool built;
        size_t groups;
        const char* logged;  // a fragment of the error or warning
    };
    // The first group is the root, so a missing list, a root without a name or a root with a
    // parent yields no mixer. A later group with an unknown parent, a taken name or a slash in its
    // name is dropped alone. A bad volume, a duplicate exposed name or an unknown key costs only
    // that field, and the group stays.
    const Case cases[] = {
        {R"({"groups": [{"name": "Master"}, {"name": "Music", "volume": -6}]})", true, 2, nullptr},
        {R"({})", false, 0, "/groups"},
        {R"({"groups": []})", false, 0, "/groups"},
        {R"({"groups": [{"name": "Master", "parent": "X"}]})", false, 0, "/groups/0/parent"},
        {R"({"groups": [{"volume": 0}, {"name": "Music"}]})", false, 0, "/groups/0"},
        {R"({"groups": [{"name": "Master"}, {"name": "Music", "parent": "Sfx"}]})", true, 1, "/groups/1/parent"},
        {R"({"groups": [{"name": "Master"}, {"name": "Master"}]})", true, 1, "taken"},
        {R"({"groups": [{"name": "Master"}, {"name": "A/B"}]})", true, 1, "A/B"},
        {R"({"groups": [{"name": "Master", "volume": "loud"}]})", true, 1, "/groups/0/volume"},
        {R"({"groups": [{"name": "Master", "expose": "V"}, {"name": "Music", "expose": "V"}]})", true, 2, "taken"},
        {R"({"groups": [{"name": "Master", "volum": -3}]})", true, 1, "/groups/0/volum"},
    };
    for (const auto& c : cases) {
        engine::testing::LogCapture log;
        auto mixer = AudioMixer::FromJson("M", nlohmann::json::parse(c.json), "mixers/M.json");
        EXPECT_EQ(mixer != nullptr, c.built) << c.json;
        if (mixer) {
            EXPECT_EQ(mixer->Groups().size(), c.groups) << c.json;
        }
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.json;
        } else {
            EXPECT_EQ(log.Entries().size(), 0u) << c.json;
        }
    }
    // Uses the first case again, so that row must stay first and keep its volume of -6.
    auto mixer = AudioMixer::FromJson("M", nlohmann::json::parse(cases[0].json), "mixers/M.json");
    EXPECT_EQ(mixer->FindGroup("Music")->VolumeDecibels(), -6.f);
}

}  // namespace
