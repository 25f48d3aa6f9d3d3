#pragma once
// The visible side of the tutorial: its panels (the dimming fade, the exit button, the language
// list, the hint), the objects of the interface it lifts above the fade or makes blink, the map
// cells it marks in battle, the welcome dialog and the abort question. ShowStep turns the
// current step into these effects; EndStep undoes every one of them, exactly.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "core/WindowTypes.h"
#include "engine/scene/GameObject.h"
#include "tutorial/TutorialStep.h"

class TutorialManager;

class TutorialOverlay {
public:
    explicit TutorialOverlay(TutorialManager& manager) : manager(manager) {}

    // Finds the panels under the manager's object and hides them.
    void Prepare(engine::GameObject* root);
    // Undoes the current step's effects; the manager goes.
    void Release();
    // Shows the step's hints; false when the step cannot be shown (the tutorial then ends).
    bool ShowStep(const TutorialStep& step);
    // Removes what ShowStep made.
    void EndStep(const TutorialStep& step);
    // The window the step waited for has its content.
    void ContentLoaded(const TutorialStep& step);
    void Update(const TutorialStep& step);

    void ShowLanguagePanel(bool state);
    // The abort question, over everything the tutorial shows.
    void AskAbort();

    // The welcome dialog's request while it is shown (tests look at it).
    const WindowInfoRef& WelcomeRequest() const { return welcome; }

private:
    void showWelcome();
    WindowInfoRef ask(std::string_view titleKey, std::string_view textKey, int priority, WindowShowFlags flags,
                      int depth, WindowInfoRef TutorialOverlay::*slot, void (TutorialManager::*answer)(bool));

    TutorialManager& manager;
    engine::Ptr<engine::GameObject> tutorialPanel, textTooltip, exitPanel, languagePanel, fadePanel;
    WindowInfoRef welcome;
    WindowInfoRef abortQuestion;
};
