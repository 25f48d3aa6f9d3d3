#pragma once
// Window kinds, the flags of a window request, and the request record itself.
#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "core/SceneTypes.h"
#include "engine/scene/Signal.h"

// The kind of a window; the member name is the window class's name without "Window"
// (ButtleMode is the game-mode window).
enum class WindowType : int32_t {
    None = 0,
    Confirm = 1,
    CombatResult = 2,
    ButtleMode = 3,
    Consumes = 4,
    Settings = 5,
    Shop = 6,
    Skills = 7,
    Profile = 8,
    CombatMissions = 9,
    Reward = 10,
    Post = 11,
    ContextMenu = 12,
    ChatSettings = 13,
    BindAccount = 14,
    PlayerProfile = 15,
    ChangeName = 16,
    TankInfo = 17,
    VideoReward = 18,
    SpecialOffer = 19,
    TankOffer = 20,
};

// How a request is shown (bit flags).
enum class WindowShowFlags : int32_t {
    None = 0,
    DontCloseOther = 1,  // open windows stay open; the fade stays for the window below
    DontUseQueue = 2,    // shown at once
    DontUseFade = 4,     // the fade panel is left alone
    ContextMenu = 8,     // shown at once, detached, never on the open-window stack
    ShowAloneOnly = 16,  // not queued behind another usable request; dropped by a later one
};
constexpr WindowShowFlags operator|(WindowShowFlags a, WindowShowFlags b) {
    return static_cast<WindowShowFlags>(FlagBits(a) | FlagBits(b));
}

enum class WindowProcessState : int32_t { Hiden = 0, StartShow = 1, Shown = 2, StartHide = 3 };

std::string WindowTypeName(WindowType type);
std::string WindowShowFlagsName(WindowShowFlags flags);
std::string WindowInfoFlagsName(WindowInfoFlags flags);

class WindowInfoParams;
using WindowInfoRef = std::shared_ptr<WindowInfoParams>;

// A window request: what to show, where and how; the window writes its outcome into it
// (subclasses) and raises WindowClosed with it when it has closed.
class WindowInfoParams {
public:
    WindowInfoParams(WindowType pWndType, SceneTypeFlags pSceneFlags, WindowInfoFlags pFlags, int pPriorityLvl,
                     std::any pData = {}, WindowShowFlags pShowFlags = WindowShowFlags::None)
        : wndType(pWndType),
          sceneFlags(pSceneFlags),
          showFlags(pShowFlags),
          priorityLvl(pPriorityLvl),
          flags(pFlags),
          data(std::move(pData)) {}
    virtual ~WindowInfoParams() = default;

    engine::Signal<const WindowInfoRef&> WindowClosed;
    WindowType wndType = WindowType::None;
    SceneTypeFlags sceneFlags = SceneTypeFlags::None;
    WindowShowFlags showFlags = WindowShowFlags::None;
    int priorityLvl = 0;
    WindowInfoFlags flags = WindowInfoFlags::None;
    bool useShowAnimation = true;
    bool useHideAnimation = true;
    float showDelay = 0;
    std::any data;

    virtual std::string ToString() const;
    // Whether the request matches parameters of a search; no request kind matches any.
    virtual bool Fit(const std::any& /*pParams*/) const { return false; }

    bool CheckFlag(SceneTypeFlags flag) const { return HasAllFlags(sceneFlags, flag); }
    bool CheckFlag(WindowShowFlags flag) const { return HasAllFlags(showFlags, flag); }
    bool CheckFlag(WindowInfoFlags flag) const { return HasAllFlags(flags, flag); }
};
