#pragma once
// The debug console's widgets: binds the DebugConsole on the same object to the toolkit widgets
// of the console template (GUI/ConsoleWindow). The buttons call the console's handlers,
// submitting "ConsoleInput" calls DebugConsole::OnSubmit, "MesagesArea" (a scroll view whose
// content holds the label "MessagesLabel") shows the lines, the counter labels show the
// console's counters, and "ConsolePanel" is active exactly while the console is shown.
// Lines the console held before the widgets were bound are kept. Main thread only.
//
// The ">_" tab stays on every screen, anchored to the top-left corner: below the player panel,
// in the lobby's gap above the hangar strip and left of the log-in dialogs; in a battle the
// allies' list lies there, so the tab stands right of that list instead.
#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Signal.h"

class DebugConsole;
namespace engine::ui {
class Anchor;
class Label;
class ScrollView;
class TextInput;
}  // namespace engine::ui

class ConsoleWindow final : public engine::Component {
public:
    ENGINE_TYPE_NAME(ConsoleWindow)

    // Brings the panel and the counter labels in line with the console.
    void Sync();

protected:
    void Awake() override;
    void LateUpdate() override { Sync(); }
    void OnDestroy() override;

private:
    void bindButton(std::string_view name, void (DebugConsole::*handler)());
    void placeTab();

    engine::Ptr<DebugConsole> logger;
    engine::Ptr<engine::GameObject> consolePanel;
    engine::Ptr<engine::ui::Anchor> tabAnchor;
    glm::vec2 tabOffset{0.f};  // the template's, the screens' place
    int tabPlace = -1;  // 0 the screens' place, 1 the battle's; -1 not placed yet
    engine::Ptr<engine::ui::Label> warningsLbl, errorsLbl, exceptionsLbl;
    engine::Ptr<engine::ui::TextInput> input;
    engine::Connection submitConnection;
};
