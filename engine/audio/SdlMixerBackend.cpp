#include <SDL.h>
#include <SDL_mixer.h>

#include <mutex>

#include "engine/audio/AudioBackend.h"

namespace engine::audio {
namespace {

// SDL_mixer opens the device and runs the audio thread; the voices are mixed by
// our own bank through the music hook, because SDL_mixer's channels have no pitch.
class SdlMixerBackend final : public AudioBackend {
public:
    explicit SdlMixerBackend(int rate) : rate_(rate) { Mix_HookMusic(&SdlMixerBackend::Fill, this); }
    ~SdlMixerBackend() override {
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string_view Name() const override { return "SDL_mixer"; }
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
        auto* backend = static_cast<SdlMixerBackend*>(self);
        std::lock_guard lock(backend->mutex_);
        backend->bank_.Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)),
                              backend->rate_);
    }

    int rate_;
    mutable std::mutex mutex_;
    VoiceBank bank_;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlMixerBackend(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    // No changes allowed: SDL converts to whatever the hardware takes, so the hook
    // always receives float stereo at this rate.
    if (Mix_OpenAudioDevice(48000, AUDIO_F32SYS, 2, 1024, nullptr, 0) != 0) {
        error = std::string("SDL_mixer: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_F32SYS || channels != 2) {
        error = "SDL_mixer opened the device in an unexpected format";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlMixerBackend>(rate);
}

}  // namespace engine::audio
