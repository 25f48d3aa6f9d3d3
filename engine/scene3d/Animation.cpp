/*
 * Plays keyframed clips on one object: content JSON becomes clips, and each frame the playing ones
 * write a pose to the object's Transform and an alpha to its widget or panel. Deserialize passes
 * each readable clip to AddClip, which orders the keys, settles the length and stores a playback
 * state at the same index in a second list. Update advances and wraps the time of each playing
 * state, then hands it to apply, which Rewind and Sample use too. Poses are computed from the
 * stored rest pose, not the current one, so nothing accumulates from frame to frame.
 */
#include "engine/scene3d/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/system/Log.h"
#include "engine/ui/Types.h"
#include "engine/ui/Widget.h"

namespace engine::scene3d {

ENGINE_COMPONENT(Animation)

namespace {

// Returned by indexOf for an unknown name; it must be tested before it is used as an index into
// clips_ or states_.
constexpr size_t kNone = static_cast<size_t>(-1);

// The position of a name here is cast straight to AnimationClip::Wrap, so the order must match the
// enum: "PingPong" is index 2.
const std::initializer_list<std::string_view> kWraps = {"Once", "Loop", "PingPong"};
// Same rule as kWraps, with AnimationTrack::Property: "scale" is index 2 and must stay
// Property::Scale.
const std::initializer_list<std::string_view> kProperties = {"position", "rotation", "scale", "alpha"};

int IndexOf(std::initializer_list<std::string_view> names, const std::string& name) {
    int i = 0;
    for (std::string_view n : names) {
        if (n == name) return i;
        ++i;
    }
    return -1;
}

// Accepts a bare number, which goes to x as alpha needs, or a list of one to three numbers with
// the missing components 0: [4, 5] becomes (4, 5, 0). The list is read into a local first, so out
// is untouched when an element is not a number.
bool ReadValue(const nlohmann::json& v, glm::vec3& out) {
    if (v.is_number()) {
        out = glm::vec3(v.get<float>(), 0.f, 0.f);
        return true;
    }
    if (!v.is_array() || v.size() < 1 || v.size() > 3) return false;
    glm::vec3 r(0.f);
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        r[static_cast<glm::length_t>(i)] = v[i].get<float>();
    }
    out = r;
    return true;
}

// One clip from content; false (with the reason) when it cannot be read.
bool ReadClip(const nlohmann::json& j, AnimationClip& clip, std::string& error) {
    // The comma operator sets the error text and then returns false. A failed read can leave the
    // clip half filled, so the caller has to discard it.
    if (!j.is_object()) return error = "a clip is not an object", false;
    if (!j.contains("name") || !j["name"].is_string()) return error = "a clip has no name", false;
    clip.name = j["name"].get<std::string>();
    if (j.contains("length")) {
        if (!j["length"].is_number()) return error = "clip '" + clip.name + "': length is not a number", false;
        clip.length = j["length"].get<float>();
    }
    if (j.contains("wrap")) {
        const int w = j["wrap"].is_string() ? IndexOf(kWraps, j["wrap"].get<std::string>()) : -1;
        if (w < 0) return error = "clip '" + clip.name + "': unknown wrap", false;
        clip.wrap = static_cast<AnimationClip::Wrap>(w);
    }
    // A clip without tracks is valid: its state still runs through its length and can emit
    // Finished, it just moves nothing.
    if (!j.contains("tracks")) return true;
    if (!j["tracks"].is_array()) return error = "clip '" + clip.name + "': tracks is not a list", false;
    for (const nlohmann::json& t : j["tracks"]) {
        AnimationTrack track;
        const int p = t.is_object() && t.contains("property") && t["property"].is_string()
                          ? IndexOf(kProperties, t["property"].get<std::string>())
                          : -1;
        if (p < 0) return error = "clip '" + clip.name + "': a track has no known property", false;
        track.property = static_cast<AnimationTrack::Property>(p);
        if (t.contains("method")) {
            // The index is cast to ui::Tween::Method, so this relies on MethodNames listing the
            // names in the order of that enum.
            const int m = t["method"].is_string() ? IndexOf(ui::Tween::MethodNames(), t["method"].get<std::string>()) : -1;
            if (m < 0) return error = "clip '" + clip.name + "': unknown easing method", false;
            track.method = static_cast<ui::Tween::Method>(m);
        }
        if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty()) {
            return error = "clip '" + clip.name + "': a track has no keys", false;
        }
        for (const nlohmann::json& k : t["keys"]) {
            AnimationTrack::Key key;
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !ReadValue(k[1], key.value)) {
                return error = "clip '" + clip.name + "': a key is not [time, value]", false;
            }
            key.time = k[0].get<float>();
            track.keys.push_back(key);
        }
        clip.tracks.push_back(std::move(track));
    }
    return true;
}

}  // namespace

