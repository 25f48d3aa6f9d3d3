/*
 * Moves a progress value, factor_, between 0 and 1 over time and turns it into a property of the
 * object the tween sits on. Each Update advances factor_ by the frame's share of the duration,
 * applies the style at the ends, and passes it to Sample, which eases it and hands the result to
 * the subclass's OnUpdate to blend from and to. The static Begin functions set a tween up in
 * order: Prepare resets the timing, the current value is captured as from, the target is stored,
 * and Started handles durations of zero or less.
 */
#include "engine/ui/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/Time.h"

// The string given here is the same one the class returns from TypeName(), so a rename has to
// touch both.
ENGINE_COMPONENT_NAMED(engine::ui::TweenPosition, "UITweenPosition", UITweenPosition)
ENGINE_COMPONENT_NAMED(engine::ui::TweenScale, "UITweenScale", UITweenScale)
ENGINE_COMPONENT_NAMED(engine::ui::TweenRotation, "UITweenRotation", UITweenRotation)
ENGINE_COMPONENT_NAMED(engine::ui::TweenAlpha, "UITweenAlpha", UITweenAlpha)
ENGINE_COMPONENT_NAMED(engine::ui::TweenColor, "UITweenColor", UITweenColor)
ENGINE_COMPONENT_NAMED(engine::ui::TweenWidth, "UITweenWidth", UITweenWidth)
ENGINE_COMPONENT_NAMED(engine::ui::TweenHeight, "UITweenHeight", UITweenHeight)

