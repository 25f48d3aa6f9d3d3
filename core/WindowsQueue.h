#pragma once
// WindowsQueue: the process-wide queue of window requests waiting for a free screen. Once per
// frame (from SceneManager) it shows at most one: only when no window is open and no scene load
// is pending, and always the highest-priority request usable in the current scene (the earlier
// one on a tie). It drops a scene's requests on a scene change and forgets the per-scene window
// singletons. Main thread only.
#include <any>
#include <functional>
#include <map>
#include <vector>

#include "core/WindowTypes.h"

class WindowBase;

class WindowsQueue {
public:
    static void AddWindow(const WindowInfoRef& request);
    static void Update();
    // Any queued request usable in the current scene.
    static bool IsWindowInQueue();
    // A queued request of the type; with parameters, only one whose Fit holds (none does).
    static bool IsWindowInQueue(WindowType pWndType, const std::any* pParams = nullptr);
    static void RemoveWindow(WindowType pWndType, const std::any* pParams = nullptr);
    // Usable requests whose show flags hold every bit of pWndShowFlags (for 0: none set).
    static void RemoveWindow(WindowShowFlags pWndShowFlags);
    static void RemoveAllWindows();
    static void OnSceneChanged();
    static bool WaitingForSceneLoadComplete() { return waitingForSceneLoadComplete; }
    static void SetWaitingForSceneLoadComplete(bool on) { waitingForSceneLoadComplete = on; }

    static bool IsUsable(const WindowInfoParams& request);
    // Whether the type has a window class (None and TankInfo have none here).
    static bool HasWindowClass(WindowType type);

    // Window classes make themselves known: how to reach their singleton and how to forget it
    // on a scene change. A type with a window class but no registration waits in the queue.
    struct Singleton {
        std::function<WindowBase*()> get;
        std::function<void()> forget;  // empty: lives for the whole process
    };
    static void RegisterSingleton(WindowType type, Singleton singleton);

    static const std::vector<WindowInfoRef>& Requests() { return windowsQueue; }

private:
    static std::vector<WindowInfoRef> windowsQueue;
    static bool waitingForSceneLoadComplete;
    static std::map<WindowType, Singleton>& singletons();
};
