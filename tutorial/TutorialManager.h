#pragma once
// TutorialManager: drives the first-run tutorial. The server keeps the player's progress as one
// number (the id of the last finished step, or a negative end mark) and sends it after log-in;
// when it is not negative the manager is made under the UI camera and lives across scene loads
// until the tutorial ends. Each time the lobby or the tutorial battle has loaded, it starts (or
// resumes) its current step; the screens below report what the player did through the event
// seam, the manager saves the progress (never the same value twice in a row), advances and starts
// the next step. It also answers the welcome dialog, the abort button, the end of the table and
// the final reward.
//
// Nothing includes this folder: Install() connects the manager to core/ClientEvents.h and
// installs its answers to ClientQueries. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ClientEvents.h"
#include "engine/peer/Value.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "tutorial/TutorialStep.h"

class ITutorialBattleEmulator;
class TutorialOverlay;

class TutorialManager : public engine::Component {
public:
    ENGINE_TYPE_NAME(TutorialManager)
    using Rows = std::vector<engine::peer::Row>;

    static constexpr const char* kTemplate = "GUI/TutorialManager";
    // Progress values with a meaning of their own: over, aborted or declined.
    static constexpr int32_t kEnded = -1;
    static constexpr int32_t kAborted = -200;
    // The index reported to analytics for a completed and for an aborted tutorial.
    static constexpr int kTrackCompleted = 98;
    static constexpr int kTrackAborted = 99;
    // The longest countdown of the daily box that its step waits for, in seconds.
    static constexpr double kDailyBoxWaitLimit = 60.;

    TutorialManager();
    ~TutorialManager() override;

    // The running manager; a tutorial runs exactly while it is set.
    static engine::Ptr<TutorialManager> Instance;
    static bool IsTutorial() { return Instance.Get() != nullptr; }

    // Connects the tutorial to the event seam and answers the tutorial queries; once per process
    // however often it is called.
    static void Install();

    // ---- what the seam delivers ----
    // A log-in starts: a manager left from before goes without a word to the server.
    static void OnStartInit();
    // The server's progress: from 0 on a manager is made (or the one there reused) that resumes
    // from it; a negative value means no tutorial.
    static void OnTutorialInfo(int32_t pInfo);
    // The server's reward for the end of the tutorial (the manager is gone by then).
    static void OnCompleteReward(const Rows* pReward);

    // The lobby or the battle has loaded: start the tutorial, or show the current step again.
    void StartTutorial();
    // The one way to end the current step: saves it as done, removes its hints and, with
    // goNextStep, starts the next one.
    void FinishCurStep(bool goNextStep);
    // Runs the current step when its scene is shown: finishes at once what is already done,
    // otherwise shows its hints and waits.
    void StartCurStep();
    // Ends the tutorial: the last step is finished, the manager goes and the end is sent.
    void FinishTutorial();
    // Takes the manager away (the end mark is sent by FinishTutorial, not here).
    void DestroyTutorial();
    // The exit button: asks whether to leave the tutorial.
    void AbortTutorial();

    // ---- window hooks ----
    void OnOpenWindow(WindowType type);
    void OnCloseWindow(WindowType type);
    void OnWindowContentLoadComplete(WindowType type);
    // The player's act reported by a screen: finishes the step that waits for it; answers whether
    // the screen may carry it out.
    bool OnAct(TutorialAct act, Point cell);
    // A consumable went into the kit in the kit window; ok false: it could not be.
    void OnConsumeSelected(bool ok);

    // ---- the current step ----
    const TutorialStep& CurStep() const;
    int32_t CurStepId() const;
    int32_t CurStepIndex() const { return curStepIndex; }
    int32_t SavedStepId() const { return savedStepId; }
    TutorialOverlay& Overlay() const { return *overlay; }

    // The index of the step with that id, else of the last step whose id is below it (-1 below
    // the first, the last index above the last).
    static int nearestStepIndexById(int32_t id);
    // Where a saved progress resumes: the restore point at or before it (or the first step).
    static int restartIndexFor(int32_t savedId);

    // ---- answers of the dialogs ----
    void OnWelcomeAnswer(bool accepted);
    void OnAbortAnswer(bool confirmed);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void setCurStepIndex(int32_t value);
    void storeTutorialInfo();
    void endCurStep();
    bool waitsFor(TutorialStepType type) const { return CurStep().Type == type; }
    bool isWindowOpen(WindowType type) const;

    int32_t curStepIndex = -1;
    int32_t savedStepId = 0;
    bool destroyed = false;
    std::unique_ptr<ITutorialBattleEmulator> battleEmulator;
    std::unique_ptr<TutorialOverlay> overlay;
};
