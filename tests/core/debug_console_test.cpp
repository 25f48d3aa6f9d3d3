// The debug console's logic, with its in-memory input and message area.
#include "core/DebugConsole.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/Helper.h"
#include "core/Log.h"
#include "engine/input/Input.h"
#include "engine/system/Application.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "net/ClientManager.h"
#include "net/PacketsReceiver.h"
#include "tests/fixtures/NullServerEmulator.h"

namespace {

using engine::KeyCode;

// Records the console lines it is sent; the rest of the emulator is not used here.
struct ConsoleEmulator final : NullServerEmulator {
    std::vector<std::string> commands;
    void SendChatMessage(const std::string& m) override { commands.push_back(m); }
};

class Console : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        // No content: the console's logic runs on its in-memory input and message area.
        tw = std::make_unique<engine::testing::TestWorld>(std::filesystem::path("/nonexistent/content"));
        Log::InitLogger();
        logger = DebugConsole::Instance.Get();
        ASSERT_NE(logger, nullptr);
        area = dynamic_cast<MemoryConsoleTextArea*>(&logger->TextArea());
        ASSERT_NE(area, nullptr);
        IServerEmulator::Instance = &emulator;
    }
    void TearDown() override {
        IServerEmulator::Instance = nullptr;
        tw.reset();
    }
    void Submit(const std::string& text) {
        logger->Input().SetText(text);
        logger->OnSubmit();
    }
    // The console reacts when a key is released, which the frame after the press reports.
    void PressAndRelease(KeyCode key) {
        tw->PressKey(key);
        tw->RunFrames(1);
    }
    // Taps the show button after the given pause.
    void TapAfter(double seconds) {
        if (seconds > 0) tw->RunFor(seconds);
        logger->OnShowConsoleClick();
    }

    std::unique_ptr<engine::testing::TestWorld> tw;
    DebugConsole* logger = nullptr;
    MemoryConsoleTextArea* area = nullptr;
    ConsoleEmulator emulator;
};

TEST_F(Console, StartsHiddenWithItsTwoStartLinesAndOnlyOnce) {
    EXPECT_FALSE(logger->IsShown());
    EXPECT_FALSE(logger->PanelActive());
    ASSERT_EQ(area->lines.size(), 2u);
    EXPECT_EQ(area->lines[0], std::string("[FFB900]isDebugBuild=") +
                                  (engine::Application::IsDevelopmentBuild() ? "True" : "False") + "[-]");
    EXPECT_EQ(area->lines[1], "PlatformInfo: " + Helper::GetPlatformInfo());
    EXPECT_EQ(area->shownLines, 0u);  // stored, not drawn, while hidden
    Log::InitLogger();
    EXPECT_EQ(DebugConsole::Instance.Get(), logger);
    EXPECT_TRUE(Log::isLogInited());
}

TEST_F(Console, SubmitRules) {
    ClientManager::Init("EMULATOR");
    struct Case {
        const char* text;
        bool kept;
        const char* toEmulator;  // both "/" (through the facade in emulation) and "*" lines end here
    };
    const Case cases[] = {
        {"", false, nullptr},        {"/", false, nullptr},          {"*", false, nullptr},
        {"show_fps", false, nullptr}, {"/who", true, "/who"},         {"*show_fps 1", true, "*show_fps 1"},
    };
    size_t history = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        emulator.commands.clear();
        Submit(c.text);
        if (c.kept) ++history;
        EXPECT_EQ(logger->SubmitHistory().size(), history);
        // Every build hands "*" commands to the interpreter.
        EXPECT_EQ(emulator.commands, c.toEmulator ? std::vector<std::string>{c.toEmulator} : std::vector<std::string>{});
        EXPECT_EQ(logger->Input().GetText(), c.text);  // the input is not cleared
    }
    EXPECT_EQ(logger->SubmitListIndex(), 1);
}

