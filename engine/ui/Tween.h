#pragma once
// Tweens: a value animated from `from` to `to` while the component is enabled.
// Each has a duration, a delay, an easing method and a style:
//   Once      plays to the end, then disables itself and runs its Finished listeners
//   Loop      starts over at the end, forever
//   PingPong  turns around at each end, forever
// Time is real (unscaled) time unless ignoreTimeScale is false. PlayForward / PlayReverse
// enable the tween and set its direction from where it is; ResetToBeginning puts it back
// at the start of its current direction. Finished listeners run after the tween disabled
// itself, so they may play it again (ping-pong controllers do).
// Registered as UITweenPosition, UITweenScale, UITweenRotation, UITweenAlpha,
// UITweenColor, UITweenWidth and UITweenHeight.
#include <initializer_list>
#include <string_view>

#include "engine/scene/GameObject.h"
#include "engine/scene/Signal.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Tween : public Component {
public:
    enum class Method { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut };
    enum class Style { Once, Loop, PingPong };
    enum class Direction { Reverse = -1, Toggle = 0, Forward = 1 };

    float duration = 1.f;
    float delay = 0.f;
    Method method = Method::Linear;
    Style style = Style::Once;
    bool ignoreTimeScale = true;
    int tweenGroup = 0;

    float Factor() const { return factor_; }
    void SetFactor(float f);
    virtual Direction GetDirection() const { return forward_ ? Direction::Forward : Direction::Reverse; }
    virtual void Play(bool forward);
    virtual void PlayForward() { Play(true); }
    virtual void PlayReverse() { Play(false); }
    virtual void ResetToBeginning();
    void Toggle() { Play(!forward_); }
    // Applies the value at a factor (0..1 before easing).
    void Sample(float factor, bool finished);
    static float Ease(Method method, float t);
    // The methods' names in content, in the enum's order (tweens and animation clips read them).
    static const std::initializer_list<std::string_view>& MethodNames();

    // The tween whose Finished listeners are running.
    static Tween* Current();
    Signal<> Finished;

    void Deserialize(content::Fields& fields) override;

protected:
    void Start() override { Sample(factor_, false); }
    void Update() override;
    // Applies the eased value.
    virtual void OnUpdate(float factor, bool finished) = 0;
    // Gets (or adds) a tween of type T on an object and starts it from its beginning.
    template <typename T>
    static T* Prepare(GameObject* go, float duration) {
        T* t = go->GetComponent<T>();
        if (!t) t = go->AddComponent<T>();
        t->duration = duration;
        t->started_ = false;
        t->factor_ = 0.f;
        t->forward_ = true;
        t->style = Style::Once;
        t->SetEnabled(true);
        return t;
    }
    void FinishAtOnce();

private:
    void Finish();
    float factor_ = 0.f;
    bool forward_ = true;
    bool started_ = false;
    double startTime_ = 0;
};

class TweenPosition : public Tween {
public:
    std::string_view TypeName() const override { return "UITweenPosition"; }
    glm::vec3 from{0.f}, to{0.f};
    static TweenPosition* Begin(GameObject* go, float duration, glm::vec3 position);
    void Deserialize(content::Fields& fields) override;

protected:
    void OnUpdate(float f, bool) override;
};

class TweenScale : public Tween {
public:
    std::string_view TypeName() const override { return "UITweenScale"; }
    glm::vec3 from{1.f}, to{1.f};
    static TweenScale* Begin(GameObject* go, float duration, glm::vec3 scale);
    void Deserialize(content::Fields& fields) override;

protected:
    void OnUpdate(float f, bool) override;
};

// Euler angles in degrees, interpolated per axis.
class TweenRotation : public Tween {
public:
    std::string_view TypeName() const override { return "UITweenRotation"; }
    glm::vec3 from{0.f}, to{0.f};
    static TweenRotation* Begin(GameObject* go, float duration, glm::vec3 eulerDegrees);
    void Deserialize(content::Fields& fields) override;

protected:
    void OnUpdate(float f, bool) override;
};

// The alpha of the widget on the object, else of its panel.
class TweenAlpha : public Tween {
public:
    std::string_view TypeName() const override { return "UITweenAlpha"; }
    float from = 1.f, to = 1.f;
    static TweenAlpha* Begin(GameObject* go, float duration, float alpha);
    void Deserialize(content::Fields& fields) override;

protected:
    void OnUpdate(float f, bool) override;
};

class TweenColor : public Tween {
public:
    std::string_view TypeName() const override { return "UITweenColor"; }
    glm::vec4 from{1.f}, to{1.f};
    static TweenColor* Begin(GameObject* go, float duration, glm::vec4 color);
    void Deserialize(content::Fields& fields) override;

protected:
    void OnUpdate(float f, bool) override;
};

class TweenWidth : public Tween {
public:
    std::string_view TypeName() const override { return "UITweenWidth"; }
    int from = 100, to = 100;
    static TweenWidth* Begin(GameObject* go, float duration, int width);
    void Deserialize(content::Fields& fields) override;

protected:
    void OnUpdate(float f, bool) override;
};

class TweenHeight : public Tween {
public:
    std::string_view TypeName() const override { return "UITweenHeight"; }
    int from = 100, to = 100;
    static TweenHeight* Begin(GameObject* go, float duration, int height);
    void Deserialize(content::Fields& fields) override;

protected:
    void OnUpdate(float f, bool) override;
};

}  // namespace engine::ui
