/*
 * Computes where interface elements lie on the screen, what colour they end up with and how they
 * are clipped. A widget's rectangle is built around its pivot in local space and carried to the
 * screen by its transform, while colour and clipping are gathered by walking from panel to parent
 * panel. UIRoot sets the scale and position everything beneath it inherits, refreshed each Update
 * so that a resized screen is followed. Colliders take their area from their own size, their
 * widget or the widgets below them.
 */
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"

// The strings match what each class returns from TypeName().
ENGINE_COMPONENT_NAMED(engine::ui::Widget, "UIWidget", UIWidget)
ENGINE_COMPONENT_NAMED(engine::ui::Panel, "UIPanel", UIPanel)
ENGINE_COMPONENT_NAMED(engine::ui::UIRoot, "UIRoot", UIRoot)
ENGINE_COMPONENT_NAMED(engine::ui::Collider, "UICollider", UICollider)

namespace engine::ui {

// All four corners are transformed because a rotated rectangle's extremes can lie at any of them;
// a 100 by 100 square turned by 45 degrees yields about 141 by 141. The bounds start inverted so
// that the first corner replaces them.
Rect LocalToScreen(const Transform& t, const Rect& r) {
    glm::mat4 m = t.LocalToWorldMatrix();
    const glm::vec4 pts[4] = {{r.xMin, r.yMin, 0, 1}, {r.xMin, r.yMax, 0, 1}, {r.xMax, r.yMax, 0, 1}, {r.xMax, r.yMin, 0, 1}};
    Rect out{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
             std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (const auto& p : pts) {
        glm::vec4 w = m * p;
        out.xMin = std::min(out.xMin, w.x);
        out.yMin = std::min(out.yMin, w.y);
        out.xMax = std::max(out.xMax, w.x);
        out.yMax = std::max(out.yMax, w.y);
    }
    return out;
}

// --- Widget ---

void LayoutChanged(const Component& component) {
    // A component that is not on an object yet has no world to tell.
    if (GameObject* go = component.GetGameObject()) go->GetWorld().LayoutChanged();
}

void Widget::SetSize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    // Setting the same size again costs nothing and does not call OnSizeChanged, which also ends a
    // chain where that hook sets the size it already has.
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    LayoutChanged(*this);
    // Called last, so an override reads the new size.
    OnSizeChanged();
}

Panel* Widget::GetPanel() const { return GetGameObject() ? GetGameObject()->GetComponentInParent<Panel>() : nullptr; }

glm::vec4 Widget::FinalColor() const {
    glm::vec4 c = color_;
    // FinalTint already covers the panels further up, so one multiplication is enough: alpha 0.8
    // under a panel of 0.5 gives 0.4.
    if (Panel* p = GetPanel()) c *= p->FinalTint();
    return c;
}

// The pivot lands on (0, 0). For 100 by 40 with TopLeft, the offset (0, 1) gives x from 0 to 100
// and y from -40 to 0.
Rect Widget::LocalRect() const {
    glm::vec2 o = PivotOffset(pivot_);
    float w = static_cast<float>(width_), h = static_cast<float>(height_);
    return {-o.x * w, -o.y * h, (1.f - o.x) * w, (1.f - o.y) * h};
}

std::array<glm::vec3, 4> Widget::WorldCorners() const {
    Rect r = LocalRect();
    const Transform& t = GetTransform();
    return {t.TransformPoint({r.xMin, r.yMin, 0}), t.TransformPoint({r.xMin, r.yMax, 0}),
            t.TransformPoint({r.xMax, r.yMax, 0}), t.TransformPoint({r.xMax, r.yMin, 0})};
}

Rect Widget::ScreenRect() const { return LocalToScreen(GetTransform(), LocalRect()); }

void Widget::Deserialize(content::Fields& f) {
    // Starts from the current size, so content giving only one of the two leaves the other as it
    // was.
    int w = width_, h = height_;
    f.Get("width", w);
    f.Get("height", h);
    glm::vec2 size;
    // "size" overrides "width" and "height" when both are given; fractions are cut off.
    if (f.Get("size", size)) {
        w = static_cast<int>(size.x);
        h = static_cast<int>(size.y);
    }
    SetSize(w, h);
    ReadPivot(f, "pivot", pivot_);
    f.Get("depth", depth_);
    ReadColor(f, "color", color_);
    // Read after the colour so that a separate "alpha" replaces the colour's own.
    float alpha = color_.a;
    if (f.Get("alpha", alpha)) color_.a = alpha;
}

// --- Panel ---

Panel* Panel::ParentPanel() const {
    // The search begins at the parent object: starting at this one would find this panel again,
    // and the loops that climb by ParentPanel would not end.
    Transform* parent = GetTransform().Parent();
    return parent ? parent->GetGameObject()->GetComponentInParent<Panel>() : nullptr;
}

// Multiplies the alpha_ values alone; the alpha of the tints enters in FinalTint.
float Panel::FinalAlpha() const {
    float a = alpha_;
    for (Panel* p = ParentPanel(); p; p = p->ParentPanel()) a *= p->alpha_;
    return a;
}

glm::vec4 Panel::FinalTint() const {
    glm::vec4 t{1.f};
    // Tint alpha and panel alpha are folded together at each level: two nested white panels of
    // alpha 0.5 give 0.25.
    for (const Panel* p = this; p; p = p->ParentPanel()) t *= glm::vec4(glm::vec3(p->tint_), p->tint_.a * p->alpha_);
    return t;
}

Rect Panel::ClipLocalRect() const {
    return {clipCenter_.x - clipSize_.x * 0.5f, clipCenter_.y - clipSize_.y * 0.5f, clipCenter_.x + clipSize_.x * 0.5f,
            clipCenter_.y + clipSize_.y * 0.5f};
}

Rect Panel::VisibleScreenRect(bool* bounded) const {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // An infinite rectangle leaves the first Intersect unchanged, and is the result when no panel
    // clips.
    Rect r{-inf, -inf, inf, inf};
    bool any = false;
    for (const Panel* p = this; p; p = p->ParentPanel()) {
        // A disabled or inactive panel does not clip, but the walk goes on through it to those
        // above.
        if (p->clipping_ == Clipping::Clip && p->IsActiveAndEnabled()) {
            r = r.Intersect(LocalToScreen(p->GetTransform(), p->ClipLocalRect()));
            any = true;
        }
    }
    // Tells an infinite result from a real clip. Clips that do not overlap still count as bounded
    // and give a rectangle that is Empty().
    if (bounded) *bounded = any;
    return r;
}

void Panel::Deserialize(content::Fields& f) {
    f.Get("depth", depth_);
    f.Get("alpha", alpha_);
    ReadColor(f, "color", tint_);
    ReadEnum(f, "clipping", clipping_, {"None", "Clip"});
    f.Get("clipCenter", clipCenter_);
    f.Get("clipSize", clipSize_);
}

// --- UIRoot ---

float UIRoot::PixelScale() const {
    // Also keeps a manual height of zero out of the division below.
    if (scaling_ == Scaling::Pixel || manualHeight_ <= 0) return 1.f;
    const float byHeight = static_cast<float>(Application::ScreenHeight()) / static_cast<float>(manualHeight_);
    if (manualWidth_ <= 0) return byHeight;
    // The smaller ratio fits both dimensions. Authored for 1280 by 720, a 1080 by 1920 screen
    // gives 2.67 by height and 0.84 by width, so 0.84 is used.
    return std::min(byHeight, static_cast<float>(Application::ScreenWidth()) / static_cast<float>(manualWidth_));
}

void UIRoot::Refresh() {
    float s = PixelScale();
    Transform& t = GetTransform();
    t.SetLocalScale({s, s, 1.f});
    // The root's origin goes to the middle of the screen, so children are placed relative to the
    // centre: (960, 540) at 1920 by 1080.
    t.SetLocalPosition({Application::ScreenWidth() * 0.5f, Application::ScreenHeight() * 0.5f, 0.f});
}

void UIRoot::Deserialize(content::Fields& f) {
    ReadEnum(f, "scaling", scaling_, {"Pixel", "FixedHeight"});
    f.Get("manualHeight", manualHeight_);
    f.Get("manualWidth", manualWidth_);
}

// --- Collider ---

Rect Collider::LocalRect() const {
    // Both sides must be positive for the size to count; one alone is ignored when a widget is
    // found.
    if (size_.x <= 0.f || size_.y <= 0.f) {
        // Without a size of its own the collider covers its widget, or, on an object that only
        // holds others (a toggle made of a background and a checkmark), the widgets it holds.
        std::optional<Rect> held;
        if (auto* w = GetGameObject()->GetComponent<Widget>()) {
            held = w->LocalRect();
        } else {
            // Measured in this object's own space, since ScreenRect applies the transform
            // afterwards; world space corners would be transformed twice.
            held = WidgetsBounds(*GetGameObject(), &GetTransform(), {.enabledOnly = true});
        }
        if (held) {
            const Rect& r = *held;
            // The center still applies here, as an offset to the borrowed rectangle.
            return {r.xMin + center_.x, r.yMin + center_.y, r.xMax + center_.x, r.yMax + center_.y};
        }
    }
    return {center_.x - size_.x * 0.5f, center_.y - size_.y * 0.5f, center_.x + size_.x * 0.5f,
            center_.y + size_.y * 0.5f};
}

Rect Collider::ScreenRect() const { return LocalToScreen(GetTransform(), LocalRect()); }

int Collider::PickDepth() const {
    if (auto* w = GetGameObject()->GetComponent<Widget>()) return w->Depth();
    int best = std::numeric_limits<int>::max();
    for (Widget* w : GetGameObject()->GetComponentsInChildren<Widget>()) best = std::min(best, w->Depth());
    // The sentinel means no widget was found, and depth 0 stands in for it.
    return best == std::numeric_limits<int>::max() ? 0 : best;
}

void Collider::Deserialize(content::Fields& f) {
    f.Get("size", size_);
    f.Get("center", center_);
}

// Walks the corners of every widget found and grows one box around them.
std::optional<Rect> WidgetsBounds(GameObject& root, const Transform* space, WidgetBoundsOptions options) {
    Rect r{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
           std::numeric_limits<float>::lowest()};
    bool any = false;
    for (Widget* w : root.GetComponentsInChildren<Widget>()) {
        if (options.enabledOnly && !w->Enabled()) continue;
        // Must come before the corners are read, as a layout update can change the widget's size.
        if (options.updateLayout) w->UpdateLayout();
        for (const glm::vec3& corner : w->WorldCorners()) {
            // Each corner is converted before the box grows, so the box is aligned to the axes of
            // that space, not to the world's.
            glm::vec3 p = space ? space->InverseTransformPoint(corner) : corner;
            r.xMin = std::min(r.xMin, p.x);
            r.yMin = std::min(r.yMin, p.y);
            r.xMax = std::max(r.xMax, p.x);
            r.yMax = std::max(r.yMax, p.y);
            any = true;
        }
    }
    // Without this the inverted starting bounds would be returned as if they were a rectangle.
    if (!any) return std::nullopt;
    return r;
}

}  // namespace engine::ui
