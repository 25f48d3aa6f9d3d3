// The list of requests walked row by row: each row has a code of its own, and the facade hands
// each row to the network client, the server emulator or the tutorial battle's script as the
// row's route and the client's state say.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"
#include "net/ClientManager.h"
#include "net/IServerEmulator.h"
#include "net/ITutorialBattleEmulator.h"
#include "net/PacketsReceiver.h"
#include "net/Requests.h"
#include "net/VoxanClient.h"
#include "tests/fixtures/LoopbackGameServer.h"

namespace {

using engine::peer::testing::LoopbackGameServer;
using OperationCode = VoxanProtocol::OperationCode;
using namespace std::chrono_literals;

struct Row {
    const char* name;
    OperationCode code;
    bool toTutorialBattle;
    void (*send)();
};

// Every row of the list, sent through the facade with default values.
#define SAMPLE_(type, name, ...) type{}
#define ROW_(Name, Operation, route, ...)                                             \
    {requests::Name::name, requests::Name::code, requests::Name::toTutorialBattle, \
     [] { ClientManager::Send##Name(REQUEST_EACH(SAMPLE_, __VA_ARGS__)); }},
const Row kRows[] = {VOXAN_REQUESTS(ROW_)};
#undef ROW_
#undef SAMPLE_

// Records the name of each request it serves.
#define RECORD_(Name, Operation, route, ...) \
    void Send##Name(REQUEST_PARAMETER_TYPES(__VA_ARGS__)) override { served.push_back("Send" #Name); }
struct RecordingEmulator final : IServerEmulator {
    std::vector<std::string> served;
    VOXAN_REQUESTS(RECORD_)
};
struct RecordingTutorial final : ITutorialBattleEmulator {
    std::vector<std::string> served;
#define RECORD_IN_TUTORIAL_(Name, Operation, route, ...) REQUEST_IF_##route(RECORD_(Name, Operation, route, __VA_ARGS__))
    VOXAN_REQUESTS(RECORD_IN_TUTORIAL_)
#undef RECORD_IN_TUTORIAL_
};
#undef RECORD_

TEST(RequestList, EachRequestHasACodeOfItsOwnAndOnlyTheBattleRequestsGoToTheTutorial) {
    std::set<OperationCode> codes;
    std::vector<std::string> toTutorial;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(codes.insert(row.code).second) << "a second request with code " << static_cast<int>(row.code);
        EXPECT_NE(row.code, OperationCode::Service);  // defined, never sent
        if (row.toTutorialBattle) toTutorial.push_back(row.name);
    }
    const std::vector<std::string> battle = {"SendGoLobby",       "SendFightRequest", "SendCombatLoadComplete",
                                             "SendLeaveCombat",   "SendEndTurn",      "SendSetMoveMarker",
                                             "SendSetShootMarker", "SendBuyOperation", "SendUseConsume"};
    EXPECT_EQ(toTutorial, battle);
}

enum class Sink { Network, Emulator, Tutorial };

struct ClientState {
    const char* name;
    bool network;   // Init with the loopback server's address; otherwise "EMULATOR"
    bool emulator;  // a server emulator is registered
    bool tutorial;  // a tutorial battle runs (its script is registered)
    Sink others;    // who serves the requests routed ServerOnly
    Sink battle;    // who serves the requests routed TutorialBattle
};

const ClientState kStates[] = {
    {"Network", true, false, false, Sink::Network, Sink::Network},
    {"NetworkWithAnEmulatorAtHand", true, true, false, Sink::Network, Sink::Network},
    {"Emulation", false, true, false, Sink::Emulator, Sink::Emulator},
    {"EmulationDuringATutorialBattle", false, true, true, Sink::Emulator, Sink::Tutorial},
    {"NetworkDuringATutorialBattle", true, false, true, Sink::Network, Sink::Tutorial},
};

void PrintTo(const ClientState& state, std::ostream* out) { *out << state.name; }

class RequestRouting : public ::testing::TestWithParam<ClientState> {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        const ClientState& state = GetParam();
        IServerEmulator::Instance = nullptr;
        ITutorialBattleEmulator::Instance = nullptr;
        if (state.emulator) IServerEmulator::Instance = &emulator;
        if (state.tutorial) ITutorialBattleEmulator::Instance = &tutorial;
        if (!state.network) {
            ClientManager::Init(ClientManager::EmulatorServer);
            return;
        }
        tw = std::make_unique<engine::testing::TestWorld>();
        LoopbackGameServer::Options options;
        options.tls = false;
        options.applicationName = VoxanClient::ApplicationName;
        server = std::make_unique<LoopbackGameServer>(options);
        server->SetOperationHandler([](const auto&) { return std::nullopt; });  // no answers
        VoxanClient::ServerPort = server->Port();
        VoxanClient::TransportSettings.useTls = false;
        bool established = false;
        PacketsReceiver::SetCallObserver([&established](const PacketsReceiver::HandlerCall& c) {
            if (c.handler == "OnConnectionEstablished") established = true;
        });
        ClientManager::Init("127.0.0.1");
        ASSERT_TRUE(tw->RunUntilRealTime([&] { return ClientManager::Connected() && established; }, 20s, 2ms));
        PacketsReceiver::SetCallObserver(nullptr);
    }
    void TearDown() override {
        IServerEmulator::Instance = nullptr;
        ITutorialBattleEmulator::Instance = nullptr;
        tw.reset();
        server.reset();
    }

    RecordingEmulator emulator;
    RecordingTutorial tutorial;
    std::unique_ptr<LoopbackGameServer> server;
    std::unique_ptr<engine::testing::TestWorld> tw;
};

INSTANTIATE_TEST_SUITE_P(States, RequestRouting, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RequestRouting, EveryRequestReachesWhoServesItsRoute) {
    const ClientState& state = GetParam();
    std::vector<std::string> toEmulator, toTutorial;
    std::vector<int> toNetwork;
    for (const Row& row : kRows) {
        row.send();
        switch (row.toTutorialBattle ? state.battle : state.others) {
            case Sink::Network: toNetwork.push_back(static_cast<int>(row.code)); break;
            case Sink::Emulator: toEmulator.push_back(row.name); break;
            case Sink::Tutorial: toTutorial.push_back(row.name); break;
        }
    }
    EXPECT_EQ(emulator.served, toEmulator);
    EXPECT_EQ(tutorial.served, toTutorial);
    if (!state.network) return;  // no network client exists
    // A last request closes the walk, so that nothing sent during it can still be on its way.
    ClientManager::SendLeave();
    toNetwork.push_back(static_cast<int>(OperationCode::Leave));
    ASSERT_TRUE(server->WaitForOperations(toNetwork.size()));
    std::vector<int> received;
    for (const auto& op : server->Operations()) received.push_back(op.operationCode);
    EXPECT_EQ(received, toNetwork);
}

}  // namespace
