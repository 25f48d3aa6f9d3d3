#pragma once
// Value bars.
//   ProgressBar  a value 0..1 shown by its foreground widget: a Filled sprite gets the value
//                as its fill amount, any other widget is sized to that part of the bar's
//                own widget; a thumb object, when set, sits at the value. numberOfSteps >= 2
//                snaps the value to that many evenly spaced positions. Changed fires with the
//                new value when it changes.
//   Slider       a progress bar the player sets by pressing or dragging on it, or with the
//                arrow keys while it is selected.
//   ScrollBar    a slider whose foreground is a thumb of barSize (0..1) of the bar's length;
//                the value is the thumb's place in the free space; dragging the thumb moves
//                it by the pointer's movement, pressing the bar elsewhere jumps to there.
// Registered as UIProgressBar, UISlider and UIScrollBar.
#include "engine/scene/Signal.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class ProgressBar : public Component {
public:
    std::string_view TypeName() const override { return "UIProgressBar"; }
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float Value() const { return value_; }
    void SetValue(float v);
    int NumberOfSteps() const { return steps_; }
    void SetNumberOfSteps(int n);
    Direction GetDirection() const { return direction_; }
    void SetDirection(Direction d) { direction_ = d; Apply(); }
    Widget* Foreground() const;
    void SetForeground(GameObject* go);

    static ProgressBar* Current();
    Signal<float> Changed;

    void Deserialize(content::Fields& fields) override;

protected:
    void Awake() override;
    bool Horizontal() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft; }
    bool Inverted() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }
    // The bar's own widget, else the foreground's full size from when the bar woke.
    Rect BarLocalRect() const;
    // A screen point as a value along the bar.
    float ValueAt(glm::vec2 screenPoint) const;
    virtual void Apply();

    float value_ = 1.f;
    int steps_ = 0;
    Direction direction_ = Direction::LeftToRight;
    Ptr<GameObject> foreground_;
    Ptr<GameObject> thumb_;
    glm::ivec2 fullSize_{0};
};

class Slider : public ProgressBar, public EventHandler {
public:
    std::string_view TypeName() const override { return "UISlider"; }
    void OnPress(bool down) override;
    bool OnDrag(glm::vec2 delta) override;
    bool OnDragStart() override { return true; }
    bool OnDragEnd() override { return true; }
    void OnKey(KeyCode key) override;
};

class ScrollBar : public Slider {
public:
    std::string_view TypeName() const override { return "UIScrollBar"; }
    ScrollBar() { value_ = 0.f; }
    float BarSize() const { return barSize_; }
    void SetBarSize(float s);
    void OnPress(bool down) override;
    bool OnDrag(glm::vec2 delta) override;
    void Deserialize(content::Fields& fields) override;

protected:
    void Apply() override;

private:
    float barSize_ = 0.2f;
};

}  // namespace engine::ui
