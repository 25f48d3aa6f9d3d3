#pragma once
// A scrolled area: a clipping panel on the same object, and a content object below it
// (the first child unless set) whose widgets are moved by dragging anywhere on them (drags
// come up from the widgets), by the wheel and by linked scroll bars.
//   movement      Horizontal, Vertical or Unrestricted
//   dragEffect    None, Momentum (keeps moving after release, slowing down) or
//                 MomentumAndSpring (also springs back inside when dragged past an edge)
//   restrictWithinPanel  dragging past an edge moves at half speed; released, the content
//                 returns (at once without the spring)
// Content smaller than the view sits at the top (vertical) or left (horizontal) edge.
// Scroll bar values: 0 at the top / left, 1 at the bottom / right end.
// Times are real time. Registered as UIScrollView.
#include "engine/scene/Signal.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class ScrollView : public Component, public EventHandler {
public:
    std::string_view TypeName() const override { return "UIScrollView"; }
    enum class Movement { Horizontal, Vertical, Unrestricted };
    enum class DragEffect { None, Momentum, MomentumAndSpring };

    Movement GetMovement() const { return movement_; }
    void SetMovement(Movement m) { movement_ = m; }
    DragEffect GetDragEffect() const { return dragEffect_; }
    void SetDragEffect(DragEffect e) { dragEffect_ = e; }
    Transform* Content() const;
    Panel* GetPanel() const;

    // The content's widgets and the view, in the panel object's local space.
    Rect ContentBounds() const;
    Rect ViewBounds() const;
    // How far the content must move to lie within the view (zero when it does).
    glm::vec2 ConstrainOffset() const;
    bool IsDragging() const { return dragging_; }
    glm::vec2 Momentum() const { return momentum_; }
    bool IsMoving() const;

    // Moves the content by an offset in the panel's local units.
    void MoveRelative(glm::vec2 offset);
    // Places the content by scroll amounts 0..1 per axis.
    void SetDragAmount(float x, float y);
    // Back to the top-left place, motion stopped.
    void ResetPosition();
    // Brings the content inside the view: at once, or by the spring.
    void RestrictWithinBounds(bool instant);
    void UpdateScrollbars();

    Signal<> DragStarted;
    Signal<> DragFinished;
    Signal<> StoppedMoving;

    bool OnDragStart() override;
    bool OnDrag(glm::vec2 delta) override;
    bool OnDragEnd() override;
    bool OnScroll(float delta) override;
    void OnPress(bool down) override;

    void Deserialize(content::Fields& fields) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    glm::vec2 Axes() const;
    void OnScrollBar(bool horizontal, float value);

    Movement movement_ = Movement::Vertical;
    DragEffect dragEffect_ = DragEffect::MomentumAndSpring;
    bool restrictWithinPanel_ = true;
    bool disableDragIfFits_ = false;
    float momentumDamping_ = 6.f;     // per second
    float springStrength_ = 12.f;     // per second
    float scrollWheelFactor_ = 40.f;  // units per wheel step
    Ptr<Transform> content_;
    Ptr<ScrollBar> horizontalBar_;
    Ptr<ScrollBar> verticalBar_;
    Connection hConnection_, vConnection_;
    bool dragging_ = false;
    bool springing_ = false;
    bool moving_ = false;
    bool updatingBars_ = false;
    glm::vec2 momentum_{0.f};  // units per second
};

}  // namespace engine::ui
