/*
 * Holds window requests until the screen is free and then hands one at a time to its window.
 * Requests enter through AddWindow, and Update picks one, looks up its window in the registration
 * table and shows it. The queue, the table and the scene-load flag are static, so they outlive
 * scenes; OnSceneChanged drops what belongs to the old one.
 */
#include "core/WindowsQueue.h"

#include "core/ClientEvents.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/WindowBase.h"

std::vector<WindowInfoRef> WindowsQueue::windowsQueue;
// Starts true, so Update shows nothing until the flag is cleared for the first time.
bool WindowsQueue::waitingForSceneLoadComplete = true;

std::map<WindowType, WindowsQueue::Singleton>& WindowsQueue::singletons() {
    // Built on first use because window classes register from namespace-scope initializers, which
    // may run before this source file's own statics are ready.
    static std::map<WindowType, Singleton> table;
    return table;
}

void WindowsQueue::RegisterSingleton(WindowType type, Singleton singleton) {
    singletons()[type] = std::move(singleton);
}

bool WindowsQueue::HasWindowClass(WindowType type) {
    const int v = static_cast<int>(type);
    return v >= static_cast<int>(WindowType::Confirm) && v <= static_cast<int>(WindowType::TankOffer) &&
           type != WindowType::TankInfo;
}

bool WindowsQueue::IsUsable(const WindowInfoParams& request) {
    // A request marked to wait for the tutorial's end (the special offers) never covers its steps.
    if (request.CheckFlag(WindowInfoFlags::WaitTutorialEnd) && ClientQueries::IsTutorial()) return false;
    return SceneManager::IsUsableWindowFlags(request.sceneFlags);
}

void WindowsQueue::AddWindow(const WindowInfoRef& request) {
    if (!request) return;
    // From priority 1000 up, a request doesn't wait for the player to close what is open.
    if (request->priorityLvl >= 1000) WindowBase::CloseOtherWindows(request, false);
    // Runs before the push, so a new request that has ShowAloneOnly itself isn't removed by its
    // own arrival.
    RemoveWindow(WindowShowFlags::ShowAloneOnly);
    windowsQueue.push_back(request);
}

void WindowsQueue::Update() {
    SceneManager* manager = SceneManager::Instance.Get();
    if (!manager) {
        Log::warning("WindowsQueue.Update() SceneManager.Instance == null");
        return;
    }
    if (manager->IsOpenWindow() || windowsQueue.empty() || waitingForSceneLoadComplete) return;
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(windowsQueue.size()); ++i) {
        if (!IsUsable(*windowsQueue[i])) continue;
        // The strict comparison keeps the earlier request on a tie: priorities 5, 7, 7 choose
        // index 1.
        if (chosen < 0 || windowsQueue[i]->priorityLvl > windowsQueue[chosen]->priorityLvl) chosen = i;
    }
    if (chosen < 0) return;
    // A copy of the shared pointer, since the erase below destroys the queue's own reference.
    WindowInfoRef request = windowsQueue[chosen];
    if (!HasWindowClass(request->wndType)) {
        Log::warning("WindowsQueue.Update() - unknown behaviour for WindowType = {0}", WindowTypeName(request->wndType));
        // Dropped, because a request that can never be shown would otherwise be chosen again each
        // frame and block the rest.
        windowsQueue.erase(windowsQueue.begin() + chosen);
        return;
    }
    auto it = singletons().find(request->wndType);
    WindowBase* window = it != singletons().end() && it->second.get ? it->second.get() : nullptr;
    // Without its window the request waits, and so does everything behind it.
    if (!window) return;
    // Taken out before Show runs, so code called from there no longer finds the request in the
    // queue.
    windowsQueue.erase(windowsQueue.begin() + chosen);
    window->Show(request, true);
}

bool WindowsQueue::IsWindowInQueue() {
    for (const auto& request : windowsQueue) {
        if (IsUsable(*request)) return true;
    }
    return false;
}

bool WindowsQueue::IsWindowInQueue(WindowType pWndType, const std::any* pParams) {
    for (const auto& request : windowsQueue) {
        if (request->wndType == pWndType && (!pParams || request->Fit(*pParams))) return true;
    }
    return false;
}

void WindowsQueue::RemoveWindow(WindowType pWndType, const std::any* pParams) {
    // Runs from the back so that an erase shifts only entries already visited.
    for (size_t i = windowsQueue.size(); i-- > 0;) {
        const auto& request = windowsQueue[i];
        if (request->wndType == pWndType && (!pParams || request->Fit(*pParams))) {
            windowsQueue.erase(windowsQueue.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void WindowsQueue::RemoveWindow(WindowShowFlags pWndShowFlags) {
    for (size_t i = windowsQueue.size(); i-- > 0;) {
        const auto& request = windowsQueue[i];
        // Requests not usable in the current scene are kept even when their flags match.
        if (IsUsable(*request) && request->CheckFlag(pWndShowFlags)) {
            windowsQueue.erase(windowsQueue.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void WindowsQueue::RemoveAllWindows() { windowsQueue.clear(); }

void WindowsQueue::OnSceneChanged() {
    // Drops the handles to the old scene's windows; process-wide windows have no forget function
    // and stay reachable.
    for (auto& [type, singleton] : singletons()) {
        if (singleton.forget) singleton.forget();
    }
    for (size_t i = windowsQueue.size(); i-- > 0;) {
        if (windowsQueue[i]->CheckFlag(WindowInfoFlags::RemoveAfterChangeScene)) {
            windowsQueue.erase(windowsQueue.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}
