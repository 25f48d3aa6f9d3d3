#pragma once
// Short-lived visuals of the battle and of the interface. An effect (EffectBase) is a pooled
// object that waits, fades in, moves, fades out and goes back to the pool, on the game clock;
// GOEffect fades a set of labels and sprites, TextEffect one label (the floating texts). Beside
// them: the projectile's flight (GunBullet), an explosion's light flash (ExplosionFlash) and the
// return of a spent effect object (EffectLifetimeController). Main thread only.
#include <any>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine::ui {
class Label;
class Sprite;
class Widget;
}  // namespace engine::ui
namespace engine::scene3d {
class Light;
}

enum class EffectTimeMode : int32_t { None = 0, Wait = 1, Start = 2, Effect = 3, End = 4, Finish = 5 };

class EffectBase : public engine::Component {
public:
    ENGINE_TYPE_NAME(EffectBase)
    using EffectBaseCallback = std::function<void(EffectBase&)>;

    float WaitTime = 0.f;
    float StartTime = 0.f;
    float EffectTime = 1.f;
    float EndTime = 0.f;
    glm::vec3 startPos{0.f};
    glm::vec3 endPos{0.f};
    std::vector<engine::Ptr<engine::GameObject>> children;
    bool AutoDestroy = true;
    std::vector<EffectBaseCallback> StartCallback, EffectCallback, EndCallback, FinishCallback;
    // A value carried for the callbacks (a reward text's money).
    std::any CallbackData;
    EffectTimeMode timeMode = EffectTimeMode::Finish;
    double modeEndTime = 0.0;

    virtual void init();
    virtual void Show();
    void SetLocalStartEndPosition(const glm::vec3& pStartPos);
    void SetLocalStartEndPosition(const glm::vec3& pStartPos, const glm::vec3& pEndPos, bool pSetStart);
    virtual void Kill();

protected:
    void OnEnable() override { init(); }
    void Update() override;

    virtual void waitStepInit() {}
    virtual void startStepInit();
    virtual void effectStepInit() {}
    virtual void endStepInit();
    virtual void finishStepInit() {}
    virtual void waitStepProcess() {}
    virtual void startStepProcess() {}
    virtual void effectStepProcess();
    virtual void endStepProcess() {}
    // The fade-in and fade-out alphas of the current phase.
    float startAlpha() const;
    float endAlpha() const;

private:
    // Enters the next phase, and on through every phase without duration; false once finished.
    bool initNextTimeMode();
    static void raise(std::vector<EffectBaseCallback>& callbacks, EffectBase& effect);
};

// Fades its labels and sprites together (the money pop-up).
class GOEffect : public EffectBase {
public:
    ENGINE_TYPE_NAME(GOEffect)
    float EffectSpeed = 0.f;
    std::vector<engine::Ptr<engine::ui::Widget>> targets;
    // Content names the targets by child object ("targets": ["GoldLbl"]).
    std::vector<std::string> targetNames;

    void init() override;
    void Show() override;
    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void waitStepInit() override;
    void effectStepInit() override;
    void finishStepInit() override;
    void startStepProcess() override;
    void endStepProcess() override;

private:
    void setAlpha(float a);
    void setEnabled(bool on);
};

// One floating label: the texts over tanks and the scene's notification texts.
class TextEffect : public EffectBase {
public:
    ENGINE_TYPE_NAME(TextEffect)
    // A pooled copy of "GUI/TextEffect"; null when the template has no "TextLabel".
    static TextEffect* Create();
    engine::ui::Label* Target() const { return target.Get(); }
    std::string Text() const;
    void SetText(std::string text);
    void init() override;

protected:
    void Awake() override;
    void waitStepInit() override;
    void effectStepInit() override;
    void finishStepInit() override;
    void startStepProcess() override;
    void endStepProcess() override;

private:
    void setAlpha(float a);
    engine::Ptr<engine::ui::Label> target;
};

class GunBullet : public engine::Component {
public:
    ENGINE_TYPE_NAME(GunBullet)
    float speed = 10.f;
    float lifeTime = 0.5f;
    float dist = 10000.f;
    double spawnTime = 0.0;
    void Deserialize(engine::content::Fields& fields) override;

protected:
    void OnEnable() override;
    void Update() override;
};

class ExplosionFlash : public engine::Component {
public:
    ENGINE_TYPE_NAME(ExplosionFlash)
    static constexpr float phazeShift = 0.2f;
    float flashDuration = 1.f;
    float timeScale = 2.f;
    float intensity = 15.f;
    double startTime = 0.0;
    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Ptr<engine::scene3d::Light> _light;
};

enum class EffectDestroyMode : int32_t { None = -1, NoChilds = 0, TimeSpend = 1 };

class EffectLifetimeController : public engine::Component {
public:
    ENGINE_TYPE_NAME(EffectLifetimeController)
    EffectDestroyMode destroyMode = EffectDestroyMode::TimeSpend;
    float param = 1.f;
    engine::Ptr<engine::GameObject> targetToDestroy;
    float tmp = 0.f;
    void SetTargetToDestroy(engine::GameObject* target);
    void Deserialize(engine::content::Fields& fields) override;

protected:
    void OnEnable() override;
    void Update() override;
};
