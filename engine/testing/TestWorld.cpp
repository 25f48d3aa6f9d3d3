/*
 * Builds a world over a content folder and a headless or window backend, then drives it from test
 * code by injecting input and ticking frames. The pointer helpers share one path: Resolve finds
 * the object, ScreenPoint picks a point on it, and Reachable raycasts there before any input is
 * sent. Each gesture then injects one input change at a time and runs a frame after it. Time and
 * Input are static, so they are shared by the worlds of a process.
 */
#include "engine/testing/TestWorld.h"

#include <cstdlib>
#include <thread>


#include "engine/scene/Time.h"
#include "engine/system/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Widget.h"

namespace engine::testing {

std::filesystem::path SourceContentDir() {
#ifdef HEXTANKS_SOURCE_DIR
    return std::filesystem::path(HEXTANKS_SOURCE_DIR) / "content";
#else
    return std::filesystem::current_path() / "content";
#endif
}

TestWorld::TestWorld(std::filesystem::path contentRoot, double step)
    : TestWorld(std::move(contentRoot), std::nullopt, step) {}

TestWorld::TestWorld(std::filesystem::path contentRoot, std::optional<Window> window, double step) : step_(step) {
    // State left by an earlier world, such as a held key or a keyboard owner, would otherwise leak
    // into this one.
    Time::Reset();
    Input::InjectReleaseAll();
    Input::SetKeyboardOwner(nullptr);
    content_ = std::make_unique<content::Content>(contentRoot.empty() ? SourceContentDir() : contentRoot);
    std::error_code ec;
    // The error_code overload answers false instead of throwing when the check fails, so a folder
    // without project.json is accepted and simply not loaded.
    if (std::filesystem::exists(content_->Root() / "project.json", ec)) content_->LoadProject();
    if (window) {
        // The offscreen driver is taken only when asked for by name; it shows nothing and needs
        // no display, yet keeps SDL's window, event queue and renderer in the loop.
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        auto sdl = render::SdlBackend::Create({window->width, window->height, "test", false}, &windowError_);
        // The typed pointer is taken before the move, since backend_ keeps just the base class. It
        // does not own the backend.
        window_ = sdl.get();
        backend_ = std::move(sdl);
    }
    // Also reached when the window could not be opened, so backend_ is set either way;
    // WindowBackend() and WindowError() tell the cases apart.
    if (!backend_) backend_ = std::make_unique<render::HeadlessBackend>();
    world_ = std::make_unique<World>();
    world_->SetContent(content_.get());
    world_->SetBackend(backend_.get());
}

TestWorld::~TestWorld() { world_.reset(); }

void TestWorld::LoadScene(std::string_view name) {
    world_->LoadScene(std::string(name));
    RunFrames(1);
}

void TestWorld::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) world_->Tick(step_);
}

void TestWorld::RunFor(double seconds) {
    // The small slack keeps rounding from costing an extra frame: if thirty steps of 1/60 add up
    // to a hair under 0.5, the loop still ends there.
    double end = Time::RealTime() + seconds - 1e-9;
    while (Time::RealTime() < end) world_->Tick(step_);
}

// The predicate is asked before each tick, so a condition that already holds runs no frame. The
// last call covers the final tick: maxFrames 3 means at most three ticks and four checks.
bool TestWorld::RunUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        world_->Tick(step_);
    }
    return pred();
}

bool TestWorld::RunUntilRealTime(const std::function<bool()>& pred, std::chrono::milliseconds timeout,
                                 std::chrono::milliseconds pause) {
    // A steady clock, so that changes to the system time neither shorten nor stretch the timeout.
    // Unlike RunUntil, the loop ticks before it asks.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        world_->Tick(step_);
        if (pred()) return true;
        std::this_thread::sleep_for(pause);
    }
    return pred();
}

void TestWorld::PressKey(KeyCode key) {
    Input::InjectKey(key, true);
    RunFrames(1);
    Input::InjectKey(key, false);
}

void TestWorld::Touch(int finger, TouchPhase phase, glm::vec2 position) {
    switch (phase) {
        case TouchPhase::Began: Input::InjectTouchDown(finger, position); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: Input::InjectTouchMove(finger, position); break;
        case TouchPhase::Ended: Input::InjectTouchUp(finger, position); break;
        case TouchPhase::Canceled: Input::InjectTouchCancel(finger); break;
    }
}

GameObject* TestWorld::FindAny(std::string_view path) const {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    // For "HUD/Panel/Ok" the root name is "HUD" and "Panel/Ok" is searched below it; without a
    // slash the whole path is the root name. Roots that share a name are tried in turn until one
    // has the rest of the path.
    std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : world_->Roots()) {
        if (root->Name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->GetTransform().Find(path.substr(slash + 1))) return t->GetGameObject();
    }
    return nullptr;
}

