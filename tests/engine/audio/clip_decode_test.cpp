/*
 * Decodes sound files straight through DecodeClipFile, with no audio system or worker thread.
 * Committed OGG files are read from the source content, while WAVE files and damaged files are
 * written into a temporary folder that the fixture creates and removes around each test. The
 * checks cover length, format, sample values and storage size, and the error text that comes with
 * a null clip. The last test builds the list of sound names, decodes each one and limits the size
 * of the whole sounds folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/testing/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using engine::audio::DecodeClipFile;

fs::path Sounds() { return engine::testing::SourceContentDir() / "sounds"; }

// Largest distance from zero over the samples of all channels, or 0 for a clip without samples.
// The tests use it to tell real sound from a decode that yields silence.
float Peak(const engine::audio::AudioClip& clip) {
    float peak = 0.f;
    for (float s : clip.Samples()) peak = std::max(peak, std::abs(s));
    return peak;
}

TEST(ClipDecode, ACommittedOggDecodesToItsLengthAndIsNotSilent) {
    std::string error;
    auto clip = DecodeClipFile(Sounds() / "Effects/get_bonus_box.ogg", "Effects/get_bonus_box", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Name(), "Effects/get_bonus_box");
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_NEAR(clip->Length(), 0.6, 0.005);  // the generator makes it 0.6 s long
    EXPECT_GT(Peak(*clip), 0.3f);
    EXPECT_LE(Peak(*clip), 1.f);
    // Kept in 16 bits a sample: every effect and voice line stays decoded while the client runs.
    EXPECT_EQ(clip->SampleBytes(), clip->Frames() * 2);
}

// A RIFF WAVE file of 16-bit or 8-bit PCM, or of 32-bit floats given in thousandths.
void WriteWav(const fs::path& file, int bits, int channels, int rate, const std::vector<int>& samples) {
    std::ofstream out(file, std::ios::binary);
    // RIFF numbers are little-endian. The bytes are copied as they lie in memory, so the header
    // comes out right on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The vector holds the values of all channels interleaved, so channels is not a factor here:
    // four 16-bit values take 4 * 16 / 8 = 8 bytes in mono and stereo alike.
    uint32_t bytes = static_cast<uint32_t>(samples.size() * bits / 8);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 8 + 16 for the format chunk
    // and 8 for the data header make 36. With 8 bytes of samples the field is 44.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(bits == 32 ? 3 : 1);  // IEEE floats, or integer PCM
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 16-bit stereo at 8000 Hz gives 32000 and 4.
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    out.write("data", 4);
    u32(bytes);
    for (int s : samples) {
        if (bits == 32) {
            const float f = static_cast<float>(s) / 1000.f;
            out.write(reinterpret_cast<const char*>(&f), 4);
        } else if (bits == 16) {
            // Going through int16_t keeps the two's complement bits, so -16384 is written as
            // 0xC000.
            u16(static_cast<uint16_t>(static_cast<int16_t>(s)));
        } else {
            // 8-bit WAVE samples are unsigned with silence at 128, so the values go out as they
            // are, without a sign.
            out.put(static_cast<char>(static_cast<uint8_t>(s)));
        }
    }
}

class ClipFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("hextanks_clips_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ClipFiles, WaveFilesDecodeToTheirSamplesKeptIn16Bits) {
    struct Case {
        int bits;
        int channels;
        std::vector<int> samples;
        std::vector<float> expected;
    };
    // 16-bit values are divided by 32768, so 16384 becomes 0.5 and 32767 stays just below 1. 8-bit
    // values are centred first: (192 - 128) / 128 = 0.5 and 0 gives -1. Floats are in thousandths:
    // 1500 is written as 1.5 and comes back as the highest 16-bit step, 32767 / 32768.
    const Case cases[] = {
        {16, 1, {0, 16384, -16384, 32767}, {0.f, 0.5f, -0.5f, 32767.f / 32768.f}},
        {16, 2, {16384, -8192, 0, 8192}, {0.5f, -0.25f, 0.f, 0.25f}},
        {8, 1, {128, 192, 64, 0}, {0.f, 0.5f, -0.5f, -1.f}},
        // Floats past full scale are clipped to it.
        {32, 1, {1500, -1500, 250, -1000}, {32767.f / 32768.f, -1.f, 0.25f, -1.f}},
    };
    for (const auto& c : cases) {
        // Bits and channels give each case its own file, such as t16_2.WAV. The upper-case
        // extension also shows that its case does not matter.
        auto file = dir / ("t" + std::to_string(c.bits) + "_" + std::to_string(c.channels) + ".WAV");
        WriteWav(file, c.bits, c.channels, 8000, c.samples);
        std::string error;
        auto clip = DecodeClipFile(file, "t", error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->SampleRate(), 8000);
        EXPECT_EQ(clip->Channels(), c.channels);
        // A frame holds one sample for each channel, so four values in stereo are two frames.
        EXPECT_EQ(clip->Frames(), c.samples.size() / static_cast<size_t>(c.channels));
        // Two bytes a sample whatever the source: the float case has 16 bytes of data and keeps 8.
        EXPECT_EQ(clip->SampleBytes(), c.samples.size() * 2);
        // 8- and 16-bit samples and floats on the 16-bit steps are kept exactly.
        EXPECT_EQ(clip->Samples(), c.expected) << c.bits << " bits";
    }
}

TEST_F(ClipFiles, BadFilesAreNullWithAReason) {
    // The noise files begin with the right signatures, so a check of the first bytes alone would
    // let them through. Each temporary stream closes at the end of its statement, which puts the
    // text on disk before decoding.
    std::ofstream(dir / "noise.ogg") << "OggS but not really a Vorbis stream at all";
    std::ofstream(dir / "noise.wav") << "RIFF....WAVEjunk";
    std::ofstream(dir / "tune.mp3") << "ID3";
    fs::copy_file(Sounds() / "Effects/get_bonus_box.ogg", dir / "short.ogg");
    fs::resize_file(dir / "short.ogg", 200);  // cut inside the headers
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"noise.ogg", "not an OGG Vorbis stream"},
        {"short.ogg", "not an OGG Vorbis stream"},
        {"noise.wav", "WAVE"},
        {"tune.mp3", "not an .ogg or .wav file"},
        {"missing.ogg", "no such file"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(DecodeClipFile(dir / c.file, c.file, error), nullptr) << c.file;
        // Only a part of the message is compared, leaving the rest of its wording free.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
    }
}

// The sounds the game plays by name are all there and decode.
TEST(SoundContent, EveryNamedSoundAndVoiceLineDecodes) {
    std::vector<std::string> names;
    for (const char* n : {"alarm_capture_base_friendly", "alarm_being_detected", "alarm_time", "artifact_purchased",
                          "counter_gold", "counter_gold_fast", "counter_silver", "counter_silver_fast",
                          "get_bonus_box", "tank_engine"}) {
        names.push_back(std::string("Effects/") + n);
    }
    for (const char* n : {"victory", "defeat", "premium", "daily_task_complete", "achievement", "new_level",
                          "to_battle", "anthem"}) {
        names.push_back(std::string("Jingles/") + n);
    }
    for (const char* n : {"lobby_1", "lobby_2", "battle_1", "battle_2"}) names.push_back(std::string("Music/") + n);
    // A voice kind speaks only when all three variants start at delivery 1.
    for (const char* language : {"English", "Russian", "Ukrainian"}) {
        // Three languages, five kinds and three variants add 45 names, from "English/attack_1_1"
        // on, to the 22 above.
        for (const char* kind : {"attack", "move", "hit", "target_destroyed", "destruction"}) {
            for (int variant = 1; variant <= 3; ++variant) {
                names.push_back(std::string(language) + "/" + kind + "_" + std::to_string(variant) + "_1");
            }
        }
    }
    uintmax_t bytes = 0;
    for (const auto& name : names) {
        std::string error;
        auto file = Sounds() / (name + ".ogg");
        auto clip = DecodeClipFile(file, name, error);
        // Stops at the first sound that fails, because the checks below dereference the clip.
        ASSERT_NE(clip, nullptr) << name << ": " << error;
        EXPECT_GT(clip->Length(), 0.1) << name;
        EXPECT_LT(clip->Length(), 10.0) << name;
        EXPECT_GT(Peak(*clip), 0.05f) << name;
    }
    // Walks the folder itself instead of the name list, so files that no name refers to count
    // towards the limit too.
    for (const auto& entry : fs::recursive_directory_iterator(Sounds())) {
        if (entry.is_regular_file()) bytes += entry.file_size();
    }
    EXPECT_LT(bytes, 2u * 1024 * 1024) << "the committed sounds should stay small";
}

}  // namespace
