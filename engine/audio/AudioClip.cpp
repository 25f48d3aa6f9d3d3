/*
 * Turns a sound file into an immutable clip of interleaved samples. DecodeClipFile picks a decoder
 * by extension; both decoders refuse anything but mono or stereo, cap the length at ten minutes,
 * narrow each sample to 16 bits and build the clip through the 16-bit constructor. Failure is a
 * null pointer with a reason in error, and each exit path releases the decoder or buffer it holds.
 * A clip fills just one of its two sample vectors, and the readers tell which by whether narrow_
 * is empty.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine::audio {

// Any channel count but 2 is treated as mono. frames_ reads samples.size() before samples is moved
// from, which holds only because frames_ is declared before the sample vectors in the class.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels == 2 ? 2 : 1),
      frames_(samples.size() / static_cast<size_t>(channels_)),
      samples_(std::move(samples)) {
    // Drops a trailing partial frame: 5 stereo samples give 2 frames, so 4 samples are kept.
    samples_.resize(frames_ * static_cast<size_t>(channels_));
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels == 2 ? 2 : 1),
      frames_(samples.size() / static_cast<size_t>(channels_)),
      narrow_(std::move(samples)) {
    narrow_.resize(frames_ * static_cast<size_t>(channels_));
    // A vector grown by push_back may hold spare capacity, which would otherwise stay for the
    // clip's lifetime.
    narrow_.shrink_to_fit();
}

std::vector<float> AudioClip::Samples() const {
    if (narrow_.empty()) return samples_;
    std::vector<float> out(narrow_.size());
    // Dividing by 32768 maps -32768 to exactly -1 and 16384 to 0.5.
    for (size_t i = 0; i < narrow_.size(); ++i) out[i] = static_cast<float>(narrow_[i]) * (1.f / 32768.f);
    return out;
}

namespace {

// Longer sounds belong in a streaming player, which this layer does not have.
constexpr double kMaxSeconds = 600.0;

// A decoded sample kept in 16 bits, rounded; the rare overshoot of a lossy decoder past full
// scale is clipped here rather than at the output.
int16_t Narrow(float sample) {
    // 0.5 becomes 16384, while 1.0 scales to 32768, one above the int16_t range, and is clipped to
    // 32767. The clamp must come before the cast, since converting an out-of-range float is
    // undefined.
    const float scaled = std::nearbyint(sample * 32768.f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.f, 32767.f));
}

std::shared_ptr<const AudioClip> DecodeOgg(const std::filesystem::path& file, std::string name, std::string& error) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        error = "cannot open the file";
        return nullptr;
    }
    OggVorbis_File vf;
    // On success the decoder owns the FILE and ov_clear closes it.
    if (ov_open_callbacks(f, &vf, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
        // A failed open leaves the FILE with the caller, so it is closed here.
        std::fclose(f);
        error = "not an OGG Vorbis stream";
        return nullptr;
    }
    vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
        ov_clear(&vf);
        error = "only mono and stereo Vorbis streams are supported";
        return nullptr;
    }
    // Copies, because info points into the decoder's state and ov_clear frees that before the clip
    // is built.
    const int channels = info->channels;
    const int rate = static_cast<int>(info->rate);
    std::vector<int16_t> samples;
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    // The reported total only sizes the reservation; an error (negative) or an overlong value is
    // ignored, and the real limit is checked while decoding.
    if (total > 0 && total < static_cast<ogg_int64_t>(kMaxSeconds * rate)) samples.reserve(static_cast<size_t>(total) * channels);
    int section = 0;
    while (true) {
        float** pcm = nullptr;
        long got = ov_read_float(&vf, &pcm, 4096, &section);
        if (got == 0) break;
        if (got < 0) {
            if (got == OV_HOLE) continue;  // a gap in the data; the decoder goes on after it
            ov_clear(&vf);
            error = "damaged Vorbis data";
            return nullptr;
        }
        // A chained file may change its layout between sections; only the first is kept.
        vorbis_info* now = ov_info(&vf, section);
        if (!now || now->channels != channels || now->rate != info->rate) break;
        for (long i = 0; i < got; ++i) {
            // The decoder returns one array per channel; this loop order interleaves them as left
            // 0, right 0, left 1, right 1.
            for (int c = 0; c < channels; ++c) samples.push_back(Narrow(pcm[c][i]));
        }
        // Tested after every block, so an overlong stream is abandoned at most one block past the
        // limit.
        if (samples.size() > static_cast<size_t>(kMaxSeconds * rate * channels)) {
            ov_clear(&vf);
            error = "longer than ten minutes";
            return nullptr;
        }
    }
    ov_clear(&vf);
    return std::make_shared<const AudioClip>(std::move(name), rate, channels, std::move(samples));
}

std::shared_ptr<const AudioClip> DecodeWav(const std::filesystem::path& file, std::string name, std::string& error) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &buffer, &length)) {
        error = std::string("not a readable WAVE file: ") + SDL_GetError();
        return nullptr;
    }
    if (spec.channels < 1 || spec.channels > 2 || spec.freq <= 0) {
        SDL_FreeWAV(buffer);
        error = "only mono and stereo WAVE files are supported";
        return nullptr;
    }
    SDL_AudioCVT cvt;
    // Source and target share channel count and rate, so only the sample format changes, to
    // native-endian float.
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, spec.channels, spec.freq) < 0) {
        SDL_FreeWAV(buffer);
        error = std::string("unsupported sample format: ") + SDL_GetError();
        return nullptr;
    }
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    // The zero test comes first to keep the division valid. For 16-bit stereo a frame is 4 bytes,
    // so 44100 Hz allows 26,460,000 frames.
    if (frameBytes == 0 || length / frameBytes > static_cast<size_t>(kMaxSeconds * spec.freq)) {
        SDL_FreeWAV(buffer);
        error = "longer than ten minutes";
        return nullptr;
    }
    // SDL converts in place, so the buffer needs room for the largest stage: 1000 bytes of 16-bit
    // input become 2000 bytes of float.
    std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        error = std::string("cannot convert the samples: ") + SDL_GetError();
        return nullptr;
    }
    // Without a conversion len_cvt is not the size to use: the data is already float and keeps its
    // loaded length.
    size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
    std::vector<int16_t> samples(bytes / sizeof(float));
    for (size_t i = 0; i < samples.size(); ++i) {
        float sample;
        // Copied out bytewise, as the buffer holds Uint8 and reading it through a float pointer
        // would break the aliasing rules.
        std::memcpy(&sample, work.data() + i * sizeof(float), sizeof(float));
        samples[i] = Narrow(sample);
    }
    return std::make_shared<const AudioClip>(std::move(name), spec.freq, spec.channels, std::move(samples));
}

}  // namespace

std::shared_ptr<const AudioClip> DecodeClipFile(const std::filesystem::path& file, std::string name,
                                                std::string& error) {
    // The error_code overload does not throw, so a path that cannot be examined is reported like a
    // missing file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such file";
        return nullptr;
    }
    auto ext = file.extension().string();
    // Makes ".OGG" match ".ogg". The unsigned char cast matters because tolower is undefined for
    // negative char values.
    for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext == ".ogg") return DecodeOgg(file, std::move(name), error);
    if (ext == ".wav") return DecodeWav(file, std::move(name), error);
    error = "not an .ogg or .wav file";
    return nullptr;
}

}  // namespace engine::audio
