/*
 * Ties the DebugConsole on the same object to the widgets of the console window. Awake finds the
 * widgets, moves the lines collected so far into a text area backed by the label, and gives the
 * console adapters for its input and output. Buttons call the console's handlers, after which Sync
 * copies the console's state back to the panel and the counters. The console holds the state; the
 * widgets only mirror it.
 */
#include "core/ConsoleWindow.h"

#include <memory>
#include <string>
#include <vector>

#include "core/Helper.h"
#include "core/Log.h"
#include "core/DebugConsole.h"
#include "core/SceneManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextInput.h"

ENGINE_COMPONENT(ConsoleWindow)

namespace {

// Holds the field through an engine::Ptr, so once the widget is gone reads give an empty string
// and writes do nothing.
class InputAdapter final : public IConsoleInput {
public:
    explicit InputAdapter(engine::ui::TextInput* in) : input(in) {}
    std::string GetText() const override { return input ? input->Value() : std::string(); }
    void SetText(const std::string& text) override {
        if (engine::ui::TextInput* in = input.Get()) in->SetValue(text);
    }

private:
    engine::Ptr<engine::ui::TextInput> input;
};

// The lines are kept here; the label shows all of them once the view is refreshed.
class TextAreaAdapter final : public IConsoleTextArea {
public:
    TextAreaAdapter(engine::ui::ScrollView* view, engine::ui::Label* label) : view_(view), label_(label) {}

    void Add(const std::string& line, bool refresh) override {
        lines_.push_back(line);
        // Without refresh the line is stored but the label lags behind until the next Rebuild,
        // which lets a caller add many lines and lay out the text once.
        if (refresh) Rebuild();
    }
    void Clear() override {
        lines_.clear();
        Rebuild();
    }
    std::string AllText() const override {
        std::string out;
        // Line breaks go between lines only: "a" and "b" give "a", a break, "b", with none at the
        // end.
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (i > 0) out += '\n';
            out += lines_[i];
        }
        return out;
    }
    size_t LineCount() const override { return lines_.size(); }
    float VisibleHeight() const override {
        engine::ui::ScrollView* v = view_.Get();
        // Zero when the view is gone, so callers must not divide by this unchecked.
        return v ? v->ViewBounds().Height() : 0.f;
    }
    float LineHeight() const override {
        engine::ui::Label* l = label_.Get();
        if (!l) return 0.f;
        float h = l->GetLayout().lineHeight;
        // Falls back to the font size while the layout reports no line height: a label of size 20
        // then counts 20 per line.
        return h > 0 ? h : static_cast<float>(l->FontSize());
    }
    float ScrollValue() const override { return scroll_; }
    void SetScrollValue(float value) override {
        // Remembered even without a view. The value is passed on as given, with no clamping here.
        scroll_ = value;
        if (engine::ui::ScrollView* v = view_.Get()) v->SetDragAmount(0.f, value);
    }
    void Rebuild() override {
        if (engine::ui::Label* l = label_.Get()) l->SetText(AllText());
        // The scroll position is a share of the content, whose height changes with the text, so it
        // is applied again after the label is set.
        SetScrollValue(scroll_);
    }

private:
    engine::Ptr<engine::ui::ScrollView> view_;
    engine::Ptr<engine::ui::Label> label_;
    std::vector<std::string> lines_;
    float scroll_ = 1.f;
};

// A missing object and a missing component are treated alike: an error in the log and an empty
// pointer. Awake carries on with the other widgets, so users of the result must check it.
template <typename T>
engine::Ptr<T> findComponent(engine::GameObject* root, std::string_view name) {
    engine::GameObject* go = Helper::FindChild(root, name);
    T* c = go ? go->GetComponent<T>() : nullptr;
    if (!c) Log::error("ConsoleWindow.Awake - no '{0}' with the expected widget", std::string(name));
    return engine::Ptr<T>(c);
}

}  // namespace

