/*
 * Runs timed visuals from per-frame updates. In EffectBase, Show arms a phase machine, Update
 * compares the game clock with modeEndTime, and initNextTimeMode steps through the phases, calling
 * hooks that GOEffect and TextEffect override to set alpha. Enabling an effect runs init, which
 * wipes times, endpoints and callbacks, so callers fill these in after activation and before Show.
 * GunBullet and EffectLifetimeController time themselves and end in Spawner::DestroyObject, while
 * ExplosionFlash just drives a light.
 */
#include "core/Effects.h"

#include <algorithm>
#include <cmath>

#include "core/Spawner.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/Light.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

ENGINE_COMPONENT(EffectBase)
ENGINE_COMPONENT(GOEffect)
ENGINE_COMPONENT(TextEffect)
ENGINE_COMPONENT(GunBullet)
ENGINE_COMPONENT(ExplosionFlash)
ENGINE_COMPONENT(EffectLifetimeController)

namespace {
double Now() { return engine::Time::GameTime(); }
constexpr float kPi = 3.14159265358979f;
}  // namespace

// ---- EffectBase ----

void EffectBase::init() {
    // Wipes what an earlier use left behind. Finish keeps Update idle until Show, and x = -10000
    // parks the object until a position is set.
    WaitTime = 0.f;
    StartTime = 0.f;
    EffectTime = 1.f;
    EndTime = 0.f;
    startPos = endPos = glm::vec3(0.f);
    children.clear();
    AutoDestroy = true;
    StartCallback.clear();
    EffectCallback.clear();
    EndCallback.clear();
    FinishCallback.clear();
    CallbackData.reset();
    timeMode = EffectTimeMode::Finish;
    modeEndTime = 0.0;
    engine::Transform& t = GetTransform();
    t.SetParent(nullptr, engine::Placement::KeepLocal);
    t.SetLocalPosition({-10000.f, 0.f, 0.f});
    t.SetLocalScale(glm::vec3(1.f));
}

// After init or a finish modeEndTime is 0, so the next Update finds it already past and enters
// Wait; no hook or callback runs inside this call.
void EffectBase::Show() { timeMode = EffectTimeMode::None; }

void EffectBase::SetLocalStartEndPosition(const glm::vec3& pStartPos) {
    SetLocalStartEndPosition(pStartPos, pStartPos, true);
}

void EffectBase::SetLocalStartEndPosition(const glm::vec3& pStartPos, const glm::vec3& pEndPos, bool pSetStart) {
    startPos = pStartPos;
    endPos = pEndPos;
    // Without pSetStart the object stays where it is until startStepInit moves it.
    if (pSetStart) GetTransform().SetLocalPosition(startPos);
}

void EffectBase::Kill() {
    // The list is emptied before the first child is destroyed, so code run by that destruction
    // finds no children here to destroy again.
    auto spent = std::move(children);
    children.clear();
    for (auto& child : spent) {
        if (child) Spawner::DestroyObject(child.Get(), true);
    }
    Spawner::DestroyObject(GetGameObject(), true);
}

void EffectBase::startStepInit() { GetTransform().SetLocalPosition(startPos); }
// Snaps to the exact end, since the last effectStepProcess usually falls a little short of it and
// does not run at all when EffectTime is 0.
void EffectBase::endStepInit() { GetTransform().SetLocalPosition(endPos); }

void EffectBase::effectStepProcess() {
    if (startPos == endPos || EffectTime <= 0.f) return;
    // The start of the phase is derived from its end. With EffectTime 2 and modeEndTime 12 it
    // began at 10, so at 10.5 f is 0.25, a quarter of the way.
    const double begun = modeEndTime - EffectTime;
    const float f = std::clamp(static_cast<float>((Now() - begun) / EffectTime), 0.f, 1.f);
    GetTransform().SetLocalPosition(startPos + (endPos - startPos) * f);
}

// Rises from 0 to 1: with StartTime 0.5 and 0.4 seconds left it gives 1 - 0.8 = 0.2. A phase
// without duration counts as fully faded in.
float EffectBase::startAlpha() const {
    return StartTime > 0.f ? std::clamp(1.f - static_cast<float>((modeEndTime - Now()) / StartTime), 0.f, 1.f) : 1.f;
}
float EffectBase::endAlpha() const {
    return EndTime > 0.f ? std::clamp(static_cast<float>((modeEndTime - Now()) / EndTime), 0.f, 1.f) : 0.f;
}

void EffectBase::raise(std::vector<EffectBaseCallback>& callbacks, EffectBase& effect) {
    // Iterates over a copy, so a callback may add to or clear the list without invalidating the
    // loop.
    auto copy = callbacks;
    for (auto& cb : copy) {
        if (cb) cb(effect);
    }
}

