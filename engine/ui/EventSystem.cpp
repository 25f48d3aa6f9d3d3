/*
 * Turns mouse, touch and key input into events on scene objects, one round per Update of the
 * current event system. A pointer's point is tested against the colliders of the world, the
 * topmost object becomes the hit, and ProcessPointer derives hover, press, drag, release and click
 * from it. Keys go to the selected object instead. Whatever is decided goes out through Send,
 * which tells the Events signal first and then the object's handlers. Hover, selection and tooltip
 * target are shared by all instances and held as Ptr, because handlers may destroy objects, so
 * code re-reads them after a Send.
 */
#include "engine/ui/EventSystem.h"

#include <limits>
#include <optional>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/FastCast.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widget.h"

ENGINE_COMPONENT_NAMED(engine::ui::EventSystem, "UIEventSystem", UIEventSystem)

namespace engine::ui {

namespace {
Ptr<EventSystem> gCurrent;
Ptr<GameObject> gHovered;
Ptr<GameObject> gSelected;
Ptr<GameObject> gTooltipTarget;
// Time::RealTime when the hovered object last changed; the tooltip delay counts from here.
double gHoverStart = 0;
float gTooltipDelay = 1.f;
PointerInfo gNoPointer;
uint64_t gHitTests = 0;
// Points at the pointer being processed only during ProcessPointer; otherwise at the default
// gNoPointer, so CurrentPointer can return a reference at any time.
const PointerInfo* gPointer = &gNoPointer;

// The last hit test of the mouse and what its answer rests on: while the pointer stands still
// and neither the transforms, the layout nor the picture on screen changed, it still holds.
struct KeptHit {
    uint64_t world = 0;  // World::Serial
    glm::vec2 point{0.f};
    uint64_t transforms = 0, layout = 0, picture = 0;
    bool found = false;
    Ptr<GameObject> object;
    // Each part must match, since a change in any of them could put another object under the
    // point. The last test separates a kept miss (found false, object null) from a kept object
    // that has since gone (found true, object null), which must be looked up again.
    bool Holds(World& w, glm::vec2 p) const {
        return world == w.Serial() && point == p && transforms == w.TransformEpoch() && layout == w.LayoutEpoch() &&
               picture == w.ShownSignature() && found == static_cast<bool>(object.Get());
    }
};
KeptHit gKeptHit;

// The function-local static is built on first use, so code that connects during static
// initialisation still finds a constructed signal.
Signal<GameObject*, UIEvent>& EventSignal() {
    static Signal<GameObject*, UIEvent> s;
    return s;
}

struct Hit {
    GameObject* object = nullptr;
    SortKey key;
};

// Walks depth first and numbers the active objects as it goes; an inactive object drops out with
// its whole subtree and uses no number. The panel and its order are passed by value, so they reach
// descendants but not siblings. order and best are shared by the whole walk.
void RaycastWalk(GameObject& go, glm::vec2 point, Panel* panel, int panelOrder, int& order, Hit& best) {
    if (!go.ActiveSelf() || go.IsDestroyPending()) return;
    int myOrder = order++;
    // The nearest enabled panel takes over for this object and those below it; a disabled one
    // leaves the outer panel in force.
    if (Panel* p = go.GetComponent<Panel>(); p && p->Enabled()) {
        panel = p;
        panelOrder = myOrder;
    }
    if (Collider* c = go.GetComponent<Collider>(); c && c->Enabled()) {
        bool inside = c->ScreenRect().Contains(point);
        if (inside && panel) inside = panel->VisibleScreenRect().Contains(point);
        if (inside) {
            // Keys compare field by field: {1, 5, 0, 6} beats {0, 2, 10, 3} because the panel
            // depth decides before the widget depth is looked at. Without a panel the order is -1,
            // which puts the collider below those of any panel of depth 0.
            SortKey key{panel ? panel->Depth() : 0, panel ? panelOrder : -1, c->PickDepth(), myOrder};
            if (!best.object || best.key < key) best = {&go, key};
        }
    }
    for (Transform* child : go.GetTransform().Children()) {
        RaycastWalk(*child->GetGameObject(), point, panel, panelOrder, order, best);
    }
}

template <typename F>
bool ForHandlers(GameObject* go, F&& f) {
    // Handlers may add, remove or destroy components, so the loop runs over Ptr copies and checks
    // each one again just before its call.
    std::vector<Ptr<Component>> snapshot;
    for (const auto& c : go->Components()) snapshot.emplace_back(c.get());
    bool handled = false;
    for (auto& ref : snapshot) {
        Component* c = ref.Get();
        if (!c || !c->Enabled() || c->IsDestroyPending()) continue;
        // The call stands left of the || so that every handler gets the event, even after an
        // earlier one has taken it.
        if (auto* h = FastCast<EventHandler>(c)) handled = f(*h) || handled;
    }
    return handled;
}

// Events that climb to the ancestors until a handler takes them; the others stay with their
// target.
bool Bubbles(UIEvent e) {
    return e == UIEvent::DragStart || e == UIEvent::Drag || e == UIEvent::DragEnd || e == UIEvent::Scroll;
}
}  // namespace

// The names must stay in the order of the UIEvent values, since the value is the index; a value
// past the table gives "Unknown".
std::string_view UIEventName(UIEvent e) {
    static constexpr std::string_view names[] = {"HoverIn", "HoverOut", "Press", "Release", "Click", "DoubleClick",
                                                 "Select", "Deselect", "DragStart", "Drag", "DragEnd", "Scroll",
                                                 "Submit", "Cancel", "Key", "TooltipShow", "TooltipHide"};
    auto i = static_cast<size_t>(e);
    return i < std::size(names) ? names[i] : "Unknown";
}

EventSystem* EventSystem::Current() { return gCurrent.Get(); }

GameObject* EventSystem::Raycast(glm::vec2 point) {
    World* world = World::Current();
    if (!world) return nullptr;
    ++gHitTests;
    Hit best;
    int order = 0;
    // One counter runs through all roots, so a later root lies above an earlier one when the
    // depths are equal.
    for (GameObject* root : world->Roots()) RaycastWalk(*root, point, nullptr, -1, order, best);
    return best.object;
}

uint64_t EventSystem::HitTestsMade() { return gHitTests; }

GameObject* EventSystem::MouseHit(glm::vec2 point) {
    World* world = World::Current();
    if (!world) return nullptr;
    if (gKeptHit.Holds(*world, point)) return gKeptHit.object.Get();
    GameObject* hit = Raycast(point);
    // A miss is kept too, so a mouse resting over empty space costs no walk either.
    gKeptHit = {world->Serial(), point, world->TransformEpoch(), world->LayoutEpoch(), world->ShownSignature(), hit != nullptr,
                Ptr<GameObject>(hit)};
    return hit;
}

GameObject* EventSystem::Hovered() { return gHovered.Get(); }
GameObject* EventSystem::Selected() { return gSelected.Get(); }
const PointerInfo& EventSystem::CurrentPointer() { return *gPointer; }
float EventSystem::TooltipDelay() { return gTooltipDelay; }
void EventSystem::SetTooltipDelay(float seconds) { gTooltipDelay = seconds < 0.f ? 0.f : seconds; }
Signal<GameObject*, UIEvent>& EventSystem::Events() { return EventSignal(); }

// The new selection is stored before the events go out, so handlers of Deselect and Select already
// see it in Selected(). Selecting the same object again sends nothing.
void EventSystem::SetSelected(GameObject* object) {
    if (gSelected.Get() == object) return;
    Ptr<GameObject> previous = gSelected;
    gSelected = object;
    if (GameObject* p = previous.Get()) Send(p, UIEvent::Deselect);
    if (object) Send(object, UIEvent::Select);
}

void EventSystem::Send(GameObject* target, UIEvent event, glm::vec2 v, KeyCode key) {
    if (!target) return;
    Ptr<GameObject> ref(target);
    // Emitted once, for the original target, even if the event then climbs. A listener may destroy
    // the target, which is why ref is read again below.
    EventSignal().Emit(target, event);
    auto deliver = [&](EventHandler& h) -> bool {
        switch (event) {
            case UIEvent::HoverIn: h.OnHover(true); return true;
            case UIEvent::HoverOut: h.OnHover(false); return true;
            case UIEvent::Press: h.OnPress(true); return true;
            case UIEvent::Release: h.OnPress(false); return true;
            case UIEvent::Click: h.OnClick(); return true;
            case UIEvent::DoubleClick: h.OnDoubleClick(); return true;
            case UIEvent::Select: h.OnSelect(true); return true;
            case UIEvent::Deselect: h.OnSelect(false); return true;
            case UIEvent::DragStart: return h.OnDragStart();
            case UIEvent::Drag: return h.OnDrag(v);
            case UIEvent::DragEnd: return h.OnDragEnd();
            case UIEvent::Scroll: return h.OnScroll(v.y);
            case UIEvent::Submit: h.OnSubmit(); return true;
            case UIEvent::Cancel: h.OnCancel(); return true;
            case UIEvent::Key: h.OnKey(key); return true;
            case UIEvent::TooltipShow: h.OnTooltip(true); return true;
            case UIEvent::TooltipHide: h.OnTooltip(false); return true;
        }
        return true;
    };
    if (!Bubbles(event)) {
        if (GameObject* go = ref.Get()) ForHandlers(go, deliver);
        return;
    }
    for (GameObject* go = ref.Get(); go;) {
        // All handlers of one object are served before the climb stops; an object without
        // handlers, or whose handlers all return false, passes the event to its parent.
        if (ForHandlers(go, deliver)) return;
        Transform* parent = go->GetTransform().Parent();
        go = parent ? parent->GetGameObject() : nullptr;
    }
}

void EventSystem::OnEnable() {
    gCurrent = this;
    gKeptHit = {};
}

void EventSystem::OnDisable() {
    // Disabling an older system must not unseat the one enabled after it.
    if (gCurrent.Get() == this) gCurrent.Reset();
    gKeptHit = {};
}

void EventSystem::HideTooltip() {
    if (GameObject* t = gTooltipTarget.Get()) {
        // Cleared before sending, so a handler that leads back here does not cause a second
        // TooltipHide.
        gTooltipTarget.Reset();
        Send(t, UIEvent::TooltipHide);
    }
    gTooltipTarget.Reset();
}

// Hides the tooltip of the old object first, then sends HoverOut before HoverIn. The new state is
// already stored when the handlers run.
void EventSystem::SetHovered(GameObject* object) {
    if (gHovered.Get() == object) return;
    HideTooltip();
    Ptr<GameObject> previous = gHovered;
    gHovered = object;
    gHoverStart = Time::RealTime();
    if (GameObject* p = previous.Get()) Send(p, UIEvent::HoverOut);
    if (object) Send(object, UIEvent::HoverIn);
}

// Advances one pointer by one step, in the order hover, press, drag, release. Coordinates are
// screen points; canceled only matters together with up, where it suppresses the click.
void EventSystem::ProcessPointer(PointerInfo& p, glm::vec2 pos, bool down, bool up, bool canceled) {
    gPointer = &p;
    p.delta = pos - p.position;
    p.position = pos;
    // A press or a release always looks again; a still mouse may keep what it found.
    GameObject* hit = !p.touch && !down && !up ? MouseHit(pos) : Raycast(pos);
    // While the button is held the hover stays frozen, so dragging across other objects sends them
    // no hover events.
    if (!p.touch && !p.down && !down) SetHovered(hit);
    if (down) {
        p.down = true;
        p.dragging = false;
        p.pressPosition = pos;
        p.delta = {};
        p.pressed = hit;
        HideTooltip();
        if (!p.touch) SetHovered(hit);
        if (hit) Send(hit, UIEvent::Press);
        // A hit of null clears the selection.
        SetSelected(hit);
    }
    if (p.down && !down) {
        GameObject* pressed = p.pressed.Get();
        float threshold = p.touch ? touchDragThreshold_ : dragThreshold_;
        glm::vec2 moved = pos - p.pressPosition;
        // Squared lengths are compared, strictly: with the default mouse threshold of 4, a move of
        // (4, 0) gives 16 and is no drag yet, while (3, 3) gives 18 and starts one.
        if (pressed && !p.dragging && glm::dot(moved, moved) > threshold * threshold) {
            p.dragging = true;
            Send(pressed, UIEvent::DragStart);
            // The movement up to the threshold counts as dragged.
            p.delta = moved;
        }
        // Also runs in the step that releases, so the last movement arrives as Drag before
        // DragEnd.
        if (pressed && p.dragging && (p.delta.x != 0.f || p.delta.y != 0.f)) Send(pressed, UIEvent::Drag, p.delta);
    }
    // A release whose press was not seen here is ignored.
    if (up && p.down) {
        p.down = false;
        GameObject* pressed = p.pressed.Get();
        if (pressed) Send(pressed, UIEvent::Release);
        if (p.dragging) {
            // Read again, because the Release handler may have destroyed the object.
            if ((pressed = p.pressed.Get())) Send(pressed, UIEvent::DragEnd);
        } else if (!canceled && pressed && hit == pressed) {
            double now = Time::RealTime();
            // Clearing lastClicked after a double click makes a third click start a new pair: with
            // the default 0.25 s, mouse clicks at 0, 0.2 and 0.4 s give Click, then Click and
            // DoubleClick, then Click.
            bool dbl = p.lastClicked.Get() == pressed && now - p.lastClickTime <= doubleClickTime_;
            Send(pressed, UIEvent::Click);
            if (dbl) {
                if ((pressed = p.pressed.Get())) Send(pressed, UIEvent::DoubleClick);
                p.lastClicked.Reset();
            } else {
                p.lastClicked = pressed;
                p.lastClickTime = now;
            }
        }
        p.dragging = false;
        p.pressed.Reset();
        // Catches up on the hover frozen during the press. It looks afresh because the handlers
        // above may have moved or removed what hit found.
        if (!p.touch) SetHovered(Raycast(pos));
    }
    gPointer = &gNoPointer;
}

void EventSystem::Update() {
    // With several systems enabled only the current one runs, so input is not handled twice.
    if (gCurrent.Get() != this) return;
    if (useMouse_) {
        mouse_.id = -1;
        mouse_.touch = false;
        bool down = Input::GetMouseButtonDown(0);
        bool up = Input::GetMouseButtonUp(0);
        // Two steps keep both positions: movement between press and release can still become a
        // drag, and a click needs the same object at both ends.
        if (down && up) {  // pressed and released between two frames, where each happened
            ProcessPointer(mouse_, Input::MousePressPosition(0), true, false, false);
            ProcessPointer(mouse_, Input::MousePosition(), false, true, false);
        } else {
            ProcessPointer(mouse_, Input::MousePosition(), down, up, false);
        }
        float wheel = Input::MouseScrollDelta().y;
        if (wheel != 0.f) {
            if (GameObject* hit = Raycast(Input::MousePosition())) Send(hit, UIEvent::Scroll, {0.f, wheel});
        }
    } else if (gHovered) {
        SetHovered(nullptr);
    }
    if (useTouch_) {
        for (const engine::Touch& t : Input::Touches()) {
            PointerInfo& p = touches_[t.fingerId];
            p.id = t.fingerId;
            p.touch = true;
            // A new finger has no earlier position, so its movement is measured from where it
            // landed.
            if (t.phase == TouchPhase::Began) p.position = t.position;
            bool began = t.phase == TouchPhase::Began;
            bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            ProcessPointer(p, t.position, began, ended, t.phase == TouchPhase::Canceled);
            // Dropped only after the release was processed, so a reused finger id starts with
            // fresh state.
            if (ended) touches_.erase(t.fingerId);
        }
    }
    if (useKeyboard_) {
        if (GameObject* sel = gSelected.Get()) {
            if (submitKey_ != KeyCode::None && Input::GetKeyDown(submitKey_)) Send(sel, UIEvent::Submit);
            // The selection is read again before each send, as the previous handler may have
            // changed or destroyed it.
            if ((sel = gSelected.Get()) && cancelKey_ != KeyCode::None && Input::GetKeyDown(cancelKey_)) {
                Send(sel, UIEvent::Cancel);
                SetSelected(nullptr);
            }
            for (int k = 1; k < static_cast<int>(KeyCode::Count) && (sel = gSelected.Get()); ++k) {
                auto key = static_cast<KeyCode>(k);
                // These two have their own events and are not reported as Key as well.
                if (key == submitKey_ || key == cancelKey_) continue;
                if (Input::GetKeyDown(key)) Send(sel, UIEvent::Key, {}, key);
            }
        }
    }
    // Tooltips follow the mouse only.
    GameObject* hovered = gHovered.Get();
    // An existing target keeps TooltipShow from being sent again each frame. The 1e-9 absorbs
    // rounding when the elapsed time falls a hair short of the delay.
    if (useMouse_ && hovered && !mouse_.down && !gTooltipTarget &&
        Time::RealTime() - gHoverStart >= static_cast<double>(gTooltipDelay) - 1e-9) {
        gTooltipTarget = hovered;
        Send(hovered, UIEvent::TooltipShow);
    }
}

namespace {
// A missing key returns false without an error. A value that is no string, or an unknown name, is
// reported; in both cases out keeps its former value.
bool ReadKey(content::Fields& f, std::string_view key, KeyCode& out) {
    const nlohmann::json* v = f.Raw(key);
    if (!v) return false;
    if (v->is_string()) {
        std::string name = v->get<std::string>();
        if (name == "None") {
            out = KeyCode::None;
            return true;
        }
        for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
            if (KeyName(static_cast<KeyCode>(k)) == name) {
                out = static_cast<KeyCode>(k);
                return true;
            }
        }
    }
    f.Error(key, "expected a key name such as \"Return\" or \"None\"");
    return false;
}
}  // namespace

void EventSystem::Deserialize(content::Fields& f) {
    f.Get("useMouse", useMouse_);
    f.Get("useTouch", useTouch_);
    f.Get("useKeyboard", useKeyboard_);
    ReadKey(f, "submitKey", submitKey_);
    ReadKey(f, "cancelKey", cancelKey_);
    f.Get("dragThreshold", dragThreshold_);
    f.Get("touchDragThreshold", touchDragThreshold_);
    f.Get("doubleClickTime", doubleClickTime_);
    // The delay is shared by all systems, so it goes through a local and the setter: a missing
    // field changes nothing and a negative one becomes 0.
    float delay = gTooltipDelay;
    if (f.Get("tooltipDelay", delay)) SetTooltipDelay(delay);
}

}  // namespace engine::ui
