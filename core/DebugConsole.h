#pragma once
// The in-game debug console: a hidden panel, opened by five quick taps on its show button or
// toggled by the Scroll Lock key, that shows the lines other parts of the client add to it
// (connection and version notes, the server's replies to console commands), keeps a history
// of submitted command lines, and sends "/" lines to the game server as chat commands and
// "*" lines to the local server emulator (development builds only: those commands can point
// the client at another server). The two senders belong to the network floor, which installs
// them at start-up (ClientManager::InstallConsoleSenders).
//
// The console is not fed from the engine log. Its widgets are reached through two small
// interfaces, so its logic runs without any widget toolkit; until the console's template
// binds real widgets it keeps its input text and its lines in memory.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

enum class LoggerType : int32_t { None = 0, Console = 1 };
constexpr LoggerType operator|(LoggerType a, LoggerType b) {
    return static_cast<LoggerType>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(LoggerType value, LoggerType flag) {
    return (static_cast<int32_t>(value) & static_cast<int32_t>(flag)) != 0;
}

// The console's text input ("ConsoleInput").
class IConsoleInput {
public:
    virtual ~IConsoleInput() = default;
    virtual std::string GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

// The console's scrolling message area ("MesagesArea"). The scroll value runs from 0 (top)
// to 1 (bottom); heights are in the widget's own units.
class IConsoleTextArea {
public:
    virtual ~IConsoleTextArea() = default;
    // Appends a line; refresh false stores it without redrawing the view.
    virtual void Add(const std::string& line, bool refresh) = 0;
    virtual void Clear() = 0;
    // Every line, joined by line breaks.
    virtual std::string AllText() const = 0;
    virtual size_t LineCount() const = 0;
    virtual float VisibleHeight() const = 0;
    virtual float LineHeight() const = 0;
    virtual float ScrollValue() const = 0;
    virtual void SetScrollValue(float value) = 0;
    // Rebuilds the view from the stored lines.
    virtual void Rebuild() = 0;
};

class MemoryConsoleInput final : public IConsoleInput {
public:
    std::string GetText() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
    std::string text;
};

class MemoryConsoleTextArea final : public IConsoleTextArea {
public:
    void Add(const std::string& line, bool refresh) override;
    void Clear() override;
    std::string AllText() const override;
    size_t LineCount() const override { return lines.size(); }
    float VisibleHeight() const override { return visibleHeight; }
    float LineHeight() const override { return lineHeight; }
    float ScrollValue() const override { return scroll; }
    void SetScrollValue(float value) override { scroll = value; }
    void Rebuild() override;

    std::vector<std::string> lines;
    size_t shownLines = 0;  // lines the view has drawn
    int rebuilds = 0;
    float visibleHeight = 400;
    float lineHeight = 20;
    float scroll = 1;
};

class DebugConsole final : public engine::Component {
public:
    ENGINE_TYPE_NAME(DebugConsole)

    static engine::Ptr<DebugConsole> Instance;

    // The console's mode; Log::InitLogger adds Console, which enables the keys.
    LoggerType loggerType = LoggerType::None;

    // Replaces the in-memory widgets (the console template binds its real ones here).
    void SetWidgets(std::unique_ptr<IConsoleInput> input, std::unique_ptr<IConsoleTextArea> area);
    IConsoleInput& Input() { return *msgInput; }
    IConsoleTextArea& TextArea() { return *textArea; }

    void addConsoleMsg(const std::string& msg) { AddConsoleMessage(msg); }
    void AddConsoleMessage(const std::string& pText);
    // A reply of the server to a console command, shown as a green line.
    void OnReceiveChatMsg(const std::string& msg);

    void OnSubmit();
    // Where submitted lines go: "/" lines to the game server, "*" lines to the server emulator.
    // Without a sender a line is not sent, with an error.
    using Sender = std::function<void(const std::string& line)>;
    static void SetSenders(Sender toServer, Sender toEmulator);
    bool IsShown() const { return showConsole; }
    bool PanelActive() const { return consolePanelActive; }

    void OnShowConsoleClick();
    void OnShowHideConsole();
    void OnHideConsole();
    void OnClearLog();
    void OnCopyLog();
    void OnPgUpLog();
    void OnPgDownLog();

    const std::vector<std::string>& SubmitHistory() const { return submitList; }
    int SubmitListIndex() const { return submitListIndex; }
    int WarningsCount() const { return warningsCounter; }
    int ErrorsCount() const { return errCounter; }
    int ExceptionsCount() const { return exceptionsCounter; }
    // The counter labels: the caption and the count ("Warnings: 0").
    std::string WarningsLabel() const { return warningsLbl + std::to_string(warningsCounter); }
    std::string ErrorsLabel() const { return errorsLbl + std::to_string(errCounter); }
    std::string ExceptionsLabel() const { return exceptionsLbl + std::to_string(exceptionsCounter); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void scrollByPage(float direction);

    std::unique_ptr<IConsoleTextArea> textArea = std::make_unique<MemoryConsoleTextArea>();
    std::unique_ptr<IConsoleInput> msgInput = std::make_unique<MemoryConsoleInput>();
    bool consolePanelActive = false;
    std::vector<std::string> submitList;
    int submitListIndex = 0;
    int warningsCounter = 0;
    int errCounter = 0;
    int exceptionsCounter = 0;
    std::string warningsLbl = "Warnings: ";
    std::string errorsLbl = "Errors: ";
    std::string exceptionsLbl = "Exceptions: ";
    bool showConsole = false;
    int showConsoleClicksCounter = 0;
    double showConsoleLastClickTime = -1;
};
