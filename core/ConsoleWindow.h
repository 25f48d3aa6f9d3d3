#pragma once
// The debug console's widgets: binds the DebugConsole on the same object to the toolkit widgets
// of the console template (GUI/ConsoleWindow). The buttons call the console's handlers,
// submitting "ConsoleInput" calls DebugConsole::OnSubmit, "MesagesArea" (a scroll view whose
// content holds the label "MessagesLabel") shows the lines, the counter labels show the
// console's counters, and "ConsolePanel" is active exactly while the console is shown.
// Lines the console held before the widgets were bound are kept. Main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/Signal.h"

class DebugConsole;
namespace engine::ui {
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

    engine::Ptr<DebugConsole> logger;
    engine::Ptr<engine::GameObject> consolePanel;
    engine::Ptr<engine::ui::Label> warningsLbl, errorsLbl, exceptionsLbl;
    engine::Ptr<engine::ui::TextInput> input;
    engine::Connection submitConnection;
};
