#pragma once
// Where the voices go. The AudioSystem owns one backend:
//   SilentBackend     no output; the voices keep time with the frame clock, so
//                     whatever waits for a sound to end behaves as with a device
//   SdlDeviceBackend  the sound device through SDL's audio
// Every call comes from the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/VoiceBank.h"

namespace engine::audio {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view Name() const = 0;
    // Whether anything is heard.
    virtual bool IsAudible() const = 0;

    // frame: Time::FrameCount() when the voice starts (see VoiceBank::Start).
    virtual VoiceId Start(std::shared_ptr<const AudioClip> clip, double delaySeconds, double offsetSeconds,
                          const VoiceParams& params, uint64_t frame) = 0;
    virtual void Set(VoiceId id, const VoiceParams& params) = 0;
    virtual void Stop(VoiceId id) = 0;
    virtual bool IsActive(VoiceId id) const = 0;
    virtual double Position(VoiceId id) const = 0;
    virtual void Seek(VoiceId id, double seconds) = 0;
    // Once per frame, after the sources have pushed their parameters.
    virtual void EndFrame(double realStep, uint64_t frame) = 0;
};

class SilentBackend final : public AudioBackend {
public:
    std::string_view Name() const override { return "silent"; }
    bool IsAudible() const override { return false; }
    VoiceId Start(std::shared_ptr<const AudioClip> clip, double delaySeconds, double offsetSeconds,
                  const VoiceParams& params, uint64_t frame) override {
        return bank_.Start(std::move(clip), delaySeconds, offsetSeconds, params, frame);
    }
    void Set(VoiceId id, const VoiceParams& params) override { bank_.Set(id, params); }
    void Stop(VoiceId id) override { bank_.Stop(id); }
    bool IsActive(VoiceId id) const override { return bank_.IsActive(id); }
    double Position(VoiceId id) const override { return bank_.Position(id); }
    void Seek(VoiceId id, double seconds) override { bank_.Seek(id, seconds); }
    void EndFrame(double realStep, uint64_t frame) override {
        bank_.Advance(realStep, frame);
        bank_.Collect();
    }

private:
    VoiceBank bank_;
};

// Opens the default sound device (48 kHz float stereo; SDL converts for the
// hardware) and renders the voices from SDL's audio thread. Null, with the
// reason in error, when no device can be opened.
std::unique_ptr<AudioBackend> OpenSdlDeviceBackend(std::string& error);

}  // namespace engine::audio
