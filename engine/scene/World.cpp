/*
 * Owns the game objects, calls their components' hooks, runs routines and drives the frame. Tick
 * sets the order: clocks and input, a waiting scene load, Start, Update, routines, LateUpdate,
 * queued destroys, drawing. Hooks may add or destroy things in the middle of a pass, so the frame
 * passes go by index up to a count taken beforehand, and emptied entries are swept later. Awake,
 * OnEnable, OnDisable, Start and OnDestroy each have a component flag that is changed before the
 * call, so re-entry does not repeat them. Layout changes raise layoutEpoch_, which tells RunStarts
 * and ActiveMemo to look again.
 */
#include "engine/scene/World.h"

#include <atomic>
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/content/Content.h"
#include "engine/input/Input.h"
#include "engine/frame/Frame.h"
#include "engine/render/Backend.h"
#include "engine/scene/Time.h"
#include "engine/system/Log.h"

namespace engine {

World* World::current_ = nullptr;

namespace {

// Whether objects are active in the hierarchy, remembered while the world's layout count
// stands: every change of an object's own flag or of its parent counts there, so the Update and
// LateUpdate passes need not walk each component's parents up to the root again. A world is told
// by its serial, since a later one may take an earlier one's address, objects and counts.
class ActiveMemo {
public:
    bool Active(const World& world, const GameObject& go) {
        if (world_ != world.Serial() || epoch_ != world.LayoutEpoch()) {
            slots_.fill({});
            world_ = world.Serial();
            epoch_ = world.LayoutEpoch();
        }
        // Each address has one possible slot, and objects that share it simply overwrite each
        // other, which costs a new walk but gives no wrong answer. Address 0x1000 shifted by 4 is
        // 256, so it uses slot 256.
        Slot& slot = slots_[(reinterpret_cast<uintptr_t>(&go) >> 4) % slots_.size()];
        if (slot.object == &go) return slot.active;
        const Transform* parent = go.GetTransform().Parent();
        const bool active = go.ActiveSelf() && (!parent || Active(world, *parent->GetGameObject()));
        // Stored after the recursion, since an ancestor may have used the same slot in the
        // meantime.
        slot = {&go, active};
        return active;
    }

private:
    struct Slot {
        const GameObject* object = nullptr;
        bool active = false;
    };
    std::array<Slot, 1021> slots_{};
    uint64_t world_ = 0;  // World::Serial
    uint64_t epoch_ = 0;
};

ActiveMemo gActive;

}  // namespace

// Worlds form a stack through previous_: the newest is current, and its destructor hands the place
// back. Serials start at 1, so the 0 in a fresh ActiveMemo matches no world.
World::World() : previous_(current_) {
    static std::atomic<uint64_t> worlds{0};
    serial_ = ++worlds;
    current_ = this;
}

World::~World() {
    // Clear runs while this world can still be the current one, so OnDestroy hooks that use the
    // free functions reach it.
    Clear();
    if (current_ == this) current_ = previous_;
}

World* World::Current() { return current_; }

GameObject* World::CreateGameObject(std::string name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* go = owned.get();
    // objects_ is the owner; the child lists, roots_ and the returned pointer are plain pointers
    // that end with the entry here.
    objects_.emplace(go, std::move(owned));
    if (parent) {
        go->transform_->parent_ = &parent->GetTransform();
        parent->GetTransform().children_.push_back(go->transform_);
        TransformsChanged();
    } else {
        roots_.push_back(go);
    }
    return go;
}

// Exceptions end here as log lines, so one failing hook does not keep the remaining components
// from being called. The flags set before the call stay set.
void World::CallHook(Component& c, void (Component::*hook)(), const char* hookName) {
    try {
        (c.*hook)();
    } catch (const std::exception& e) {
        log::Error(std::string(c.TypeName()) + "." + hookName + " on '" + c.GetGameObject()->Name() +
                   "' threw: " + e.what());
    } catch (...) {
        log::Error(std::string(c.TypeName()) + "." + hookName + " on '" + c.GetGameObject()->Name() +
                   "' threw an unknown exception");
    }
}

void World::OnComponentAdded(Component& c) {
    ++layoutEpoch_;
    components_.emplace_back(&c);
    GameObject& go = *c.GetGameObject();
    // A component added while its object is inactive or awakening is suspended gets its Awake
    // later, from AwakeAndEnable.
    if (awakeSuspended_ > 0 || !go.ActiveInHierarchy()) return;
    c.awoken_ = true;
    CallHook(c, &Component::Awake, "Awake");
    // Checked afresh because Awake may have disabled or destroyed the component, deactivated its
    // object, or already caused OnEnable.
    if (c.enabled_ && !c.enableCalled_ && !c.IsDestroyPending() && go.ActiveInHierarchy()) {
        c.enableCalled_ = true;
        CallHook(c, &Component::OnEnable, "OnEnable");
    }
}

// Wakes a subtree from the top down: an object's components in order, then its children.
// Components already awoken get just the OnEnable they lack, so it also serves objects that are
// activated again.
void World::AwakeAndEnable(GameObject& go) {
    ++layoutEpoch_;
    // Index loops: hooks may add components or children.
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (c.IsDestroyPending()) continue;
        if (!c.awoken_) {
            c.awoken_ = true;
            CallHook(c, &Component::Awake, "Awake");
        }
        if (c.enabled_ && !c.enableCalled_ && go.ActiveInHierarchy()) {
            c.enableCalled_ = true;
            CallHook(c, &Component::OnEnable, "OnEnable");
        }
    }
    auto& children = go.GetTransform().children_;
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject& child = *children[i]->GetGameObject();
        // A child switched off by its own flag is skipped with its whole subtree; it is woken when
        // its flag is turned on.
        if (child.active_) AwakeAndEnable(child);
    }
}

