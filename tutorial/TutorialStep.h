#pragma once
// The guided tutorial's steps: what each one waits for, in which scene it may run, and the values
// its hints need. The table is compiled in and never changes; the engine walks it by index, saves
// each finished step's id to the server and restarts from the nearest restore point.
//
// Each kind of step has its own record of typed values (a window kind, a consumable, a cell, a
// text key and an object's name are all different types), so the engine and the overlay read
// fields by name instead of positions in a list of mixed values.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <glm/glm.hpp>

#include "battle/HexGridType.h"
#include "core/Point.h"
#include "core/WindowTypes.h"

// The values are fixed: the progress saved on the server and other code compare them.
enum class TutorialStepType : int32_t {
    None = 0,
    RestorePoint = 1,
    Welcome = 2,
    WaitOpenWindow = 3,
    TakeDaylyReward = 4,
    WaitWindowClose = 5,
    SelectConsume = 6,
    WindowContentLoadComplete = 7,
    SelectBattleMode = 8,
    StartBattleBtn = 9,
    ClickToTile = 10,
    WaitRoundStart = 11,
    BuyBullet = 12,
    SelectBullet = 13,
    UseConsume = 14,
    BuyShopItem = 15,
};
std::string_view TutorialStepTypeName(TutorialStepType type);

namespace tutorial {

// A localization key of a hint's text; empty: no text.
struct TextKey {
    std::string value;
    bool empty() const { return value.empty(); }
    bool operator==(const TextKey&) const = default;
};
// The name of an interface object the step singles out; empty: none.
struct ObjectName {
    std::string value;
    bool empty() const { return value.empty(); }
    bool operator==(const ObjectName&) const = default;
};
// A consumable's template id.
struct ConsumeId {
    int32_t value = 0;
    bool operator==(const ConsumeId&) const = default;
};
// A slot of the battle's consumable panel (0..2).
struct KitSlot {
    int32_t index = 0;
    bool operator==(const KitSlot&) const = default;
};
// Where a hint sits against the object it points at, in interface units.
using TipOffset = glm::vec2;

// RestorePoint, Welcome, WaitRoundStart.
struct NoParams {};

// WaitOpenWindow and WindowContentLoadComplete: the window waited for; whether the exit, fade,
// hint and language panels show while waiting; the object lifted meanwhile and its hint.
struct WindowWait {
    WindowType window = WindowType::None;
    bool panels = false;
    ObjectName highlight;
    TextKey key;
};
// TakeDaylyReward: the daily box's item lifted and its hint.
struct DailyReward {
    ObjectName highlight;
    TextKey key;
};
// WaitWindowClose: the window waited for; the hint (only the consumables window has one).
struct WindowClose {
    WindowType window = WindowType::None;
    TextKey key;
};
// SelectConsume: the consumable to put into the kit; its hint key also says where the hint goes.
struct ConsumeChoice {
    ConsumeId consume;
    TextKey key;
};
// SelectBattleMode.
struct BattleModeChoice {
    TextKey key;
};
// StartBattleBtn: where the hint sits.
enum class StartTip : int32_t { None = 0, BesideButton = 1, StayOnBase = 2 };
struct StartButton {
    TextKey key;
    ObjectName button;
    StartTip tip = StartTip::None;
    bool fade = false;
};
// ClickToTile: the marker blinking on the cell to tap; the hint's anchor and text; the battle
// camera's distance (in the camera's own units, within its range) while the step lasts. The
// camera looks at the cell, found through the map service when the step runs.
struct TileTap {
    HexGridType marker = HexGridType::SelfMoveMarker;
    Point cell;
    ObjectName anchor;
    TextKey key;
    float cameraDistance = 16.f;
    std::optional<TipOffset> tipOffset;
};
// BuyBullet and SelectBullet: the ammunition button.
struct AmmoButton {
    TextKey key;
    ObjectName button;
};
// UseConsume: the consumable and the battle panel's slot that holds it.
struct KitConsumeUse {
    ConsumeId consume;
    KitSlot slot;
    TipOffset tipOffset{0.f};
};
// BuyShopItem: the battle shop's button.
struct ShopItemBuy {
    TextKey key;
    ObjectName button;
    TipOffset tipOffset{0.f};
};

using StepParams = std::variant<NoParams, WindowWait, DailyReward, WindowClose, ConsumeChoice, BattleModeChoice,
                                StartButton, TileTap, AmmoButton, KitConsumeUse, ShopItemBuy>;

// Whether the values are of the record that the kind of step reads.
bool ParamsFit(TutorialStepType type, const StepParams& params);

}  // namespace tutorial

struct TutorialStep {
    int32_t Id = -1;
    TutorialStepType Type = TutorialStepType::None;
    std::string SceneName;  // empty: any scene
    tutorial::StepParams Params;

    TutorialStep() = default;
    TutorialStep(int32_t id, TutorialStepType type, std::string scene, tutorial::StepParams params = {})
        : Id(id), Type(type), SceneName(std::move(scene)), Params(std::move(params)) {}

    // The step's values as the record its kind reads, or null.
    template <typename T>
    const T* As() const {
        return std::get_if<T>(&Params);
    }
    // The window the step waits for (to open, to fill or to close), if it waits for one.
    std::optional<WindowType> Window() const;

    // Whether the step may run in the scene: its scene is empty (any) or the same, exactly.
    bool CheckScene(std::string_view activeScene) const;
    // The same, against the world's active scene.
    bool CheckScene() const;

    // "Id=120 Type=WaitOpenWindow SceneName='lobby' Params=[...]".
    std::string ToString() const;

    // Answers "the current step" when none is: id -1, kind None, any scene, no values.
    static const TutorialStep EmptyStep;
};

namespace tutorial {

inline constexpr const char* LOBBY_SCENE = "lobby";
inline constexpr const char* COMBAT_SCENE = "battlefield3";
inline constexpr size_t kStepCount = 73;

// The table, in order; built on first use, shared read-only.
std::span<const TutorialStep> Tutorials();

}  // namespace tutorial
