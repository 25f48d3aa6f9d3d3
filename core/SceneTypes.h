#pragma once
// The kinds of scene, the scene flags that say where a queued window or text may appear, the
// cameras a scene registers, and one queued on-screen notification text.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/GameMode.h"
#include "core/TextColorTheme.h"

enum class SceneTypeFlags : int32_t { None = 0, Login = 1, Lobby = 2, Battlefield = 4, GameScene = 6 };

enum class CameraType : int32_t {
    None = 0,
    MainCamera = 1,
    UnitGUICamera = 2,
    Wexel_Camera = 4,
    Minimap_Camera = 8,
    Hangar_Camera = 16,
    Shop_Camera = 32,
    Consumes_Camera = 64,
};

// How a queued window request or text is treated (bit flags).
enum class WindowInfoFlags : int32_t { None = 0, RemoveAfterChangeScene = 1, WaitTutorialEnd = 2 };

template <typename E>
constexpr int32_t FlagBits(E e) {
    return static_cast<int32_t>(e);
}
constexpr SceneTypeFlags operator|(SceneTypeFlags a, SceneTypeFlags b) {
    return static_cast<SceneTypeFlags>(FlagBits(a) | FlagBits(b));
}
constexpr WindowInfoFlags operator|(WindowInfoFlags a, WindowInfoFlags b) {
    return static_cast<WindowInfoFlags>(FlagBits(a) | FlagBits(b));
}
constexpr CameraType operator|(CameraType a, CameraType b) {
    return static_cast<CameraType>(FlagBits(a) | FlagBits(b));
}
// Every bit of flag is set in value; for a flag of 0, value is 0 too.
template <typename E>
constexpr bool HasAllFlags(E value, E flag) {
    return FlagBits(flag) == 0 ? FlagBits(value) == 0 : (FlagBits(value) & FlagBits(flag)) == FlagBits(flag);
}

std::string GameModeName(GameMode mode);
std::string SceneTypeFlagsName(SceneTypeFlags flags);

// One on-screen text waiting in the notification queue.
struct NotificationTextData {
    // Called with the text's object and callbackData when the text effect starts.
    using StartCallback = std::function<void(void* effectObject, const std::any& data)>;

    NotificationTextData(std::string pText, float pVisibleTime, TextColorTheme pColor, SceneTypeFlags pSceneFlags,
                         WindowInfoFlags pFlags)
        : text(std::move(pText)), visibleTime(pVisibleTime), color(pColor), sceneFlags(pSceneFlags), flags(pFlags) {}

    std::string text;  // may carry colour markup ("[ff0000]...[-]")
    float visibleTime = 0;
    TextColorTheme color = TextColorTheme::Custom;  // Custom leaves the label's colour alone
    StartCallback startCallback;
    std::any callbackData;
    SceneTypeFlags sceneFlags = SceneTypeFlags::None;  // None: any scene
    WindowInfoFlags flags = WindowInfoFlags::None;
};
using NotificationTextRef = std::shared_ptr<NotificationTextData>;
