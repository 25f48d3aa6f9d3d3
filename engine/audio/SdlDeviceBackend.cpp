#include <SDL.h>

#include <mutex>

#include "engine/audio/AudioBackend.h"

namespace engine::audio {
namespace {

// SDL opens the device and runs the audio thread; the voices are mixed by our own bank in the
// device's callback, so nothing but SDL itself is loaded for sound.
class SdlDeviceBackend final : public AudioBackend {
public:
    SdlDeviceBackend() = default;
    ~SdlDeviceBackend() override {
        // Closing waits for a callback that is running, so the bank outlives the audio thread.
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Opens the default device in float stereo at 48 kHz; false (with the error) when it cannot.
    bool Open(std::string& error) {
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlDeviceBackend::Fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware takes, so the callback
        // always receives float stereo at this rate.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            error = std::string("SDL audio device: ") + SDL_GetError();
            return false;
        }
        if (have.format != AUDIO_F32SYS || have.channels != 2) {
            error = "SDL opened the sound device in an unexpected format";
            return false;
        }
        rate_ = have.freq;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    std::string_view Name() const override { return "SDL audio device"; }
    bool IsAudible() const override { return true; }

    VoiceId Start(std::shared_ptr<const AudioClip> clip, double delaySeconds, double offsetSeconds,
                  const VoiceParams& params, uint64_t frame) override {
        std::lock_guard lock(mutex_);
        return bank_.Start(std::move(clip), delaySeconds, offsetSeconds, params, frame);
    }
    void Set(VoiceId id, const VoiceParams& params) override {
        std::lock_guard lock(mutex_);
        bank_.Set(id, params);
    }
    void Stop(VoiceId id) override {
        std::lock_guard lock(mutex_);
        bank_.Stop(id);
    }
    bool IsActive(VoiceId id) const override {
        std::lock_guard lock(mutex_);
        return bank_.IsActive(id);
    }
    double Position(VoiceId id) const override {
        std::lock_guard lock(mutex_);
        return bank_.Position(id);
    }
    void Seek(VoiceId id, double seconds) override {
        std::lock_guard lock(mutex_);
        bank_.Seek(id, seconds);
    }
    void EndFrame(double, uint64_t) override {
        // Time is kept by the device; only the ended voices are dropped, here on
        // the main thread, so their clips are never freed on the audio thread.
        std::lock_guard lock(mutex_);
        bank_.Collect();
    }

private:
    static void Fill(void* self, Uint8* stream, int bytes) {
        auto* backend = static_cast<SdlDeviceBackend*>(self);
        std::lock_guard lock(backend->mutex_);
        backend->bank_.Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)),
                              backend->rate_);
    }

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 48000;
    mutable std::mutex mutex_;
    VoiceBank bank_;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlDeviceBackend(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    // Made first, so that a device that fails half way is closed by its destructor.
    auto backend = std::make_unique<SdlDeviceBackend>();
    if (!backend->Open(error)) return nullptr;
    return backend;
}

}  // namespace engine::audio
