#pragma once
// The frame clocks. Written by the World once per frame, read by everyone.
//   GameTime()        scaled game time: advances by the frame's real step times TimeScale
//   RealTime()        real time since start, independent of TimeScale
// In tests the World is driven with a fixed step, so both clocks are exact.
#include <cstdint>

namespace engine {

class Time {
public:
    static double GameTime() { return time_; }
    static double RealTime() { return realTime_; }
    static float DeltaTime() { return deltaTime_; }
    static float UnscaledDeltaTime() { return unscaledDeltaTime_; }
    static float TimeScale() { return timeScale_; }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }
    static uint64_t FrameCount() { return frameCount_; }

    // Frame loop only.
    static void BeginFrame(double realStep);
    static void Reset();

private:
    static double time_;
    static double realTime_;
    static float deltaTime_;
    static float unscaledDeltaTime_;
    static float timeScale_;
    static uint64_t frameCount_;
};

}  // namespace engine