glm::vec3 AnimationTrack::Evaluate(float time) const {
    // Without keys a scale track returns 1, because apply multiplies the rest scale by the value;
    // an offset of 0 leaves position and rotation at rest.
    if (keys.empty()) return property == Property::Scale ? glm::vec3(1.f) : glm::vec3(0.f);
    // These two returns also cover a track with a single key, so the walk below has at least two
    // keys and always finds one later than the time.
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The first key after the time; keys are few, so a linear walk.
    size_t next = 1;
    while (next < keys.size() && keys[next].time <= time) ++next;
    // Because the walk also passes keys equal to the time, two keys at the same time make a jump.
    // With keys 0:0, 1:5, 1:9, 2:10, time 1 starts from 9, while times just below 1 approach 5.
    const Key& a = keys[next - 1];
    const Key& b = keys[next];
    const float span = b.time - a.time;
    const float f = span > 0.f ? ui::Tween::Ease(method, (time - a.time) / span) : 1.f;
    return a.value + (b.value - a.value) * f;
}

// Replacing a clip also replaces its state, so a clip that was playing stops and loses its time
// and speed. Adding a new one may move both vectors, so pointers from GetClip, GetState or
// FirstState must not be kept across this call.
void Animation::AddClip(AnimationClip c) {
    for (AnimationTrack& track : c.tracks) {
        // Evaluate needs keys in time order. The sort is stable so that keys sharing a time keep
        // their written order, which decides the direction of a jump.
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const AnimationTrack::Key& a, const AnimationTrack::Key& b) { return a.time < b.time; });
    }
    // The longest track sets a missing length: tracks ending at 0.3 and 0.5 give 0.5. A positive
    // length is kept even when keys lie beyond it.
    if (c.length <= 0.f) {
        for (const AnimationTrack& track : c.tracks) {
            if (!track.keys.empty()) c.length = std::max(c.length, track.keys.back().time);
        }
    }
    c.length = std::max(c.length, 0.f);
    const size_t at = indexOf(c.name);
    AnimationState state;
    state.name = c.name;
    state.length = c.length;
    // Both vectors change together in either branch; every lookup and Update use one index for the
    // two.
    if (at == kNone) {
        clips_.push_back(std::move(c));
        states_.push_back(std::move(state));
    } else {
        clips_[at] = std::move(c);
        states_[at] = std::move(state);
    }
}

size_t Animation::indexOf(std::string_view name) const {
    for (size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i].name == name) return i;
    }
    return kNone;
}

const AnimationClip* Animation::GetClip(std::string_view name) const {
    const size_t i = indexOf(name);
    return i == kNone ? nullptr : &clips_[i];
}

AnimationState* Animation::GetState(std::string_view name) {
    const size_t i = indexOf(name);
    return i == kNone ? nullptr : &states_[i];
}

// The view points into clip or into the first clip's name, so it holds only until that string
// changes. A name set in clip is returned even if no clip has it, and Play then warns.
std::string_view Animation::DefaultClip() const {
    if (!clip.empty()) return clip;
    return clips_.empty() ? std::string_view{} : std::string_view{clips_.front().name};
}

bool Animation::Play(std::string_view name) {
    const size_t i = indexOf(name);
    if (i == kNone) {
        log::Warning("Animation.Play - no clip '" + std::string(name) + "' on '" + GetGameObject()->Name() + "'");
        return false;
    }
    // Time is not touched, so a Once state that already ended forwards finishes again, and emits
    // Finished again, at the next Update unless it is rewound.
    states_[i].playing = true;
    SetEnabled(true);
    return true;
}

bool Animation::PlayFromStart(std::string_view name) {
    Rewind(name);
    return Play(name);
}

void Animation::Rewind(std::string_view name) {
    const size_t i = indexOf(name);
    if (i == kNone) return;
    AnimationState& s = states_[i];
    // The sign of the current speed decides the end. A PingPong state halfway through its way back
    // has a negative speed, so it rewinds to its length and not to 0.
    s.time = s.speed < 0.f ? s.length : 0.f;
    apply(clips_[i], s.time);
}

void Animation::Stop() {
    for (AnimationState& s : states_) s.playing = false;
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) s->playing = false;
}

bool Animation::IsPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.playing; });
}

bool Animation::IsPlaying(std::string_view name) const {
    const size_t i = indexOf(name);
    return i != kNone && states_[i].playing;
}

