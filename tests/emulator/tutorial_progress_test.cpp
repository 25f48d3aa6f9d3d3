// The emulator's tutorial progress: what the lobby entry sends (a new account's start, the
// progress the client saved, the console's tutorial command), and the tutorial battle's tank
// when the fight's template is not in the emulator's model table.
#include <gtest/gtest.h>

#include "core/GlobalSettings.h"
#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "emulator/TutorialBattleEmulator.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "net/PacketsReceiver.h"

namespace {

using engine::peer::Value;
using Call = PacketsReceiver::HandlerCall;

// Drives the emulator's send methods directly and reads its answers from the recorded handler
// calls. SetUp gives each test an empty in-memory preference store and hooks the observer that
// fills `calls`; a test then changes the progress and asks Sent() what the next lobby entry
// reports.
class TutorialProgress : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        GlobalSettings::RemoveParam("emulator_tutorial_progress");  // a fresh device, cache included
        SceneManager::gameMode = SceneManager::prevGameMode = GameMode::Login;
        // The observer captures this fixture and is held statically, so TearDown has to clear it
        // before the fixture is destroyed.
        PacketsReceiver::SetCallObserver([this](const Call& c) { calls.push_back(c); });
    }
    void TearDown() override {
        PacketsReceiver::SetCallObserver(nullptr);
        // A static outlives the test: left at 0, it would start the tutorial for accounts made by
        // later tests.
        ServerEmulator::newAccountTutorialProgress = -1;
    }
    // The progress the next lobby entry hands the client.
    int32_t Sent() {
        // The search below takes the first match, so an answer left from an earlier entry would
        // hide the new one.
        calls.clear();
        emulator.SendLobbyLoadComplete();
        for (const Call& c : calls)
            if (c.handler == "OnTutorialInfo") return *c.args[0].AsInt32();
        ADD_FAILURE() << "no tutorial progress";
        // A value no test expects, so the caller's comparison fails as well.
        return -999;
    }
    engine::testing::TestWorld tw;
    ServerEmulator emulator;
    std::vector<Call> calls;
};

TEST_F(TutorialProgress, ANewAccountStartsTheTutorialAndTheLobbyEntrySendsWhatWasSavedSince) {
    ServerEmulator::newAccountTutorialProgress = 0;
    emulator.SendCreateAccount("Rookie", 9, "id", "", Value::Null(), "", "", 2, "", 0, "", "", 0);
    EXPECT_EQ(Sent(), 0);
    emulator.SendTutorialOperation(1010);
    EXPECT_EQ(Sent(), 1010) << "a finished step is kept as a server keeps it";
    emulator.SendTutorialOperation(-1);
    EXPECT_EQ(Sent(), -1) << "the end of the tutorial";
    // A log-in keeps the account's progress; a new account starts again.
    emulator.SendAuth(9, "id", "", Value::Null(), "", 2, "", 0, "", "");
    EXPECT_EQ(Sent(), -1);
    // The static is still 0, so this account replaces the saved -1 with 0.
    emulator.SendCreateAccount("Rookie", 9, "id2", "", Value::Null(), "", "", 2, "", 0, "", "", 0);
    EXPECT_EQ(Sent(), 0);
}

TEST_F(TutorialProgress, TheConsoleCommandSetsTheProgressTheLobbyEntrySends) {
    EXPECT_EQ(Sent(), -1) << "no account made: no tutorial";
    struct Case {
        const char* line;
        int32_t sent;
        bool wrongArguments;
    };
    // The rows share one emulator and depend on their order: a wrong argument count changes
    // nothing, so both such rows still expect the 1600 set before them. A single word that is no
    // number passes the count check and gives -1 without a complaint.
    for (const Case& c : {Case{"*tutorial 0", 0, false}, Case{"*tutorial 1600", 1600, false},
                          Case{"*tutorial", 1600, true}, Case{"*tutorial 1 2", 1600, true},
                          Case{"*tutorial abc", -1, false}, Case{"*tutorial -200", -200, false}}) {
        SCOPED_TRACE(c.line);
        calls.clear();
        emulator.SendChatMessage(c.line);
        bool wrong = false;
        for (const Call& call : calls)
            if (call.handler == "OnChatMessage" && call.args[1] == Value::String("[ff0000]Wrong arguments[-]")) wrong = true;
        // Has to come before Sent(), which clears the calls `wrong` was gathered from.
        EXPECT_EQ(wrong, c.wrongArguments);
        EXPECT_EQ(Sent(), c.sent);
    }
}

TEST_F(TutorialProgress, ATankTheModelTableLacksFightsTheTutorialBattleWithAWarning) {
    // A battlefield without tanks or spawn tiles, so the player's template can come only from the
    // fight request.
    struct NoMap : emulated::BattleMap {
        std::optional<emulated::TankView> OwnTank() const override { return std::nullopt; }
        std::vector<emulated::TankView> Tanks() const override { return {}; }
        bool ShopItemBought(int32_t) const override { return false; }
        std::string SceneName() const override { return "battlefield3"; }
        std::vector<emulated::SpawnTile> SpawnTiles() const override { return {}; }
        std::vector<Point> MoveArea(Point, int32_t) const override { return {}; }
        std::vector<Point> Area(Point, int32_t) const override { return {}; }
        int32_t Distance(Point, Point) const override { return 99; }
        bool IsOpen(Point) const override { return true; }
        Point Size() const override { return {34, 41}; }
    } map;
    // Template 1003 has model 5 in the table; 77777 has none, so the battle falls back to model 15
    // and warns.
    for (auto [templ, model, warned] : {std::tuple{1003, 5, false}, std::tuple{77777, 15, true}}) {
        SCOPED_TRACE(templ);
        // Runs each scheduled step at once, so the calls are recorded without running any frames.
        TutorialBattleEmulator script(map, [](std::function<void()> step) { step(); });
        // Made anew for each row and before the request, so a warning counts only for its own
        // template.
        engine::testing::LogCapture log;
        calls.clear();
        script.SendFightRequest(101, 3, templ);
        script.SendCombatLoadComplete();
        EXPECT_EQ(log.Contains(engine::log::Level::Warning, "no model for tank template"), warned);
        // Points into `calls`, so nothing may be recorded while it is in use.
        const Call* create = nullptr;
        for (const Call& c : calls)
            if (c.handler == "OnCreate" && !create) create = &c;
        ASSERT_NE(create, nullptr) << "the battle is fought";
        // Each row pairs a property id with its value.
        for (const auto& row : *create->args[2].AsRowArray()) {
            if (row[0] == Value::Int32(static_cast<int32_t>(ObjectProperty::ModelId))) {
                EXPECT_EQ(row[1], Value::Int32(model));
            }
            // The template is sent as requested even when the model is the fallback: 77777 stays
            // 77777 beside model 15.
            if (row[0] == Value::Int32(static_cast<int32_t>(ObjectProperty::TemplateId))) {
                EXPECT_EQ(row[1], Value::Int32(templ));
            }
        }
    }
}

}  // namespace
