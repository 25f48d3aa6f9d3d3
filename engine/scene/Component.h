#pragma once
// A behaviour attached to a GameObject. The World calls its hooks in engine order:
//   Awake        once, when the component is created on an active object (or when its
//                object first becomes active); inside Instantiate, after the whole tree
//                has been built and deserialised
//   OnEnable     each time it becomes active and enabled
//   Start        once, before its first Update
//   Update, LateUpdate    every frame while active and enabled
//   OnDisable    each time it stops being active and enabled
//   OnDestroy    once, when it is destroyed (if it was awoken)
//   OnApplicationQuit     when the application quits
// A hook that throws is logged and the frame goes on.
#include <string>
#include <string_view>

#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
namespace content {
class Fields;
}

class Component : public Object {
public:
    ~Component() override;

    GameObject* GetGameObject() const { return gameObject_; }
    Transform& GetTransform() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // The registered type name (content files name components by it).
    virtual std::string_view TypeName() const { return "Component"; }

    // Reads serialised fields from content. Called before Awake.
    virtual void Deserialize(content::Fields& fields);

    RoutineHandle StartRoutine(Routine routine);
    RoutineHandle StartRoutine(std::string name, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not since
};

}  // namespace engine

// Gives a component class its type name. Registration for content is separate
// (ENGINE_COMPONENT in engine/content/ComponentRegistry.h).
#define ENGINE_TYPE_NAME(Type) \
    std::string_view TypeName() const override { return #Type; }
