/*
 * Drives the player through the table of tutorial steps, one current step at a time. Install ties
 * client events to the static entry points and to whichever manager Instance names. A received
 * progress number creates the manager, a loaded scene starts it, and from then on StartCurStep
 * shows a step through the overlay while window events, answers and OnAct finish it. FinishCurStep
 * reports the finished step, ends its display and moves on, so curStepIndex, savedStepId and the
 * overlay change together. Once DestroyTutorial has set destroyed, the hooks do nothing.
 */
#include "tutorial/TutorialManager.h"

#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/sound/SoundController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "net/ClientManager.h"
#include "net/ITutorialBattleEmulator.h"
#include "platform/AnalyticsController.h"
#include "platform/TelvoController.h"
#include "profile/CombatMissionsWindow.h"
#include "profile/RewardWindow.h"
#include "tutorial/TutorialOverlay.h"

ENGINE_COMPONENT(TutorialManager)

using T = TutorialStepType;
using Funnel = AnalyticsController;

engine::Ptr<TutorialManager> TutorialManager::Instance;

namespace {

void TrackFunnel(Funnel::Tutorial event) { Funnel::OnEvent(event, true); }
void TrackStep(int index) { Orvan::Analytics::TelvoController::TrackTutorial(index); }

const std::span<const TutorialStep> Table() { return tutorial::Tutorials(); }

}  // namespace

TutorialManager::TutorialManager() : overlay(std::make_unique<TutorialOverlay>(*this)) {}
TutorialManager::~TutorialManager() = default;

// ---- installation ----

void TutorialManager::Install() {
    // The static runs the lambda once, so a second Install does not connect the handlers twice.
    // Handlers that need a manager look Instance up when they fire, because managers come and go
    // with logins.
    static const bool installed = [] {
        ClientEvents::loginStarted.Connect([] { OnStartInit(); });
        ClientEvents::tutorialProgressReceived.Connect([](int32_t progress) { OnTutorialInfo(progress); });
        ClientEvents::tutorialRewardReceived.Connect([](const Rows* rows) { OnCompleteReward(rows); });
        auto sceneLoaded = [] {
            if (TutorialManager* m = Instance.Get()) m->StartTutorial();
        };
        ClientEvents::lobbySceneLoaded.Connect(sceneLoaded);
        ClientEvents::battleSceneLoaded.Connect(sceneLoaded);
        ClientEvents::sceneLeft.Connect([](GameMode) {
            if (TutorialManager* m = Instance.Get()) m->Overlay().OnSceneLeft(m->CurStep());
        });
        ClientEvents::windowOpened.Connect([](WindowType t) {
            if (TutorialManager* m = Instance.Get()) m->OnOpenWindow(t);
        });
        ClientEvents::windowClosed.Connect([](WindowType t) {
            if (TutorialManager* m = Instance.Get()) m->OnCloseWindow(t);
        });
        ClientEvents::windowContentLoaded.Connect([](WindowType t) {
            if (TutorialManager* m = Instance.Get()) m->OnWindowContentLoadComplete(t);
        });
        ClientEvents::kitConsumeSelected.Connect([](int32_t consume, bool inKit) {
            TutorialManager* m = Instance.Get();
            if (!m) return;
            // Only the consumable the step names counts, and only once it is in the kit; with
            // another kind of step p is null and false is passed.
            const auto* p = m->CurStep().As<tutorial::ConsumeChoice>();
            m->OnConsumeSelected(inKit && p && p->consume.value == consume);
        });
        ClientEvents::kitConfirmed.Connect([] {
            if (TutorialManager* m = Instance.Get(); m && m->waitsFor(T::WaitWindowClose) &&
                                                     m->CurStep().Window() == WindowType::Consumes)
                m->FinishCurStep(true);
        });
        ClientQueries::tutorialRunning = [] { return IsTutorial(); };
        ClientQueries::tutorialAct = [](TutorialAct act, Point cell) {
            TutorialManager* m = Instance.Get();
            // Without a tutorial every act is allowed; false tells the asker to hold the act back.
            return !m || m->OnAct(act, cell);
        };
        return true;
    }();
    (void)installed;
}

// ---- static operations ----

void TutorialManager::OnStartInit() {
    // A new login drops the running tutorial without reporting progress; the number received
    // afterwards builds a fresh one.
    if (TutorialManager* m = Instance.Get()) m->DestroyTutorial();
}

