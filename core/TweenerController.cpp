/*
 * Repeats a tween by passing control between two places: Update starts a cycle when playStartTime
 * has passed, and the tween's Finished signal ends it and schedules the next through
 * startCyclePrepare. The manager resolves paths to controllers in Awake and restarts them
 * together.
 */
#include "core/TweenerController.h"

#include "core/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

ENGINE_COMPONENT(TweenerController)
ENGINE_COMPONENT(TweenerControllersManager)

using engine::ui::Tween;

void TweenerController::Deserialize(engine::content::Fields& fields) {
    fields.Get("firstCycleWait", firstCycleWait);
    fields.Get("cyclesCount", cyclesCount);
    fields.Get("timeBetweenCycles", timeBetweenCycles);
    fields.Get("playingOnStart", playingOnStart);
    fields.Get("pingPong", pingPong);
}

void TweenerController::Awake() {
    Tween* tween = GetGameObject()->GetComponent<Tween>();
    if (!tween) {
        Log::warning("TweenerController.Awake - '{0}' has no tween", GetGameObject()->Name());
        return;
    }
    tweener = engine::Ptr<Tween>(tween);
    // The listener holds a Ptr instead of this, so a signal that arrives after the controller is
    // gone does nothing.
    engine::Ptr<TweenerController> self(this);
    finishedConnection = tween->Finished.Connect([self] {
        if (TweenerController* c = self.Get()) c->OnTweenerFinished();
    });
    if (playingOnStart) {
        Begin();
    } else {
        tween->SetEnabled(false);
    }
}

void TweenerController::OnDestroy() {
    if (Tween* tween = tweener.Get()) tween->Finished.Disconnect(finishedConnection);
}

void TweenerController::Begin() {
    cyclesProcessed = 0;
    playStartTime = -1;
    startCyclePrepare();
}

void TweenerController::startCyclePrepare() {
    ++cyclesProcessed;
    // The count is raised before the test. With cyclesCount 2 the calls give 1 and 2, which
    // schedule, then 3, which returns and leaves playStartTime at -1; CyclesProcessed() therefore
    // ends at 3.
    if (cyclesProcessed > cyclesCount) return;
    double now = engine::Time::RealTime();
    playStartTime = now + (cyclesProcessed == 1 ? firstCycleWait : timeBetweenCycles);
}

void TweenerController::OnTweenerFinished() {
    Tween* tween = tweener.Get();
    if (!tween) return;
    // The way back finishes with direction Reverse and falls through to the end of the cycle, so
    // forward and back count as one.
    if (pingPong && tween->GetDirection() == Tween::Direction::Forward) {
        tween->PlayReverse();
        return;
    }
    tween->SetEnabled(false);
    startCyclePrepare();
}

void TweenerController::Update() {
    if (playStartTime <= 0 || engine::Time::RealTime() <= playStartTime) return;
    Tween* tween = tweener.Get();
    // Cleared first, so the cycle starts once and not again on the next frame.
    playStartTime = -1;
    if (!tween) return;
    // Enabling has to come with the play: a TweenEnableDisable does not enable itself, and while
    // disabled it would not report its finish.
    tween->SetEnabled(true);
    tween->PlayForward();
    tween->ResetToBeginning();
}

void TweenerControllersManager::Deserialize(engine::content::Fields& fields) {
    fields.Get("tweenerControllers", controllerPaths);
}

void TweenerControllersManager::Awake() {
    for (const std::string& path : controllerPaths) {
        // An empty path or "." means the manager's own object.
        engine::Transform* t = path.empty() || path == "." ? &GetTransform() : GetTransform().Find(path);
        TweenerController* c = t ? t->GetGameObject()->GetComponent<TweenerController>() : nullptr;
        if (!c) {
            Log::error("TweenerControllersManager.Awake - no TweenerController at '{0}'", path);
            continue;
        }
        tweenerControllers.emplace_back(c);
    }
}

void TweenerControllersManager::Begin() {
    for (auto& c : tweenerControllers) {
        if (TweenerController* controller = c.Get()) controller->Begin();
    }
}
