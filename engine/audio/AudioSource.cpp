/*
 * Drives one backend voice from a clip, its settings and an optional mixer group. Awake registers
 * the source with the current system and requests its content clip. Play and PlayDelayed start a
 * voice through StartVoice, and the setters push changes to it. The system pointer is null before
 * Awake, after OnDestroy and once the system has gone, and playback calls then do nothing.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/system/Log.h"

namespace engine::audio {

ENGINE_COMPONENT(AudioSource)

namespace {
// NaN becomes the low bound, which std::clamp alone would not do: a NaN volume is silence and a
// NaN pitch holds the sound.
float Clamp(float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }
}  // namespace

AudioSource::~AudioSource() {
    if (system_) {
        if (voice_) system_->Backend().Stop(voice_);
        system_->Unregister(*this);
    }
}

void AudioSource::Deserialize(content::Fields& fields) {
    fields.Get("clip", clipName_);
    fields.Get("loop", loop_);
    if (fields.Get("volume", volume_)) volume_ = Clamp(volume_, 0.f, 1.f);
    if (fields.Get("pitch", pitch_)) pitch_ = Clamp(pitch_, 0.f, kMaxPitch);
    fields.Get("output", outputPath_);
    fields.Get("playOnAwake", playOnAwake_);
    fields.Get("gameClock", gameClock_);
}

void AudioSource::Awake() {
    system_ = AudioSystem::Current();
    if (!system_) {
        static bool warned = false;
        if (!warned) log::Warning("AudioSource: there is no AudioSystem; sources stay silent and never play");
        warned = true;
        return;
    }
    system_->Register(*this);
    if (!outputPath_.empty()) output_ = system_->FindGroup(outputPath_);
    if (!clipName_.empty()) {
        pendingClip_ = system_->LoadClipAsync(clipName_);
        // The load can outlast this source, so the callback holds a Ptr and tests it instead of
        // capturing this.
        Ptr<AudioSource> self(this);
        pendingClip_->Then([self](const std::shared_ptr<const AudioClip>& clip) {
            AudioSource* s = self.Get();
            // The pending request is cleared by OnDestroy and when code sets a different clip,
            // which turns a late result into a no-op.
            if (!s || !s->pendingClip_) return;
            s->pendingClip_.reset();
            if (!clip) return;
            if (!s->clip_) s->SetClip(clip);
            if (s->playOnAwake_ && s->IsActiveAndEnabled() && !s->IsPlaying()) s->Play();
        });
    } else if (playOnAwake_ && clip_) {
        Play();
    }
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    // The voice must be stopped while the system pointer is still set, as Stop reaches the backend
    // through it.
    Stop();
    pendingClip_.reset();
    if (system_) system_->Unregister(*this);
    system_ = nullptr;
}

// Called from the system's destructor while it walks its sources, so this must not unregister. The
// output group is dropped because mixers held by the system go with it.
void AudioSource::Detach() {
    system_ = nullptr;
    voice_ = 0;
    output_ = nullptr;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    // Setting the same clip again leaves it playing undisturbed.
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
    startTime_ = 0;
    pendingClip_.reset();  // a clip set by code wins over one still loading from content
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    PushParams();
}

void AudioSource::SetVolume(float volume) {
    volume_ = Clamp(volume, 0.f, 1.f);
    PushParams();
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = Clamp(pitch, 0.f, kMaxPitch);
    PushParams();
}

void AudioSource::SetOutputGroup(AudioMixerGroup* group) {
    output_ = group;
    PushParams();
}

void AudioSource::SetUsesGameClock(bool on) {
    gameClock_ = on;
    PushParams();
}

float AudioSource::EffectiveGain() const { return volume_ * (output_ ? output_->Gain() : 1.f); }

VoiceParams AudioSource::Params() const {
    VoiceParams p;
    p.gain = EffectiveGain();
    p.pitch = pitch_;
    p.clockRate = gameClock_ ? engine::Time::TimeScale() : 1.f;
    p.loop = loop_;
    return p;
}

void AudioSource::PushParams() {
    // The system calls this every frame, which is how changes in group volume or time scale reach
    // a playing voice.
    if (system_ && voice_) system_->Backend().Set(voice_, Params());
}

void AudioSource::StartVoice(double delay) {
    if (!system_) return;
    // Read before Stop, which resets it to 0. After SetTime(2) on a stopped source with a longer
    // clip, the first Play starts at 2 seconds and the next one at 0.
    double offset = startTime_;
    Stop();
    if (!clip_) return;
    voice_ = system_->Backend().Start(clip_, delay, offset, Params(), engine::Time::FrameCount());
}

void AudioSource::Play() { StartVoice(0.0); }

void AudioSource::PlayDelayed(float seconds) { StartVoice(std::isnan(seconds) ? 0.0 : std::max(0.f, seconds)); }

void AudioSource::Stop() {
    if (system_ && voice_) system_->Backend().Stop(voice_);
    voice_ = 0;
    startTime_ = 0;
}

// The id is kept when a clip runs out, so a nonzero voice alone doesn't mean it is playing; the
// backend has to be asked.
bool AudioSource::IsPlaying() const { return system_ && voice_ && system_->Backend().IsActive(voice_); }

float AudioSource::Time() const {
    if (IsPlaying()) return static_cast<float>(system_->Backend().Position(voice_));
    return static_cast<float>(startTime_);
}

void AudioSource::SetTime(float seconds) {
    double length = clip_ ? clip_->Length() : 0.0;
    // Without a clip the length is 0, so any requested time becomes 0.
    double t = std::isnan(seconds) ? 0.0 : std::clamp(static_cast<double>(seconds), 0.0, length);
    if (IsPlaying()) {
        system_->Backend().Seek(voice_, t);
    } else {
        startTime_ = t;
    }
}

}  // namespace engine::audio