void World::DisableTree(GameObject& go) {
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (c.enableCalled_) {
            c.enableCalled_ = false;
            CallHook(c, &Component::OnDisable, "OnDisable");
        }
        // Routines stop even for a component that is not enabled, since they depend on the object
        // being active.
        StopRoutines(c);
    }
    auto& children = go.GetTransform().children_;
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject& child = *children[i]->GetGameObject();
        // Children inactive by their own flag were not active before either, so there is nothing
        // to disable below them.
        if (child.active_) DisableTree(child);
    }
}

// The caller reads wasActive before making its change. Hooks run only when the answer differs, so
// moving an object between two active parents calls none.
void World::ActivationChanged(GameObject& root, bool wasActive) {
    ++layoutEpoch_;
    bool now = root.ActiveInHierarchy();
    if (now == wasActive) return;
    if (now) {
        if (awakeSuspended_ == 0) AwakeAndEnable(root);
    } else {
        DisableTree(root);
    }
}

void World::ComponentEnabledChanged(Component& c) {
    ++layoutEpoch_;
    GameObject& go = *c.GetGameObject();
    // Until the object is active and the component awoken, the enabled flag is merely stored;
    // AwakeAndEnable acts on it later.
    if (!go.ActiveInHierarchy() || !c.awoken_) return;
    if (c.enabled_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        CallHook(c, &Component::OnEnable, "OnEnable");
    } else if (!c.enabled_ && c.enableCalled_) {
        // Disabling a component this way leaves its routines running, unlike deactivating its
        // object.
        c.enableCalled_ = false;
        CallHook(c, &Component::OnDisable, "OnDisable");
    }
}

// Suspensions nest, and the roots wait for the outermost one to end. With a count of 2, the inner
// call lowers it to 1 and just stores its roots; the outer call reaches 0 and wakes both sets.
void World::ResumeAwake(const std::vector<GameObject*>& roots) {
    for (GameObject* r : roots) awaitingAwake_.emplace_back(r);
    if (awakeSuspended_ > 0) --awakeSuspended_;
    if (awakeSuspended_ > 0) return;
    // The list is moved out first, because a hook may suspend and resume again and so add to
    // awaitingAwake_ during the loop.
    auto ready = std::move(awaitingAwake_);
    awaitingAwake_.clear();
    for (auto& r : ready) {
        if (GameObject* go = r.Get(); go && !go->IsDestroyPending() && go->ActiveInHierarchy()) AwakeAndEnable(*go);
    }
}

// Marks now and deletes later, in ProcessDestroys, so code still running on the object this frame
// keeps a live pointer. Null or already pending objects are ignored.
void World::Destroy(Object* object) {
    ++layoutEpoch_;
    if (!object || object->IsDestroyPending()) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        // The subtree reads as pending at once, so lookups skip it for the rest of the frame.
        std::vector<GameObject*> stack{go};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            g->MarkDestroyPending();
            for (Transform* child : g->GetTransform().children_) stack.push_back(child->GetGameObject());
        }
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        // A Transform is a Component too, so it has to be turned away before the general case
        // marks it.
        if (dynamic_cast<Transform*>(c)) {
            log::Error("World.Destroy: a Transform cannot be destroyed; destroy its GameObject");
            return;
        }
        c->MarkDestroyPending();
    } else {
        return;
    }
    // For a GameObject just the top one is queued; DestroyNow gathers the subtree again when its
    // turn comes.
    pendingDestroy_.emplace_back(object);
}

