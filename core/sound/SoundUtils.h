#pragma once
// Source pools and fades shared by the sound code. Main thread only.
//
// A pool is a list of sources; a two-dimensional effect takes the first one that is
// not playing. Fades are routines the caller starts on a component it owns: they run
// on the scaled game clock, one step per frame, and end only when their continue-test
// says so.
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace Orvan::Sound {

using ClipRef = std::shared_ptr<const engine::audio::AudioClip>;
using SourceRef = engine::Ptr<engine::audio::AudioSource>;
using SourcePool = std::vector<SourceRef>;

class SoundUtils {
public:
    // How close a faded value must come to its target for the fade to count as there.
    static constexpr float kFadeTolerance = 0.001f;

    // forceStopOther: the last source of the pool is stopped and takes the clip.
    // Otherwise the first source that is not playing takes it. Null, with the error
    // "No free sound sources for 2D sound", when none is free (a source that has
    // gone away counts as busy).
    static engine::audio::AudioSource* PlayEffect2D(std::span<const SourceRef> sources, const ClipRef& effect,
                                                    float delay, bool looped, bool forceStopOther);
    // The same without the error; for callers that retry and report once themselves.
    static engine::audio::AudioSource* TryPlayEffect2D(std::span<const SourceRef> sources, const ClipRef& effect,
                                                       float delay, bool looped, bool forceStopOther);

    // A playing source: loop off, volume 1, pitch 1, stopped. Its clip stays. A source
    // that does not play (or null) is left alone.
    static void Stop(engine::audio::AudioSource* s);

    // Each frame, while pred(kFadeTolerance) holds: action(lerp(src, dest, t)), with t the
    // game time since the first step over duration, clamped to 0..1. Once pred fails:
    // action(dest), then onCompleted (when given). After the duration the setter keeps
    // getting dest until the test fails. Fades on one source do not cancel each other.
    static engine::Routine FadeAlg(float srcValue, float destValue, float duration, std::function<bool(float)> pred,
                                   std::function<void(float)> action, std::function<void()> onCompleted = {});

private:
    // Sets the clip, turns looping on when asked (never off) and plays after delay seconds.
    static void play(engine::audio::AudioSource& s, const ClipRef& clip, bool looped, float delay);
};

}  // namespace Orvan::Sound
