#pragma once
// The scene: owns every GameObject, runs the frame loop and the routines, loads
// scenes, keeps persistent objects across loads.
//
// One frame, World::Tick(realStep):
//   1. clocks advance; the input frame begins and the backend's events are read
//   2. a pending scene load happens (non-persistent objects are destroyed first)
//   3. Start of components that have not started
//   4. Update
//   5. routines
//   6. LateUpdate
//   7. the AfterLateUpdate signal (services that deliver results on the main thread)
//   8. destruction of what Destroy marked during the frame
//   9. drawing through the backend
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Signal.h"

namespace engine {

namespace content {
class Content;
}
namespace render {
class Backend;
}

namespace detail {
struct RoutineTask {
    uint64_t id = 0;
    std::string name;
    Component* owner = nullptr;
    Ptr<Component> ownerRef;
    Routine root;
    std::coroutine_handle<> resumePoint;
    RoutineWait wait;
    uint64_t suspendedFrame = 0;
    bool running = false;
    bool stopped = false;
};
}  // namespace detail

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of the running process (the last one constructed and not yet destroyed).
    static World* Current();

    void SetContent(content::Content* content) { content_ = content; }
    content::Content* GetContent() const { return content_; }
    void SetBackend(render::Backend* backend) {
        backend_ = backend;
        shownSignature_ = 0;
    }
    // Whether the last Tick drew a frame: false when the picture on screen did not change and
    // no input came, so the loop may wait for events (Backend::WaitForEvents) before the next.
    bool LastFrameDrawn() const { return lastFrameDrawn_; }
    render::Backend* GetBackend() const { return backend_; }

    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);

    // Marks the object (a GameObject with its subtree, or one component) for
    // destruction at the end of the frame.
    void Destroy(Object* object);
    // Destroys at once. For engine code that must not wait for the frame end.
    void DestroyImmediate(GameObject* object);
    // The object's top-level ancestor survives scene loads.
    void DontDestroyOnLoad(GameObject* object);

    // Loads the scene at the start of the next frame. Unknown names are logged and ignored.
    void LoadScene(std::string name);
    const std::string& SceneName() const { return sceneName_; }
    bool IsSceneLoadPending() const { return !pendingScene_.empty(); }
    Signal<const std::string&> SceneLoaded;

    const std::vector<GameObject*>& Roots() const { return roots_; }
    // A number no other world of this process had: a later world may take an earlier one's
    // address and reach the same counts below, and what was kept for one must not pass for it.
    uint64_t Serial() const { return serial_; }
    // Counts the changes of any transform's placement or parent in this world: a transform's
    // kept world matrix holds while the count it was computed at stands.
    uint64_t TransformEpoch() const { return transformEpoch_; }
    void TransformsChanged() { ++transformEpoch_; }
    // Counts the changes of what a hit test reads besides the transforms: objects made active or
    // inactive, components added, enabled, disabled or destroyed, and the interface's setters of
    // sizes, depths and clips. A hit test under a pointer that stood still holds while both
    // counts and the picture on screen stand.
    uint64_t LayoutEpoch() const { return layoutEpoch_; }
    void LayoutChanged() { ++layoutEpoch_; }
    // The signature of the picture drawn last (frame::Signature), 0 before the first.
    uint64_t ShownSignature() const { return shownSignature_; }
    GameObject* Find(std::string_view nameOrPath) const;

    void Tick(double realStep);
    // Calls OnApplicationQuit on every component, once.
    void Quit();
    // Destroys every object, persistent ones too.
    void Clear();

    Signal<> AfterLateUpdate;

    // Routines (used by Component).
    RoutineHandle StartRoutine(Component& owner, std::string name, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutines(const Component& owner, std::string_view name);
    void StopRoutines(const Component& owner);
    bool IsRoutineRunning(RoutineHandle handle) const;
    size_t RunningRoutineCount() const;

    // Engine internals used by GameObject.
    void OnComponentAdded(Component& component);
    void ActivationChanged(GameObject& root, bool wasActive);
    void ComponentEnabledChanged(Component& component);
    // While a tree is being built (Instantiate), Awake and OnEnable wait.
    // Objects built while suspended are awoken when the outermost build resumes.
    void SuspendAwake() { ++awakeSuspended_; }
    void ResumeAwake(const std::vector<GameObject*>& roots);

private:
    friend class GameObject;
    friend class Transform;
    void CallHook(Component& c, void (Component::*hook)(), const char* hookName);
    void AwakeAndEnable(GameObject& go);
    void DisableTree(GameObject& go);
    void DestroyNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void RemoveRoot(GameObject& go);
    void RunStarts();
    void RunRoutines();
    void SweepRoutines();
    void FinishTask(detail::RoutineTask& task);
    void ResumeTask(detail::RoutineTask& task);
    void ProcessSceneLoad();
    void ProcessDestroys();

    static World* current_;
    World* previous_ = nullptr;
    content::Content* content_ = nullptr;
    render::Backend* backend_ = nullptr;
    uint64_t shownSignature_ = 0;  // the picture on screen (frame::Signature), 0 for none
    render::DrawList frameList_;   // refilled every frame, its commands keeping their buffers
    bool lastFrameDrawn_ = false;
    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    uint64_t serial_;
    bool trimAfterFrame_ = false;
    uint64_t transformEpoch_ = 1;
    uint64_t layoutEpoch_ = 1;
    uint64_t startsCheckedAt_ = 0;  // the layout count at the last pass that looked for components to start
    std::vector<Ptr<Component>> components_;  // creation order; drives Start/Update/LateUpdate
    std::vector<Ptr<Object>> pendingDestroy_;
    bool componentsDirty_ = false;
    std::vector<std::unique_ptr<detail::RoutineTask>> tasks_;
    uint64_t nextRoutineId_ = 1;
    std::string sceneName_;
    std::string pendingScene_;
    int awakeSuspended_ = 0;
    std::vector<Ptr<GameObject>> awaitingAwake_;
    bool quitCalled_ = false;
};

// Shorthands on the current world.
void Destroy(Object* object);
inline void Destroy(Object& object) { Destroy(&object); }
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