void World::DestroyImmediate(GameObject* go) {
    if (go) DestroyNow(*go);
}

// Works in passes over the whole subtree: mark, OnDisable, OnDestroy, and only then delete. A hook
// can therefore still reach the other objects of the subtree.
void World::DestroyNow(GameObject& go) {
    ++layoutEpoch_;
    std::vector<GameObject*> subtree{&go};
    // The list grows while it is read, which puts each parent before its children; the deletion
    // below relies on that by going backwards.
    for (size_t i = 0; i < subtree.size(); ++i) {
        for (Transform* child : subtree[i]->GetTransform().children_) subtree.push_back(child->GetGameObject());
    }
    for (GameObject* g : subtree) g->MarkDestroyPending();
    for (GameObject* g : subtree) {
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            if (c.enableCalled_) {
                c.enableCalled_ = false;
                CallHook(c, &Component::OnDisable, "OnDisable");
            }
            StopRoutines(c);
        }
    }
    for (GameObject* g : subtree) {
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            c.MarkDestroyPending();
            // A component that was not awoken gets no OnDestroy, which keeps the two hooks paired.
            if (c.awoken_) {
                c.awoken_ = false;
                CallHook(c, &Component::OnDestroy, "OnDestroy");
            }
        }
    }
    go.GetTransform().Detach();
    // The entries in components_ are left in place, because a pass in Tick may be indexing that
    // list; ProcessDestroys sweeps them.
    componentsDirty_ = true;
    // Children first, so no object outlives its parent.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) objects_.erase(*it);
}

void World::DestroyComponentNow(Component& c) {
    ++layoutEpoch_;
    GameObject& go = *c.GetGameObject();
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        CallHook(c, &Component::OnDisable, "OnDisable");
    }
    StopRoutines(c);
    if (c.awoken_) {
        c.awoken_ = false;
        CallHook(c, &Component::OnDestroy, "OnDestroy");
    }
    auto& list = go.components_;
    // Erasing the owning pointer deletes the component, so c must not be used after this line.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }), list.end());
    componentsDirty_ = true;
}

void World::RemoveRoot(GameObject& go) { roots_.erase(std::remove(roots_.begin(), roots_.end(), &go), roots_.end()); }

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // The mark goes on the root because a scene load looks just at roots; the whole tree around
    // the object survives with it.
    go->GetTransform().Root()->GetGameObject()->persistent_ = true;
}

// Only notes the name; the load happens early in the next Tick, so the calling hook's objects
// outlive the call. A later call before then replaces the name.
void World::LoadScene(std::string name) {
    if (content_ && !content_->HasScene(name)) {
        log::Error("World.LoadScene: no scene named '" + name + "'");
        return;
    }
    pendingScene_ = std::move(name);
}

GameObject* World::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    std::string_view path = nameOrPath;
    if (path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    if (slash != std::string_view::npos) {
        std::string_view rootName = path.substr(0, slash);
        for (GameObject* root : roots_) {
            if (root->Name() != rootName || !root->ActiveSelf() || root->IsDestroyPending()) continue;
            // Several roots may share a name, so a failed path moves on to the next one. For
            // "Canvas/Panel/Button" each active root "Canvas" is asked for "Panel/Button".
            Transform* t = root->GetTransform().Find(path.substr(slash + 1));
            if (t && t->GetGameObject()->ActiveInHierarchy() && !t->GetGameObject()->IsDestroyPending())
                return t->GetGameObject();
        }
        return nullptr;
    }
    // Roots and children are pushed in reverse so that the first is popped first: the search goes
    // depth-first in sibling order. Skipping an inactive object skips all below it.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (!g->ActiveSelf() || g->IsDestroyPending()) continue;
        if (g->Name() == path) return g;
        const auto& children = g->GetTransform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back((*it)->GetGameObject());
    }
    return nullptr;
}

void World::RunStarts() {
    // A component becomes ready to start only by being added, awoken, enabled or activated,
    // each of which counts as a change of the layout: with none since the last pass, every
    // component that could start has started.
    if (startsCheckedAt_ == layoutEpoch_) return;
    // Noted before the hooks run, so a change made by a Start hook is seen as new by the next
    // call.
    startsCheckedAt_ = layoutEpoch_;
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i].Get();
        if (!c || c->started_ || !c->awoken_ || !c->IsActiveAndEnabled()) continue;
        c->started_ = true;
        CallHook(*c, &Component::Start, "Start");
    }
}

