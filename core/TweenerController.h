#pragma once
// Repeats the tween on its object in timed cycles: the first cycle starts firstCycleWait
// real seconds after Begin, each later one timeBetweenCycles seconds after the previous one
// ended, cyclesCount times in all (none when it is 0 or less). With pingPong a cycle plays
// the tween forward and then back. Between cycles the tween is disabled. Begin restarts
// from the first cycle at any time, replacing a cycle that was scheduled.
// TweenerControllersManager restarts several controllers together.
// Registered for content as TweenerController ("firstCycleWait", "cyclesCount",
// "timeBetweenCycles", "playingOnStart", "pingPong") and TweenerControllersManager
// ("tweenerControllers": paths of objects, relative to the manager's own object, that
// carry a controller). Main thread only.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Signal.h"
#include "engine/ui/Tween.h"

class TweenerController final : public engine::Component {
public:
    ENGINE_TYPE_NAME(TweenerController)

    float firstCycleWait = 0;
    int cyclesCount = 1;
    float timeBetweenCycles = 0;
    bool playingOnStart = false;
    bool pingPong = false;

    void Begin();
    // The tween's finish listener: turns a ping-pong cycle around, else ends the cycle.
    void OnTweenerFinished();

    // Real time the next cycle starts at; not above 0 when none is scheduled.
    double PlayStartTime() const { return playStartTime; }
    int CyclesProcessed() const { return cyclesProcessed; }
    engine::ui::Tween* Tweener() const { return tweener.Get(); }

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void startCyclePrepare();

    double playStartTime = -1;
    int cyclesProcessed = 0;
    engine::Ptr<engine::ui::Tween> tweener;
    engine::Connection finishedConnection;
};

class TweenerControllersManager final : public engine::Component {
public:
    ENGINE_TYPE_NAME(TweenerControllersManager)

    std::vector<engine::Ptr<TweenerController>> tweenerControllers;

    // Begin on every controller, in order; missing ones are skipped.
    void Begin();

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;

private:
    std::vector<std::string> controllerPaths;
};