namespace engine::ui {

namespace {
// Set only while Finish emits, so Current() is null outside a Finished listener.
Tween* gCurrent = nullptr;
constexpr float kPi = 3.14159265358979f;

// Each arc is the same parabola shifted sideways and raised so that neighbours meet at 1. At t =
// 0.5 the second arc applies: t becomes about -0.045, the square term gives 0.0156, and the result
// is 0.7656.
float BounceOut(float t) {
    // Four falling arcs of shrinking height.
    if (t < 1.f / 2.75f) return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
}  // namespace

Tween* Tween::Current() { return gCurrent; }

float Tween::Ease(Method m, float t) {
    // Clamping first keeps the bounce arcs within the range they are built for.
    t = std::clamp(t, 0.f, 1.f);
    switch (m) {
        case Method::Linear: return t;
        case Method::EaseIn: return 1.f - std::cos(t * kPi * 0.5f);
        case Method::EaseOut: return std::sin(t * kPi * 0.5f);
        case Method::EaseInOut: return 0.5f - 0.5f * std::cos(t * kPi);
        // The bounce run backwards and upside down: at t = 0.5 it gives 1 - 0.7656 = 0.2344.
        case Method::BounceIn: return 1.f - BounceOut(1.f - t);
        case Method::BounceOut: return BounceOut(t);
    }
    return t;
}

// Moves the progress and shows it at once, leaving direction and enabled state alone, so an
// enabled tween carries on from here.
void Tween::SetFactor(float f) {
    factor_ = std::clamp(f, 0.f, 1.f);
    Sample(factor_, false);
}

// Does not store the factor: a caller can show a value without moving the tween's own progress.
void Tween::Sample(float factor, bool finished) { OnUpdate(Ease(method, factor), finished); }

// Keeps factor_ and started_, so a tween turned around midway goes back from where it is, and a
// delay already served is not waited for again.
void Tween::Play(bool forward) {
    forward_ = forward;
    SetEnabled(true);
}

// Clearing started_ makes the next Update measure the delay afresh. A reversed tween begins at
// factor 1, its from and to staying as they are.
void Tween::ResetToBeginning() {
    started_ = false;
    factor_ = forward_ ? 0.f : 1.f;
    Sample(factor_, false);
}

void Tween::Finish() {
    // Disabled first: a listener may play the tween again.
    SetEnabled(false);
    // Saved and restored because a listener may finish another tween, which nests this call; the
    // outer tween is current again afterwards.
    Tween* previous = gCurrent;
    gCurrent = this;
    Finished.Emit();
    gCurrent = previous;
}

// Jumps to the to end whatever the direction, applying the value before the listeners run so that
// they see it in place.
void Tween::FinishAtOnce() {
    factor_ = 1.f;
    Sample(1.f, true);
    Finish();
}

void Tween::Update() {
    // The clock and the step must come from the same time source, or the delay and the motion
    // would run at different speeds.
    double now = ignoreTimeScale ? Time::RealTime() : Time::GameTime();
    float dt = ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    // The delay counts from the first Update after a reset, not from the call that enabled the
    // tween.
    if (!started_) {
        started_ = true;
        startTime_ = now + delay;
    }
    // The small tolerance keeps rounding in the double sum from costing an extra frame.
    if (now < startTime_ - 1e-9) return;
    // Without a positive duration the step of 2 is larger than the whole range, so a Once tween
    // ends in this frame from any factor.
    float step = duration > 0.f ? dt / duration : 2.f;
    factor_ += forward_ ? step : -step;
    switch (style) {
        case Style::Loop:
            // Wraps and keeps the overshoot: 1.25 becomes 0.25, and in reverse -0.25 becomes 0.75.
            // Exactly 1 is left, so the end value can be shown.
            if (factor_ > 1.f) factor_ -= std::floor(factor_);
            if (factor_ < 0.f) factor_ += std::ceil(-factor_);
            break;
        case Style::PingPong:
            if (factor_ > 1.f) {
                // Reflects the overshoot back into the range: 1.2 becomes 0.8, and at the other
                // end -0.1 becomes 0.1.
                factor_ = 1.f - (factor_ - std::floor(factor_));
                forward_ = false;
            } else if (factor_ < 0.f) {
                factor_ = -factor_;
                forward_ = true;
            }
            break;
        case Style::Once:
            // The end depends on the direction, since a forward tween starts at 0 and a reversed
            // one at 1.
            if ((forward_ && factor_ >= 1.f) || (!forward_ && factor_ <= 0.f)) {
                factor_ = std::clamp(factor_, 0.f, 1.f);
                Sample(factor_, true);
                Finish();
                // Finish may have run listeners that restarted this tween; sampling again below
                // would overwrite what they set up.
                return;
            }
            break;
    }
    Sample(factor_, false);
}

const std::initializer_list<std::string_view>& Tween::MethodNames() {
    // Static so that the array behind the list lives as long as the program; callers keep only a
    // reference.
    static const std::initializer_list<std::string_view> names = {"Linear",    "EaseIn",   "EaseOut",
                                                                  "EaseInOut", "BounceIn", "BounceOut"};
    return names;
}

void Tween::Deserialize(content::Fields& f) {
    f.Get("duration", duration);
    f.Get("delay", delay);
    ReadEnum(f, "method", method, MethodNames());
    ReadEnum(f, "style", style, {"Once", "Loop", "PingPong"});
    f.Get("ignoreTimeScale", ignoreTimeScale);
    f.Get("tweenGroup", tweenGroup);
}

// --- the value tweens ---

namespace {
template <typename T>
T Lerp(const T& a, const T& b, float f) {
    return a + (b - a) * f;
}
// Completes a Begin of zero or negative duration on the spot, with the target value in place
// before Begin returns. This path does not emit Finished.
template <typename T>
T* Started(T* t, float duration) {
    if (duration <= 0.f) {
        t->Sample(1.f, true);
        t->SetEnabled(false);
    }
    return t;
}
}  // namespace

TweenPosition* TweenPosition::Begin(GameObject* go, float d, glm::vec3 position) {
    auto* t = Prepare<TweenPosition>(go, d);
    // Read after Prepare and before anything samples, so the motion starts from where the object
    // is now.
    t->from = go->GetTransform().LocalPosition();
    t->to = position;
    return Started(t, d);
}
void TweenPosition::OnUpdate(float f, bool) { GetTransform().SetLocalPosition(Lerp(from, to, f)); }
void TweenPosition::Deserialize(content::Fields& fl) {
    Tween::Deserialize(fl);
    fl.Get("from", from);
    fl.Get("to", to);
}

TweenScale* TweenScale::Begin(GameObject* go, float d, glm::vec3 scale) {
    auto* t = Prepare<TweenScale>(go, d);
    t->from = go->GetTransform().LocalScale();
    t->to = scale;
    return Started(t, d);
}
void TweenScale::OnUpdate(float f, bool) { GetTransform().SetLocalScale(Lerp(from, to, f)); }
void TweenScale::Deserialize(content::Fields& fl) {
    Tween::Deserialize(fl);
    fl.Get("from", from);
    fl.Get("to", to);
}

TweenRotation* TweenRotation::Begin(GameObject* go, float d, glm::vec3 euler) {
    auto* t = Prepare<TweenRotation>(go, d);
    t->from = go->GetTransform().LocalEulerAngles();
    t->to = euler;
    return Started(t, d);
}
// Angles blend as plain numbers, not along the shorter turn: from 350 to 10 passes through 180
// halfway.
void TweenRotation::OnUpdate(float f, bool) { GetTransform().SetLocalEulerAngles(Lerp(from, to, f)); }
void TweenRotation::Deserialize(content::Fields& fl) {
    Tween::Deserialize(fl);
    fl.Get("from", from);
    fl.Get("to", to);
}

TweenAlpha* TweenAlpha::Begin(GameObject* go, float d, float alpha) {
    auto* t = Prepare<TweenAlpha>(go, d);
    // A widget takes precedence over a panel, here as in OnUpdate, so the value read is the one
    // later written. With neither, from keeps what it held.
    if (auto* w = go->GetComponent<Widget>()) {
        t->from = w->Alpha();
    } else if (auto* p = go->GetComponent<Panel>()) {
        t->from = p->Alpha();
    }
    t->to = alpha;
    return Started(t, d);
}
void TweenAlpha::OnUpdate(float f, bool) {
    float a = Lerp(from, to, f);
    if (auto* w = GetGameObject()->GetComponent<Widget>()) {
        w->SetAlpha(a);
    } else if (auto* p = GetGameObject()->GetComponent<Panel>()) {
        p->SetAlpha(a);
    }
}
void TweenAlpha::Deserialize(content::Fields& fl) {
    Tween::Deserialize(fl);
    fl.Get("from", from);
    fl.Get("to", to);
}

TweenColor* TweenColor::Begin(GameObject* go, float d, glm::vec4 color) {
    auto* t = Prepare<TweenColor>(go, d);
    if (auto* w = go->GetComponent<Widget>()) t->from = w->Color();
    t->to = color;
    return Started(t, d);
}
void TweenColor::OnUpdate(float f, bool) {
    if (auto* w = GetGameObject()->GetComponent<Widget>()) w->SetColor(Lerp(from, to, f));
}
void TweenColor::Deserialize(content::Fields& fl) {
    Tween::Deserialize(fl);
    ReadColor(fl, "from", from);
    ReadColor(fl, "to", to);
}

TweenWidth* TweenWidth::Begin(GameObject* go, float d, int width) {
    auto* t = Prepare<TweenWidth>(go, d);
    if (auto* w = go->GetComponent<Widget>()) t->from = w->Width();
    t->to = width;
    return Started(t, d);
}
void TweenWidth::OnUpdate(float f, bool) {
    if (auto* w = GetGameObject()->GetComponent<Widget>()) {
        // Rounds to the nearest whole unit instead of truncating: 100 to 105 at 0.5 gives 102.5,
        // set as 103. Frames that round to the same width stop early in SetSize.
        w->SetWidth(static_cast<int>(std::lround(Lerp(static_cast<float>(from), static_cast<float>(to), f))));
    }
}
void TweenWidth::Deserialize(content::Fields& fl) {
    Tween::Deserialize(fl);
    fl.Get("from", from);
    fl.Get("to", to);
}

TweenHeight* TweenHeight::Begin(GameObject* go, float d, int height) {
    auto* t = Prepare<TweenHeight>(go, d);
    if (auto* w = go->GetComponent<Widget>()) t->from = w->Height();
    t->to = height;
    return Started(t, d);
}
void TweenHeight::OnUpdate(float f, bool) {
    if (auto* w = GetGameObject()->GetComponent<Widget>()) {
        w->SetHeight(static_cast<int>(std::lround(Lerp(static_cast<float>(from), static_cast<float>(to), f))));
    }
}
void TweenHeight::Deserialize(content::Fields& fl) {
    Tween::Deserialize(fl);
    fl.Get("from", from);
    fl.Get("to", to);
}

}  // namespace engine::ui