void World::ProcessSceneLoad() {
    // The request is taken out before the hooks of the load run, so a LoadScene call from one of
    // them is kept for the next frame.
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    if (!content_) {
        log::Error("World.LoadScene: no content to load '" + name + "' from");
        return;
    }
    // A copy, since DestroyNow removes entries from roots_.
    auto roots = roots_;
    for (GameObject* root : roots) {
        if (!root->persistent_ && objects_.count(root)) DestroyNow(*root);
    }
    // What the scene left behind kept for its pictures and objects goes with it.
    if (backend_) backend_->ReleaseCaches();
    content_->ReleaseUnusedTemplates();
    sceneName_ = name;
    content_->InstantiateScene(name, *this);
    trimAfterFrame_ = true;
    // Emitted last, when the old scene's objects are gone and the new scene has been instantiated.
    SceneLoaded.Emit(sceneName_);
}

void World::ProcessDestroys() {
    // Destroy may be called by the hooks that run here; loop until nothing is left.
    while (!pendingDestroy_.empty()) {
        // Each round works on its own batch, so hooks can queue more without disturbing the loop.
        auto pending = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& p : pending) {
            Object* obj = p.Get();
            // The pointer is empty when an earlier entry took the object along, as when a parent
            // and its child were both queued.
            if (!obj) continue;
            if (auto* go = dynamic_cast<GameObject*>(obj)) {
                DestroyNow(*go);
            } else if (auto* c = dynamic_cast<Component*>(obj)) {
                DestroyComponentNow(*c);
            }
        }
    }
    if (componentsDirty_) {
        std::erase_if(components_, [](const Ptr<Component>& p) { return !p; });
        componentsDirty_ = false;
    }
}

void World::Tick(double realStep) {
    Time::BeginFrame(realStep);
    if (backend_) backend_->PollEvents();
    Input::BeginFrame();
    if (!pendingScene_.empty()) ProcessSceneLoad();
    // Follows the scene load so that components of a new scene get Start before their first Update
    // in the same frame.
    RunStarts();
    // IsActiveAndEnabled, with the hierarchy's answer remembered.
    auto live = [this](const Component& c) {
        return c.started_ && c.enabled_ && c.gameObject_ && !c.IsDestroyPending() && gActive.Active(*this, *c.gameObject_);
    };
    // Components added during the pass lie beyond n and wait. Those destroyed leave an empty
    // entry, so the indices hold.
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i].Get();
        if (c && live(*c)) CallHook(*c, &Component::Update, "Update");
    }
    RunRoutines();
    n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i].Get();
        if (c && live(*c)) CallHook(*c, &Component::LateUpdate, "LateUpdate");
    }
    AfterLateUpdate.Emit();
    // Comes before drawing, so an object destroyed during this frame is not in its picture.
    ProcessDestroys();
    lastFrameDrawn_ = backend_ && frame::DrawFrame(*this, *backend_, shownSignature_, frameList_);
#if defined(__GLIBC__)
    // glibc keeps freed memory for later allocations. The scene that was left freed a lot, and
    // the first frame of the new one lets go of the last draw list and what only it held (its
    // meshes' vertices, atlases): by then the new scene has taken what it needs, and the rest
    // goes back to the system.
    if (trimAfterFrame_ && lastFrameDrawn_) {
        // The request stays set through frames that draw nothing and is met after the first one
        // drawn.
        trimAfterFrame_ = false;
        malloc_trim(0);
    }
#endif
}

void World::Quit() {
    if (quitCalled_) return;
    quitCalled_ = true;
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        // Called whether or not the component is active, enabled or awoken.
        if (Component* c = components_[i].Get()) CallHook(*c, &Component::OnApplicationQuit, "OnApplicationQuit");
    }
}

// Each DestroyNow takes its root off roots_, and testing the list again also catches roots that
// hooks create meanwhile.
void World::Clear() {
    while (!roots_.empty()) DestroyNow(*roots_.back());
    pendingDestroy_.clear();
    components_.clear();
    SweepRoutines();
}

// ---- routines ----

RoutineHandle World::StartRoutine(Component& owner, std::string name, Routine routine) {
    if (!routine.Valid()) return {};
    if (owner.IsDestroyPending() || !owner.GetGameObject()->ActiveInHierarchy()) {
        log::Warning("World.StartRoutine: '" + owner.GetGameObject()->Name() +
                     "' is inactive or destroyed; the routine does not start");
        return {};
    }
    auto task = std::make_unique<detail::RoutineTask>();
    task->id = nextRoutineId_++;
    task->name = std::move(name);
    task->owner = &owner;
    task->ownerRef = Ptr<Component>(&owner);
    task->root = std::move(routine);
    task->root.GetHandle().promise().task = task.get();
    task->resumePoint = task->root.GetHandle();
    detail::RoutineTask* raw = task.get();
    // Tasks are held by pointer, so the list may grow while a routine runs without moving its
    // task.
    tasks_.push_back(std::move(task));
    RoutineHandle handle{raw->id};
    // The routine runs at once up to its first wait. One that does not wait has already finished
    // when the handle is returned.
    ResumeTask(*raw);
    return handle;
}

