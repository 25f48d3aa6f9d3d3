#pragma once
// An object of the scene: a name, an active flag, a layer, a Transform and its
// components. Created through the World (or by Instantiate); destroyed with
// engine::Destroy (at the end of the frame).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/FastCast.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace engine {

class World;

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    // Runs OnEnable/OnDisable (and a pending Awake) on the affected subtree.
    void SetActive(bool active);

    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    Transform& GetTransform() const { return *transform_; }
    World& GetWorld() const { return *world_; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = FastCast<T>(c.get()); t && !c->IsDestroyPending()) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = FastCast<T>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
        }
        return out;
    }
    // Components of a type on this object and below it, depth first.
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(*this, includeInactive, out);
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
            if (T* found = t->GetGameObject()->GetComponent<T>()) return found;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // The first active object of the current world with this name, or with this
    // path of names ("Root/Child/Leaf"); null when there is none.
    static GameObject* Find(std::string_view nameOrPath);

private:
    friend class World;
    GameObject(World& world, std::string name);

    template <typename T>
    static void CollectInChildren(const GameObject& go, bool includeInactive, std::vector<T*>& out) {
        if (!includeInactive && !go.ActiveInHierarchy()) return;
        for (const auto& c : go.components_) {
            if (auto* t = FastCast<T>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
        }
        for (Transform* child : go.GetTransform().Children()) {
            CollectInChildren<T>(*child->GetGameObject(), includeInactive, out);
        }
    }

    World* world_;
    std::string name_;
    bool active_ = true;
    bool persistent_ = false;
    int layer_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
