/*
 * Turns a value from 0 to 1 into the size or place of widgets, and pointer positions and arrow
 * keys back into a value. Input handlers go through SetValue, which snaps, drops unchanged values,
 * lays out through the virtual Apply and then emits Changed. Drawing and ValueAt both measure
 * against BarLocalRect, so a press lands where the value is drawn. ScrollBar replaces the layout
 * and the pointer handling, because its value runs over the space its thumb leaves free rather
 * than over the whole bar.
 */
#include "engine/ui/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Sprite.h"

ENGINE_COMPONENT_NAMED(engine::ui::ProgressBar, "UIProgressBar", UIProgressBar)
ENGINE_COMPONENT_NAMED(engine::ui::Slider, "UISlider", UISlider)
ENGINE_COMPONENT_NAMED(engine::ui::ScrollBar, "UIScrollBar", UIScrollBar)

namespace engine::ui {

namespace {
ProgressBar* gCurrent = nullptr;

// n positions have n - 1 gaps between them: with 5 steps, 0.6 becomes round(2.4) / 4 = 0.5. Fewer
// than 2 steps leave the value continuous.
float Snap(float v, int steps) {
    v = std::clamp(v, 0.f, 1.f);
    if (steps >= 2) v = std::round(v * static_cast<float>(steps - 1)) / static_cast<float>(steps - 1);
    return v;
}
}  // namespace

ProgressBar* ProgressBar::Current() { return gCurrent; }

Widget* ProgressBar::Foreground() const {
    GameObject* go = foreground_.Get();
    return go ? go->GetComponent<Widget>() : nullptr;
}

void ProgressBar::SetForeground(GameObject* go) {
    foreground_ = go;
    // The widget's size at this moment counts as the size for value 1, so it has to be at full
    // extent when it is handed over.
    if (Widget* fg = Foreground()) fullSize_ = {fg->Width(), fg->Height()};
    Apply();
}

void ProgressBar::Awake() {
    // Measured before Apply, which may shrink the foreground; after that its size no longer tells
    // the full extent.
    if (Widget* fg = Foreground()) fullSize_ = {fg->Width(), fg->Height()};
    value_ = Snap(value_, steps_);
    Apply();
}

void ProgressBar::SetValue(float v) {
    // Snapped before the comparison, so a move too small to reach another step emits nothing: with
    // 5 steps at 0.5, asking for 0.6 changes nothing.
    v = Snap(v, steps_);
    if (v == value_) return;
    value_ = v;
    Apply();
    ProgressBar* previous = gCurrent;
    gCurrent = this;
    Changed.Emit(value_);
    gCurrent = previous;
}

// Snaps the current value to the new steps, which emits Changed if that moves it. Negative counts
// become 0.
void ProgressBar::SetNumberOfSteps(int n) {
    steps_ = std::max(0, n);
    SetValue(value_);
}

Rect ProgressBar::BarLocalRect() const {
    if (Widget* w = GetGameObject()->GetComponent<Widget>()) return w->LocalRect();
    Widget* fg = Foreground();
    if (!fg) return {};
    // Without a widget of its own the bar is the foreground's full extent.
    glm::vec2 o = PivotOffset(fg->GetPivot());
    // The position is that of the pivot, so the edges lie on either side of it: a pivot offset of
    // 0.5 and a width of 200 at x = 0 give -100 to 100.
    glm::vec3 p = fg->GetTransform().LocalPosition();
    float w = static_cast<float>(fullSize_.x), h = static_cast<float>(fullSize_.y);
    return {p.x - o.x * w, p.y - o.y * h, p.x + (1 - o.x) * w, p.y + (1 - o.y) * h};
}

// Not clamped: a point beyond the bar gives a value outside 0..1, which SetValue brings back. On a
// bar from 0 to 200, local x = 50 gives 0.25, or 0.75 when inverted.
float ProgressBar::ValueAt(glm::vec2 screen) const {
    glm::vec3 local = GetTransform().InverseTransformPoint({screen.x, screen.y, 0.f});
    Rect r = BarLocalRect();
    float v = Horizontal() ? (r.Width() > 0 ? (local.x - r.xMin) / r.Width() : 0.f)
                           : (r.Height() > 0 ? (local.y - r.yMin) / r.Height() : 0.f);
    return Inverted() ? 1.f - v : v;
}

void ProgressBar::Apply() {
    Widget* fg = Foreground();
    if (fg) {
        auto* sprite = dynamic_cast<Sprite*>(fg);
        if (sprite && sprite->GetType() == Sprite::Type::Filled) {
            sprite->SetFillAmount(value_);
        } else if (fullSize_.x > 0 || fullSize_.y > 0) {
            if (Horizontal()) {
                // Computed from fullSize_ rather than the present width, so repeated calls do not
                // compound: 200 at 0.25 is 50 each time.
                fg->SetWidth(static_cast<int>(std::lround(fullSize_.x * value_)));
            } else {
                fg->SetHeight(static_cast<int>(std::lround(fullSize_.y * value_)));
            }
        }
    }
    if (GameObject* thumb = thumb_.Get()) {
        Rect r = BarLocalRect();
        float v = Inverted() ? 1.f - value_ : value_;
        // Starts from the present position, so only the coordinate along the bar changes.
        glm::vec3 p = thumb->GetTransform().LocalPosition();
        if (Horizontal()) {
            p.x = r.xMin + r.Width() * v;
        } else {
            p.y = r.yMin + r.Height() * v;
        }
        thumb->GetTransform().SetLocalPosition(p);
    }
}

void ProgressBar::Deserialize(content::Fields& f) {
    f.Get("value", value_);
    f.Get("numberOfSteps", steps_);
    // The names stand in the order of the Direction enumerators; keep the two in step.
    ReadEnum(f, "direction", direction_, {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
    f.GetObject("foreground", foreground_);
    f.GetObject("thumb", thumb_);
}

// --- Slider ---

void Slider::OnPress(bool down) {
    if (down) SetValue(ValueAt(EventSystem::CurrentPointer().position));
}

bool Slider::OnDrag(glm::vec2) {
    SetValue(ValueAt(EventSystem::CurrentPointer().position));
    return true;
}

void Slider::OnKey(KeyCode key) {
    // One key press moves exactly one step, 0.25 with 5 steps, or 0.1 on a continuous bar.
    float step = steps_ >= 2 ? 1.f / static_cast<float>(steps_ - 1) : 0.1f;
    bool up = Horizontal() ? key == KeyCode::RightArrow : key == KeyCode::UpArrow;
    bool down = Horizontal() ? key == KeyCode::LeftArrow : key == KeyCode::DownArrow;
    // Keeps the arrows true to the screen: on a right-to-left bar the left arrow raises the value.
    if (Inverted()) std::swap(up, down);
    if (up) SetValue(value_ + step);
    if (down) SetValue(value_ - step);
}

// --- ScrollBar ---

void ScrollBar::SetBarSize(float s) {
    barSize_ = std::clamp(s, 0.f, 1.f);
    Apply();
}

void ScrollBar::Apply() {
    Widget* fg = Foreground();
    Rect r = BarLocalRect();
    if (!fg || r.Empty()) return;
    float length = Horizontal() ? r.Width() : r.Height();
    // At least 8 units so that a thumb for very long content can still be grabbed, but never
    // longer than the bar. With length 200 and barSize_ 0.25 the thumb is 50, and value 0.5 starts
    // it at 75 of the 150 free.
    float thumb = std::max(length * barSize_, 8.f);
    thumb = std::min(thumb, length);
    float v = Inverted() ? 1.f - value_ : value_;
    // Vertical bars count from the top: value 0 puts the thumb at the top.
    if (!Horizontal()) v = 1.f - v;
    float start = (length - thumb) * v;
    glm::vec2 o = PivotOffset(fg->GetPivot());
    glm::vec3 p = fg->GetTransform().LocalPosition();
    if (Horizontal()) {
        fg->SetWidth(static_cast<int>(std::lround(thumb)));
        p.x = r.xMin + start + o.x * thumb;
    } else {
        fg->SetHeight(static_cast<int>(std::lround(thumb)));
        p.y = r.yMin + start + o.y * thumb;
    }
    fg->GetTransform().SetLocalPosition(p);
}

void ScrollBar::OnPress(bool down) {
    // The bar itself was pressed (the thumb passes only its drags up): jump there.
    if (!down) return;
    float v = ValueAt(EventSystem::CurrentPointer().position);
    if (!Horizontal()) v = 1.f - v;
    float free = 1.f - barSize_;
    // Puts the middle of the thumb under the pointer. With barSize_ 0.2, a press at 0.3 gives (0.3
    // - 0.1) / 0.8 = 0.25; presses within half a thumb of an end are clamped to it.
    SetValue(free > 0 ? (v - barSize_ * 0.5f) / free : 0.f);
}

bool ScrollBar::OnDrag(glm::vec2 delta) {
    Rect r = BarLocalRect();
    glm::vec3 scale = GetTransform().LossyScale();
    // The pointer's delta is in screen units, so the bar's length is scaled to match. With 150
    // units free, a drag of 15 adds 0.1, and the thumb keeps its place under the pointer.
    float length = Horizontal() ? r.Width() * std::abs(scale.x) : r.Height() * std::abs(scale.y);
    float free = length * (1.f - barSize_);
    if (free <= 0.f) return true;
    float d = Horizontal() ? delta.x : -delta.y;
    if (Inverted()) d = -d;
    SetValue(value_ + d / free);
    return true;
}

void ScrollBar::Deserialize(content::Fields& f) {
    Slider::Deserialize(f);
    f.Get("barSize", barSize_);
    value_ = std::clamp(value_, 0.f, 1.f);
}

}  // namespace engine::ui