void World::ResumeTask(detail::RoutineTask& task) {
    // The point is emptied before resuming, so it cannot be resumed twice; the next one has to be
    // set while the routine runs.
    auto point = std::exchange(task.resumePoint, {});
    if (!point) return;
    task.running = true;
    point.resume();
    task.running = false;
    // A coroutine cannot be destroyed while it executes. Stopping a running routine therefore just
    // sets stopped, and its frame is released here once control is back.
    if (task.stopped) {
        task.root = Routine();
    } else if (task.root.Done()) {
        FinishTask(task);
    }
}

void World::FinishTask(detail::RoutineTask& task) {
    // The exception lives in the promise, so it has to be logged before root is replaced and the
    // coroutine goes away.
    if (auto h = task.root.GetHandle(); h && h.promise().exception) {
        try {
            std::rethrow_exception(h.promise().exception);
        } catch (const std::exception& e) {
            log::Error("Routine '" + task.name + "' failed: " + e.what());
        } catch (...) {
            log::Error("Routine '" + task.name + "' failed with an unknown exception");
        }
    }
    task.stopped = true;
    task.root = Routine();
}

void World::RunRoutines() {
    // Routines started during the pass have already run their first stretch in StartRoutine, so
    // they are left for the next frame.
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        detail::RoutineTask& task = *tasks_[i];
        if (task.stopped || task.running) continue;
        if (!task.ownerRef) {
            task.stopped = true;
            task.root = Routine();
            continue;
        }
        // With a suspendedFrame of 10 the wait is not looked at in frame 10; frame 11 is the first
        // that can resume it.
        if (Time::FrameCount() <= task.suspendedFrame) continue;
        bool ready = false;
        try {
            switch (task.wait.kind) {
                case detail::WaitKind::None:
                case detail::WaitKind::NextFrame: ready = true; break;
                // The tolerance absorbs rounding in the summed clock: ten steps of 0.1 add up to
                // 0.9999999999999999, which still meets a wait until 1.
                case detail::WaitKind::GameSeconds: ready = Time::GameTime() + 1e-9 >= task.wait.until; break;
                case detail::WaitKind::RealSeconds: ready = Time::RealTime() + 1e-9 >= task.wait.until; break;
                case detail::WaitKind::Until: ready = task.wait.predicate(); break;
                case detail::WaitKind::While: ready = !task.wait.predicate(); break;
            }
        } catch (const std::exception& e) {
            log::Error("Routine '" + task.name + "' wait condition threw: " + e.what());
            task.stopped = true;
            task.root = Routine();
            continue;
        }
        if (ready) ResumeTask(task);
    }
    SweepRoutines();
}

void World::SweepRoutines() {
    // A stopped task that is still running is kept, because ResumeTask uses it after the coroutine
    // returns.
    std::erase_if(tasks_, [](const auto& t) { return t->stopped && !t->running; });
}

void World::StopRoutine(RoutineHandle handle) {
    for (auto& t : tasks_) {
        if (t->id != handle.id || t->stopped) continue;
        t->stopped = true;
        // A running routine, such as one stopping itself, is left for ResumeTask to release.
        if (!t->running) t->root = Routine();
    }
}

void World::StopRoutines(const Component& owner, std::string_view name) {
    for (auto& t : tasks_) {
        if (t->owner != &owner || t->stopped || t->name != name) continue;
        t->stopped = true;
        if (!t->running) t->root = Routine();
    }
}

void World::StopRoutines(const Component& owner) {
    for (auto& t : tasks_) {
        if (t->owner != &owner || t->stopped) continue;
        t->stopped = true;
        if (!t->running) t->root = Routine();
    }
}

// Finished tasks are swept, so an id that is not found reads the same as a stopped one.
bool World::IsRoutineRunning(RoutineHandle handle) const {
    for (const auto& t : tasks_) {
        if (t->id == handle.id) return !t->stopped;
    }
    return false;
}

size_t World::RunningRoutineCount() const {
    return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->stopped; }));
}

// Acts on the current world, and does nothing when there is none.
void Destroy(Object* object) {
    if (World* w = World::Current()) w->Destroy(object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (World* w = World::Current()) w->DontDestroyOnLoad(object);
}

}  // namespace engine
