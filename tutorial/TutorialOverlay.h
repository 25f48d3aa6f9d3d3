#pragma once
// The visible side of the tutorial: its panels (the dimming fade, the exit button, the language
// list, the hint with its arrow), the interface objects it lifts above the fade or makes blink,
// the map cells it marks in battle, the welcome dialog and the abort question. ShowStep turns the
// current step into these effects; EndStep undoes every one of them exactly: a lifted object gets
// back its parent, its place among its siblings, its local position and scale, and the layer and
// panel depth of each object below it. Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "battle/HexGridType.h"
#include "core/Point.h"
#include "core/WindowTypes.h"
#include "engine/scene/GameObject.h"
#include "tutorial/TutorialBlink.h"
#include "tutorial/TutorialStep.h"

class TutorialManager;
class TooltipController;
namespace engine::ui {
class Panel;
class PopupList;
}  // namespace engine::ui

class TutorialOverlay {
public:
    // How an object is singled out.
    enum class Mode : int32_t {
        Lift = 0,        // moved under the tutorial panel, above the fade
        Camera = 1,      // drawn above the fade in place, inside its clipped list view
        Blink = 2,       // a child's sprite blinks
        CellMarker = 3,  // a battle cell's marker blinks
    };
    struct Highlight {
        Mode mode = Mode::Lift;
        engine::Ptr<engine::GameObject> target;
        engine::Ptr<engine::GameObject> parent;
        size_t siblingIndex = 0;
        glm::vec3 origPosition{0.f}, origScale{1.f};
        std::vector<std::pair<engine::Ptr<engine::GameObject>, int>> layers;
        std::vector<std::pair<engine::Ptr<engine::ui::Panel>, int>> panelDepths;
        engine::Ptr<TooltipController> tooltip;
        // Camera: the list view the target is drawn in, the tutorial's view over it, the panel
        // that draws the target there.
        engine::Ptr<engine::ui::Panel> sourceView, tutorialView, addedPanel;
        // CellMarker.
        HexGridType marker = HexGridType::SelfMoveMarker;
        Point cell = Point::Unspecified;
    };

    // The blinks of the tutorial's table.
    static const BlinkSet kOkSet, kCloseSet, kIconSet, kAddSet, kAmmoSet, kModeBoxSet, kItemSet;
    // Panel depths: the fade over every window, the lifted objects over the fade.
    static constexpr int kFadeDepth = 40;
    static constexpr int kLiftDepth = 42;
    static constexpr float kMarkerBlinkTime = 0.5f;

    explicit TutorialOverlay(TutorialManager& manager) : manager(manager) {}

    // Finds the panels under the manager's object, makes the fade panel and hides them all.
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

    // ---- windows and scenes ----
    void OnWindowOpened(WindowType type, const TutorialStep& step);
    void OnWindowClosed(WindowType type);
    // The scene is about to go: lifted objects go home first, so none outlives its scene.
    void OnSceneLeft(const TutorialStep& step);

    // ---- the pieces ----
    void ShowLanguagePanel(bool state);
    void AskAbort();
    // Blinks the object with the set; none stops its blinking and puts its look back.
    static void SetBlinkEffect(engine::GameObject* go, const std::optional<BlinkSet>& set);
    // The hint: the text, next to the anchor (moved by offset), with the arrow of the mode
    // (0 none, 1 left, 2 right, 3 up, 4 down). A missing anchor puts the hint in the middle.
    // The hint, arrow included, is kept on the screen; given the object it points at, it also
    // moves away from it along its arrow (up, for a hint without one) so as not to cover it.
    void SetTipText(const std::string& text, engine::GameObject* anchor, glm::vec2 offset, int arrowMode,
                    engine::GameObject* target = nullptr);
    void EnablePanels(bool state) { EnablePanels(state, state, state, state); }
    void EnablePanels(bool exit, bool fade, bool panel, bool language);
    void ShowHidePanels(bool state, bool exit, bool tip, bool fade, bool language);
    void ShowHighlight(engine::GameObject* go, Mode mode, engine::GameObject* view = nullptr);
    // The battle camera, under the tutorial's control, at the step's distance over its cell.
    static void LookAtCell(const tutorial::TileTap& tap);
    void ShowCellMarker(HexGridType marker, Point cell);
    void HideHighlights();

    // The language list fills and follows the stored language; a change of it switches the game's.
    void PrepareLanguageList(engine::ui::PopupList* list);
    void OnLanguageChanged(engine::ui::PopupList* list);

    // ---- what tests read ----
    const std::vector<Highlight>& Highlights() const { return highlights; }
    engine::GameObject* TutorialPanel() const { return tutorialPanel.Get(); }
    engine::GameObject* Tooltip() const { return textTooltip.Get(); }
    engine::GameObject* FadePanel() const { return fadePanel.Get(); }
    engine::GameObject* ExitPanel() const { return exitPanel.Get(); }
    engine::GameObject* LanguagePanel() const { return languagePanel.Get(); }
    const WindowInfoRef& WelcomeRequest() const { return welcome; }

private:
    void showWelcome();
    bool showSelectConsume(const TutorialStep& step);
    void showWindowClose(const TutorialStep& step);
    void showTileTap(const tutorial::TileTap& tap);
    void lift(engine::GameObject* go) { ShowHighlight(go, Mode::Lift); }
    void liftAndBlink(engine::GameObject* go, const BlinkSet& set);
    void hideChild(engine::GameObject* parent, std::string_view child);
    void setTip(const tutorial::TextKey& key, engine::GameObject* anchor, glm::vec2 offset, int arrowMode,
                engine::GameObject* target = nullptr);
    // Moves the shown hint clear of the target, then inside the screen.
    void keepTipClear(int arrowMode, engine::GameObject* target);
    void restoreCover();
    WindowInfoRef ask(std::string_view titleKey, std::string_view textKey, int priority, WindowShowFlags flags,
                      int depth, WindowInfoRef TutorialOverlay::*slot, void (TutorialManager::*answer)(bool));

    TutorialManager& manager;
    engine::Ptr<engine::GameObject> tutorialPanel, textTooltip, exitPanel, languagePanel, fadePanel;
    engine::Ptr<engine::ui::PopupList> languageList;
    std::vector<Highlight> highlights;
    // Objects a step hid (a lifted slot's check mark) and buttons it disabled, given back at its end.
    std::vector<engine::Ptr<engine::GameObject>> hidden;
    std::vector<engine::Ptr<engine::GameObject>> disabled;
    float curBlinkTime = 0.f;
    WindowInfoRef welcome;
    WindowInfoRef abortQuestion;
    // A window opened over the fade: the panels it covered, given back when it closes.
    std::optional<WindowType> coveredBy;
    bool coverFade = false, coverPanel = false, coverExit = false;
    engine::Ptr<engine::GameObject> rewardBlink;
};
