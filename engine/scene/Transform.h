#pragma once
// Placement of a GameObject: local position, rotation and scale relative to the
// parent, and the ordered list of children.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Component.h"

namespace engine {

// How SetParent treats the object's placement.
enum class Placement {
    KeepWorld,  // the world position, rotation and scale stay; the local values change
    KeepLocal,  // the local position, rotation and scale stay; the world placement changes
};

class Transform final : public Component {
public:
    ENGINE_TYPE_NAME(Transform)

    Transform* Parent() const { return parent_; }
    Transform* Root();
    size_t ChildCount() const { return children_.size(); }
    Transform* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<Transform*>& Children() const { return children_; }
    bool IsChildOf(const Transform* ancestor) const;

    // Moves under parent (null: to the top of the scene), as the last child.
    void SetParent(Transform* parent, Placement placement = Placement::KeepWorld);
    // Moves under parent taking the template's local position and scale.
    void SetParent(Transform* parent, const Transform& templateTransform);

    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // A child by path of names separated by "/" below this one, inactive objects included.
    Transform* Find(std::string_view path) const;
    // Depth-first search by name below this one, inactive objects included: for each
    // child in order, the child itself when its name matches, else its own subtree.
    Transform* FindInDescendants(std::string_view name) const;

    const glm::vec3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p) {
        // Set to what it was, nothing moved: the world's kept matrices and hit tests hold.
        if (p == localPosition_) return;
        localPosition_ = p;
        Moved();
    }
    const glm::quat& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q) {
        if (q == localRotation_) return;
        localRotation_ = q;
        Moved();
    }
    glm::vec3 LocalEulerAngles() const;  // degrees
    void SetLocalEulerAngles(const glm::vec3& degrees);
    const glm::vec3& LocalScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s) {
        if (s == localScale_) return;
        localScale_ = s;
        Moved();
    }

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 LossyScale() const;

    glm::mat4 LocalMatrix() const;
    // Kept until a transform of the world moves or changes parent: a frame reads each widget's
    // matrix several times, and its ancestors' once each.
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

private:
    friend class GameObject;
    friend class World;
    void Detach();
    void SetWorldMatrix(const glm::mat4& world);
    // Every kept world matrix of the world is stale after this.
    void Moved();

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    mutable glm::mat4 world_{1.f};
    mutable uint64_t worldEpoch_ = 0;  // the world's count world_ was computed at; 0: never
};

}  // namespace engine
