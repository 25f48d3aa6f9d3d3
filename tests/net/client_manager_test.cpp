// What the request facade hands the emulator and the tutorial script: each request's own
// arguments, whole and in order, except the tutorial's fight request.
#include "net/ClientManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Log.h"
#include "engine/testing/LogCapture.h"
#include "net/IServerEmulator.h"
#include "net/ITutorialBattleEmulator.h"

namespace {

using engine::peer::Value;

std::string P(Point p) { return "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")"; }
// Joins the arguments into the text form the tests compare: EndTurn with 0 and 3 gives
// "EndTurn(0,3)", and an empty pack gives "GoLobby()". An empty string still keeps its place
// between the commas, which is why the expected Auth text ends in "0,,)".
template <typename... A>
std::string Call(const char* name, const A&... args) {
    std::vector<std::string> parts{detail_log::ToText(args)...};
    std::string out = std::string(name) + "(";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + parts[i];
    return out + ")";
}

// Records each request it serves as "Name(arguments)".
struct Recorder {
    std::vector<std::string> calls;
    template <typename... A>
    void Record(const char* name, const A&... args) {
        // Arguments become text during the call, so the recorder holds no reference to anything
        // the sender owns.
        calls.push_back(Call(name, Text(args)...));
    }
    static std::string Text(Point p) { return P(p); }
    static std::string Text(const std::vector<int32_t>& v) { return Log::LogArray(v); }
    // Takes every type without an overload of its own; for a Point or a vector of int32_t the
    // non-template overloads above win, being equally good matches.
    template <typename T>
    static std::string Text(const T& v) {
        return detail_log::ToText(v);
    }
};

// Generates one recording override per request, with the request's name as the recorded text.
// __VA_OPT__ drops the comma when a request has no parameters, so that GoLobby expands to
// Record("GoLobby").
#define RECORD_(Name, Operation, route, ...) \
    void Send##Name(REQUEST_PARAMETERS(__VA_ARGS__)) override { Record(#Name __VA_OPT__(, REQUEST_ARGUMENTS(__VA_ARGS__))); }
// The route is pasted into a macro name, so the route of a request decides whether its override is
// generated. The override keyword makes the build fail if the result does not match the tutorial
// interface.
#define RECORD_IN_TUTORIAL_(Name, Operation, route, ...) REQUEST_IF_##route(RECORD_(Name, Operation, route, __VA_ARGS__))

// A request added to the shared list gets its override here without an edit, but its row in
// AllRequests has to be written by hand.
struct RecordingEmulator final : IServerEmulator, Recorder {
    VOXAN_REQUESTS(RECORD_)
};
struct RecordingTutorial final : ITutorialBattleEmulator, Recorder {
    VOXAN_REQUESTS(RECORD_IN_TUTORIAL_)
};

struct Request {
    std::function<void()> send;
    const char* served;    // what the emulator (or the tutorial script) receives
    const char* tutorial;  // what the tutorial script receives; nullptr: not a battle request
};

// One row per request, in the order the tests send them; the recorded calls are compared in that
// same order. The fight request is the row whose two texts differ: 5,-1,12 is sent and reaches the
// emulator unchanged, while the tutorial script receives 101,3,12.
std::vector<Request> AllRequests() {
    using CM = ClientManager;
    return {
        {[] { CM::SendGameVersion(2, "1.0"); }, "GameVersion(2,1.0)", nullptr},
        {[] { CM::SendCreateAccount("Name", 0, "mail", "pw", Value::Null(), "prof", "", 2, "info", 0, "", "", 3); },
         "CreateAccount(Name,0,mail,pw,Null,prof,,2,info,0,,,3)", nullptr},
        {[] { CM::SendAuth(0, "mail", "pw", Value::Null(), "prof", 2, "info", 0, "", ""); },
         "Auth(0,mail,pw,Null,prof,2,info,0,,)", nullptr},
        {[] { CM::SendBindAccount(3, "u", "t", Value::Int32(1)); }, "BindAccount(3,u,t,Int32(1))", nullptr},
        {[] { CM::SendGoLobby(); }, "GoLobby()", "GoLobby()"},
        {[] { CM::SendLobbyLoadComplete(); }, "LobbyLoadComplete()", nullptr},
        {[] { CM::SendFightRequest(5, -1, 12); }, "FightRequest(5,-1,12)", "FightRequest(101,3,12)"},
        {[] { CM::SendCombatLoadComplete(); }, "CombatLoadComplete()", "CombatLoadComplete()"},
        {[] { CM::SendLeave(); }, "Leave()", nullptr},
        {[] { CM::SendLeaveCombat(); }, "LeaveCombat()", "LeaveCombat()"},
        {[] { CM::SendEndTurn(0, 3); }, "EndTurn(0,3)", "EndTurn(0,3)"},
        {[] { CM::SendSetMoveMarker(Point(4, 5), 2); }, "SetMoveMarker((4,5),2)", "SetMoveMarker((4,5),2)"},
        {[] { CM::SendSetShootMarker(Point(1, 2), 1, 7, 3); }, "SetShootMarker((1,2),1,7,3)",
         "SetShootMarker((1,2),1,7,3)"},
        {[] { CM::SendBuyOperation(11, 2); }, "BuyOperation(11,2)", "BuyOperation(11,2)"},
        {[] { CM::SendTankCombatKit(3, 1, {5, 6}); }, "TankCombatKit(3,1,{ 5, 6 })", nullptr},
        {[] { CM::SendShopBuyOperation(1, 2, 1, 0); }, "ShopBuyOperation(1,2,1,0)", nullptr},
        {[] { CM::SendShopSellOperation(1, 2, 9); }, "ShopSellOperation(1,2,9)", nullptr},
        {[] { CM::SendTankTemplateInfo({3}); }, "TankTemplateInfo({ 3 })", nullptr},
        {[] { CM::SendTanksPrices(); }, "TanksPrices()", nullptr},
        {[] { CM::SendConsumesShop(); }, "ConsumesShop()", nullptr},
        {[] { CM::SendConsumeTemplateInfo({1, 2}); }, "ConsumeTemplateInfo({ 1, 2 })", nullptr},
        {[] { CM::SendChatMessage("/who"); }, "ChatMessage(/who)", nullptr},
        {[] { CM::SendUseConsume(6, 4); }, "UseConsume(6,4)", "UseConsume(6,4)"},
        {[] { CM::SendSkillsOperation(1, 3, 2); }, "SkillsOperation(1,3,2)", nullptr},
        {[] { CM::SendProfileInfo(55); }, "ProfileInfo(55)", nullptr},
        {[] { CM::SendProfileLeadersData(); }, "ProfileLeadersData()", nullptr},
        {[] { CM::SendProfileLeadersPage(2, 5); }, "ProfileLeadersPage(2,5)", nullptr},
        {[] { CM::SendAchievementOperation(1, 14); }, "AchievementOperation(1,14)", nullptr},
        {[] { CM::SendCombatMissionOperation(2, 8); }, "CombatMissionOperation(2,8)", nullptr},
        {[] { CM::SendPostOperation(3, 77); }, "PostOperation(3,77)", nullptr},
        {[] { CM::SendFriendsOperation(1, Value::String("x")); }, "FriendsOperation(1,String(\"x\"))", nullptr},
        {[] { CM::SendPartyOperation(2, 88, Value::Null()); }, "PartyOperation(2,88,Null)", nullptr},
        {[] { CM::SendProfileOperation(1, 0, "New"); }, "ProfileOperation(1,0,New)", nullptr},
        {[] { CM::SendTutorialOperation(-1); }, "TutorialOperation(-1)", nullptr},
        {[] { CM::SendKarmaVote(99, -1); }, "KarmaVote(99,-1)", nullptr},
    };
}

// The emulators are fixture members and the facade finds them through static pointers, so TearDown
// clears both pointers before the members are destroyed. It does not undo ClientManager::Init.
class RequestFacade : public ::testing::Test {
protected:
    void SetUp() override { engine::log::SetEchoToStderr(false); }
    void TearDown() override {
        IServerEmulator::Instance = nullptr;
        ITutorialBattleEmulator::Instance = nullptr;
    }
    RecordingEmulator emulator;
    RecordingTutorial tutorial;
};

TEST_F(RequestFacade, InEmulationEveryRequestReachesTheEmulator) {
    // Set before Init, which logs an error when emulation is chosen and no emulator is registered.
    IServerEmulator::Instance = &emulator;
    ClientManager::Init("EMULATOR");
    EXPECT_TRUE(ClientManager::IsServerEmulation());
    EXPECT_TRUE(ClientManager::Connected());
    // In emulation Connected is true while Inited stays false, so Inited alone does not tell
    // whether requests are served.
    EXPECT_FALSE(ClientManager::Inited());
    EXPECT_EQ(ClientManager::OfflineReason(), "");
    std::vector<std::string> expected;
    for (const Request& r : AllRequests()) {
        r.send();
        expected.push_back(r.served);
    }
    // Comparing the whole list catches a lost, doubled or reordered request as well as a wrong
    // argument. No frame runs in between, so each request must have been served by the time the
    // loop ends.
    EXPECT_EQ(emulator.calls, expected);
}

TEST_F(RequestFacade, DuringATutorialTheBattleRequestsReachItsScriptFirst) {
    IServerEmulator::Instance = &emulator;
    ITutorialBattleEmulator::Instance = &tutorial;
    ClientManager::Init("EMULATOR");
    std::vector<std::string> toTutorial, toEmulator;
    for (const Request& r : AllRequests()) {
        r.send();
        // Each request is expected at one receiver only: a battle request that also reached the
        // emulator would fail the comparison of emulator.calls.
        if (r.tutorial) {
            toTutorial.push_back(r.tutorial);
        } else {
            toEmulator.push_back(r.served);
        }
    }
    // Pins the number of battle requests apart from the table, whose own rows build the expected
    // list.
    EXPECT_EQ(tutorial.calls.size(), 9u);
    EXPECT_EQ(tutorial.calls, toTutorial);
    EXPECT_EQ(emulator.calls, toEmulator);
}

TEST_F(RequestFacade, EmulationWithoutAnEmulatorAnswersNothingAndSaysSo) {
    // Captures from before Init, because the first expected error is logged during Init itself.
    engine::testing::LogCapture log;
    ClientManager::Init("EMULATOR");
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "ClientManager.Init - emulation is on but no server emulator"));
    EXPECT_TRUE(ClientManager::IsServerEmulation());
    EXPECT_FALSE(ClientManager::Connected());
    // With no emulator the request ends in an error in the log.
    ClientManager::SendAuth(0, "mail", "pw", Value::Null(), "", 2, "", 0, "", "");
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "ClientManager.SendAuth - no server emulator exists"));
}

// Needs a process in which Init has not run yet, since the fixture does not reset the facade's
// state.
TEST_F(RequestFacade, BeforeInitNothingIsServedAndNothingIsConnected) {
    IServerEmulator::Instance = &emulator;  // even with an emulator at hand
    engine::testing::LogCapture log;
    EXPECT_FALSE(ClientManager::IsServerEmulation());
    EXPECT_FALSE(ClientManager::Connected());
    EXPECT_FALSE(ClientManager::Inited());
    for (const Request& r : AllRequests()) r.send();
    EXPECT_TRUE(emulator.calls.empty());
    // One request stands for the rest here. The level is Warning, unlike the Error logged when
    // emulation is on without an emulator.
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "ClientManager.SendLeave - not initialised"));
}

}  // namespace
