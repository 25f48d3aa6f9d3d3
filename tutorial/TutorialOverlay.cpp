#include "tutorial/TutorialOverlay.h"

#include "core/ConfirmWindow.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "tutorial/TutorialManager.h"

using T = TutorialStepType;

namespace {
void SetActive(const engine::Ptr<engine::GameObject>& go, bool state) {
    if (engine::GameObject* g = go.Get()) g->SetActive(state);
}
bool Accepted(const WindowInfoRef& request) {
    auto* info = dynamic_cast<ConfirmWindowInfo*>(request.get());
    return info && info->resultCode == ConfirmWindowControl::OkBtn;
}
}  // namespace

void TutorialOverlay::Prepare(engine::GameObject* root) {
    tutorialPanel = Helper::FindChild(root, "TutorialPanel");
    textTooltip = Helper::FindChild(tutorialPanel.Get(), "TooltipCont");
    exitPanel = Helper::FindChild(root, "ExitTutorialPanel");
    languagePanel = Helper::FindChild(root, "LanguagePanel");
    for (auto* p : {&tutorialPanel, &textTooltip, &exitPanel, &languagePanel, &fadePanel}) SetActive(*p, false);
}

void TutorialOverlay::Release() {
    welcome.reset();
    abortQuestion.reset();
}

bool TutorialOverlay::ShowStep(const TutorialStep& step) {
    if (step.Type == T::Welcome) showWelcome();
    return true;
}

void TutorialOverlay::EndStep(const TutorialStep&) {}

void TutorialOverlay::ContentLoaded(const TutorialStep&) {}

void TutorialOverlay::Update(const TutorialStep&) {}

void TutorialOverlay::ShowLanguagePanel(bool state) { SetActive(languagePanel, state); }

// A yes/no question whose answer goes to the manager's handler, once, while it still runs.
WindowInfoRef TutorialOverlay::ask(std::string_view titleKey, std::string_view textKey, int priority,
                                   WindowShowFlags flags, int depth, WindowInfoRef TutorialOverlay::*slot,
                                   void (TutorialManager::*answer)(bool)) {
    return ConfirmWindow::ShowConfirmWindowKey(
        ConfirmBtnType::YesNo, titleKey, textKey, priority,
        [slot, answer](const WindowInfoRef& request) {
            TutorialManager* m = TutorialManager::Instance.Get();
            if (!m || request != m->Overlay().*slot) return;
            (m->Overlay().*slot).reset();
            (m->*answer)(Accepted(request));
        },
        flags, depth);
}

void TutorialOverlay::showWelcome() {
    welcome = ask("GameTitle", "Tutorial_WelcomeStep", 0, WindowShowFlags::None, 11, &TutorialOverlay::welcome,
                  &TutorialManager::OnWelcomeAnswer);
}

void TutorialOverlay::AskAbort() {
    abortQuestion = ask("Tutorial_Title", "Tutorial_AbortTutorial", 1000,
                        WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue, 30,
                        &TutorialOverlay::abortQuestion, &TutorialManager::OnAbortAnswer);
}
