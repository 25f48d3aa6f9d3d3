// The developer console's interpreter, played in the emulated lobby: each command of its table
// with its right and wrong uses, the replies it gives in the console, and the lines it ignores.
#include "core/Log.h"
#include "net/PacketsReceiver.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;

// The emulator as installed, with the fight request recorded (the battle is not emulated here).
struct RecordingEmulator final : ServerEmulator {
    // Each entry is mode, scene, tank, whereas the console line gives the scene first: "*battle x
    // 7" is recorded with 7 in front.
    std::vector<std::vector<int32_t>> fights;
    // The base version is not called, so a request is only noted and the test stays in the lobby.
    void SendFightRequest(int32_t mode, int32_t scene, int32_t tank) override { fights.push_back({mode, scene, tank}); }
};

class EmulatorConsole : public LobbyWorld {
protected:
    void SetUp() override {
        LobbyWorld::SetUp();
        // Replaces the instance after the base set-up and before a test logs in, so the log-in and
        // the console lines go through the same recording object. The pointer refers to a member
        // of the fixture, which owns it.
        IServerEmulator::Instance = &emulator;
        // The console answers through the chat handler, with the text as its second argument;
        // other handlers' calls are ignored.
        PacketsReceiver::SetCallObserver([this](const PacketsReceiver::HandlerCall& call) {
            if (call.handler == "OnChatMessage") replies.push_back(*call.args[1].AsString());
        });
    }
    void TearDown() override {
        PacketsReceiver::SetCallObserver(nullptr);
        // The log level is global and "*set_log_level" changes it, so it is put back for the tests
        // that run afterwards.
        Log::sPriorityLevel = savedLogLevel;
        LobbyWorld::TearDown();
    }
    // Clears the old replies first and runs a frame after sending, so the result holds only what
    // this line brought about. An empty result means the console stayed silent.
    std::vector<std::string> Say(const std::string& line) {
        replies.clear();
        emulator.SendChatMessage(line);
        tw->RunFrames(1);
        return replies;
    }
    RecordingEmulator emulator;
    std::vector<std::string> replies;
    // Read when the fixture is constructed, before a command can change it.
    int savedLogLevel = Log::sPriorityLevel;
};

const std::string kWrong = "[ff0000]Wrong arguments[-]";

