/*
 * Switches another component's enabled flag through the tween interface. Awake turns the object
 * and type name from content into target, Play sets the flag and arms a deadline in real time, and
 * Update emits Finished once that time has passed.
 */
#include "core/TweenEnableDisable.h"

#include "core/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Types.h"

ENGINE_COMPONENT(TweenEnableDisable)

void TweenEnableDisable::Deserialize(engine::content::Fields& fields) {
    Tween::Deserialize(fields);
    fields.Get("from", from);
    fields.Get("to", to);
    if (const auto* raw = fields.Raw("direction")) {
        if (raw->is_string() && raw->get<std::string>() == "Reverse") {
            directionValue = Direction::Reverse;
        } else if (raw->is_number_integer() && raw->get<int>() == -1) {
            directionValue = Direction::Reverse;
        } else if ((raw->is_string() && raw->get<std::string>() == "Forward") ||
                   (raw->is_number_integer() && raw->get<int>() == 1)) {
            directionValue = Direction::Forward;
        } else {
            fields.Error("direction", "expected Forward (1) or Reverse (-1)");
        }
    }
    fields.GetObject("target", targetObject);
    fields.Get("targetType", targetType);
}

void TweenEnableDisable::Awake() {
    // A target assigned before Awake wins over the one named in content.
    if (!target && targetObject) {
        for (const auto& c : targetObject->Components()) {
            if (dynamic_cast<engine::Transform*>(c.get())) continue;
            if (targetType.empty() || c->TypeName() == targetType) {
                target = engine::Ptr<engine::Component>(c.get());
                break;
            }
        }
        if (!target) {
            Log::error("TweenEnableDisable.Awake - '{0}' has no component '{1}'", targetObject->Name(), targetType);
        }
    }
    if (!target) {
        Log::warning("TweenEnableDisable.Awake target == null");
        return;
    }
    // The starting state is from, even when content sets the direction to Reverse.
    target->SetEnabled(from);
}

void TweenEnableDisable::Play(bool forward) {
    directionValue = forward ? Direction::Forward : Direction::Reverse;
    if (target) target->SetEnabled(forward ? to : from);
    // Playing again before the deadline replaces it, so the two plays report one finish, counted
    // from the later.
    finishTime = engine::Time::RealTime() + duration;
    finishDue = true;
}

void TweenEnableDisable::Update() {
    if (!finishDue || engine::Time::RealTime() <= finishTime) return;
    // Cleared before Emit because a listener may call Play, as a ping-pong TweenerController does;
    // clearing afterwards would erase the new deadline.
    finishDue = false;
    finishTime = 0;
    Finished.Emit();
}