void TutorialManager::OnTutorialInfo(int32_t pInfo) {
    if (pInfo < 0) return;
    engine::GameObject* camera = SceneManager::wexelCameraGO.Get();
    if (!camera) {
        Log::error("TutorialManager.OnTutorialInfo - no interface camera to hold the tutorial (progress {0})", pInfo);
        return;
    }
    engine::GameObject* go = Helper::CreateChild(camera, kTemplate, true);
    TutorialManager* m = go ? go->GetComponent<TutorialManager>() : nullptr;
    if (!m) {
        Log::error("TutorialManager.OnTutorialInfo - the template '{0}' has no TutorialManager", kTemplate);
        return;
    }
    m->savedStepId = pInfo;
}

// Needs no Instance: the manager may already be destroyed when the reward arrives.
void TutorialManager::OnCompleteReward(const Rows* pReward) {
    SceneManager::SetLockControls(false);
    RewardWindow::Show("Tutorial_Title", "Tutorial_Finish_Reward", "CombatMissionRewardText", pReward, 1100,
                       WindowShowFlags::None);
    if (auto* sound = Orvan::Sound::SoundController::Instance())
        sound->PlayJingle(Orvan::Sound::SoundEffectJingle::DailyTaskComplete, 0.6f);
}

// Finds the last row whose id is not above the given one: -1 when the id lies before the first
// row, the last index when it lies behind the last. It relies on ids that grow from row to row.
int TutorialManager::nearestStepIndexById(int32_t id) {
    const auto table = Table();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].Id == id) return static_cast<int>(i);
        if (table[i].Id > id) return static_cast<int>(i) - 1;
    }
    return static_cast<int>(table.size()) - 1;
}

// Walks back from the saved place to a restore point, so the steps in between are played again.
// Saved 1250 gives row 42, and rows 42 down to 15 are no restore points, so play resumes at row
// 14.
int TutorialManager::restartIndexFor(int32_t savedId) {
    const auto table = Table();
    if (savedId <= table[1].Id) return 0;
    for (int i = nearestStepIndexById(savedId); i >= 1; --i) {
        if (table[static_cast<size_t>(i)].Type == T::RestorePoint) return i;
    }
    // A progress between the welcome and the first restore point after it has nothing to resume
    // from: the player starts at the first step (never at "no step", which would end the tutorial).
    return 0;
}

// ---- life ----

void TutorialManager::Awake() {
    // It lives under the interface camera, which survives scene loads.
    Instance = this;
    overlay->Prepare(GetGameObject());
}

void TutorialManager::OnDestroy() {
    // DestroyTutorial has already released the overlay when it led here, so Release has to bear a
    // second call.
    overlay->Release();
    if (Instance.Get() == this) Instance = nullptr;
    if (battleEmulator && ITutorialBattleEmulator::Instance == battleEmulator.get())
        ITutorialBattleEmulator::Instance = nullptr;
}

void TutorialManager::Update() { overlay->Update(CurStep()); }

// ---- the current step ----

const TutorialStep& TutorialManager::CurStep() const {
    if (curStepIndex >= 0 && static_cast<size_t>(curStepIndex) < Table().size())
        return Table()[static_cast<size_t>(curStepIndex)];
    return TutorialStep::EmptyStep;
}

int32_t TutorialManager::CurStepId() const {
    // An abort has an id of its own, so the progress sent tells it from a tutorial that ran out of
    // steps.
    if (curStepIndex == kAborted) return kAborted;
    return CurStep().Id;
}

void TutorialManager::setCurStepIndex(int32_t value) {
    if (value == curStepIndex) return;
    curStepIndex = value;
    if (value < 0 || static_cast<size_t>(value) >= Table().size()) {
        if (value >= 0) {
            TrackStep(kTrackCompleted);
            TrackFunnel(Funnel::Tutorial::Completed);
        }
        FinishTutorial();
        return;
    }
    // Row 0 is left out because StartTutorial tracks it, and only for a progress of 0.
    if (value != 0) TrackStep(value);
}

void TutorialManager::storeTutorialInfo() {
    const int32_t id = CurStepId();
    // savedStepId holds the progress last received or sent, so a repeated id is not sent again.
    if (id == savedStepId) return;
    savedStepId = id;
    ClientManager::SendTutorialOperation(id);
}

// ---- the flow ----

void TutorialManager::StartTutorial() {
    if (destroyed) return;
    // Runs on each lobby or battle load: a tutorial under way shows its current step again, which
    // may have been waiting for this very scene.
    if (curStepIndex > 0) {
        StartCurStep();
        return;
    }
    if (curStepIndex == kAborted || savedStepId >= Table().back().Id) {
        FinishTutorial();
        return;
    }
    if (savedStepId == 0) {
        TrackStep(0);
        TrackFunnel(Funnel::Tutorial::Start);
    }
    if (!battleEmulator && ITutorialBattleEmulator::Create) {
        battleEmulator = ITutorialBattleEmulator::Create();
        ITutorialBattleEmulator::Instance = battleEmulator.get();
    }
    setCurStepIndex(restartIndexFor(savedStepId));
    // The restore point is finished at once: a saved 0 goes to row 0, reports its id 100 and shows
    // row 1.
    FinishCurStep(true);
}

