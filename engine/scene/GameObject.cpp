/*
 * Builds a game object around its Transform, tells the World about added components and activation
 * changes, and derives activity by walking up the parents.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    auto transform = std::unique_ptr<Transform>(new Transform());
    transform->gameObject_ = this;
    transform_ = transform.get();
    // The transform becomes the first component without going through AddComponent, so
    // OnComponentAdded is not called here.
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->Parent()) {
        if (!t->GetGameObject()->active_) return false;
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    // Must be read before the flag flips; under an inactive parent it is false both before and
    // after.
    bool was = ActiveInHierarchy();
    active_ = active;
    world_->ActivationChanged(*this, was);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    world_->OnComponentAdded(*c);
    return c;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    World* world = World::Current();
    return world ? world->Find(nameOrPath) : nullptr;
}

}  // namespace engine
