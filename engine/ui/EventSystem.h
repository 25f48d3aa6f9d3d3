#pragma once
// Pointer and key events for the interface, run by the component on the UI camera object.
//
// Each frame a ray from the pointer's screen point picks the topmost object with an active
// collider (Collider.h): highest panel depth, then widget depth, then later in the
// hierarchy; panels that clip hide the colliders outside their area. The picked object and
// the pressed object get the events below through every enabled component of theirs that
// implements EventHandler:
//   hover in/out   the mouse came over / left an object (mouse only, not while a button is held)
//   press/release  the left button or a finger went down on / came up from the object pressed
//   click          released over the object it was pressed on without dragging
//   double click   a second click on the same object within doubleClickTime seconds
//   select         the pressed object becomes the selected one (the previous one is deselected);
//                  pressing where nothing is deselects
//   drag           the pointer moved more than the drag threshold while pressed: drag start,
//                  drag (each frame it moves) and drag end go to the pressed object and, until
//                  a handler takes them, to its ancestors
//   scroll         the wheel over an object, passed up the same way
//   submit/cancel  the submit key (Return) or the cancel key (Escape) on the selected object;
//                  either may be set to KeyCode::None; cancel also deselects
//   key            other keys that went down, to the selected object
//   tooltip        after the pointer rested tooltipDelay seconds (real time) on an object;
//                  hidden again when it leaves or presses
// useMouse and useTouch switch the two kinds of pointer off. Registered as UIEventSystem.
#include <cstdint>
#include <map>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Signal.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

enum class UIEvent {
    HoverIn, HoverOut, Press, Release, Click, DoubleClick, Select, Deselect,
    DragStart, Drag, DragEnd, Scroll, Submit, Cancel, Key, TooltipShow, TooltipHide
};
std::string_view UIEventName(UIEvent event);

// Implemented by components that react to pointer and key events. The drag and scroll
// handlers return true when they took the event (it then goes no further up).
class EventHandler {
public:
    virtual ~EventHandler() = default;
    virtual void OnHover(bool /*over*/) {}
    virtual void OnPress(bool /*down*/) {}
    virtual void OnClick() {}
    virtual void OnDoubleClick() {}
    virtual void OnSelect(bool /*selected*/) {}
    virtual bool OnDragStart() { return false; }
    virtual bool OnDrag(glm::vec2 /*delta*/) { return false; }
    virtual bool OnDragEnd() { return false; }
    virtual bool OnScroll(float /*delta*/) { return false; }
    virtual void OnSubmit() {}
    virtual void OnCancel() {}
    virtual void OnKey(KeyCode /*key*/) {}
    virtual void OnTooltip(bool /*show*/) {}
};

// The pointer an event came from.
struct PointerInfo {
    int id = -1;          // -1 the mouse, otherwise the finger id
    bool touch = false;
    glm::vec2 position{0.f};
    glm::vec2 delta{0.f};
    glm::vec2 pressPosition{0.f};
    bool down = false;
    bool dragging = false;
    Ptr<GameObject> pressed;
    Ptr<GameObject> lastClicked;
    double lastClickTime = -1e9;
};

class EventSystem : public Component {
public:
    std::string_view TypeName() const override { return "UIEventSystem"; }

    // The event system that runs (the last one enabled); null when none.
    static EventSystem* Current();

    bool UseMouse() const { return useMouse_; }
    void SetUseMouse(bool on) { useMouse_ = on; }
    bool UseTouch() const { return useTouch_; }
    void SetUseTouch(bool on) { useTouch_ = on; }
    bool UseKeyboard() const { return useKeyboard_; }
    void SetUseKeyboard(bool on) { useKeyboard_ = on; }
    KeyCode SubmitKey() const { return submitKey_; }
    void SetSubmitKey(KeyCode k) { submitKey_ = k; }
    KeyCode CancelKey() const { return cancelKey_; }
    void SetCancelKey(KeyCode k) { cancelKey_ = k; }
    float DragThreshold() const { return dragThreshold_; }
    float TouchDragThreshold() const { return touchDragThreshold_; }
    float DoubleClickTime() const { return doubleClickTime_; }

    // The topmost object with a collider under a screen point (y up); null when none.
    static GameObject* Raycast(glm::vec2 screenPoint);
    // How many times the widget trees were walked by Raycast since the program started: a walk
    // is the dearest part of a still frame, and a frame should make one at most.
    static uint64_t HitTestsMade();
    // The object under the mouse (Raycast), answered again without a walk while the mouse, the
    // transforms, the layout (World::LayoutEpoch) and the picture on screen stand still.
    static GameObject* MouseHit(glm::vec2 screenPoint);
    static GameObject* Hovered();
    static GameObject* Selected();
    static void SetSelected(GameObject* object);
    // The pointer of the event being delivered (for handlers that need its position).
    static const PointerInfo& CurrentPointer();
    // Shared by every widget: seconds the pointer rests before a tooltip shows.
    static float TooltipDelay();
    static void SetTooltipDelay(float seconds);
    // Every event delivered, with the object it was delivered to.
    static Signal<GameObject*, UIEvent>& Events();

    // Delivers an event to an object's handlers (and, for drag and scroll, up its ancestors).
    static void Send(GameObject* target, UIEvent event, glm::vec2 vector = {}, KeyCode key = KeyCode::None);

    void Deserialize(content::Fields& fields) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ProcessPointer(PointerInfo& p, glm::vec2 position, bool down, bool up, bool canceled);
    void SetHovered(GameObject* object);
    void HideTooltip();

    bool useMouse_ = true;
    bool useTouch_ = true;
    bool useKeyboard_ = true;
    KeyCode submitKey_ = KeyCode::Return;
    KeyCode cancelKey_ = KeyCode::Escape;
    float dragThreshold_ = 4.f;
    float touchDragThreshold_ = 40.f;
    float doubleClickTime_ = 0.25f;
    PointerInfo mouse_;
    std::map<int, PointerInfo> touches_;
};

}  // namespace engine::ui