namespace {
GameObject* Resolve(const TestWorld& tw, std::string_view path) {
    if (GameObject* go = tw.FindAny(path)) return go;
    return const_cast<TestWorld&>(tw).Find(path);
}

// True when both are the same object or one is an ancestor of the other. A hit on a button's label
// or on its parent thus counts as the button, while a sibling does not.
bool Related(GameObject* a, GameObject* b) {
    for (Transform* t = &a->GetTransform(); t; t = t->Parent()) {
        if (t->GetGameObject() == b) return true;
    }
    for (Transform* t = &b->GetTransform(); t; t = t->Parent()) {
        if (t->GetGameObject() == a) return true;
    }
    return false;
}
}  // namespace

std::optional<glm::vec2> TestWorld::ScreenPoint(std::string_view path) const {
    GameObject* go = Resolve(*this, path);
    if (!go) {
        log::Warning("TestWorld: no object '" + std::string(path) + "'");
        return std::nullopt;
    }
    if (auto* c = go->GetComponent<ui::Collider>()) return c->ScreenRect().Center();
    if (auto* w = go->GetComponent<ui::Widget>()) {
        // The layout is brought up to date first, so the centre reflects changes made since the
        // last frame.
        w->UpdateLayout();
        return w->ScreenRect().Center();
    }
    // With neither collider nor widget, the world position serves as the screen point, with z
    // dropped.
    glm::vec3 p = go->GetTransform().Position();
    return glm::vec2{p.x, p.y};
}

namespace {
// The point of an object when the pointer would reach it there.
std::optional<glm::vec2> Reachable(const TestWorld& tw, std::string_view path) {
    auto p = tw.ScreenPoint(path);
    // ScreenPoint has already logged the missing object, so no second warning is needed.
    if (!p) return p;
    GameObject* target = Resolve(tw, path);
    GameObject* hit = ui::EventSystem::Raycast(*p);
    if (!hit || !Related(hit, target)) {
        log::Warning("TestWorld: '" + std::string(path) + "' is not reachable by the pointer; " +
                     (hit ? "'" + hit->Name() + "' is on top" : std::string("nothing takes the pointer there")));
        return std::nullopt;
    }
    return p;
}
}  // namespace

bool TestWorld::Hover(std::string_view path) {
    auto p = Reachable(*this, path);
    if (!p) return false;
    MouseMove(*p);
    RunFrames(1);
    return true;
}

bool TestWorld::Click(std::string_view path) {
    auto p = Reachable(*this, path);
    if (!p) return false;
    MouseMove(*p);
    RunFrames(1);
    MouseButton(0, true);
    RunFrames(1);
    MouseButton(0, false);
    RunFrames(1);
    return true;
}

bool TestWorld::DoubleClick(std::string_view path) {
    auto p = Reachable(*this, path);
    if (!p) return false;
    MouseMove(*p);
    RunFrames(1);
    // Both clicks land on the same point, the second press two frames after the first.
    for (int i = 0; i < 2; ++i) {
        MouseButton(0, true);
        RunFrames(1);
        MouseButton(0, false);
        RunFrames(1);
    }
    return true;
}

bool TestWorld::Drag(std::string_view path, glm::vec2 delta, int steps) {
    auto p = Reachable(*this, path);
    if (!p) return false;
    // At least one step, which also keeps the division below from being by zero.
    steps = steps < 1 ? 1 : steps;
    MouseMove(*p);
    RunFrames(1);
    MouseButton(0, true);
    RunFrames(1);
    for (int i = 1; i <= steps; ++i) {
        // Each point is measured from the start, so rounding does not build up. A delta of 100 in
        // 5 steps gives 20, 40, 60, 80 and 100, and the last step lands on the full delta.
        MouseMove(*p + delta * (static_cast<float>(i) / static_cast<float>(steps)));
        RunFrames(1);
    }
    MouseButton(0, false);
    RunFrames(1);
    return true;
}

bool TestWorld::Scroll(std::string_view path, float wheel) {
    auto p = Reachable(*this, path);
    if (!p) return false;
    MouseMove(*p);
    // The pointer gets its own frame to settle over the object before the wheel moves.
    RunFrames(1);
    Input::InjectScroll({0.f, wheel});
    RunFrames(1);
    return true;
}

bool TestWorld::Tap(std::string_view path, int finger) {
    auto p = Reachable(*this, path);
    if (!p) return false;
    Input::InjectTouchDown(finger, *p);
    RunFrames(1);
    Input::InjectTouchUp(finger, *p);
    RunFrames(2);
    return true;
}

}  // namespace engine::testing
