/*
 * Stores console lines in a text area, routes submitted commands by their first character and
 * keeps them as a history for the arrow keys. The showConsole flag drives the rest: it decides
 * whether new lines are drawn at once and whether the arrow keys work. Both widget pointers start
 * with in-memory versions and are used without null checks, so they must never become null.
 */
#include "core/DebugConsole.h"

#include <algorithm>

#include "core/Helper.h"
#include "core/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "engine/system/Application.h"

ENGINE_COMPONENT(DebugConsole)

engine::Ptr<DebugConsole> DebugConsole::Instance;

namespace {
constexpr double kTapInterval = 0.5;  // seconds between the taps of the opening gesture
constexpr int kTapsToOpen = 5;
}  // namespace

// ---- in-memory widgets ----

void MemoryConsoleTextArea::Add(const std::string& line, bool refresh) {
    // With refresh false the line is stored but shownLines lags behind, until Rebuild or the next
    // refreshing Add catches up.
    lines.push_back(line);
    if (refresh) shownLines = lines.size();
}

void MemoryConsoleTextArea::Clear() {
    lines.clear();
    shownLines = 0;
}

std::string MemoryConsoleTextArea::AllText() const {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

void MemoryConsoleTextArea::Rebuild() {
    shownLines = lines.size();
    ++rebuilds;
}

// ---- console ----

void DebugConsole::Awake() {
    Instance = engine::Ptr<DebugConsole>(this);
    consolePanelActive = showConsole;
    AddConsoleMessage(std::string("[FFB900]isDebugBuild=") +
                      (engine::Application::IsDevelopmentBuild() ? "True" : "False") + "[-]");
    AddConsoleMessage("PlatformInfo: " + Helper::GetPlatformInfo());
}

void DebugConsole::OnDestroy() {
    // A console that is no longer the current Instance must not clear the pointer to its
    // successor.
    if (Instance.Get() == this) Instance.Reset();
}

// A null argument keeps the current widget. Lines in the replaced area are not carried over here,
// so the caller must copy them first.
void DebugConsole::SetWidgets(std::unique_ptr<IConsoleInput> input, std::unique_ptr<IConsoleTextArea> area) {
    if (input) msgInput = std::move(input);
    if (area) textArea = std::move(area);
}

void DebugConsole::AddConsoleMessage(const std::string& pText) { textArea->Add(pText, showConsole); }

void DebugConsole::OnReceiveChatMsg(const std::string& msg) { AddConsoleMessage("[00FF00][SERVER] " + msg + "[-]"); }

namespace {

struct Senders {
    DebugConsole::Sender toServer;
    DebugConsole::Sender toEmulator;
};

// Made on first use and shared by all consoles, so senders can be installed before any console
// exists.
Senders& InstalledSenders() {
    static Senders senders;
    return senders;
}

}  // namespace

void DebugConsole::SetSenders(Sender toServer, Sender toEmulator) {
    InstalledSenders() = {std::move(toServer), std::move(toEmulator)};
}

// Needs a "/" or "*" and at least one more character; anything else is ignored. The line enters
// the history before it is sent, so it can be recalled even when no sender is installed.
void DebugConsole::OnSubmit() {
    std::string text = msgInput->GetText();
    if (text.size() < 2 || (text[0] != '/' && text[0] != '*')) return;
    submitListIndex = static_cast<int>(submitList.size());
    submitList.push_back(text);
    const Sender& send = text[0] == '/' ? InstalledSenders().toServer : InstalledSenders().toEmulator;
    if (send) {
        send(text);
    } else {
        Log::error("DebugConsole.OnSubmit - nothing sends the console's lines; '{0}' is not sent", text);
    }
}

// Each tap must follow the last within 0.5 s; a slower one starts again at 1. The fifth tap opens
// the console and resets the state, so the next opening needs five new taps.
void DebugConsole::OnShowConsoleClick() {
    if (showConsole) return;
    double now = engine::Time::RealTime();
    if (showConsoleLastClickTime < 0 || now - showConsoleLastClickTime > kTapInterval) {
        showConsoleClicksCounter = 1;
    } else if (++showConsoleClicksCounter >= kTapsToOpen) {
        showConsoleClicksCounter = 0;
        showConsoleLastClickTime = -1;
        OnShowHideConsole();
        return;
    }
    showConsoleLastClickTime = now;
}

void DebugConsole::OnShowHideConsole() {
    showConsole = !showConsole;
    consolePanelActive = showConsole;
    // Lines added while hidden were stored undrawn, so a development build redraws the whole list
    // on opening.
    if (showConsole && engine::Application::IsDevelopmentBuild()) textArea->Rebuild();
}

void DebugConsole::OnHideConsole() {
    // The call below is a toggle, so without this check hiding a hidden console would open it.
    if (showConsole) OnShowHideConsole();
}

void DebugConsole::OnClearLog() {
    textArea->Clear();
    warningsCounter = errCounter = exceptionsCounter = 0;
    warningsLbl = "Warnings: ";
    errorsLbl = "Errors: ";
    exceptionsLbl = "Exceptions: ";
}

void DebugConsole::OnCopyLog() { engine::Application::SetClipboardText(textArea->AllText()); }

void DebugConsole::OnPgUpLog() { scrollByPage(-1); }
void DebugConsole::OnPgDownLog() { scrollByPage(1); }

// Moves by the share of lines that fit in the view: 400 high with lines of 20 shows 20, so with
// 100 lines a page is 0.2 and page up goes from 1 to 0.8. The early return prevents division by
// zero.
void DebugConsole::scrollByPage(float direction) {
    size_t lines = textArea->LineCount();
    float lineHeight = textArea->LineHeight();
    if (lines == 0 || lineHeight <= 0) return;
    float page = textArea->VisibleHeight() / lineHeight / static_cast<float>(lines);
    textArea->SetScrollValue(std::clamp(textArea->ScrollValue() + direction * page, 0.f, 1.f));
}

void DebugConsole::Update() {
    using engine::Input;
    using engine::KeyCode;
    // Without the Console flag the keys do nothing, while the tap gesture still works.
    if (!HasFlag(loggerType, LoggerType::Console)) return;
    if (Input::GetKeyUp(KeyCode::ScrollLock)) OnShowHideConsole();
    if (!showConsole) return;
    bool down = Input::GetKeyUp(KeyCode::DownArrow);
    bool up = Input::GetKeyUp(KeyCode::UpArrow);
    if (!down && !up) return;
    int last = static_cast<int>(submitList.size()) - 1;
    if (down && submitListIndex < last) ++submitListIndex;
    if (up && submitListIndex > 0) --submitListIndex;
    // With no history last is -1, and std::clamp needs its lower bound not to exceed the upper. At
    // either end of the history the index stays put and the same line is written again.
    if (!submitList.empty()) {
        submitListIndex = std::clamp(submitListIndex, 0, last);
        msgInput->SetText(submitList[static_cast<size_t>(submitListIndex)]);
    }
}
