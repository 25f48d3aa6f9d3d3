#pragma once
// A decoded sound, its samples interleaved when it has two channels. A clip made from
// float samples keeps them as they are; a clip decoded from a file keeps 16-bit samples,
// half the memory of floats (the client holds every effect and voice line decoded for
// as long as it runs), at a resolution no listener hears (-96 dB).
// Clips are immutable once built and shared between the sources that play them
// and the audio thread, so they are handed around as shared_ptr<const AudioClip>.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

class AudioClip {
public:
    // channels: 1 or 2; samples.size() must be a multiple of channels.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    // 16-bit samples, full scale at 32768.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    // The resource name it was loaded by ("Effects/alarm_time"), or the name given.
    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    size_t Frames() const { return frames_; }
    // Seconds at pitch 1.
    double Length() const { return sampleRate_ > 0 ? static_cast<double>(frames_) / sampleRate_ : 0.0; }
    // Every sample as a float (a copy).
    std::vector<float> Samples() const;
    // The bytes the samples take.
    size_t SampleBytes() const { return samples_.size() * sizeof(float) + narrow_.size() * sizeof(int16_t); }
    // One sample; a mono clip answers the same value for either channel.
    float Sample(size_t frame, int channel) const {
        const size_t i = frame * static_cast<size_t>(channels_) + (channels_ > 1 ? channel : 0);
        return narrow_.empty() ? samples_[i] : static_cast<float>(narrow_[i]) * (1.f / 32768.f);
    }

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    size_t frames_;
    std::vector<float> samples_;    // a clip made from floats
    std::vector<int16_t> narrow_;   // a clip decoded from a file
};

// Decodes an OGG Vorbis (.ogg) or RIFF WAVE (.wav) file, chosen by the extension.
// Null with a reason in error when the file is missing, of another kind or damaged.
// Safe to call from any thread.
std::shared_ptr<const AudioClip> DecodeClipFile(const std::filesystem::path& file, std::string name,
                                                std::string& error);

}  // namespace engine::audio