TEST_F(EmulatorConsole, EachCommandWithItsRightAndWrongUses) {
    PlayAsNewGuest();
    const int32_t tank = Lobby::Instance->SelectedTank()->TemplateId();
    ObjectInfoRef player = MainPlayer::MainPlayerInfo();
    ASSERT_TRUE(player);
    // Looks for the counter's object under the camera, so "*fps 0" has to remove it; merely hiding
    // it would not satisfy the check.
    auto fps = [] { return Helper::FindChild(SceneManager::wexelCameraGO.Get(), "FPSCounter") != nullptr; };

    struct Case {
        const char* line;
        std::vector<std::string> replies;
        std::function<bool()> effect;  // holds after the line
    };
    // The order of the cases matters, as each starts from the state the last one left. "*set_hp 1"
    // comes first to show that a wrong use sets no health, and the fight count must stay at 2 to
    // the end. Unreadable numbers fall back per command: scene -1 for "*battle x 7", health 0,
    // level 1. With no mode given, "*battle 3" uses 101.
    const std::vector<Case> cases = {
        {"*battle 3", {}, [&] { return emulator.fights.back() == std::vector<int32_t>{101, 3, tank}; }},
        {"*battle x 7", {}, [&] { return emulator.fights.back() == std::vector<int32_t>{7, -1, tank}; }},
        {"*battle", {"Invalid command. Format: <*battle> <scene id> [<mode id>]"}, [&] { return emulator.fights.size() == 2; }},
        {"*set_hp 1", {kWrong}, [&] { return !player->HasProperty(ObjectProperty::Health); }},
        {"*set_hp 1 abc", {}, [&] { return player->HasProperty(ObjectProperty::Health) && player->GetIntProperty(ObjectProperty::Health) == 0; }},
        {"*set_hp 1 250", {}, [&] { return player->GetIntProperty(ObjectProperty::Health) == 250; }},
        {"*set_level abc", {}, [&] { return player->GetIntProperty(ObjectProperty::Level) == 1; }},
        {"*set_level 7", {}, [&] { return player->GetIntProperty(ObjectProperty::Level) == 7; }},
        {"*set_level", {kWrong}, [&] { return player->GetIntProperty(ObjectProperty::Level) == 7; }},
        {"*set_log_level 3", {}, [] { return Log::sPriorityLevel == 3; }},
        {"*set_log_level 3 4", {kWrong}, [] { return Log::sPriorityLevel == 3; }},
        {"*fps", {}, fps},
        {"*fps 0", {}, [&] { return !fps(); }},
        {"*show_fps 1", {}, fps},
        {"*fps 1 2", {"Invalid command. Format: <*show_fps> <0 | 1>"}, fps},
        {"*disable LobbyScreen PlayBtn", {}, [] { return !Helper::FindInScene("PlayBtn")->ActiveSelf(); }},
        {"*enable LobbyScreen PlayBtn", {}, [] { return Helper::FindInScene("PlayBtn")->ActiveSelf(); }},
        {"*enable LobbyScreen", {kWrong}, [] { return true; }},
        {"*disable", {kWrong}, [] { return true; }},
        {"*disable PlayerInfoPanel", {}, [] { return !Helper::FindInScene("PlayerInfoPanel")->ActiveSelf(); }},
        {"*add_server", {"Invalid command. Format: <*add_server> <server IP> [<server name>]"}, [] { return true; }},
        // Ignored: unknown commands, an empty command, a line of one character, xbl.clr.
        {"*no_such_command 1", {}, [] { return true; }},
        {"* ", {}, [] { return true; }},
        {"*", {}, [] { return true; }},
        {"*xbl.clr", {}, [] { return true; }},
        {"*Battle 3", {}, [&] { return emulator.fights.size() == 2; }},  // commands are case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The line is sent here, so this must come before the effect is tested.
        EXPECT_EQ(Say(c.line), c.replies);
        EXPECT_TRUE(c.effect());
    }
    // The fight request locked the controls, as waiting for its answer does.
    EXPECT_TRUE(SceneManager::LockControls());
}

TEST_F(EmulatorConsole, AddServerChoosesTheServerAndReturnsToTheLoginWhereBattleIsRefused) {
    PlayAsNewGuest();
    // With no second argument the address doubles as the server's name; the later "Spare" line
    // gives the two separately.
    Say("*add_server EMULATOR");
    EXPECT_EQ(Login::ServerName(), "EMULATOR");
    EXPECT_EQ(Login::ServerList().at("EMULATOR"), "EMULATOR");
    // The return to the login takes some frames, and the refusal below depends on the lobby having
    // been left.
    ASSERT_TRUE(tw->RunUntil([&] { return tw->GetWorld().SceneName() == "login" && Login::Instance; }));
    // The login scene starts as on a return from the lobby.
    EXPECT_EQ(SceneManager::prevGameMode, GameMode::Lobby);
    EXPECT_EQ(Say("*battle 3"), (std::vector<std::string>{"This command is available in Lobby only!"}));
    EXPECT_TRUE(emulator.fights.empty());

    Say("*add_server 10.0.0.5:4530 Spare");
    EXPECT_EQ(Login::ServerName(), "Spare");
    EXPECT_EQ(Login::ServerList().at("Spare"), "10.0.0.5:4530");
}

TEST(ConsoleParams, NumbersAreReadWholeOrTheDefault) {
    // The default 9 differs from each number that parses, so a fallback cannot pass for a reading.
    // A trailing letter, a leading space and a value beyond 32 bits all give 9, while a sign is
    // accepted.
    const std::pair<const char*, int32_t> cases[] = {{"12", 12}, {"-3", -3}, {"+4", 4}, {"", 9}, {"x", 9},
                                                     {"3x", 9}, {"99999999999", 9}, {" 1", 9}};
    for (const auto& [text, value] : cases) EXPECT_EQ(ServerEmulator::parseStringParam(text, 9), value) << text;
}

}  // namespace
