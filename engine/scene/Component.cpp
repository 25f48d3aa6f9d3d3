/*
 * Passes a component's enable changes and routine calls on to the World, which it reaches through
 * the game object set when it is attached.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return gameObject_->GetTransform(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag has already changed when the world hears of it; an unattached component only stores
    // it.
    if (gameObject_) gameObject_->GetWorld().ComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
    // The null test of the owner must come before the hierarchy walk, which dereferences it.
    return enabled_ && gameObject_ && !IsDestroyPending() && gameObject_->ActiveInHierarchy();
}

void Component::Deserialize(content::Fields&) {}

RoutineHandle Component::StartRoutine(Routine routine) { return StartRoutine(std::string(), std::move(routine)); }

RoutineHandle Component::StartRoutine(std::string name, Routine routine) {
    return gameObject_->GetWorld().StartRoutine(*this, std::move(name), std::move(routine));
}

// The handle goes without an owner, while stopping by name also passes this component.
void Component::StopRoutine(RoutineHandle handle) { gameObject_->GetWorld().StopRoutine(handle); }
void Component::StopRoutine(std::string_view name) { gameObject_->GetWorld().StopRoutines(*this, name); }
void Component::StopAllRoutines() { gameObject_->GetWorld().StopRoutines(*this); }
bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return gameObject_->GetWorld().IsRoutineRunning(handle);
}

}  // namespace engine