TEST_F(Console, ArrowsWalkTheHistoryWithinItsEnds) {
    for (const char* c : {"/one", "/two", "/three"}) Submit(c);
    PressAndRelease(KeyCode::UpArrow);  // hidden: the keys do nothing
    EXPECT_EQ(logger->Input().GetText(), "/three");
    PressAndRelease(KeyCode::ScrollLock);
    ASSERT_TRUE(logger->IsShown());
    const std::pair<KeyCode, const char*> steps[] = {
        {KeyCode::UpArrow, "/two"},     {KeyCode::UpArrow, "/one"},     {KeyCode::UpArrow, "/one"},
        {KeyCode::DownArrow, "/two"},   {KeyCode::DownArrow, "/three"}, {KeyCode::DownArrow, "/three"},
    };
    for (const auto& [key, text] : steps) {
        PressAndRelease(key);
        EXPECT_EQ(logger->Input().GetText(), text) << engine::KeyName(key);
    }
    logger->Input().SetText("/typing");
    tw->RunFrames(3);  // no arrow: the text being typed stays
    EXPECT_EQ(logger->Input().GetText(), "/typing");
}

TEST_F(Console, FiveQuickTapsOpenTheConsoleAndAPauseStartsANewSeries) {
    for (int i = 0; i < 4; ++i) TapAfter(i == 0 ? 0 : 0.2);
    TapAfter(0.6);  // too late: the first tap of a new series
    EXPECT_FALSE(logger->IsShown());
    for (int i = 0; i < 3; ++i) TapAfter(0.3);
    EXPECT_FALSE(logger->IsShown());
    TapAfter(0.45);  // the fifth of this series
    EXPECT_TRUE(logger->IsShown());
    EXPECT_TRUE(logger->PanelActive());
    for (int i = 0; i < 5; ++i) TapAfter(0.1);  // taps never close it
    EXPECT_TRUE(logger->IsShown());
}

TEST_F(Console, ScrollLockTogglesAndShowingRedrawsTheStoredLines) {
    logger->AddConsoleMessage("while hidden");
    EXPECT_EQ(area->shownLines, 0u);
    PressAndRelease(KeyCode::ScrollLock);
    EXPECT_TRUE(logger->IsShown());
    EXPECT_EQ(area->shownLines, engine::Application::IsDevelopmentBuild() ? 3u : 0u);
    logger->AddConsoleMessage("while shown");
    EXPECT_EQ(area->shownLines, 4u);
    PressAndRelease(KeyCode::ScrollLock);
    EXPECT_FALSE(logger->IsShown());
    EXPECT_FALSE(logger->PanelActive());
    logger->OnHideConsole();  // only closes a shown console
    EXPECT_FALSE(logger->IsShown());
}

TEST_F(Console, ServerRepliesClearCopyAndPages) {
    PacketsReceiver::OnChatMessage(0, "3 players online");
    PacketsReceiver::OnChatMessage(17, "from a player");
    ASSERT_EQ(area->lines.size(), 3u);
    EXPECT_EQ(area->lines.back(), "[00FF00][SERVER] 3 players online[-]");

    logger->OnCopyLog();
    EXPECT_EQ(engine::Application::ClipboardText(), area->AllText());
    EXPECT_NE(area->AllText().find("\n[00FF00][SERVER] 3 players online[-]"), std::string::npos);

    // 40 lines of 20 units in a view of 400: a page is half of the scroll range.
    for (int i = 0; i < 37; ++i) logger->AddConsoleMessage("line");
    area->scroll = 1;
    logger->OnPgUpLog();
    EXPECT_FLOAT_EQ(area->scroll, 0.5f);
    logger->OnPgUpLog();
    logger->OnPgUpLog();
    EXPECT_FLOAT_EQ(area->scroll, 0.f);
    logger->OnPgDownLog();
    EXPECT_FLOAT_EQ(area->scroll, 0.5f);

    logger->OnClearLog();
    EXPECT_TRUE(area->lines.empty());
    EXPECT_EQ(logger->WarningsLabel(), "Warnings: 0");
    EXPECT_EQ(logger->ErrorsLabel(), "Errors: 0");
    EXPECT_EQ(logger->ExceptionsLabel(), "Exceptions: 0");
    float before = area->scroll;
    logger->OnPgDownLog();  // nothing to page through
    EXPECT_FLOAT_EQ(area->scroll, before);
}

TEST_F(Console, TheConsoleIsNotFedFromTheEngineLog) {
    size_t lines = area->lines.size();
    Log::warning("Lobby.OnFightRequestResult code={0}", 3);
    Log::error("Something.Failed");
    EXPECT_EQ(area->lines.size(), lines);
}

}  // namespace
