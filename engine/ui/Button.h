#pragma once
// Buttons and toggles.
//
// Button: click listeners (Clicked), an enabled state, and colours for the normal, hover,
// pressed and disabled looks applied to the widget of its target object (its own object by
// default). ButtonColor, on any widget below a button, gives that widget its own colours
// for the same states. The submit key on a selected button clicks it.
//
// Toggle: a button that is on or off. Toggles with the same group number (not 0) are
// exclusive: turning one on turns the others off; with optionCanBeNone false the one that
// is on cannot be turned off by a click. Changed fires on every change with the new value.
// Its checkmark widget is shown while it is on.
// Registered as UIButton, UIButtonColor and UIToggle.
#include <vector>

#include "engine/scene/Signal.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Button : public Component, public EventHandler {
public:
    std::string_view TypeName() const override { return "UIButton"; }
    enum class State { Normal, Hover, Pressed, Disabled };

    bool IsEnabled() const { return isEnabled_; }
    void SetIsEnabled(bool on);
    State GetState() const { return state_; }
    glm::vec4 StateColor(State s) const;
    void SetStateColor(State s, glm::vec4 color);
    GameObject* Target() const;

    // The button whose Clicked listeners are running; null outside them.
    static Button* Current();
    Signal<> Clicked;
    Signal<State> StateChanged;

    // Clicks as if the pointer did (nothing when disabled).
    void Click();

    void OnHover(bool over) override;
    void OnPress(bool down) override;
    void OnClick() override;
    void OnSubmit() override;
    void Deserialize(content::Fields& fields) override;

protected:
    void Awake() override;
    void OnEnable() override { Apply(); }
    virtual void Clicked_() {}  // subclasses act before the listeners run

private:
    void SetState(State s);
    void Apply();

    bool isEnabled_ = true;
    State state_ = State::Normal;
    bool hovered_ = false;
    bool pressed_ = false;
    Ptr<GameObject> target_;
    glm::vec4 colors_[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0.8f, 0.8f, 0.8f, 1}, {0.5f, 0.5f, 0.5f, 1}};
    bool explicitColors_[4] = {false, false, false, false};
    bool captured_ = false;
};

class ButtonColor : public Component {
public:
    std::string_view TypeName() const override { return "UIButtonColor"; }
    void SetStateColor(Button::State s, glm::vec4 color) { colors_[static_cast<int>(s)] = color; }
    void Deserialize(content::Fields& fields) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Apply(Button::State s);
    Ptr<Button> button_;
    Connection connection_;
    glm::vec4 colors_[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0.8f, 0.8f, 0.8f, 1}, {0.5f, 0.5f, 0.5f, 1}};
    bool hasColor_[4] = {false, false, false, false};
};

class Toggle : public Button {
public:
    std::string_view TypeName() const override { return "UIToggle"; }

    bool Value() const { return value_; }
    // Sets the value; the group rule and Changed follow.
    void Set(bool on);
    int Group() const { return group_; }
    void SetGroup(int g) { group_ = g; }
    bool OptionCanBeNone() const { return optionCanBeNone_; }
    void SetOptionCanBeNone(bool on) { optionCanBeNone_ = on; }

    // The toggle of a group that is on; null when none.
    static Toggle* ActiveOf(int group);
    // The toggle whose Changed listeners are running.
    static Toggle* CurrentToggle();
    Signal<bool> Changed;

    void Deserialize(content::Fields& fields) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Clicked_() override;

private:
    void ShowCheckmark();
    bool value_ = false;
    int group_ = 0;
    bool optionCanBeNone_ = false;
    Ptr<GameObject> checkmark_;
};

}  // namespace engine::ui
