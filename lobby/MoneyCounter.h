#pragma once
// MoneyCounter: on a money label, counts towards a new amount instead of jumping to it, at a set
// speed and within a bounded time, with the coin-counter sound of its currency; in the lobby each
// change of the player's money is reported as a currency flow.
#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "platform/TelvoController.h"

namespace engine::ui {
class Label;
}

class MoneyCounter : public engine::Component {
public:
    ENGINE_TYPE_NAME(MoneyCounter)

    // pSpeed below 0: normalSpeed; 0: at once. pWait: seconds before the count starts (0 or less:
    // none). A processTime of 0 or less sets every value at once.
    void SetValue(int32_t pValue, CounterType counterType, bool isRoundStarted, float pSpeed, float pWait);

    float processTime = 3.f;
    float normalSpeed = 10.f;
    float CurValue() const { return curValue; }
    float NewValue() const { return newValue; }
    float CurSpeed() const { return curSpeed; }
    float CurProcessTime() const { return curProcessTime; }

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void show();
    engine::Ptr<engine::ui::Label> target;
    float curValue = -1.f;
    float newValue = -1.f;
    float curSpeed = 0.f;
    float curProcessTime = 0.f;
    double startTime = 0.0;
};
