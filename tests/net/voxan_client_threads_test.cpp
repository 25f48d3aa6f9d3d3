/*
 * Runs the network client against a loopback server, once over TLS and once over plain TCP, and
 * checks what reaches the main thread. The client is set up through static members of VoxanClient,
 * so the port, CA file, dispatcher and time-outs have to be in place before Start creates it.
 * Messages are then handled only while frames run, which is why tests choose between RunUntil,
 * which runs frames, and the server's WaitUntil, which waits without them. Results gather in one
 * journal: a wrapped dispatcher notes event numbers and a log sink notes connections going up and
 * down.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <chrono>
#include <thread>

#include "engine/scene/Time.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "net/PacketDecoder.h"
#include "net/VoxanClient.h"
#include "tests/fixtures/LoopbackGameServer.h"

namespace {

using engine::peer::DisconnectReason;
using engine::peer::EventData;
using engine::peer::ParameterMap;
using engine::peer::PeerState;
using engine::peer::Value;
using engine::peer::testing::LoopbackGameServer;
using namespace std::chrono_literals;

constexpr uint8_t kSeq = 250;  // ParamInt: a sequence number in test events

EventData Numbered(int n, uint8_t code = 170) {  // 170: a code the client does not read
    EventData e;
    e.code = code;
    e.parameters.Set(kSeq, Value::Int32(n));
    return e;
}

// What reached the main thread, in order: event sequence numbers, and the connection
// records by the handlers they reached.
struct Journal {
    std::vector<int> events;
    std::vector<std::string> connection;
    // Runs parallel to events: entry i is the frame in which events[i] was handled, so equal first
    // and last entries mean that the whole batch went out in one frame.
    std::vector<uint64_t> eventFrames;
};

// The bool parameter is true for TLS and false for plain TCP. It has to reach both the server's
// options and the client's transport settings, or the two ends would not speak the same protocol.
class VoxanClientTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        tw = std::make_unique<engine::testing::TestWorld>();
        LoopbackGameServer::Options options;
        options.tls = GetParam();
        options.applicationName = VoxanClient::ApplicationName;
        server = std::make_unique<LoopbackGameServer>(options);
        // These settings are static and outlast a test, while each server has its own port and CA
        // file, so they are pointed at the new server every time.
        VoxanClient::ServerPort = server->Port();
        VoxanClient::TransportSettings.useTls = GetParam();
        VoxanClient::TransportSettings.caFile = server->CaFile();
        // Wraps the real dispatcher: it notes the number and then passes the packet on, so the
        // client still reacts as usual. An event without an Int32 under kSeq leaves no entry,
        // which is why a CombatLoad event does not count in journal.events. No lock is taken here,
        // because messages are handled on the main thread, the one that runs the test.
        VoxanClient::SetMessageDispatcher([this](const PeerPacket& p) {
            if (const auto* e = p.Event()) {
                if (const auto* seq = e->parameters.Find(kSeq); seq && seq->AsInt32()) {
                    journal.events.push_back(*seq->AsInt32());
                    journal.eventFrames.push_back(engine::Time::FrameCount());
                }
            }
            return PacketDecoder::Dispatch(p);
        });
        // Connection changes are read from the log, by the text a line begins with. If the wording
        // of those two log lines changes, no record is made and the tests that wait for "up" or
        // "down" run into their time-out.
        connectionSink = engine::log::AddSink([this](engine::log::Level, std::string_view text) {
            std::lock_guard lock(journalMutex);
            if (text.rfind("PacketsReceiver.OnConnectionEstablished", 0) == 0) journal.connection.push_back("up");
            if (text.rfind("PacketsReceiver.OnConnectionLost", 0) == 0) journal.connection.push_back("down");
        });
    }
    void TearDown() override {
        // The sink goes first, so that whatever the client logs while it is shut down does not end
        // up in the journal.
        engine::log::RemoveSink(connectionSink);
        tw.reset();  // ends the client and its service thread
        server.reset();
        // The lambda from SetUp captures this fixture but is held in a static place, so it is
        // replaced before the fixture is destroyed. The client has ended by now and cannot call it
        // in between. The tick source below is reset for the same reason.
        VoxanClient::SetMessageDispatcher(&PacketDecoder::Dispatch);
        VoxanClient::SetTickSourceForTests(nullptr);
    }

    // Runs one frame before it reads Instance. The pointer is not owned by the caller: the client
    // ends with tw, so it must not be used once tw is reset or replaced.
    VoxanClient* Start(const std::string& host = "127.0.0.1") {
        VoxanClient::Init(host);
        tw->RunFrames(1);
        return VoxanClient::Instance.Get();
    }
    // Runs frames with a little real time between them until pred holds.
    bool RunUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 20s) {
        return tw->RunUntilRealTime(pred, timeout, 2ms);
    }
    // Waits for both halves of a connection: Connected() changes on the service thread, while the
    // "up" record appears when a frame hands it to its handler. Looking at the last record also
    // makes this work after a reconnection, where an older "down" has to be followed by a new
    // "up".
    bool RunUntilConnected(VoxanClient* c) {
        return RunUntil([&] { return c->Connected() && !Connections().empty() && Connections().back() == "up"; });
    }
    // Returns a copy made under the lock, so a caller can compare it while further records are
    // being added.
    std::vector<std::string> Connections() {
        std::lock_guard lock(journalMutex);
        return journal.connection;
    }

    std::unique_ptr<LoopbackGameServer> server;
    std::unique_ptr<engine::testing::TestWorld> tw;
    std::mutex journalMutex;
    Journal journal;
    int connectionSink = 0;
    // Atomic because the test changes it while the client's service thread reads it through the
    // tick source.
    std::atomic<uint32_t> ticks{0};
};

INSTANTIATE_TEST_SUITE_P(Transports, VoxanClientTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Tls" : "PlainTcp"; });

TEST_P(VoxanClientTest, ConnectsAndDeliversMessagesInOrderBothWays) {
    VoxanClient* client = Start();
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(RunUntilConnected(client));
    EXPECT_EQ(server->HandshakeNames(), std::vector<std::string>{"RuduvEroviv"});

    std::vector<EventData> burst;
    for (int i = 0; i < 200; ++i) burst.push_back(Numbered(i));
    ASSERT_TRUE(server->SendEvents(burst));
    ASSERT_TRUE(RunUntil([&] { return journal.events.size() == 200; }));
    for (int i = 0; i < 200; ++i) ASSERT_EQ(journal.events[static_cast<size_t>(i)], i);

    ParameterMap params;
    // The keys go in as 5, 3, 4 on purpose: a client that sorted them on the way would fail the
    // comparison below.
    params.Set(5, Value::Int32(2));
    params.Set(3, Value::Int32(-1));
    params.Set(4, Value::Int32(17));
    client->peerSend(VoxanClient::OperationCode::FightRequest, &params, true);
    // Null parameters must arrive as no parameter map at all, which is different from an empty
    // one.
    client->peerSend(VoxanClient::OperationCode::Leave, nullptr, true);
    ASSERT_TRUE(server->WaitForOperations(2));
    auto ops = server->Operations();
    EXPECT_EQ(ops[0].operationCode, 113);
    ASSERT_TRUE(ops[0].parameters.has_value());
    EXPECT_EQ(*ops[0].parameters, params);  // same keys, same order, same types
    EXPECT_EQ(ops[1].operationCode, 101);
    EXPECT_FALSE(ops[1].parameters.has_value());
}

TEST_P(VoxanClientTest, EachFailureLeavesItsReasonAndOneLostRecord) {
    struct Case {
        const char* name;
        std::function<void(LoopbackGameServer&)> before;  // before connecting
        std::function<void(LoopbackGameServer&)> after;   // once connected
        const char* reason;
    };
    // A case fills in one of its two hooks. With before, the attempt itself fails and the journal
    // holds just "down"; with after, the link comes up first and the journal holds "up", "down". A
    // hook given as nullptr becomes an empty std::function, which tests as false.
    const Case cases[] = {
        {"refused", [](auto& s) { s.StopListening(); }, nullptr,
         "Connection failed.\nIs the server online? Firewall open?"},
        {"user limit at the door", [](auto& s) { s.SetRefusal(DisconnectReason::ServerUserLimit); }, nullptr,
         "Server reached it's user limit.\nThe server is currently not accepting connections.\nThe license does not allow it."},
        {"server time-out", nullptr, [](auto& s) { s.SendDisconnect(DisconnectReason::ServerTimeout); },
         "Timeout Disconnect by server.\nThe server did not get responses in time."},
        {"user limit", nullptr, [](auto& s) { s.SendDisconnect(DisconnectReason::ServerUserLimit); },
         "Server reached it's user limit.\nThe server is currently not accepting connections.\nThe license does not allow it."},
        {"server logic", nullptr, [](auto& s) { s.SendDisconnect(DisconnectReason::ServerLogic); },
         "Disconnect by server.\nThe servers logic (application) disconnected this client for some reason."},
        {"malformed frame", nullptr, [](auto& s) { s.SendRaw({0, 0, 0, 3, 0xEE, 0xEE, 0xEE}); },
         "Connection lost or server did not get responses in time."},
        {"abrupt close", nullptr, [](auto& s) { s.CloseAbruptly(); },
         "Communication terminated by Exception.\nProbably the server shutdown locally.\nOr the network connection terminated."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each case first takes that down and then
        // builds a new server and world. The set left by the last case is taken down by the
        // framework.
        TearDown();
        SetUp();
        // SetUp does not clear the journal, so without this the records of the previous case would
        // satisfy the wait for "down" at once.
        journal = {};
        if (c.before) c.before(*server);
        VoxanClient* client = Start();
        ASSERT_NE(client, nullptr);
        if (c.after) {
            ASSERT_TRUE(RunUntilConnected(client));
            c.after(*server);
        }
        ASSERT_TRUE(RunUntil([&] { return !Connections().empty() && Connections().back() == "down"; }));
        EXPECT_FALSE(client->Connected());
        EXPECT_EQ(client->OfflineReason(), c.reason);
        std::vector<std::string> expected = c.after ? std::vector<std::string>{"up", "down"}
                                                    : std::vector<std::string>{"down"};
        EXPECT_EQ(Connections(), expected);
    }
}

TEST_P(VoxanClientTest, AnUntrustedCertificateIsASecurityFailure) {
    if (!GetParam()) GTEST_SKIP() << "only a TLS connection has a certificate";
    // Replaces the CA file that SetUp chose. It has to happen before Start, since the first
    // connection attempt follows from there.
    VoxanClient::TransportSettings.caFile = server->UntrustedCaFile();
    VoxanClient* client = Start();
    ASSERT_TRUE(RunUntil([&] { return !Connections().empty(); }));
    EXPECT_EQ(Connections(), std::vector<std::string>{"down"});
    EXPECT_EQ(client->OfflineReason(),
              "Security Exception on connect.\nMost likely, the policy request failed.\nIs Voxan and the Policy App running?");
    // The failure must come before any operation has been sent to a server whose certificate was
    // not accepted.
    EXPECT_EQ(server->OperationCount(), 0u);
}

TEST_P(VoxanClientTest, SilenceFromTheServerEndsInATimeOut) {
    // With a ping every 100 ms and a limit of 600 ms, about six pings go unanswered before the
    // client gives up, which keeps the test short.
    VoxanClient::TransportSettings.pingIntervalMs = 100;
    VoxanClient::TransportSettings.disconnectTimeoutMs = 600;
    VoxanClient* client = Start();
    ASSERT_TRUE(RunUntilConnected(client));
    // Answers stop only after the connection is up, so this covers a link that falls silent and
    // not one that never opened.
    server->SetAnswerPings(false);
    ASSERT_TRUE(RunUntil([&] { return Connections().back() == "down"; }));
    EXPECT_EQ(client->OfflineReason(),
              "Disconnect due to timeout.\nProbably the server shutdown locally.\nOr the network connection terminated.");
    EXPECT_GT(server->PingsReceived(), 0u);
}

TEST_P(VoxanClientTest, QuittingTellsTheServer) {
    // A service thread that sleeps long between its passes would not make another one in time.
    VoxanClient::SetServiceSleepForTests(5000);
    VoxanClient* client = Start();
    ASSERT_TRUE(RunUntilConnected(client));
    tw->GetWorld().Quit();
    // The 3 s limit is shorter than the 5 s sleep, so the goodbye has to come from quitting itself
    // and not from the next pass of the service thread. EXPECT is used so that the sleep time is
    // still put back below when this check fails.
    EXPECT_TRUE(server->WaitUntil([&] { return server->GoodbyesReceived() == 1; }, 3s));
    VoxanClient::SetServiceSleepForTests(VoxanClient::packetsThreadSleepTime);
}

TEST_P(VoxanClientTest, IdleMainThreadIsDisconnectedAsAfk) {
    VoxanClient::SetServiceSleepForTests(0);  // the passes come as fast as they can
    VoxanClient* client = Start();
    ASSERT_TRUE(RunUntilConnected(client));  // frames that see the connection arm the counter
    // No frames from here on: the counter passes its limit after 11251 passes.
    ASSERT_TRUE(LoopbackGameServer::WaitUntil([&] { return client->GetPeerState() == PeerState::Disconnected; }, 60s));
    EXPECT_EQ(client->OfflineReason(), "AFK detected");
    EXPECT_TRUE(server->WaitUntil([&] { return server->GoodbyesReceived() == 1; }));
    // Frames run again so that the lost connection reaches its handler. The reason is checked a
    // second time afterwards, because handling the record must not overwrite it.
    ASSERT_TRUE(RunUntil([&] { return Connections().back() == "down"; }));
    EXPECT_EQ(client->OfflineReason(), "AFK detected");
}

// A copy of the repository's content whose login, lobby and battle scenes hold only the scene
// framework, so that a combat load really loads a battle scene and nothing in it answers.
struct BareScenes {
    std::filesystem::path dir;
    BareScenes() {
        // A random suffix keeps two test processes on the same machine from sharing, and deleting,
        // one directory.
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("bare_scenes_" + std::to_string(rd()));
        std::filesystem::copy(engine::testing::SourceContentDir(), dir, std::filesystem::copy_options::recursive);
        for (auto [name, mode] : {std::pair{"login", 1}, std::pair{"lobby", 2}, std::pair{"battlefield3", 3}}) {
            // Opening the stream empties the copied scene file. The stream is a temporary that
            // closes at the end of the statement, so the new text is on disk before a TestWorld
            // reads it.
            std::ofstream(dir / "scenes" / (std::string(name) + ".json"))
                << R"({"objects": [{"name": "SceneManager", "components": [{"type": "SceneManager"}]},)"
                << R"({"name": "SceneShell", "components": [{"type": "SceneShell", "fields": {"gameMode": )" << mode
                << "}}]}]}";
        }
    }
    ~BareScenes() {
        std::error_code ec;
        // The overload with an error code reports failure without throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(dir, ec);
    }
};

// Parameter 5 carries the location, which picks the scene by number: 3 leads to "battlefield3".
EventData CombatLoad(int location) {
    EventData e;
    e.code = static_cast<uint8_t>(VoxanClient::EventCode::CombatLoad);
    e.parameters.Set(5, Value::Int32(location));
    return e;
}

TEST_P(VoxanClientTest, CombatLoadHoldsBackLaterMessagesUntilTheBattleIsLoaded) {
    BareScenes scenes;
    tw = std::make_unique<engine::testing::TestWorld>(scenes.dir);
    tw->LoadScene("lobby");
    tw->RunFrames(2);
    // A piece of the lobby's own interface, which the battle must not inherit.
    engine::GameObject* sceneRoot = tw->FindAny("UIRoot2D/Wexel_Camera/SceneSpecific");
    ASSERT_NE(sceneRoot, nullptr);
    // A Ptr turns false once its object is destroyed, so it can still be tested after the scene
    // change, when a raw pointer would dangle.
    engine::Ptr<engine::GameObject> lobbyPanel(tw->GetWorld().CreateGameObject("HangarPanel", sceneRoot));
    VoxanClient* client = Start();
    ASSERT_TRUE(RunUntilConnected(client));
    // The load event comes first and the numbered ones follow in the same burst, so they arrive
    // while the battle is still being loaded.
    std::vector<EventData> burst{CombatLoad(3)};
    for (int i = 0; i < 20; ++i) burst.push_back(Numbered(i));
    engine::testing::LogCapture log;
    ASSERT_TRUE(server->SendEvents(burst));

    ASSERT_TRUE(RunUntil([&] { return !client->IsMessageQueueRunning(); }));
    // Loaded through the scene framework, as every scene change is.
    ASSERT_TRUE(RunUntil([&] { return tw->GetWorld().SceneName() == "battlefield3"; }));
    EXPECT_FALSE(lobbyPanel);
    // The service thread goes on receiving while the queue is held, so the count can reach 20
    // without a frame being run.
    ASSERT_TRUE(LoopbackGameServer::WaitUntil([&] { return client->QueuedMessageCount() == 20; }));
    // Thirty frames give the client plenty of chances to hand a message over too early; the count
    // must still be 20 afterwards.
    tw->RunFrames(30);
    EXPECT_TRUE(journal.events.empty());
    EXPECT_EQ(client->QueuedMessageCount(), 20u);

    // Sending this request is what lets the queue run again. The single frame after it must then
    // deliver all 20 messages.
    client->Send<requests::CombatLoadComplete>();
    tw->RunFrames(1);
    ASSERT_EQ(journal.events.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(journal.events[static_cast<size_t>(i)], i);
    EXPECT_EQ(journal.eventFrames.front(), journal.eventFrames.back());  // all in one frame
    ASSERT_TRUE(server->WaitForOperations(1));
    EXPECT_EQ(server->Operations().back().operationCode, 102);
}

TEST_P(VoxanClientTest, ABattleThatCannotBeLoadedHoldsNothingBack) {
    struct Case {
        const char* name;
        bool sceneFramework;
        int location;
    };
    // Two ways for a load to fail: location 42 names a scene that cannot be loaded, and location 3
    // is asked for in a world where no scene, and so no SceneManager, was loaded. In both the
    // queue must keep running, or the five events would wait forever.
    for (const Case& c : {Case{"no such scene", true, 42}, Case{"no scene framework", false, 3}}) {
        SCOPED_TRACE(c.name);
        BareScenes scenes;
        tw = std::make_unique<engine::testing::TestWorld>(scenes.dir);
        if (c.sceneFramework) tw->LoadScene("lobby");
        tw->RunFrames(2);
        // Without this the second case would start with the five numbers of the first, and its
        // wait for a size of 5 would succeed at once.
        journal.events.clear();
        VoxanClient* client = Start();
        ASSERT_TRUE(RunUntilConnected(client));
        engine::testing::LogCapture log;
        std::vector<EventData> burst{CombatLoad(c.location)};
        for (int i = 0; i < 5; ++i) burst.push_back(Numbered(i));
        ASSERT_TRUE(server->SendEvents(burst));
        ASSERT_TRUE(RunUntil([&] { return journal.events.size() == 5; }));
        EXPECT_TRUE(client->IsMessageQueueRunning());
        EXPECT_TRUE(log.Contains(engine::log::Level::Error, "PacketsReceiver.OnCombatLoad - the scene 'battlefield" +
                                                               std::to_string(c.location) + "' cannot be loaded"));
        tw.reset();  // ends this client before the next case starts its own
    }
}

TEST_P(VoxanClientTest, ALostLinkIsHandledWhileMessagesWaitForABattle) {
    BareScenes scenes;
    tw = std::make_unique<engine::testing::TestWorld>(scenes.dir);
    tw->LoadScene("lobby");
    tw->RunFrames(2);
    VoxanClient* client = Start();
    ASSERT_TRUE(RunUntilConnected(client));
    std::vector<EventData> burst{CombatLoad(3)};
    for (int i = 0; i < 3; ++i) burst.push_back(Numbered(i));
    ASSERT_TRUE(server->SendEvents(burst));
    ASSERT_TRUE(RunUntil([&] { return !client->IsMessageQueueRunning(); }));
    ASSERT_TRUE(LoopbackGameServer::WaitUntil([&] { return client->QueuedMessageCount() == 3; }));

    // The battle never reports itself loaded; the server goes away.
    engine::testing::LogCapture log;
    ASSERT_TRUE(server->CloseAbruptly());
    // The message queue is still stopped here, so this succeeds only if the loss of the link is
    // handled without waiting behind the three held messages.
    ASSERT_TRUE(RunUntil([&] { return !Connections().empty() && Connections().back() == "down"; }));
    EXPECT_TRUE(journal.events.empty());  // the battle's messages are not handled in another scene
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "3 messages for it are dropped"));
    EXPECT_TRUE(RunUntil([&] { return tw->GetWorld().SceneName() == "login"; }));
}

TEST_P(VoxanClientTest, ReconnectWhileConnectedGoesDownThenUp) {
    VoxanClient* client = Start();
    ASSERT_TRUE(RunUntilConnected(client));
    client->Reconnect("127.0.0.1");
    // No frame has run since the call, so Reconnect itself must have raised the flag.
    EXPECT_TRUE(client->ReconnectingInProgress());
    ASSERT_TRUE(RunUntil([&] { return Connections().size() == 3; }));
    EXPECT_EQ(Connections(), (std::vector<std::string>{"up", "down", "up"}));
    EXPECT_FALSE(client->ReconnectingInProgress());
    // One handshake for each connection: a second one shows that the last "up" belongs to a new
    // link and not to the old one.
    EXPECT_EQ(server->HandshakeNames().size(), 2u);
}

TEST_P(VoxanClientTest, AReconnectDuringAReconnectionWaitsAndUsesTheLaterAddress) {
    VoxanClient* client = Start();
    ASSERT_TRUE(RunUntilConnected(client));
    client->Reconnect("127.0.0.2");  // nobody listens there: this reconnection fails
    client->Reconnect("127.0.0.1");
    // Connected flips on the service thread; the "up" record reaches the handler a frame later.
    ASSERT_TRUE(RunUntil([&] {
        return !client->ReconnectingInProgress() && client->Connected() && Connections().back() == "up";
    }));
    EXPECT_EQ(VoxanClient::ServerIP, "127.0.0.1");
    auto c = Connections();
    // Only the first and last records are compared, since the test leaves open how many "down"
    // records lie between them.
    EXPECT_EQ(c.front(), "up");
    EXPECT_EQ(c.back(), "up");
    EXPECT_EQ(server->HandshakeNames().size(), 2u);
}

// A listener that accepts TCP but never says a word: a connection attempt to it stays
// in its first phase (for TLS the handshake, for plain TCP the application's).
class SilentListener {
public:
    // The port stays 0 in addr, so the system picks a free one and getsockname reads it back.
    // Nothing calls accept: the kernel completes the TCP connection from the listen backlog, so a
    // client gets connected and then waits for bytes that do not come.
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_P(VoxanClientTest, ReconnectWhileTheFirstAttemptHangs) {
    SilentListener silent;
    // The first attempt has to go to the silent listener, so the port is changed before Start. It
    // is set back to the real server's before Reconnect, which then reaches a server that answers.
    VoxanClient::ServerPort = silent.Port();
    VoxanClient* client = Start();
    ASSERT_TRUE(LoopbackGameServer::WaitUntil([&] {
        auto s = client->GetPeerState();
        return s == PeerState::Connecting || s == PeerState::InitializingApplication;
    }));
    // For plain TCP this is the application handshake; a bounded attempt lets that end.
    VoxanClient::ServerPort = server->Port();
    client->Reconnect("127.0.0.1");
    // Twice the usual limit, because the hanging attempt may first have to run to its own end
    // before the new one starts.
    ASSERT_TRUE(RunUntil([&] { return client->Connected() && !client->ReconnectingInProgress(); }, 40s));
    EXPECT_EQ(server->HandshakeNames().size(), 1u);
}

TEST_P(VoxanClientTest, OperationsWhileDisconnectedAreDroppedForGood) {
    server->StopListening();
    VoxanClient* client = Start();
    ASSERT_TRUE(RunUntil([&] { return !Connections().empty(); }));
    client->peerSend(VoxanClient::OperationCode::Auth, nullptr, true);
    // The first server has stopped listening, so a second one takes the later connection. Its port
    // and CA file replace the old ones before Reconnect.
    auto second = std::make_unique<LoopbackGameServer>(LoopbackGameServer::Options{
        GetParam(), VoxanClient::ApplicationName, nullptr});
    VoxanClient::ServerPort = second->Port();
    VoxanClient::TransportSettings.caFile = second->CaFile();
    client->Reconnect("127.0.0.1");
    ASSERT_TRUE(RunUntilConnected(client));
    client->peerSend(VoxanClient::OperationCode::Leave, nullptr, true);
    ASSERT_TRUE(second->WaitForOperations(1));
    auto ops = second->Operations();
    // Leave must be the only operation to arrive. Had the Auth sent while offline been kept for
    // later, there would be two.
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].operationCode, 101);
}

TEST_P(VoxanClientTest, ASendFromAHandlerWaitsAtMostForOneHandOverTry) {
    VoxanClient* client = Start();
    ASSERT_TRUE(RunUntilConnected(client));
    // While the main thread handles the first message it holds the hand-over lock; the
    // server keeps sending, so the service thread keeps trying that lock under the peer lock.
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        // The flood counts from 1000 and sends an event about every 5 ms, so the service thread
        // has something to hand over during the whole time the handler is busy.
        int n = 1000;
        while (flooding) {
            server->SendEvent(Numbered(n++));
            std::this_thread::sleep_for(5ms);
        }
    });
    std::vector<double> sendMs;
    // Takes the place of the fixture's dispatcher, so this test leaves journal.events empty. The
    // first event, whichever it is, does the 20 sends; for later ones sendMs is no longer empty
    // and they pass straight through.
    VoxanClient::SetMessageDispatcher([&](const PeerPacket& packet) {
        if (!packet.Event() || !sendMs.empty()) return DispatchResult::Continue;
        // About 1.2 s of holding the lock, with a send every 60 ms.
        for (int i = 0; i < 20; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            client->peerSend(VoxanClient::OperationCode::EndTurn, nullptr, true);
            sendMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            std::this_thread::sleep_for(60ms);
        }
        return DispatchResult::Continue;
    });
    ASSERT_TRUE(server->SendEvent(Numbered(0)));
    // The condition is looked at between frames and the handler runs inside one, so a list that is
    // not empty already holds all 20 times.
    ASSERT_TRUE(RunUntil([&] { return !sendMs.empty(); }));
    // The flag has to be cleared before join, as the thread loops until it sees it false.
    flooding = false;
    flood.join();
    // Every send got through while the handler held the lock for far longer: the service
    // thread gave the peer lock up after its bounded try. The bound here is generous on
    // purpose; the typical figure is a pass plus 100 ms.
    double worst = *std::max_element(sendMs.begin(), sendMs.end());
    EXPECT_LT(worst, 1000.0);
    EXPECT_TRUE(server->WaitForOperations(20));
}

}  // namespace

namespace {

TEST_P(VoxanClientTest, AWrapOfTheTickCountRefetchesTheServerTime) {
    // The count starts 256 ticks short of the 32-bit wrap and is set before Start, so the client
    // sees a high value first.
    ticks = 0xFFFFFF00u;
    VoxanClient::SetTickSourceForTests([this] { return ticks.load(); });
    VoxanClient* client = Start();
    ASSERT_TRUE(RunUntilConnected(client));
    tw->RunFrames(1);
    ticks = 0xFFFFFFF0u;  // still counting up: no refetch
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(server->TimeRequestsReceived(), 0u);
    // From 0xFFFFFFF0 to 0x10 is 32 ticks forward modulo 2^32, yet the number itself gets smaller,
    // and that drop is what marks a wrap. No frames run while waiting, so the service thread has
    // to notice it.
    ticks = 0x10u;  // the 32-bit count wrapped
    EXPECT_TRUE(LoopbackGameServer::WaitUntil([&] { return server->TimeRequestsReceived() == 1; }));
    // Leaves time for a second request to show up, as it would if each pass after the wrap asked
    // again.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(server->TimeRequestsReceived(), 1u);  // once per wrap
}

}  // namespace

namespace {

TEST_P(VoxanClientTest, WithoutAServerAddressTheConnectionFailsVisibly) {
    VoxanClient::ServerIP.clear();  // no built-in production address
    VoxanClient* client = Start("");
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !Connections().empty(); }));
    EXPECT_EQ(Connections(), std::vector<std::string>{"down"});
    // A missing address ends with the same reason text as a refused connection, and with a "down"
    // record, so the player is told instead of being left waiting.
    EXPECT_EQ(client->OfflineReason(), "Connection failed.\nIs the server online? Firewall open?");
}

}  // namespace