// The order matters: storing and ending read CurStep, so both come before the index moves. The
// progress sent is therefore the step just finished, not the one about to show.
void TutorialManager::FinishCurStep(bool goNextStep) {
    if (destroyed) return;
    storeTutorialInfo();
    endCurStep();
    if (!goNextStep) return;
    if (curStepIndex != kAborted) setCurStepIndex(curStepIndex + 1);
    // Steps already satisfied finish inside this call, so several may pass in a row. If the index
    // ran off the table, the tutorial is destroyed by now and StartCurStep returns at once.
    StartCurStep();
}

void TutorialManager::endCurStep() { overlay->EndStep(CurStep()); }

void TutorialManager::FinishTutorial() {
    if (destroyed) return;
    // The first store reports the step the player stood on; the second, after the teardown,
    // reports the index left by DestroyTutorial if its id differs.
    FinishCurStep(false);
    DestroyTutorial();
    storeTutorialInfo();
}

void TutorialManager::DestroyTutorial() {
    if (destroyed) return;
    // Set first, so that events set off by the teardown find the hooks closed.
    destroyed = true;
    // An aborted index stays, otherwise the last store in FinishTutorial would send a different id
    // after the abort.
    if (curStepIndex != kAborted) curStepIndex = kEnded;
    overlay->Release();
    if (battleEmulator && ITutorialBattleEmulator::Instance == battleEmulator.get())
        ITutorialBattleEmulator::Instance = nullptr;
    battleEmulator.reset();
    if (Instance.Get() == this) Instance = nullptr;
    GetGameObject()->GetWorld().Destroy(GetGameObject());
}

bool TutorialManager::isWindowOpen(WindowType type) const {
    SceneManager* m = SceneManager::Instance.Get();
    return m && m->IsWindowOpen(type);
}

void TutorialManager::StartCurStep() {
    if (destroyed || Instance.Get() != this) return;
    if (curStepIndex < 0 || static_cast<size_t>(curStepIndex) >= Table().size()) return;
    const TutorialStep& step = CurStep();
    // A window waited to close that is not open, in a scene other than its own, went with the
    // scene it belonged to: after a restart behind the battle's results the lobby would
    // otherwise hold a tutorial that shows nothing and waits for ever.
    if (step.Type == T::WaitWindowClose && !step.CheckScene() && !isWindowOpen(*step.Window())) {
        FinishCurStep(true);
        return;
    }
    // A step of another scene just waits; the next scene load calls StartTutorial, which comes
    // back here.
    if (!step.CheckScene()) return;
    switch (step.Type) {
        case T::RestorePoint: FinishCurStep(true); return;
        case T::WaitOpenWindow:
        case T::WindowContentLoadComplete:
            // With the window already open its event has passed and may not come again, so the
            // step counts as done.
            if (isWindowOpen(*step.Window())) {
                FinishCurStep(true);
                return;
            }
            break;
        case T::TakeDaylyReward:
            // A box whose short countdown still runs (a new account's first seconds in the lobby)
            // is waited for under its hint: the window opens it when the time is up. Only a box
            // that is not coming soon passes the step over.
            if (!CombatMissionsWindow::DaylyRewardReady() && CombatMissionsWindow::DailyBoxWait() > kDailyBoxWaitLimit) {
                FinishCurStep(true);
                return;
            }
            break;
        case T::WaitWindowClose:
            if (!isWindowOpen(*step.Window())) {
                FinishCurStep(true);
                return;
            }
            break;
        case T::Welcome:
        case T::SelectConsume:
        case T::SelectBattleMode:
        case T::StartBattleBtn:
        case T::ClickToTile:
        case T::WaitRoundStart:
        case T::BuyBullet:
        case T::SelectBullet:
        case T::UseConsume:
        case T::BuyShopItem: break;
        default:
            // A step nobody can finish would hold the player for ever: it is passed over.
            Log::warning("TutorialManager.StartCurStep - unknown behaviour for CurStep.Type={0}",
                         static_cast<int>(step.Type));
            FinishCurStep(true);
            return;
    }
    // A step that cannot be shown ends the whole tutorial instead of leaving the player held by an
    // invisible one.
    if (!overlay->ShowStep(step)) FinishTutorial();
}

// ---- answers ----

