#pragma once
// Named animation clips: keyframed tracks that move, turn, scale or fade the object they sit on.
//
// A clip has a name, a length, a wrap mode and tracks. A track animates one property through
// keys (time, value); between two keys the value follows one of the tweens' easing curves.
// Every clip has a state on the component: its time, its speed (negative plays backwards) and
// whether it plays. A playing state advances each frame by speed times the frame's step (game
// time, or real time with ignoreTimeScale), applies its tracks, and at the end it runs towards
// stops (Once), starts over (Loop) or turns round (PingPong).
//
// Values are relative to the object's rest pose, taken when the component wakes (or by
// SetRestPose), so one clip fits every object that carries it:
//   position  an offset added to the rest local position
//   rotation  Euler degrees added to the rest local rotation
//   scale     multiplies the rest local scale
//   alpha     the alpha of the widget on the object, else of its panel (absolute)
//
// Play keeps the state's time and speed as they are: a caller that wants a clip from its start
// rewinds it first (Rewind, or PlayFromStart), and one that wants it backwards from its end sets
// time to the length and speed to -1 before playing.
//
// Registered for content as "Animation":
//   {"type": "Animation", "fields": {"clip": "hide", "playAutomatically": false,
//     "ignoreTimeScale": false, "clips": [{"name": "hide", "length": 0.3, "wrap": "Once",
//       "tracks": [{"property": "position", "method": "EaseIn",
//                   "keys": [[0, [0, 0, 0]], [0.3, [0, 120, 0]]]},
//                  {"property": "alpha", "keys": [[0, 1], [0.3, 0]]}]}]}}
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Signal.h"
#include "engine/ui/Tween.h"

namespace engine::scene3d {

struct AnimationTrack {
    enum class Property { Position, Rotation, Scale, Alpha };
    struct Key {
        float time = 0.f;
        glm::vec3 value{0.f};  // alpha uses x
    };
    Property property = Property::Position;
    ui::Tween::Method method = ui::Tween::Method::Linear;
    std::vector<Key> keys;  // in time order

    // The value at a time: the first key's before it, the last key's after it.
    glm::vec3 Evaluate(float time) const;
};

struct AnimationClip {
    enum class Wrap { Once, Loop, PingPong };
    std::string name;
    float length = 0.f;
    Wrap wrap = Wrap::Once;
    std::vector<AnimationTrack> tracks;
};

struct AnimationState {
    std::string name;
    float time = 0.f;
    float speed = 1.f;
    float length = 0.f;
    bool playing = false;
};

class Animation : public Component {
public:
    ENGINE_TYPE_NAME(Animation)

    // The clip Play() plays; the first clip when empty.
    std::string clip;
    bool playAutomatically = false;
    bool ignoreTimeScale = false;

    // Adds a clip with a stopped state at time 0, or replaces the clip of that name. Keys are put
    // in time order; a clip without a length takes its last key's time.
    void AddClip(AnimationClip clip);
    const AnimationClip* GetClip(std::string_view name) const;
    AnimationState* GetState(std::string_view name);
    const std::vector<AnimationState>& States() const { return states_; }
    // The state of the first clip; null without clips.
    AnimationState* FirstState() { return states_.empty() ? nullptr : &states_.front(); }
    std::string_view DefaultClip() const;

    // Plays a state from its current time and speed (the default clip without a name). A name
    // without a clip is a warning and plays nothing.
    bool Play() { return Play(DefaultClip()); }
    bool Play(std::string_view name);
    // Rewinds, then plays.
    bool PlayFromStart(std::string_view name);
    // Back to the start of the direction the state plays in (time 0 going forwards, the length
    // going backwards), applied at once.
    void Rewind(std::string_view name);
    // Stops every state where it is (or one state); the pose stays.
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;
    // Applies a clip at a time without playing it.
    void Sample(std::string_view name, float time);
    // The pose the values are relative to: the object's local position, rotation and scale now.
    void SetRestPose();

    // A Once state reached its end; the argument is the clip's name.
    Signal<const std::string&> Finished;

    void Deserialize(content::Fields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void apply(const AnimationClip& clip, float time);
    size_t indexOf(std::string_view name) const;

    std::vector<AnimationClip> clips_;
    std::vector<AnimationState> states_;  // one per clip, same order
    glm::vec3 restPosition_{0.f};
    glm::vec3 restEuler_{0.f};
    glm::vec3 restScale_{1.f};
    bool hasRest_ = false;
};

}  // namespace engine::scene3d
