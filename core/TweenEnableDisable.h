#pragma once
// A tween that switches another component on or off instead of animating a value: it sets
// the target's enabled flag to `from` when created, to `to` when played forward and back to
// `from` when played in reverse, at once; its Finished listeners run once `duration` real
// seconds after the play, so tween controllers can chain it like any other tween. Playing
// it does not enable the tween itself; a disabled one never reports its finish.
// Registered for content as TweenEnableDisable: "target" (object path), "targetType" (the
// type name of the component on that object; the first component that is not a transform
// when empty), "from", "to", "direction" (Forward/Reverse) and the tween fields.
#include <string>

#include "engine/ui/Tween.h"

class TweenEnableDisable final : public engine::ui::Tween {
public:
    ENGINE_TYPE_NAME(TweenEnableDisable)

    engine::Ptr<engine::Component> target;
    bool from = true;
    bool to = false;
    Direction directionValue = Direction::Forward;

    Direction GetDirection() const override { return directionValue; }
    void Play(bool forward) override;
    void PlayForward() override { Play(true); }
    void PlayReverse() override { Play(false); }
    void ResetToBeginning() override {}

    // Real time at which the finish listeners are due; 0 when none is due.
    double FinishTime() const { return finishTime; }
    bool FinishDue() const { return finishDue; }

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void Start() override {}
    void Update() override;
    void OnUpdate(float, bool) override {}

private:
    engine::Ptr<engine::GameObject> targetObject;
    std::string targetType;
    double finishTime = 0;
    bool finishDue = false;
};