void TutorialManager::OnWelcomeAnswer(bool accepted) {
    if (destroyed || !waitsFor(T::Welcome)) return;
    if (accepted) {
        FinishCurStep(true);
        return;
    }
    // Written directly, since setCurStepIndex would run FinishTutorial itself. The store in
    // FinishTutorial then sends kAborted.
    curStepIndex = kAborted;
    FinishTutorial();
    TrackFunnel(Funnel::Tutorial::Canceled);
}

void TutorialManager::AbortTutorial() {
    if (destroyed) return;
    overlay->AskAbort();
}

void TutorialManager::OnAbortAnswer(bool confirmed) {
    if (destroyed || !confirmed) return;
    // Ended while the index still names the interrupted step, so the overlay gets that step. The
    // manager lives on through the load; StartTutorial then finds kAborted and finishes it.
    endCurStep();
    curStepIndex = kAborted;
    SceneManager::LoadLevel(tutorial::LOBBY_SCENE, SceneManager::gameMode);
    TrackStep(kTrackAborted);
    TrackFunnel(Funnel::Tutorial::Aborted);
}

// ---- window hooks ----

void TutorialManager::OnOpenWindow(WindowType type) {
    if (destroyed) return;
    overlay->OnWindowOpened(type, CurStep());
    if (waitsFor(T::WaitOpenWindow) && CurStep().Window() == type) FinishCurStep(true);
}

void TutorialManager::OnCloseWindow(WindowType type) {
    if (destroyed) return;
    overlay->OnWindowClosed(type);
    // The return matters: after finishing, CurStep is already the next step and the reward rule
    // below would be tested against it.
    if (waitsFor(T::WaitWindowClose) && CurStep().Window() == type) {
        FinishCurStep(true);
        return;
    }
    // The daily reward's window closes over the missions steps: the language panel comes back.
    if (type == WindowType::Reward && CurStep().Window() == WindowType::CombatMissions)
        overlay->ShowLanguagePanel(true);
}

void TutorialManager::OnWindowContentLoadComplete(WindowType type) {
    if (destroyed || !waitsFor(T::WindowContentLoadComplete) || CurStep().Window() != type) return;
    overlay->ContentLoaded(CurStep());
    FinishCurStep(true);
}

void TutorialManager::OnConsumeSelected(bool ok) {
    if (destroyed || !waitsFor(T::SelectConsume)) return;
    if (!ok) {
        Log::warning("TutorialManager.OnConsumeSelected - the consumable of step '{0}' is not in the kit",
                     CurStep().ToString());
        return;
    }
    FinishCurStep(true);
}

// Returns whether the act may go ahead. A ClickToTile step with cell (21, 20) lets that tap
// through and moves on; a tap on (20, 20), or a purchase, gets false and changes nothing.
bool TutorialManager::OnAct(TutorialAct act, Point cell) {
    if (destroyed) return true;
    const TutorialStep& step = CurStep();
    auto finishIf = [&](bool waited) {
        if (waited) FinishCurStep(true);
        return waited;
    };
    switch (act) {
        case TutorialAct::TapCell: {
            const auto* tap = step.As<tutorial::TileTap>();
            return finishIf(step.Type == T::ClickToTile && tap && tap->cell == cell);
        }
        case TutorialAct::EndRound: return finishIf(step.Type == T::StartBattleBtn);
        case TutorialAct::BuyBullet: return finishIf(step.Type == T::BuyBullet);
        case TutorialAct::SelectBullet: return finishIf(step.Type == T::SelectBullet);
        case TutorialAct::UseConsume: return finishIf(step.Type == T::UseConsume);
        case TutorialAct::BuyShopItem: return finishIf(step.Type == T::BuyShopItem);
        // The acts below finish their step but are never held back.
        case TutorialAct::RoundStartShown:
            // The round's start turns the camera back to the tank: a tap step keeps its cell in view.
            if (const auto* tap = step.As<tutorial::TileTap>()) overlay->LookAtCell(*tap);
            finishIf(step.Type == T::WaitRoundStart);
            return true;
        case TutorialAct::SelectBattleMode: finishIf(step.Type == T::SelectBattleMode); return true;
        case TutorialAct::StartBattle: finishIf(step.Type == T::StartBattleBtn); return true;
        case TutorialAct::OpenDailyBox: finishIf(step.Type == T::TakeDaylyReward); return true;
        case TutorialAct::ResultsApplied:
            // Finishes the results step without OnWindowContentLoadComplete, so ContentLoaded is
            // not called on this path.
            finishIf(step.Type == T::WindowContentLoadComplete && step.Window() == WindowType::CombatResult);
            return true;
    }
    return true;
}

namespace {
// The client library is linked whole into the executable and the tests, so the tutorial joins the
// event seam at start-up without anybody including it.
[[maybe_unused]] const bool gInstalled = (TutorialManager::Install(), true);
}  // namespace
