/*
 * Keeps the tree of transforms and works out world placement from local values. A transform is
 * listed either among its parent's children or, without a parent, among the World's roots, and
 * SetParent moves it from one list to the other. Changes of local values or of parent go through
 * Moved, after which the next LocalToWorldMatrix recomputes the matrix along the chain of parents.
 * The setters that take world values convert them into the parent's space and store just the local
 * result.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// The walk starts at this transform, so it counts as its own child; SetParent relies on that to
// refuse a transform as its own parent.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == ancestor) return true;
    }
    return false;
}

void Transform::Moved() { GetGameObject()->GetWorld().TransformsChanged(); }

// Leaves the transform in no list, neither children nor roots. The caller must list it again, as
// SetParent does, or delete the object, as World::DestroyNow does.
void Transform::Detach() {
    World& world = GetGameObject()->GetWorld();
    world.TransformsChanged();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
    } else {
        world.RemoveRoot(*GetGameObject());
    }
}

void Transform::SetParent(Transform* parent, Placement placement) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    GameObject& go = *GetGameObject();
    // The activity and the world matrix both depend on the old parents, so they are read before
    // Detach cuts the link.
    bool wasActive = go.ActiveInHierarchy();
    glm::mat4 world = LocalToWorldMatrix();
    Detach();
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
    } else {
        go.GetWorld().roots_.push_back(&go);
    }
    Moved();
    if (placement == Placement::KeepWorld) SetWorldMatrix(world);
    // Runs last because it may call Awake, OnEnable or OnDisable, and those hooks should find the
    // new parent and a restored world placement.
    go.GetWorld().ActivationChanged(go, wasActive);
}

void Transform::SetParent(Transform* parent, const Transform& templateTransform) {
    // KeepLocal saves working out a position and scale that are overwritten next. The rotation
    // stays as it was.
    SetParent(parent, Placement::KeepLocal);
    localPosition_ = templateTransform.localPosition_;
    localScale_ = templateTransform.localScale_;
    Moved();
}

size_t Transform::SiblingIndex() const {
    if (!parent_) {
        const auto& roots = GetGameObject()->GetWorld().Roots();
        auto it = std::find(roots.begin(), roots.end(), GetGameObject());
        return static_cast<size_t>(it - roots.begin());
    }
    const auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return static_cast<size_t>(it - siblings.begin());
}

// The index counts places after this transform has been taken out, and is clamped to the end. With
// children A, B, C, moving A to 1 gives B, A, C; moving it to 10 gives B, C, A.
void Transform::SetSiblingIndex(size_t index) {
    if (!parent_) {
        auto& roots = GetGameObject()->GetWorld().roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), GetGameObject()), roots.end());
        roots.insert(roots.begin() + static_cast<std::ptrdiff_t>(std::min(index, roots.size())), GetGameObject());
        return;
    }
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    Moved();
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), this);
}

// The cast of -1 gives the largest size_t, which SetSiblingIndex clamps to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<size_t>(-1)); }

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so "a//b" and "/a/b/" both mean "a/b". A path without any name
        // leaves current at this transform and yields null.
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* child : current->children_) {
            if (child->GetGameObject()->Name() == part) {
                next = child;
                // The first child with the name is taken for good: if two are called "a" and just
                // the second has a "b", "a/b" finds nothing.
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

Transform* Transform::FindInDescendants(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (Transform* child : children_) {
        if (child->GetGameObject()->Name() == name) return child;
        if (Transform* found = child->FindInDescendants(name)) return found;
    }
    return nullptr;
}

glm::vec3 Transform::LocalEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    const glm::quat local(glm::radians(degrees));
    if (local == localRotation_) return;
    localRotation_ = local;
    Moved();
}

// A point is scaled first, then rotated, then moved: with scale 2, no rotation and position
// (5,0,0), the point (1,0,0) lands at (7,0,0).
glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    const uint64_t epoch = GetGameObject()->GetWorld().TransformEpoch();
    // The recursion stops at the nearest ancestor whose matrix already carries the current epoch.
    if (worldEpoch_ != epoch) {
        world_ = parent_ ? parent_->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
        worldEpoch_ = epoch;
    }
    return world_;
}

void Transform::SetWorldMatrix(const glm::mat4& world) {
    glm::mat4 local = parent_ ? glm::inverse(parent_->LocalToWorldMatrix()) * world : world;
    localPosition_ = glm::vec3(local[3]);
    // The length of each basis column is its axis scale and the remaining direction is the
    // rotation: a first column of (0,3,0) gives scale.x 3 and the direction (0,1,0).
    glm::vec3 scale(glm::length(glm::vec3(local[0])), glm::length(glm::vec3(local[1])),
                    glm::length(glm::vec3(local[2])));
    localScale_ = scale;
    // An axis scaled to zero is divided by 1 instead, which avoids a division by zero.
    glm::mat3 rot(glm::vec3(local[0]) / (scale.x != 0 ? scale.x : 1.f),
                  glm::vec3(local[1]) / (scale.y != 0 ? scale.y : 1.f),
                  glm::vec3(local[2]) / (scale.z != 0 ? scale.z : 1.f));
    localRotation_ = glm::normalize(glm::quat_cast(rot));
    Moved();
}

glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorldMatrix()[3]); }

void Transform::SetPosition(const glm::vec3& world) {
    const glm::vec3 local =
        parent_ ? glm::vec3(glm::inverse(parent_->LocalToWorldMatrix()) * glm::vec4(world, 1.f)) : world;
    if (local == localPosition_) return;
    localPosition_ = local;
    Moved();
}

// Multiplies the rotations themselves instead of taking them out of the world matrix, so scales
// along the chain do not disturb the result.
glm::quat Transform::Rotation() const {
    glm::quat q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

void Transform::SetRotation(const glm::quat& world) {
    const glm::quat local = parent_ ? glm::inverse(parent_->Rotation()) * world : world;
    if (local == localRotation_) return;
    localRotation_ = local;
    Moved();
}

// Multiplies axis by axis and ignores rotations, so below a rotated parent with uneven scale the
// result is an approximation.
glm::vec3 Transform::LossyScale() const {
    glm::vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.f));
}

}  // namespace engine
