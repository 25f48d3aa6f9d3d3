/*
 * Advances the frame clocks: the totals add up every step, the deltas hold just the latest, and
 * the scale affects only game time.
 */
#include "engine/scene/Time.h"

namespace engine {

double Time::time_ = 0;
double Time::realTime_ = 0;
float Time::deltaTime_ = 0;
float Time::unscaledDeltaTime_ = 0;
float Time::timeScale_ = 1;
uint64_t Time::frameCount_ = 0;

void Time::BeginFrame(double realStep) {
    // A negative step counts as zero, so neither clock runs backwards.
    if (realStep < 0) realStep = 0;
    ++frameCount_;
    unscaledDeltaTime_ = static_cast<float>(realStep);
    deltaTime_ = static_cast<float>(realStep * timeScale_);
    realTime_ += realStep;
    time_ += realStep * timeScale_;
}

void Time::Reset() {
    time_ = realTime_ = 0;
    deltaTime_ = unscaledDeltaTime_ = 0;
    timeScale_ = 1;
    frameCount_ = 0;
}

}  // namespace engine
