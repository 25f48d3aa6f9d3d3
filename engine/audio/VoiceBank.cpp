/*
 * Keeps the list of sounding voices and carries each one through its clip. Start adds a voice, and
 * the calls that take an id go through Find, which sees active voices alone. Time reaches a voice
 * by one of two routes, Advance in one step or Render one output frame at a time, and both end in
 * Move, so delay, pitch, looping and ending follow the same rules. Ending a voice just clears its
 * active flag; Collect removes it later.
 */
#include "engine/audio/VoiceBank.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

VoiceId VoiceBank::Start(std::shared_ptr<const AudioClip> clip, double delaySeconds, double offsetSeconds,
                         const VoiceParams& params, uint64_t frame) {
    Voice v;
    v.id = nextId_++;
    // Read before the move below empties clip. A null clip counts as length 0, so it never becomes
    // a voice.
    double length = clip ? clip->Length() : 0.0;
    v.clip = std::move(clip);
    v.delay = std::max(0.0, delaySeconds);
    v.position = std::clamp(offsetSeconds, 0.0, length);
    v.params = params;
    v.startFrame = frame;
    v.active = length > 0.0 && v.position < length;
    // The id is used up even when nothing is listed, so the caller gets a valid number that simply
    // reads as not active.
    VoiceId id = v.id;
    if (v.active) voices_.push_back(std::move(v));
    return id;
}

VoiceBank::Voice* VoiceBank::Find(VoiceId id) {
    for (auto& v : voices_) {
        if (v.id == id) return v.active ? &v : nullptr;
    }
    return nullptr;
}

const VoiceBank::Voice* VoiceBank::Find(VoiceId id) const { return const_cast<VoiceBank*>(this)->Find(id); }

void VoiceBank::Set(VoiceId id, const VoiceParams& params) {
    if (Voice* v = Find(id)) v->params = params;
}

void VoiceBank::Stop(VoiceId id) {
    if (Voice* v = Find(id)) v->active = false;
}

bool VoiceBank::IsActive(VoiceId id) const { return Find(id) != nullptr; }

double VoiceBank::Position(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->position : 0.0;
}

void VoiceBank::Seek(VoiceId id, double seconds) {
    Voice* v = Find(id);
    if (!v) return;
    double length = v->clip->Length();
    v->position = std::clamp(seconds, 0.0, length);
    if (v->position >= length) {
        if (v->params.loop) {
            v->position = 0.0;
        } else {
            v->active = false;
        }
    }
}

size_t VoiceBank::ActiveCount() const {
    return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

// With 0.25 s of delay left, a step of 0.4 s and pitch 2, the delay takes 0.25 and the remaining
// 0.15 moves the position by 0.3.
void VoiceBank::Move(Voice& v, double clockSeconds) {
    if (clockSeconds <= 0.0) return;
    if (v.delay > 0.0) {
        double used = std::min(v.delay, clockSeconds);
        v.delay -= used;
        clockSeconds -= used;
    }
    v.position += clockSeconds * v.params.pitch;
    double length = v.clip->Length();
    if (v.position >= length) {
        if (v.params.loop) {
            // Keeps the overshoot: 2.5 s in a 2 s loop goes on at 0.5, even after several laps in
            // one step.
            v.position = std::fmod(v.position, length);
        } else {
            v.active = false;
        }
    }
}

void VoiceBank::Advance(double seconds, uint64_t frame) {
    for (auto& v : voices_) {
        if (v.active && v.startFrame != frame) Move(v, seconds * v.params.clockRate);
    }
}

void VoiceBank::Render(float* out, int frames, int outRate) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.f);
    if (outRate <= 0) return;
    const double tick = 1.0 / outRate;
    for (auto& v : voices_) {
        if (!v.active) continue;
        const AudioClip& clip = *v.clip;
        const double rate = clip.SampleRate();
        // Needs at least one frame, or the unsigned subtraction wraps; Start lists no clip of
        // length 0.
        const size_t last = clip.Frames() - 1;
        for (int i = 0; i < frames && v.active; ++i) {
            const double step = tick * v.params.clockRate;
            if (v.delay > 0.0) {
                Move(v, step);
                continue;
            }
            // Linear interpolation between the two nearest frames of the clip.
            double at = v.position * rate;
            size_t a = std::min(static_cast<size_t>(at), last);
            size_t b = v.params.loop && a == last ? 0 : std::min(a + 1, last);
            float t = static_cast<float>(at - std::floor(at));
            for (int c = 0; c < 2; ++c) {
                float s = clip.Sample(a, c) + (clip.Sample(b, c) - clip.Sample(a, c)) * t;
                out[i * 2 + c] += s * v.params.gain;
            }
            Move(v, step);
        }
    }
    // Clipped after all voices are summed, so 0.7 + 0.6 becomes 1 here and a later negative voice
    // can still bring the sum down.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

void VoiceBank::Collect() {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.active; }),
                  voices_.end());
}

}  // namespace engine::audio
