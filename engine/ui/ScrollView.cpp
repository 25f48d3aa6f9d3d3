/*
 * Scrolls by moving a content transform within a fixed view, driven by drags, the wheel, scroll
 * bars and leftover momentum. No scroll position is stored: it is worked out from the bounds of
 * content and view, both in this object's local space. ConstrainOffset is the shared measure, the
 * shift that would bring the content back into place. Input handlers move the content at once and
 * leave momentum_ and any spring back to Update, which runs on unscaled time. The scroll bars
 * follow the content and also drive it, with updatingBars_ keeping the two from chasing each
 * other.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

ENGINE_COMPONENT_NAMED(engine::ui::ScrollView, "UIScrollView", UIScrollView)

namespace engine::ui {

// The assigned content, else the first child. Callers check the result for null.
Transform* ScrollView::Content() const {
    if (Transform* t = content_.Get()) return t;
    return GetTransform().GetChild(0);
}

Panel* ScrollView::GetPanel() const { return GetGameObject()->GetComponent<Panel>(); }

glm::vec2 ScrollView::Axes() const {
    switch (movement_) {
        case Movement::Horizontal: return {1.f, 0.f};
        case Movement::Vertical: return {0.f, 1.f};
        case Movement::Unrestricted: return {1.f, 1.f};
    }
    return {1.f, 1.f};
}

Rect ScrollView::ContentBounds() const {
    Transform* content = Content();
    if (!content) return {};
    const Transform& self = GetTransform();
    if (auto r = WidgetsBounds(*content->GetGameObject(), &self, {.enabledOnly = true})) return *r;
    glm::vec3 p = self.InverseTransformPoint(content->Position());
    // With no enabled widgets to measure, the content counts as a point at its own position.
    return {p.x, p.y, p.x, p.y};
}

Rect ScrollView::ViewBounds() const {
    if (Panel* p = GetPanel(); p && p->GetClipping() == Panel::Clipping::Clip) return p->ClipLocalRect();
    if (Widget* w = GetGameObject()->GetComponent<Widget>()) return w->LocalRect();
    return {};
}

// Zero means the content is in place. Content that fits is aligned to the left and top; larger
// content is moved only when a gap shows at an edge. For a view from 0 to 100, content from -150
// to 50 gives 50, while content from -50 to 150 gives 0.
glm::vec2 ScrollView::ConstrainOffset() const {
    Rect c = ContentBounds(), v = ViewBounds();
    glm::vec2 off{0.f};
    if (c.Width() <= v.Width()) {
        off.x = v.xMin - c.xMin;
    } else if (c.xMin > v.xMin) {
        off.x = v.xMin - c.xMin;
    } else if (c.xMax < v.xMax) {
        off.x = v.xMax - c.xMax;
    }
    if (c.Height() <= v.Height()) {
        off.y = v.yMax - c.yMax;
    } else if (c.yMax < v.yMax) {
        off.y = v.yMax - c.yMax;
    } else if (c.yMin > v.yMin) {
        off.y = v.yMin - c.yMin;
    }
    // An axis that cannot scroll reports no offset, so content out of line on it is neither pulled
    // back nor treated as past an edge.
    return off * Axes();
}

bool ScrollView::IsMoving() const { return dragging_ || springing_ || glm::length(momentum_) > 0.5f; }

void ScrollView::MoveRelative(glm::vec2 offset) {
    Transform* content = Content();
    if (!content || (offset.x == 0.f && offset.y == 0.f)) return;
    const Transform& self = GetTransform();
    // The difference of two transformed points keeps rotation and scale but cancels the
    // translation, turning a local offset into a world one.
    glm::vec3 worldDelta = self.TransformPoint({offset.x, offset.y, 0.f}) - self.TransformPoint({0.f, 0.f, 0.f});
    content->SetPosition(content->Position() + worldDelta);
}

void ScrollView::RestrictWithinBounds(bool instant) {
    glm::vec2 off = ConstrainOffset();
    if (off.x == 0.f && off.y == 0.f) {
        springing_ = false;
        return;
    }
    if (instant || dragEffect_ != DragEffect::MomentumAndSpring) {
        MoveRelative(off);
        momentum_ = {};
        springing_ = false;
    } else {
        // Only marks the spring; Update does the moving. Momentum is kept here, so a flick past
        // the edge runs out before the content comes back.
        springing_ = true;
    }
}

bool ScrollView::OnDragStart() {
    // Content that fits and is already in place refuses the drag. dragging_ then stays false, so
    // OnDrag and OnDragEnd return false as well.
    if (disableDragIfFits_ && ConstrainOffset() == glm::vec2(0.f)) {
        Rect c = ContentBounds(), v = ViewBounds();
        if (c.Width() <= v.Width() && c.Height() <= v.Height()) return false;
    }
    dragging_ = true;
    springing_ = false;
    momentum_ = {};
    Ptr<Component> self(this);
    DragStarted.Emit();
    return true;
}

bool ScrollView::OnDrag(glm::vec2 delta) {
    if (!dragging_) return false;
    glm::vec3 scale = GetTransform().LossyScale();
    // Screen movement becomes local units: at scale 2, 10 pixels move the content by 5. A zero
    // scale gives no movement instead of a division by zero.
    glm::vec2 d{scale.x != 0.f ? delta.x / scale.x : 0.f, scale.y != 0.f ? delta.y / scale.y : 0.f};
    d *= Axes();
    if (restrictWithinPanel_) {
        // Past an edge the content follows the pointer at half speed.
        glm::vec2 off = ConstrainOffset();
        if (off.x != 0.f) d.x *= 0.5f;
        if (off.y != 0.f) d.y *= 0.5f;
    }
    MoveRelative(d);
    // The floor keeps a zero or tiny frame time from producing an infinite or huge speed.
    float dt = std::max(Time::UnscaledDeltaTime(), 1.f / 240.f);
    // Averages the old speed with this frame's to smooth out jitter. From rest, a steady 12 units
    // per 1/60 s (720 a second) gives 360, then 540, then 630.
    momentum_ = momentum_ * 0.5f + (d / dt) * 0.5f;
    UpdateScrollbars();
    return true;
}

bool ScrollView::OnDragEnd() {
    if (!dragging_) return false;
    dragging_ = false;
    // Without a drag effect the content stops where it is released.
    if (dragEffect_ == DragEffect::None) momentum_ = {};
    if (restrictWithinPanel_) RestrictWithinBounds(false);
    Ptr<Component> self(this);
    DragFinished.Emit();
    return true;
}

void ScrollView::OnPress(bool down) {
    // A press catches content that is still gliding.
    if (down && !dragging_) momentum_ = {};
}

bool ScrollView::OnScroll(float delta) {
    float amount = delta * scrollWheelFactor_;
    // A positive delta moves vertical content down, towards its top end, and horizontal content to
    // the right.
    MoveRelative(movement_ == Movement::Horizontal ? glm::vec2{amount, 0.f} : glm::vec2{0.f, -amount});
    momentum_ = {};
    if (restrictWithinPanel_) RestrictWithinBounds(false);
    UpdateScrollbars();
    return true;
}

void ScrollView::Update() {
    float dt = Time::UnscaledDeltaTime();
    bool wasMoving = moving_;
    if (!dragging_) {
        if (glm::length(momentum_) > 0.5f) {
            MoveRelative(momentum_ * dt);
            float damping = momentumDamping_;
            if (restrictWithinPanel_ && ConstrainOffset() != glm::vec2(0.f)) damping *= 4.f;  // past an edge
            // Exponential decay makes the slowdown independent of the frame rate: two frames of
            // 1/60 s damp as much as one of 1/30 s.
            momentum_ *= std::exp(-damping * dt);
        }
        if (glm::length(momentum_) <= 0.5f) {
            momentum_ = {};
        }
        // The spring waits until the momentum is used up, so the two never pull against each other
        // in one frame.
        if (restrictWithinPanel_ && momentum_ == glm::vec2(0.f)) {
            glm::vec2 off = ConstrainOffset();
            if (off != glm::vec2(0.f)) {
                // Each frame covers a share of the remaining distance, about 9.5% when
                // springStrength_ * dt is 0.1. That alone would never arrive, so the last half
                // unit is covered in one move.
                if (dragEffect_ == DragEffect::MomentumAndSpring && glm::length(off) > 0.5f) {
                    springing_ = true;
                    MoveRelative(off * (1.f - std::exp(-springStrength_ * dt)));
                } else {
                    MoveRelative(off);
                    springing_ = false;
                }
            } else {
                springing_ = false;
            }
        }
    }
    moving_ = IsMoving();
    UpdateScrollbars();
    // Fires once, in the frame where movement ends, not in each frame at rest.
    if (wasMoving && !moving_) StoppedMoving.Emit();
}

void ScrollView::UpdateScrollbars() {
    // Setting a bar's value emits its Changed, which leads to OnScrollBar; the flag makes that
    // call return before it moves the content again.
    if (updatingBars_) return;
    updatingBars_ = true;
    Rect c = ContentBounds(), v = ViewBounds();
    if (ScrollBar* bar = verticalBar_.Get()) {
        float extra = c.Height() - v.Height();
        bar->SetBarSize(c.Height() > 0 ? std::min(1.f, v.Height() / c.Height()) : 1.f);
        // The share of the hidden length that lies above the view. With a view 100 high and
        // content 400 high, a content top 150 above the view's gives 150 / 300 = 0.5, and a bar
        // size of 0.25.
        bar->SetValue(extra > 0 ? (c.yMax - v.yMax) / extra : 0.f);
    }
    if (ScrollBar* bar = horizontalBar_.Get()) {
        float extra = c.Width() - v.Width();
        bar->SetBarSize(c.Width() > 0 ? std::min(1.f, v.Width() / c.Width()) : 1.f);
        bar->SetValue(extra > 0 ? (v.xMin - c.xMin) / extra : 0.f);
    }
    updatingBars_ = false;
}

// The inverse of UpdateScrollbars: it finds where the content's edge belongs for this value and
// moves by the difference. Content that fits has no extra, so any value aligns it to the left or
// top.
void ScrollView::OnScrollBar(bool horizontal, float value) {
    if (updatingBars_) return;
    Rect c = ContentBounds(), v = ViewBounds();
    value = std::clamp(value, 0.f, 1.f);
    if (horizontal) {
        float extra = std::max(0.f, c.Width() - v.Width());
        MoveRelative({(v.xMin - value * extra) - c.xMin, 0.f});
    } else {
        float extra = std::max(0.f, c.Height() - v.Height());
        MoveRelative({0.f, (v.yMax + value * extra) - c.yMax});
    }
    momentum_ = {};
    springing_ = false;
}

// Takes values in the bars' sense: 0 is left or top, 1 is right or bottom. Axes that cannot scroll
// are ignored.
void ScrollView::SetDragAmount(float x, float y) {
    glm::vec2 axes = Axes();
    if (axes.x > 0) OnScrollBar(true, x);
    if (axes.y > 0) OnScrollBar(false, y);
    UpdateScrollbars();
}

void ScrollView::ResetPosition() {
    momentum_ = {};
    springing_ = false;
    SetDragAmount(0.f, 0.f);
}

void ScrollView::Start() {
    if (ScrollBar* bar = horizontalBar_.Get()) {
        hConnection_ = bar->Changed.Connect([this](float v) { OnScrollBar(true, v); });
    }
    if (ScrollBar* bar = verticalBar_.Get()) {
        vConnection_ = bar->Changed.Connect([this](float v) { OnScrollBar(false, v); });
    }
    // The handlers are already connected here, but updatingBars_ keeps this first sync from moving
    // the content.
    UpdateScrollbars();
}

void ScrollView::OnDestroy() {
    // Fetched through the handles again, since a bar may have been destroyed before this view.
    if (ScrollBar* bar = horizontalBar_.Get()) bar->Changed.Disconnect(hConnection_);
    if (ScrollBar* bar = verticalBar_.Get()) bar->Changed.Disconnect(vConnection_);
}

void ScrollView::Deserialize(content::Fields& f) {
    ReadEnum(f, "movement", movement_, {"Horizontal", "Vertical", "Unrestricted"});
    ReadEnum(f, "dragEffect", dragEffect_, {"None", "Momentum", "MomentumAndSpring"});
    f.Get("restrictWithinPanel", restrictWithinPanel_);
    f.Get("disableDragIfFits", disableDragIfFits_);
    f.Get("momentumDamping", momentumDamping_);
    f.Get("springStrength", springStrength_);
    f.Get("scrollWheelFactor", scrollWheelFactor_);
    Ptr<GameObject> content;
    // Without this field content_ stays as it was, and Content() uses the first child if that is
    // null.
    if (f.GetObject("content", content)) content_ = &content->GetTransform();
    f.GetComponent("horizontalScrollBar", horizontalBar_);
    f.GetComponent("verticalScrollBar", verticalBar_);
}

}  // namespace engine::ui