// Each pass enters one phase, sets its end time before running the hook and callbacks, and loops
// on when the duration is not positive, so even an instant phase runs them. With the default
// times, one call goes from None through Wait and Start into Effect; a second, one second later,
// goes through End to Finish.
bool EffectBase::initNextTimeMode() {
    for (;;) {
        float duration = 0.f;
        switch (timeMode) {
            case EffectTimeMode::None:
                timeMode = EffectTimeMode::Wait;
                modeEndTime = Now() + WaitTime;
                duration = WaitTime;
                waitStepInit();
                break;
            case EffectTimeMode::Wait:
                timeMode = EffectTimeMode::Start;
                modeEndTime = Now() + StartTime;
                duration = StartTime;
                startStepInit();
                raise(StartCallback, *this);
                break;
            case EffectTimeMode::Start:
                timeMode = EffectTimeMode::Effect;
                modeEndTime = Now() + EffectTime;
                duration = EffectTime;
                effectStepInit();
                raise(EffectCallback, *this);
                break;
            case EffectTimeMode::Effect:
                timeMode = EffectTimeMode::End;
                modeEndTime = Now() + EndTime;
                duration = EndTime;
                endStepInit();
                raise(EndCallback, *this);
                break;
            default: {
                timeMode = EffectTimeMode::Finish;
                modeEndTime = 0.0;
                finishStepInit();
                // Copied before Kill, because init clears the member list if the object is enabled
                // again.
                auto finish = FinishCallback;
                if (AutoDestroy) Kill();
                for (auto& cb : finish) {
                    if (cb) cb(*this);
                }
                return false;
            }
        }
        if (duration > 0.f) return true;
    }
}

void EffectBase::Update() {
    if (timeMode == EffectTimeMode::Finish) return;
    // A finished effect may already have gone back through Kill, so no step runs on it. A newly
    // entered phase gets its first step in the same frame.
    if (Now() >= modeEndTime && !initNextTimeMode()) return;
    switch (timeMode) {
        case EffectTimeMode::Wait: waitStepProcess(); break;
        case EffectTimeMode::Start: startStepProcess(); break;
        case EffectTimeMode::Effect: effectStepProcess(); break;
        case EffectTimeMode::End: endStepProcess(); break;
        default: break;
    }
}

// ---- GOEffect ----

void GOEffect::setAlpha(float a) {
    for (auto& t : targets) {
        if (t) t->SetAlpha(a);
    }
}
void GOEffect::setEnabled(bool on) {
    for (auto& t : targets) {
        if (t) t->SetEnabled(on);
    }
}
void GOEffect::Deserialize(engine::content::Fields& fields) {
    fields.Get("targets", targetNames);
    fields.Get("EffectSpeed", EffectSpeed);
}

void GOEffect::Awake() {
    for (const std::string& name : targetNames) {
        engine::GameObject* go = Helper::FindChild(GetGameObject(), name);
        // Names without a matching child or widget are skipped.
        if (auto* w = go ? go->GetComponent<engine::ui::Widget>() : nullptr) targets.emplace_back(w);
    }
}

void GOEffect::init() {
    EffectBase::init();
    EffectSpeed = 0.f;
    setEnabled(false);
}
void GOEffect::Show() {
    EffectBase::Show();
    // A positive speed replaces EffectTime, so the endpoints must be set before Show. From (0,0,0)
    // to (30,40,0) at speed 100 the distance is 50 and the time 0.5.
    if (EffectSpeed > 0.f) {
        const glm::vec3 d = endPos - startPos;
        EffectTime = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / EffectSpeed;
    }
}
void GOEffect::waitStepInit() {
    // The widgets are enabled but transparent, so the wait shows nothing.
    setEnabled(true);
    setAlpha(0.f);
}
// Fixes full opacity, since the last fade-in step may stop just below 1.
void GOEffect::effectStepInit() { setAlpha(1.f); }
void GOEffect::finishStepInit() { setEnabled(false); }
void GOEffect::startStepProcess() { setAlpha(startAlpha()); }
void GOEffect::endStepProcess() { setAlpha(endAlpha()); }

// ---- TextEffect ----

TextEffect* TextEffect::Create() {
    engine::GameObject* go = Spawner::Spawn("GUI/TextEffect");
    TextEffect* effect = go ? go->GetComponent<TextEffect>() : nullptr;
    // A template without the component gets one here. The result is null when the spawn yields no
    // object; a missing label alone still gives an effect, which runs its phases without showing
    // text.
    if (go && !effect) effect = go->AddComponent<TextEffect>();
    return effect;
}