void ConsoleWindow::Awake() {
    engine::GameObject* root = GetGameObject();
    DebugConsole* log = root->GetComponent<DebugConsole>();
    if (!log) {
        Log::error("ConsoleWindow.Awake - '{0}' has no DebugConsole", root->Name());
        // Without the console there is nothing to bind; logger stays empty and Sync then has no
        // state to show.
        return;
    }
    logger = engine::Ptr<DebugConsole>(log);
    consolePanel = engine::Ptr<engine::GameObject>(Helper::FindChild(root, "ConsolePanel"));
    if (!consolePanel) Log::error("ConsoleWindow.Awake - no 'ConsolePanel'");
    warningsLbl = findComponent<engine::ui::Label>(root, "WarningsCounter");
    errorsLbl = findComponent<engine::ui::Label>(root, "ErrorsCounter");
    exceptionsLbl = findComponent<engine::ui::Label>(root, "ExceptionsCounter");
    input = findComponent<engine::ui::TextInput>(root, "ConsoleInput");
    auto view = findComponent<engine::ui::ScrollView>(root, "MesagesArea");
    auto label = findComponent<engine::ui::Label>(root, "MessagesLabel");

    auto area = std::make_unique<TextAreaAdapter>(view.Get(), label.Get());
    // The lines gathered in memory before the window existed are copied first, because SetWidgets
    // replaces the text area that memory points into.
    if (auto* memory = dynamic_cast<MemoryConsoleTextArea*>(&log->TextArea())) {
        // Added without refresh and rebuilt once after the loop, so 500 old lines set the label's
        // text once instead of 500 times.
        for (const std::string& line : memory->lines) area->Add(line, false);
        area->Rebuild();
    }
    log->SetWidgets(std::make_unique<InputAdapter>(input.Get()), std::move(area));

    if (engine::ui::TextInput* in = input.Get()) {
        // The handler captures checked pointers rather than this, so it copes with a console or
        // field that has gone. OnSubmit runs before the field is cleared, as the console reads the
        // command through the input adapter.
        engine::Ptr<DebugConsole> target = logger;
        engine::Ptr<engine::ui::TextInput> field(in);
        submitConnection = in->Submitted.Connect([target, field](const std::string&) {
            if (DebugConsole* l = target.Get()) l->OnSubmit();
            // The next command starts on an empty line; the history keeps the one just sent.
            if (engine::ui::TextInput* f = field.Get()) f->SetValue("");
        });
    }
    bindButton("CloseButton", &DebugConsole::OnHideConsole);
    bindButton("ClearButton", &DebugConsole::OnClearLog);
    bindButton("CopyButton", &DebugConsole::OnCopyLog);
    bindButton("PgUpButton", &DebugConsole::OnPgUpLog);
    bindButton("PgDownButton", &DebugConsole::OnPgDownLog);
    bindButton("ShowHideButton", &DebugConsole::OnShowConsoleClick);
    // The same object carries the button bound above and the anchor that placeTab moves.
    tabAnchor = findComponent<engine::ui::Anchor>(root, "ShowHideButton");
    // The offset from the content is the base for both places of the tab.
    if (tabAnchor) tabOffset = tabAnchor->PixelOffset();
    Sync();
}

// Needs logger to be set, since the connection keeps a copy of it. A missing button has been
// logged by findComponent and is skipped.
void ConsoleWindow::bindButton(std::string_view name, void (DebugConsole::*handler)()) {
    engine::Ptr<engine::ui::Button> button = findComponent<engine::ui::Button>(GetGameObject(), name);
    if (!button) return;
    engine::Ptr<DebugConsole> target = logger;
    engine::Ptr<ConsoleWindow> self(this);
    // The button lives in this object's tree and goes with it, so the connection needs no removal.
    button->Clicked.Connect([target, self, handler] {
        // The handler runs first, so that Sync shows its effect, such as a hidden panel or reset
        // counters, right after the click.
        if (DebugConsole* l = target.Get()) (l->*handler)();
        if (ConsoleWindow* w = self.Get()) w->Sync();
    });
}

void ConsoleWindow::OnDestroy() {
    if (engine::ui::TextInput* in = input.Get()) in->Submitted.Disconnect(submitConnection);
}

void ConsoleWindow::placeTab() {
    engine::ui::Anchor* anchor = tabAnchor.Get();
    if (!anchor) return;
    const int place = SceneManager::gameMode == GameMode::Battlefield ? 1 : 0;
    // Nothing to do while the tab is already in the right place, which keeps repeated Sync calls
    // cheap.
    if (place == tabPlace) return;
    // In interface units: the allies' list ends about 260 units from the left edge.
    constexpr float kRightOfTheAlliesList = 220.f;
    // Computed from the stored base and not from the current offset, so shifts do not add up: a
    // base x of 10 gives 230 on the battlefield and 10 again elsewhere.
    anchor->SetPixelOffset(tabOffset + glm::vec2{place == 1 ? kRightOfTheAlliesList : 0.f, 0.f});
    anchor->Apply();
    tabPlace = place;
}

void ConsoleWindow::Sync() {
    placeTab();
    DebugConsole* log = logger.Get();
    if (!log) return;
    // The console decides whether the panel is open; the object is switched only when the two
    // differ.
    if (engine::GameObject* panel = consolePanel.Get(); panel && panel->ActiveSelf() != log->PanelActive()) {
        panel->SetActive(log->PanelActive());
    }
    auto show = [](const engine::Ptr<engine::ui::Label>& lbl, const std::string& text) {
        // Text is set only when it has changed, so an unchanged counter does not touch its label.
        if (engine::ui::Label* l = lbl.Get(); l && l->Text() != text) l->SetText(text);
    };
    show(warningsLbl, log->WarningsLabel());
    show(errorsLbl, log->ErrorsLabel());
    show(exceptionsLbl, log->ExceptionsLabel());
}