void Animation::Sample(std::string_view name, float time) {
    if (const AnimationClip* c = GetClip(name)) apply(*c, time);
}

void Animation::SetRestPose() {
    const Transform& t = GetGameObject()->GetTransform();
    restPosition_ = t.LocalPosition();
    restEuler_ = t.LocalEulerAngles();
    restScale_ = t.LocalScale();
    hasRest_ = true;
}

void Animation::Awake() {
    // A rest pose set by hand before waking is kept.
    if (!hasRest_) SetRestPose();
}

void Animation::Start() {
    if (playAutomatically && !DefaultClip().empty()) PlayFromStart(DefaultClip());
}

// Each track sets its property from the rest pose, so when two tracks, or two playing clips, drive
// the same property, the one applied last wins; they do not add up.
void Animation::apply(const AnimationClip& c, float time) {
    GameObject* go = GetGameObject();
    Transform& t = go->GetTransform();
    for (const AnimationTrack& track : c.tracks) {
        const glm::vec3 v = track.Evaluate(time);
        switch (track.property) {
            case AnimationTrack::Property::Position: t.SetLocalPosition(restPosition_ + v); break;
            case AnimationTrack::Property::Rotation: t.SetLocalEulerAngles(restEuler_ + v); break;
            case AnimationTrack::Property::Scale: t.SetLocalScale(restScale_ * v); break;
            case AnimationTrack::Property::Alpha:
                if (auto* widget = go->GetComponent<ui::Widget>()) {
                    widget->SetAlpha(v.x);
                } else if (auto* panel = go->GetComponent<ui::Panel>()) {
                    panel->SetAlpha(v.x);
                }
                break;
        }
    }
}

void Animation::Update() {
    const float dt = ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    // Walks by index and fetches the state and clip anew each turn, since a Finished listener may
    // grow both vectors. A clip added and played by a listener lands at the end and is advanced in
    // this same pass.
    for (size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = states_[i];
        if (!s.playing) continue;
        const AnimationClip& c = clips_[i];
        s.time += s.speed * dt;
        bool finished = false;
        const float len = s.length;
        switch (c.wrap) {
            case AnimationClip::Wrap::Once:
                // The end depends on direction: the length going forwards, 0 going backwards. The
                // clamp lands the last pose exactly on that end, whatever the size of the step.
                if ((s.speed >= 0.f && s.time >= len) || (s.speed < 0.f && s.time <= 0.f)) {
                    s.time = std::clamp(s.time, 0.f, len);
                    finished = true;
                }
                break;
            case AnimationClip::Wrap::Loop:
                // Taking the floor brings negative times back into range too: with length 2, time
                // 5 becomes 1 and -0.5 becomes 1.5. A zero length would divide by zero, so it
                // stays at 0.
                s.time = len > 0.f ? s.time - len * std::floor(s.time / len) : 0.f;
                break;
            case AnimationClip::Wrap::PingPong:
                if (len <= 0.f) {
                    s.time = 0.f;
                } else if (s.time > len || s.time < 0.f) {
                    // Fold the overshoot back and turn round.
                    s.time = s.time > len ? 2.f * len - s.time : -s.time;
                    // With length 2, time 2.3 folds to 1.7. A step longer than a whole length
                    // folds past the other end, as 5 does to -1, and is held at 0 here.
                    s.time = std::clamp(s.time, 0.f, len);
                    s.speed = -s.speed;
                }
                break;
        }
        apply(c, s.time);
        if (finished) {
            // Cleared before the signal, and after the final pose is applied, so a listener sees
            // the end pose and may call Play on this clip without having it undone.
            s.playing = false;
            // A listener may add clips, which moves the states: it gets its own copy of the name.
            const std::string name = s.name;
            Finished.Emit(name);
        }
    }
}

void Animation::Deserialize(content::Fields& fields) {
    fields.Get("clip", clip);
    fields.Get("playAutomatically", playAutomatically);
    fields.Get("ignoreTimeScale", ignoreTimeScale);
    const nlohmann::json* clips = fields.Raw("clips");
    if (!clips) return;
    if (!clips->is_array()) {
        fields.Error("clips", "not a list of clips");
        return;
    }
    for (const nlohmann::json& j : *clips) {
        AnimationClip c;
        std::string error;
        // A clip that cannot be read is reported and skipped, and the rest still load. A repeated
        // name replaces the earlier clip through AddClip.
        if (!ReadClip(j, c, error)) {
            fields.Error("clips", error);
            continue;
        }
        AddClip(std::move(c));
    }
}

}  // namespace engine::scene3d