void TextEffect::Awake() {
    GetGameObject()->SetName("TextEffect");
    engine::GameObject* child = Helper::FindChild(GetGameObject(), "TextLabel");
    target = child ? child->GetComponent<engine::ui::Label>() : nullptr;
    if (!target) {
        Log::warning("TextEffect.Awake - the template has no label \"TextLabel\"; the text shows nothing");
        return;
    }
    target->SetText("");
}

std::string TextEffect::Text() const { return target ? target->Text() : std::string(); }
void TextEffect::SetText(std::string text) {
    if (target) target->SetText(std::move(text));
}

void TextEffect::setAlpha(float a) {
    if (target) target->SetAlpha(a);
}

void TextEffect::init() {
    EffectBase::init();
    if (!target) return;
    // Restores the label's look, which users can change through Target().
    target->SetOverflow(engine::ui::Label::Overflow::ShrinkContent);
    target->SetSize(600, 33);
    target->SetColor(glm::vec4(1.f));
    target->SetEnabled(false);
}
void TextEffect::waitStepInit() {
    if (target) target->SetEnabled(true);
    setAlpha(0.f);
}
void TextEffect::effectStepInit() { setAlpha(1.f); }
void TextEffect::finishStepInit() {
    if (target) target->SetEnabled(false);
}
void TextEffect::startStepProcess() { setAlpha(startAlpha()); }
void TextEffect::endStepProcess() { setAlpha(endAlpha()); }

// ---- GunBullet ----

void GunBullet::Deserialize(engine::content::Fields& fields) {
    fields.Get("speed", speed);
    fields.Get("lifeTime", lifeTime);
}
// Stamped at each enable, so a reused object gets its full lifeTime.
void GunBullet::OnEnable() { spawnTime = Now(); }
void GunBullet::Update() {
    const float step = speed * engine::Time::DeltaTime();
    engine::Transform& t = GetTransform();
    // Flies along the object's own +Z axis. At speed 10 and a 0.02 second frame the step is 0.2,
    // which is also taken off dist; the bullet ends when either time or distance runs out.
    t.SetPosition(t.Position() + t.Rotation() * glm::vec3(0.f, 0.f, step));
    dist -= step;
    if (Now() > spawnTime + lifeTime || dist < 0.f) Spawner::DestroyObject(GetGameObject(), false);
}

// ---- ExplosionFlash ----

void ExplosionFlash::Deserialize(engine::content::Fields& fields) {
    fields.Get("flashDuration", flashDuration);
    fields.Get("timeScale", timeScale);
    fields.Get("intensity", intensity);
}
void ExplosionFlash::Start() { _light = GetGameObject()->GetComponent<engine::scene3d::Light>(); }
void ExplosionFlash::OnEnable() { startTime = Now(); }
void ExplosionFlash::OnDisable() {
    if (_light) _light->SetIntensity(0.f);
}
void ExplosionFlash::Update() {
    if (!_light) return;
    // phazeShift starts the sine partway up: with the defaults the first value is sin(0.4 * pi) *
    // 15, about 14.3. It also counts against flashDuration, so the light is driven for 0.8
    // seconds, not 1.
    const float t = static_cast<float>(Now() - startTime) + phazeShift;
    if (t < flashDuration) _light->SetIntensity(std::sin(timeScale * t * kPi) * intensity);
}

// ---- EffectLifetimeController ----

void EffectLifetimeController::Deserialize(engine::content::Fields& fields) {
    int32_t mode = static_cast<int32_t>(destroyMode);
    if (fields.Get("destroyMode", mode)) destroyMode = static_cast<EffectDestroyMode>(mode);
    fields.Get("param", param);
}
void EffectLifetimeController::SetTargetToDestroy(engine::GameObject* target) { targetToDestroy = target; }
void EffectLifetimeController::OnEnable() {
    tmp = 0.f;
    // Enabling forgets the target, so SetTargetToDestroy must be called after activation.
    targetToDestroy = nullptr;
}
void EffectLifetimeController::Update() {
    switch (destroyMode) {
        case EffectDestroyMode::None: return;
        case EffectDestroyMode::TimeSpend:
            tmp += engine::Time::DeltaTime();
            if (tmp < param) return;
            break;
        case EffectDestroyMode::NoChilds:
            if (!GetTransform().Children().empty()) return;
            break;
        // A mode number from content that matches no case lands here and destroys on the first
        // Update.
        default: break;
    }
    Spawner::DestroyObject(targetToDestroy ? targetToDestroy.Get() : GetGameObject(), false);
}
