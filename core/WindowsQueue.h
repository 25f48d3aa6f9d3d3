#pragma once
// WindowsQueue: the process-wide queue of window requests waiting for a free screen. Once per
// frame (from SceneManager) it shows at most one: only when no window is open and no scene load
// is pending, and always the highest-priority request usable in the current scene (the earlier
// one on a tie). It drops a scene's requests on a scene change and forgets the per-scene window
// singletons. Main thread only.
#include <any>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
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

    // Window classes make themselves known, each with one line in its source file
    // (WINDOW_SINGLETON below): how to reach its singleton, how to forget it on a scene change,
    // and which class and content template the window is. A type with a window class but no
    // registration waits in the queue.
    struct Singleton {
        std::function<WindowBase*()> get;
        std::function<void()> forget;  // empty: lives for the whole process
        std::string className;
        std::string templatePath;
    };
    static void RegisterSingleton(WindowType type, Singleton singleton);
    // Every registration by window type.
    static const std::map<WindowType, Singleton>& Registered() { return singletons(); }

    enum class Lifetime { Scene, Process };
    // The registration of window class W, reached through its static Instance: a handle that
    // is reset on every scene change (Lifetime::Scene), or a getter that makes the window when
    // it does not exist, in which case the class keeps its own handle and nothing is reset.
    template <typename W>
    static bool Register(WindowType type, const char* className, const char* templatePath, Lifetime lifetime) {
        Singleton singleton{{}, {}, className, templatePath};
        if constexpr (std::is_invocable_v<decltype(&W::Instance)>) {
            singleton.get = []() -> WindowBase* { return W::Instance(); };
        } else {
            singleton.get = []() -> WindowBase* { return W::Instance.Get(); };
            if (lifetime == Lifetime::Scene) singleton.forget = [] { W::Instance.Reset(); };
        }
        RegisterSingleton(type, std::move(singleton));
        return true;
    }

    static const std::vector<WindowInfoRef>& Requests() { return windowsQueue; }

private:
    static std::vector<WindowInfoRef> windowsQueue;
    static bool waitingForSceneLoadComplete;
    static std::map<WindowType, Singleton>& singletons();
};

// Registers Window, whose content template is Template, as the window of WindowType::Type; at
// namespace scope in the window's source file. The window is forgotten on every scene change,
// or, with the _FOR_PROCESS form, lives for the whole process.
#define WINDOW_SINGLETON(Type, Window, Template)                                               \
    [[maybe_unused]] const bool window_singleton_registered_##Window =                         \
        WindowsQueue::Register<Window>(WindowType::Type, #Window, Template, WindowsQueue::Lifetime::Scene)
#define WINDOW_SINGLETON_FOR_PROCESS(Type, Window, Template)                                   \
    [[maybe_unused]] const bool window_singleton_registered_##Window =                         \
        WindowsQueue::Register<Window>(WindowType::Type, #Window, Template, WindowsQueue::Lifetime::Process)
