/*
 * Runs a label's number from the shown amount to a new one, frame by frame. SetValue fixes the
 * target, speed and start time, and Update moves curValue until it equals newValue, writing the
 * label through show on each step. Both values start at -1, so the first amount is set at once and
 * not counted up to.
 */
#include "lobby/MoneyCounter.h"

#include <cmath>

#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/sound/SoundController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/Time.h"
#include "engine/ui/Label.h"

ENGINE_COMPONENT(MoneyCounter)

void MoneyCounter::Deserialize(engine::content::Fields& fields) {
    fields.Get("processTime", processTime);
    fields.Get("normalSpeed", normalSpeed);
}

void MoneyCounter::Awake() {
    target = GetGameObject()->GetComponent<engine::ui::Label>();
    if (!target) Log::warning("MoneyCounter - '{0}' has no label to count on", GetGameObject()->Name());
}

void MoneyCounter::show() {
    // The fraction is cut off, so the label shows whole amounts while curValue passes between
    // them.
    if (engine::ui::Label* label = target.Get()) label->SetText(std::to_string(static_cast<int64_t>(std::trunc(curValue))));
}

void MoneyCounter::SetValue(int32_t pValue, CounterType counterType, bool isRoundStarted, float pSpeed, float pWait) {
    newValue = static_cast<float>(pValue);
    curProcessTime = 0.f;
    if (pSpeed < 0.f) pSpeed = normalSpeed;
    // Without a time to count in, every value is set at once (a count would divide by it).
    if (pSpeed == 0.f || curValue < 0.f || processTime <= 0.f) {
        curValue = newValue;
        show();
        return;
    }
    const float d = std::fabs(newValue - curValue);
    // At normalSpeed 10 and processTime 3 the limit is 30: a change of 100 runs at 33.3 per second
    // for 3 seconds, a change of 20 at 10 per second for 2.
    if (d > processTime * pSpeed) {
        curSpeed = d / processTime;
        curProcessTime = processTime;
    } else {
        curSpeed = pSpeed;
        curProcessTime = d / pSpeed;
    }
    if (newValue != curValue) {
        const float delay = pWait < 0.f ? 0.f : pWait;
        if (counterType != CounterType::None)
            if (auto* sound = Orvan::Sound::SoundController::Instance())
                sound->PlayMoneyCounter(curSpeed, curProcessTime, isRoundStarted, delay,
                                        counterType == CounterType::Gold ? Orvan::Sound::CounterType::Gold
                                                                         : Orvan::Sound::CounterType::Silver);
        if (SceneManager::gameMode == GameMode::Lobby)
            Orvan::Analytics::TelvoController::TrackCurrencyFlow(counterType, static_cast<int64_t>(newValue - curValue));
    }
    startTime = pWait > 0.f ? engine::Time::RealTime() + pWait : 0.0;
}

void MoneyCounter::Update() {
    if (curValue == newValue) return;
    if (startTime > 0.0) {
        if (startTime > engine::Time::RealTime()) return;
        startTime = 0.0;
    }
    const float step = curSpeed * engine::Time::UnscaledDeltaTime();
    // The last step lands exactly on the target, since the count ends only when both values are
    // equal.
    if (std::fabs(newValue - curValue) <= step) curValue = newValue;
    else curValue += newValue > curValue ? step : -step;
    show();
}
