/*
 * Starts effects on pooled sources, stops sources and runs value fades. Both effect calls share
 * one search: either the last source is stopped and reused, or the list is scanned in order for a
 * live, idle one. The private helper then sets the clip before it starts playback.
 */
#include "core/sound/SoundUtils.h"

#include <algorithm>

#include "core/Log.h"
#include "engine/scene/Time.h"

namespace Orvan::Sound {

using engine::audio::AudioSource;

void SoundUtils::play(AudioSource& s, const ClipRef& clip, bool looped, float delay) {
    s.SetClip(clip);
    if (looped) s.SetLoop(true);
    if (delay > 0.f) {
        s.PlayDelayed(delay);
    } else {
        s.Play();
    }
}

AudioSource* SoundUtils::TryPlayEffect2D(std::span<const SourceRef> sources, const ClipRef& effect, float delay,
                                         bool looped, bool forceStopOther) {
    if (forceStopOther) {
        if (sources.empty()) return nullptr;
        AudioSource* last = sources.back().Get();
        if (!last) return nullptr;
        // Stopping comes first because play never turns looping off: a looped clip still playing
        // here would pass its loop on to the new effect.
        Stop(last);
        play(*last, effect, looped, delay);
        return last;
    }
    for (const SourceRef& ref : sources) {
        AudioSource* s = ref.Get();
        if (s && !s->IsPlaying()) {
            play(*s, effect, looped, delay);
            return s;
        }
    }
    return nullptr;
}

AudioSource* SoundUtils::PlayEffect2D(std::span<const SourceRef> sources, const ClipRef& effect, float delay,
                                      bool looped, bool forceStopOther) {
    AudioSource* s = TryPlayEffect2D(sources, effect, delay, looped, forceStopOther);
    if (!s) Log::error("No free sound sources for 2D sound");
    return s;
}

void SoundUtils::Stop(AudioSource* s) {
    if (!s || !s->IsPlaying()) return;
    s->SetLoop(false);
    s->SetVolume(1.f);
    s->SetPitch(1.f);
    s->Stop();
}

engine::Routine SoundUtils::FadeAlg(float srcValue, float destValue, float duration, std::function<bool(float)> pred,
                                    std::function<void(float)> action, std::function<void()> onCompleted) {
    const double t0 = engine::Time::GameTime();
    while (pred(kFadeTolerance)) {
        float t = 1.f;
        // A duration of 0 or below keeps t at 1, so the first step gives destValue and nothing is
        // divided by zero. Fading from 1 to 0 over 2 seconds, half a second of game time gives t =
        // 0.25 and the value 0.75.
        if (duration > 0.f) t = std::clamp(static_cast<float>((engine::Time::GameTime() - t0) / duration), 0.f, 1.f);
        action(srcValue + (destValue - srcValue) * t);
        co_await engine::NextFrame{};
    }
    action(destValue);
    if (onCompleted) onCompleted();
}

}  // namespace Orvan::Sound
