/*
 * Counts frames over a window of real time and writes the rounded rate to a label.
 */
#include "core/FPSCounter.h"

#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Label.h"

ENGINE_COMPONENT(FPSCounter)

void FPSCounter::Deserialize(engine::content::Fields& fields) { fields.Get("updateInterval", updateInterval); }

void FPSCounter::Update() {
    const double now = engine::Time::RealTime();
    // The negative start marks a window not yet opened.
    if (windowStart < 0) windowStart = now;
    ++frames;
    const double elapsed = now - windowStart;
    if (elapsed < updateInterval) return;
    if (auto* label = GetGameObject()->GetComponentInChildren<engine::ui::Label>()) {
        // Divides by the measured time, not updateInterval: 31 frames in 0.52 seconds show 60.
        label->SetText("FPS: " + std::to_string(static_cast<int>(std::lround(frames / elapsed))));
    }
    windowStart = now;
    frames = 0;
}
