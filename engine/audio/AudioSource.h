#pragma once
// A component that plays one clip at a time through the AudioSystem.
//
//   volume 0..1 and pitch 0..3 (clamped); pitch 2 plays twice as fast, an octave
//   up, and so lasts half as long; pitch 0 holds the sound where it is.
//   The source runs on the real clock, like the device, unless it is set to the
//   game clock (gameClock): then the time scale multiplies its speed (and its
//   delay), and a time scale of 0 holds it.
//   Play starts the clip from Time() (0 unless set), cutting off what played;
//   PlayDelayed waits first, and IsPlaying is already true while it waits.
//   A source without a clip plays nothing. Disabling or destroying it stops it.
//   Changes of volume, pitch, loop and the mixer reach the voice at once and
//   again every frame.
//
// Content fields: "clip" (resource name, loaded asynchronously when the source
// awakes), "loop", "volume", "pitch", "output" ("MIXER/GROUP"), "playOnAwake"
// (plays once the clip is there), "gameClock".
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/VoiceBank.h"
#include "engine/scene/Component.h"

namespace engine::audio {

class AudioMixerGroup;
class AudioSystem;
class ClipRequest;

class AudioSource : public Component {
public:
    ENGINE_TYPE_NAME(AudioSource)
    ~AudioSource() override;
    void Deserialize(content::Fields& fields) override;

    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
    // A new clip stops the one playing.
    void SetClip(std::shared_ptr<const AudioClip> clip);

    bool Loop() const { return loop_; }
    void SetLoop(bool loop);
    float Volume() const { return volume_; }
    void SetVolume(float volume);
    float Pitch() const { return pitch_; }
    void SetPitch(float pitch);
    AudioMixerGroup* OutputGroup() const { return output_; }
    void SetOutputGroup(AudioMixerGroup* group);
    bool UsesGameClock() const { return gameClock_; }
    void SetUsesGameClock(bool on);
    bool PlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

    void Play();
    void PlayDelayed(float seconds);
    void Stop();
    bool IsPlaying() const;

    // Seconds into the clip: where it plays now, or where the next Play starts.
    float Time() const;
    void SetTime(float seconds);

    // What the voice is heard at: volume × the gain of the output group's chain.
    float EffectiveGain() const;

    static constexpr float kMaxPitch = 3.f;

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    VoiceParams Params() const;
    void PushParams();
    void StartVoice(double delay);
    void Detach();  // the system goes away

    AudioSystem* system_ = nullptr;
    VoiceId voice_ = 0;
    std::shared_ptr<const AudioClip> clip_;
    std::shared_ptr<ClipRequest> pendingClip_;
    std::string clipName_;
    std::string outputPath_;
    AudioMixerGroup* output_ = nullptr;
    bool loop_ = false;
    float volume_ = 1.f;
    float pitch_ = 1.f;
    bool gameClock_ = false;
    bool playOnAwake_ = false;
    double startTime_ = 0;  // the Time() the next Play starts at
};

}  // namespace engine::audio
