/*
 * Turns pointer and submit events into a button state, and the state into a colour on the target
 * widget. SetState is the hub: it stores the state, repaints and emits StateChanged, which
 * ButtonColor listens to in order to paint its own widget. Click calls the Clicked_ hook before
 * the Clicked listeners, and Toggle flips its value in that hook. Toggles find their group through
 * one static list of weak references, joined in Awake and left in OnDestroy.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"

ENGINE_COMPONENT_NAMED(engine::ui::Button, "UIButton", UIButton)
ENGINE_COMPONENT_NAMED(engine::ui::ButtonColor, "UIButtonColor", UIButtonColor)
ENGINE_COMPONENT_NAMED(engine::ui::Toggle, "UIToggle", UIToggle)

namespace engine::ui {

namespace {
Button* gCurrentButton = nullptr;
Toggle* gCurrentToggle = nullptr;
std::vector<Ptr<Toggle>>& AllToggles() {
    static std::vector<Ptr<Toggle>> all;
    return all;
}
// Same order as Button::State, because the colour arrays are filled by this index and read by the
// state's number.
constexpr std::string_view kStateKeys[4] = {"normalColor", "hoverColor", "pressedColor", "disabledColor"};

// Scales the colour channels, capped at 1, and keeps alpha. A factor of 1.15 turns 0.9 into 1
// (from 1.035), and 0.78 darkens 0.5 to 0.39.
glm::vec4 Brighter(glm::vec4 c, float f) {
    return {std::min(1.f, c.r * f), std::min(1.f, c.g * f), std::min(1.f, c.b * f), c.a};
}
}  // namespace

// --- Button ---

Button* Button::Current() { return gCurrentButton; }

GameObject* Button::Target() const { return target_ ? target_.Get() : GetGameObject(); }

void Button::Awake() {
    // Unless content named them, the state colours follow the target's own colour.
    if (!captured_) {
        // Captured once, because after the first Apply the widget carries a state colour rather
        // than its own.
        captured_ = true;
        if (Widget* w = Target() ? Target()->GetComponent<Widget>() : nullptr) {
            glm::vec4 base = w->Color();
            // The normal colour must be settled first, since the hover and pressed colours and the
            // disabled alpha derive from it.
            if (!explicitColors_[0]) colors_[0] = base;
            if (!explicitColors_[1]) colors_[1] = Brighter(colors_[0], 1.15f);
            if (!explicitColors_[2]) colors_[2] = Brighter(colors_[0], 0.78f);
            if (!explicitColors_[3]) colors_[3] = glm::vec4(0.5f, 0.5f, 0.5f, colors_[0].a);
        }
    }
    Apply();
}

glm::vec4 Button::StateColor(State s) const { return colors_[static_cast<int>(s)]; }

void Button::SetStateColor(State s, glm::vec4 color) {
    colors_[static_cast<int>(s)] = color;
    explicitColors_[static_cast<int>(s)] = true;
    Apply();
}

void Button::SetIsEnabled(bool on) {
    isEnabled_ = on;
    // Hover and press are tracked even while disabled, so enabling the button under a resting
    // pointer goes straight to Hover.
    SetState(!on ? State::Disabled : pressed_ ? State::Pressed : hovered_ ? State::Hover : State::Normal);
}

void Button::SetState(State s) {
    bool changed = s != state_;
    state_ = s;
    // Repaints even when the state is unchanged; just the signal depends on a change.
    Apply();
    if (changed) StateChanged.Emit(s);
}

void Button::Apply() {
    if (GameObject* t = Target()) {
        if (Widget* w = t->GetComponent<Widget>()) w->SetColor(colors_[static_cast<int>(state_)]);
    }
}

void Button::OnHover(bool over) {
    hovered_ = over;
    // A held button keeps its pressed look when the pointer leaves; the release then picks Hover
    // or Normal from hovered_.
    if (isEnabled_ && !pressed_) SetState(over ? State::Hover : State::Normal);
}

void Button::OnPress(bool down) {
    pressed_ = down;
    if (isEnabled_) SetState(down ? State::Pressed : hovered_ ? State::Hover : State::Normal);
}

void Button::Click() {
    if (!isEnabled_ || !IsActiveAndEnabled()) return;
    // Clicked_ can run listeners that destroy this button, so the weak reference is checked before
    // Clicked is touched.
    Ptr<Component> self(this);
    // Saved and restored rather than cleared, so that a click made inside a listener leaves
    // Current() right for the outer one.
    Button* previous = gCurrentButton;
    gCurrentButton = this;
    Clicked_();
    if (self) Clicked.Emit();
    gCurrentButton = previous;
}

void Button::OnClick() { Click(); }
void Button::OnSubmit() { Click(); }

void Button::Deserialize(content::Fields& f) {
    f.GetObject("target", target_);
    for (int i = 0; i < 4; ++i) {
        if (ReadColor(f, kStateKeys[i], colors_[i])) explicitColors_[i] = true;
    }
    f.Get("isEnabled", isEnabled_);
    // Set directly, so loading emits no StateChanged; the colour follows at the next Apply.
    if (!isEnabled_) state_ = State::Disabled;
}

// --- ButtonColor ---

void ButtonColor::Start() {
    Widget* w = GetGameObject()->GetComponent<Widget>();
    if (w && !hasColor_[0]) colors_[0] = w->Color();
    for (int i = 1; i < 4; ++i) {
        if (!hasColor_[i]) colors_[i] = i == 3 ? glm::vec4(0.5f, 0.5f, 0.5f, colors_[0].a) : colors_[0];
    }
    Transform* parent = &GetTransform();
    Button* b = nullptr;
    // The search starts at this object and climbs, so the nearest button wins. Without one, the
    // widget keeps its colour.
    for (; parent && !b; parent = parent->Parent()) b = parent->GetGameObject()->GetComponent<Button>();
    button_ = b;
    if (b) {
        connection_ = b->StateChanged.Connect([this](Button::State s) { Apply(s); });
        Apply(b->GetState());
    }
}

void ButtonColor::OnDestroy() {
    if (Button* b = button_.Get()) b->StateChanged.Disconnect(connection_);
}

void ButtonColor::Apply(Button::State s) {
    if (Widget* w = GetGameObject()->GetComponent<Widget>()) w->SetColor(colors_[static_cast<int>(s)]);
}

void ButtonColor::Deserialize(content::Fields& f) {
    for (int i = 0; i < 4; ++i) {
        if (ReadColor(f, kStateKeys[i], colors_[i])) hasColor_[i] = true;
    }
}

// --- Toggle ---

Toggle* Toggle::CurrentToggle() { return gCurrentToggle; }

Toggle* Toggle::ActiveOf(int group) {
    // Group 0 means ungrouped, so it has no active toggle to report.
    if (group == 0) return nullptr;
    for (auto& t : AllToggles()) {
        if (Toggle* toggle = t.Get(); toggle && toggle->group_ == group && toggle->value_) return toggle;
    }
    return nullptr;
}

void Toggle::Awake() {
    Button::Awake();
    auto& all = AllToggles();
    std::erase_if(all, [](const Ptr<Toggle>& t) { return !t; });
    all.emplace_back(this);
    ShowCheckmark();
}

void Toggle::OnDestroy() {
    std::erase_if(AllToggles(), [this](const Ptr<Toggle>& t) { return !t || t.Get() == this; });
}

void Toggle::ShowCheckmark() {
    if (GameObject* c = checkmark_.Get()) {
        if (Widget* w = c->GetComponent<Widget>()) {
            // A widget is hidden through its alpha and its object stays active; an object without
            // a widget is switched off as a whole.
            w->SetAlpha(value_ ? 1.f : 0.f);
        } else {
            c->SetActive(value_);
        }
    }
}

void Toggle::Set(bool on) {
    if (on == value_) return;
    if (on && group_ != 0) {
        // Turn the others of the group off first, so that listeners see one toggle on.
        for (auto& ref : std::vector<Ptr<Toggle>>(AllToggles())) {
            Toggle* t = ref.Get();
            // The loop walks a copy of the list, since listeners of Changed may create or destroy
            // toggles. The nested Set(false) skips the group branch, so it goes no deeper.
            if (t && t != this && t->group_ == group_ && t->value_) t->Set(false);
        }
    }
    // Value and checkmark are updated before Changed fires, so listeners that read the toggle see
    // the new state.
    value_ = on;
    ShowCheckmark();
    Toggle* previous = gCurrentToggle;
    gCurrentToggle = this;
    Changed.Emit(on);
    gCurrentToggle = previous;
}

void Toggle::Clicked_() {
    // Guards clicks alone: code can still turn the last toggle of a group off with Set(false).
    if (value_ && group_ != 0 && !optionCanBeNone_) return;
    Set(!value_);
}

void Toggle::Deserialize(content::Fields& f) {
    Button::Deserialize(f);
    f.Get("value", value_);
    f.Get("group", group_);
    f.Get("optionCanBeNone", optionCanBeNone_);
    f.GetObject("checkmark", checkmark_);
}

}  // namespace engine::ui
