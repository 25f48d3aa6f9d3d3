#pragma once
// The voices that are sounding: one per playing source. Both backends keep their
// voices here, so a clip lasts exactly as long with a device as without one:
//   - the silent backend moves every voice on by the frame's time (Advance);
//   - the device backend moves them on while it renders samples (Render), on the
//     audio thread, under its own lock.
// A voice first waits out its delay, then plays from its position at
//     clip seconds per second = pitch × clockRate,
// where clockRate is 1 for a source on the real clock, or the time scale for one
// on the game clock (the delay runs on the same clock, without the pitch). A voice
// that reaches the end of its clip ends unless it loops; an ended voice stays
// listed (inactive) until Collect, so the audio thread never frees a clip.
// Not thread-safe by itself.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::audio {

using VoiceId = uint64_t;

struct VoiceParams {
    float gain = 1.f;       // linear, source volume × mixer groups
    float pitch = 1.f;      // >= 0
    float clockRate = 1.f;  // >= 0
    bool loop = false;
};

class VoiceBank {
public:
    // frame: the frame in which the voice starts; Advance leaves it alone in that
    // frame, because the frame's time passed before it started.
    VoiceId Start(std::shared_ptr<const AudioClip> clip, double delaySeconds, double offsetSeconds,
                  const VoiceParams& params, uint64_t frame);
    void Set(VoiceId id, const VoiceParams& params);
    void Stop(VoiceId id);
    // Waiting out its delay counts as active.
    bool IsActive(VoiceId id) const;
    // Seconds into the clip (0 while delayed or when not active).
    double Position(VoiceId id) const;
    void Seek(VoiceId id, double seconds);
    size_t ActiveCount() const;

    // Moves every voice on by seconds of real time, except those started in frame.
    void Advance(double seconds, uint64_t frame);
    // Mixes frames of interleaved stereo into out (overwriting it) at outRate, and
    // moves the voices on by that much time. Output is clipped to [-1, 1].
    void Render(float* out, int frames, int outRate);
    // Forgets ended voices and their clips.
    void Collect();

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        double delay = 0;     // seconds on the voice's clock
        double position = 0;  // seconds into the clip
        VoiceParams params;
        uint64_t startFrame = 0;
        bool active = true;
    };
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    static void Move(Voice& v, double clockSeconds);

    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
};

}  // namespace engine::audio
