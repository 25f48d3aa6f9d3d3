/*
 * Drives a Peer against a LoopbackGameServer in the same process and checks what its listener is
 * told, and in which order, through connecting, traffic, failures, pings, clock answers and
 * shutdown. Statuses, responses and events reach the RecordingListener through Service(), so waits
 * on the peer go through ServiceUntil, which pumps it before looking at the condition. The tests
 * compare whole status lists, so an extra, missing or misplaced callback fails them. Server,
 * settings and listener must be ready before the Peer is built; the Peer, declared after them, is
 * destroyed before them.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "engine/peer/Peer.h"
#include "engine/testing/LogCapture.h"
#include "tests/fixtures/LoopbackGameServer.h"

namespace {

using namespace engine::peer;
using engine::peer::testing::LoopbackGameServer;
using namespace std::chrono_literals;

// Records every callback in order. Callbacks run on the test thread (inside Service()),
// the mutex only keeps the reads in the wait helpers honest.
class RecordingListener : public IPeerListener {
public:
    void DebugReturn(DebugLevel, const std::string& message) override {
        std::lock_guard lock(mutex);
        debug.push_back(message);
    }
    void OnOperationResponse(const OperationResponse& response) override {
        std::lock_guard lock(mutex);
        responses.push_back(response);
    }
    void OnStatusChanged(StatusCode status) override {
        std::lock_guard lock(mutex);
        statuses.push_back(status);
    }
    void OnEvent(const EventData& event) override {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
    // Returns a copy, so callers can compare or search the list after the mutex has been released.
    std::vector<StatusCode> Statuses() {
        std::lock_guard lock(mutex);
        return statuses;
    }
    // Must not take the mutex itself: Statuses() locks it, and a std::mutex may not be locked
    // twice by one thread.
    bool Saw(StatusCode s) {
        auto all = Statuses();
        return std::find(all.begin(), all.end(), s) != all.end();
    }

    // The tests read responses and events directly, without this mutex. That holds only as long as
    // callbacks run on the thread that does the reading.
    std::mutex mutex;
    std::vector<std::string> debug;
    std::vector<OperationResponse> responses;
    std::vector<StatusCode> statuses;
    std::vector<EventData> events;
};

// Services the peer (as the owner's thread does) until pred holds or the deadline passes.
bool ServiceUntil(Peer& peer, const std::function<bool()>& pred, std::chrono::milliseconds timeout = 20s) {
    // Service() comes before pred(), so a callback delivered in this round already counts in the
    // same check. The result is false when the deadline passes first, hence the ASSERT_TRUE around
    // the calls.
    return LoopbackGameServer::WaitUntil(
        [&] {
            peer.Service();
            return pred();
        },
        timeout);
}

PeerSettings SettingsFor(const LoopbackGameServer& server, bool tls) {
    PeerSettings s;
    s.useTls = tls;
    s.caFile = server.CaFile();
    return s;
}

// A custom value type for the round trip through the server. The defaulted comparison covers both
// coordinates and is what EXPECT_EQ uses on the echoed cell.
struct Cell {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Cell&) const = default;
};
// Appends eight bytes, x then y, each with its highest byte first. Cell{1, -1} becomes 00 00 00 01
// FF FF FF FF. ReadCell has to mirror this layout.
void WriteCell(const Cell& c, Bytes& out) {
    for (int32_t v : {c.x, c.y}) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(uint32_t(v) >> shift));
    }
}
std::optional<Cell> ReadCell(std::span<const uint8_t> b) {
    // Requiring exactly eight bytes keeps the reads at offsets 0 to 7 in range, and rejects both
    // short and overlong input.
    if (b.size() != 8) return std::nullopt;
    auto word = [&](size_t i) {
        // Each byte is widened to unsigned before the shift, because a byte of 0x80 or more
        // shifted by 24 as a plain int would run into the sign bit. FF FF FF FB gives 0xFFFFFFFB,
        // which converts to -5.
        return int32_t((uint32_t(b[i]) << 24) | (uint32_t(b[i + 1]) << 16) | (uint32_t(b[i + 2]) << 8) | b[i + 3]);
    };
    return Cell{word(0), word(4)};
}

// The parameter says whether server and client both use TLS, so the same conversation runs over
// each transport.
class PeerConversation : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { engine::log::SetEchoToStderr(false); }
};

TEST_P(PeerConversation, ConnectsExchangesInOrderAndLeaves) {
    const bool tls = GetParam();
    LoopbackGameServer server(LoopbackGameServer::Options{tls, "TestGame"});
    RecordingListener listener;
    Peer peer(listener, SettingsFor(server, tls));
    // Code 80 ties three places together: this registration, the Value::Custom that is sent, and
    // the AsCustom<Cell> that reads the echo.
    ASSERT_TRUE(peer.RegisterType<Cell>(80, WriteCell, ReadCell));
    ASSERT_TRUE(peer.Connect(server.Address(), "TestGame"));
    EXPECT_FALSE(peer.Connect(server.Address(), "TestGame"));  // already connecting
    ASSERT_TRUE(ServiceUntil(peer, [&] { return peer.State() == PeerState::Connected; }));
    EXPECT_EQ(listener.Statuses(), std::vector<StatusCode>{StatusCode::Connect});
    EXPECT_EQ(server.HandshakeNames(), std::vector<std::string>{"TestGame"});

    // Operations go out in order; the default server echoes each one as a response.
    for (int i = 0; i < 50; ++i) {
        // Parameter 1 carries the index, so each answer can be matched to its request although the
        // operation codes repeat every three sends. The negated y puts negative numbers through
        // WriteCell and ReadCell.
        ParameterMap params{{1, Value::Int32(i)}, {2, Value::Custom(80, Cell{i, -i})}};
        ASSERT_TRUE(peer.SendOperation(static_cast<uint8_t>(100 + i % 3), &params, true));
    }
    // A null map is the 51st operation. The server has to see it as having no parameters at all,
    // which is different from an empty map.
    ASSERT_TRUE(peer.SendOperation(112, nullptr, true));
    ASSERT_TRUE(ServiceUntil(peer, [&] { return listener.responses.size() == 51; }));
    auto received = server.Operations();
    ASSERT_EQ(received.size(), 51u);
    EXPECT_FALSE(received.back().parameters.has_value());
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received[i].operationCode, 100 + i % 3);
        // Responses are matched by position, so a swapped pair fails here. For i = 49 the code is
        // 100 + 49 % 3 = 101.
        const OperationResponse& r = listener.responses[i];
        EXPECT_EQ(r.operationCode, 100 + i % 3);
        // The pointer checks are ASSERTs because the lines after them dereference the result; an
        // EXPECT would carry on into a null pointer.
        ASSERT_NE(r[1], nullptr);
        ASSERT_NE(r[1]->AsInt32(), nullptr);
        EXPECT_EQ(*r[1]->AsInt32(), i);
        ASSERT_NE(r[2], nullptr);
        const Cell* cell = r[2]->AsCustom<Cell>(80);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(*cell, (Cell{i, -i}));
    }

    // A burst of events arrives complete and in order.
    std::vector<EventData> burst;
    // Codes wrap at 200 and string lengths at 64, so sizes vary from empty to 63 characters; event
    // 499 has code 99 and 51 characters. The Int64 index is what tells events with equal codes
    // apart.
    for (int i = 0; i < 500; ++i) {
        burst.push_back(EventData{static_cast<uint8_t>(i % 200),
                                  ParameterMap{{7, Value::Int64(i)}, {3, Value::String(std::string(i % 64, 'e'))}}});
    }
    ASSERT_TRUE(server.SendEvents(burst));
    // Using >= lets surplus events end the wait, so that the comparison below reports them instead
    // of the wait running into its deadline.
    ASSERT_TRUE(ServiceUntil(peer, [&] { return listener.events.size() >= burst.size(); }));
    EXPECT_EQ(listener.events, burst);

    peer.Disconnect();
    // Disconnect() only starts the leave. The state is read before any further Service() call, and
    // Disconnected is reached while the peer is being serviced.
    EXPECT_EQ(peer.State(), PeerState::Disconnecting);
    ASSERT_TRUE(ServiceUntil(peer, [&] { return peer.State() == PeerState::Disconnected; }));
    EXPECT_EQ(listener.Statuses(), (std::vector<StatusCode>{StatusCode::Connect, StatusCode::Disconnect}));
    // The server may count the goodbye after the client is already Disconnected, so this polls
    // instead of checking once.
    EXPECT_TRUE(LoopbackGameServer::WaitUntil([&] { return server.GoodbyesReceived() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Transports, PeerConversation, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Tls" : "PlainTcp"; });

// Every case must yield exactly two statuses, the specific cause and then Disconnect, with no
// Connect before them.
TEST(PeerConnect, FailuresWhileConnectingReportTheirStatusThenDisconnect) {
    engine::log::SetEchoToStderr(false);
    struct Case {
        const char* name;
        std::function<void(LoopbackGameServer&, PeerSettings&, std::string& address, std::string& app)> setUp;
        // Applies to the server only. The client starts out with TLS in each case, so false here
        // creates the mismatch with a plain server.
        bool serverTls;
        StatusCode expected;
    };
    const Case cases[] = {
        {"connection refused",
         [](LoopbackGameServer& s, PeerSettings&, std::string&, std::string&) { s.StopListening(); },
         true, StatusCode::ExceptionOnConnect},
        {"certificate from an untrusted CA",
         [](LoopbackGameServer& s, PeerSettings& p, std::string&, std::string&) { p.caFile = s.UntrustedCaFile(); },
         true, StatusCode::SecurityExceptionOnConnect},
        {"TLS client against a plain server", [](LoopbackGameServer&, PeerSettings&, std::string&, std::string&) {},
         false, StatusCode::SecurityExceptionOnConnect},
        {"plain TCP to a remote address refused by policy",
         [](LoopbackGameServer&, PeerSettings& p, std::string& address, std::string&) {
             // Replaces the TLS setting made by SettingsFor, since the refusal concerns
             // unencrypted connections to hosts other than loopback.
             p.useTls = false;
             address = "192.0.2.10:4530";  // never contacted: the policy refuses first
         },
         true, StatusCode::SecurityExceptionOnConnect},
        {"unknown application",
         [](LoopbackGameServer&, PeerSettings&, std::string&, std::string& app) { app = "OtherGame"; }, true,
         StatusCode::ExceptionOnConnect},
        {"server at its user limit",
         [](LoopbackGameServer& s, PeerSettings&, std::string&, std::string&) {
             s.SetRefusal(DisconnectReason::ServerUserLimit);
         },
         true, StatusCode::DisconnectByServerUserLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackGameServer server(LoopbackGameServer::Options{c.serverTls, "TestGame"});
        PeerSettings settings = SettingsFor(server, true);
        std::string address = server.Address();
        std::string app = "TestGame";
        // Has to run before the Peer is built and connected, because it may change the settings,
        // address and application name that are passed on below.
        c.setUp(server, settings, address, app);
        RecordingListener listener;
        engine::testing::LogCapture log;
        Peer peer(listener, settings);
        // Connect() accepts even an attempt that is bound to fail; the failure arrives later as a
        // status. Only what it can reject at once makes it return false.
        ASSERT_TRUE(peer.Connect(address, app));
        // Disconnect is the last status expected, so once it has been seen the whole list can be
        // compared.
        ASSERT_TRUE(ServiceUntil(peer, [&] { return listener.Saw(StatusCode::Disconnect); }));
        EXPECT_EQ(listener.Statuses(), (std::vector<StatusCode>{c.expected, StatusCode::Disconnect}));
        EXPECT_EQ(peer.State(), PeerState::Disconnected);
        EXPECT_TRUE(log.Contains(engine::log::Level::Error, StatusCodeName(c.expected)));
    }
}

TEST(PeerConnect, EndsOfAnEstablishedConnectionReportTheirReasonThenDisconnect) {
    engine::log::SetEchoToStderr(false);
    struct Case {
        const char* name;
        // Runs once the connection is established, and provokes its end from the server side or
        // through the peer's own timing.
        std::function<void(LoopbackGameServer&, Peer&)> act;
        StatusCode expected;
        // Text that must appear in an Error log entry. For the server's own disconnects it is
        // either the reason's name or the message that was sent along.
        const char* logged;
    };
    const Case cases[] = {
        {"malformed frame",
         [](LoopbackGameServer& s, Peer&) { s.SendRaw({0, 0, 0, 3, 0x06, 1, 0x7F}); }, StatusCode::ExceptionOnReceive,
         "protocol error"},
        {"frame over the size limit", [](LoopbackGameServer& s, Peer&) { s.SendRaw({0x7F, 0, 0, 0}); },
         StatusCode::ExceptionOnReceive, "over the limit"},
        {"abrupt close", [](LoopbackGameServer& s, Peer&) { s.CloseAbruptly(); }, StatusCode::Exception, "Exception"},
        {"server time-out", [](LoopbackGameServer& s, Peer&) { s.SendDisconnect(DisconnectReason::ServerTimeout); },
         StatusCode::DisconnectByServer, "ServerTimeout"},
        {"server user limit",
         [](LoopbackGameServer& s, Peer&) { s.SendDisconnect(DisconnectReason::ServerUserLimit, "full"); },
         StatusCode::DisconnectByServerUserLimit, "full"},
        {"server logic", [](LoopbackGameServer& s, Peer&) { s.SendDisconnect(DisconnectReason::ServerLogic, "bye"); },
         StatusCode::DisconnectByServerLogic, "bye"},
        {"pings no longer answered",
         [](LoopbackGameServer& s, Peer& p) {
             // With pongs switched off nothing comes back. At 20 ms per ping and a 300 ms limit,
             // about 15 pings go unanswered before the time-out, and the setters have to take
             // effect on a live connection.
             s.SetAnswerPings(false);
             p.SetPingInterval(20);
             p.SetDisconnectTimeout(300);
         },
         StatusCode::TimeoutDisconnect, "nothing received"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Relies on the default options offering TLS and accepting "TestGame"; the connect below
        // needs both.
        LoopbackGameServer server;
        RecordingListener listener;
        engine::testing::LogCapture log;
        Peer peer(listener, SettingsFor(server, true));
        ASSERT_TRUE(peer.Connect(server.Address(), "TestGame"));
        ASSERT_TRUE(ServiceUntil(peer, [&] { return peer.State() == PeerState::Connected; }));
        c.act(server, peer);
        ASSERT_TRUE(ServiceUntil(peer, [&] { return listener.Saw(StatusCode::Disconnect); }));
        EXPECT_EQ(listener.Statuses(),
                  (std::vector<StatusCode>{StatusCode::Connect, c.expected, StatusCode::Disconnect}));
        EXPECT_EQ(peer.State(), PeerState::Disconnected);
        EXPECT_TRUE(log.Contains(engine::log::Level::Error, c.logged));
        // Nothing can be sent on a closed connection, and nothing is kept for later.
        ParameterMap params{{1, Value::Int32(1)}};
        EXPECT_FALSE(peer.SendOperation(120, &params, true));
    }
}

TEST(PeerConnect, PingsKeepAQuietConnectionAlive) {
    engine::log::SetEchoToStderr(false);
    LoopbackGameServer server;
    RecordingListener listener;
    PeerSettings settings = SettingsFor(server, true);
    settings.pingIntervalMs = 10;
    settings.disconnectTimeoutMs = 2000;
    Peer peer(listener, settings);
    ASSERT_TRUE(peer.Connect(server.Address(), "TestGame"));
    ASSERT_TRUE(ServiceUntil(peer, [&] { return peer.State() == PeerState::Connected; }));
    // Many ping intervals pass; the pongs count as traffic, so there is no time-out.
    ASSERT_TRUE(ServiceUntil(peer, [&] { return server.PingsReceived() >= 20; }));
    // Comparing the complete list catches any additional status, not just a time-out.
    EXPECT_EQ(listener.Statuses(), std::vector<StatusCode>{StatusCode::Connect});
    EXPECT_EQ(peer.State(), PeerState::Connected);
}

TEST(PeerConnect, StopThreadEndsAnAttemptWhoseHandshakeIsNeverAnswered) {
    engine::log::SetEchoToStderr(false);
    LoopbackGameServer server;
    server.SetAnswerHandshake(false);
    RecordingListener listener;
    PeerSettings settings = SettingsFor(server, true);
    // Ten minutes is far beyond the 20 s that ServiceUntil waits, so a connect time-out cannot be
    // mistaken for the effect of StopThread().
    settings.connectTimeoutMs = 600000;  // only StopThread can end this attempt
    Peer peer(listener, settings);
    ASSERT_TRUE(peer.Connect(server.Address(), "TestGame"));
    // Once the server has the application name, the peer is past the transport set-up and waiting
    // for the answer, which is the state checked next.
    ASSERT_TRUE(ServiceUntil(peer, [&] { return !server.HandshakeNames().empty(); }));
    EXPECT_EQ(peer.State(), PeerState::InitializingApplication);
    peer.StopThread();
    // Checked without calling Service() first: StopThread() must have finished the job by the time
    // it returns.
    EXPECT_EQ(peer.State(), PeerState::Disconnected);
    // Gives any callback still queued the chance to arrive. None may, since StopThread() ends an
    // attempt silently, unlike Disconnect().
    peer.Service();
    EXPECT_TRUE(listener.Statuses().empty());

    // The peer is usable again afterwards.
    server.SetAnswerHandshake(true);
    ASSERT_TRUE(peer.Connect(server.Address(), "TestGame"));
    ASSERT_TRUE(ServiceUntil(peer, [&] { return peer.State() == PeerState::Connected; }));
    // The same listener is still in use, so a single Connect also shows that nothing from the
    // stopped attempt leaked into the new one.
    EXPECT_EQ(listener.Statuses(), std::vector<StatusCode>{StatusCode::Connect});
}

TEST(PeerConnect, DisconnectWhileConnectingReportsOnlyDisconnect) {
    engine::log::SetEchoToStderr(false);
    LoopbackGameServer server;
    server.SetAnswerHandshake(false);
    RecordingListener listener;
    Peer peer(listener, SettingsFor(server, true));
    ASSERT_TRUE(peer.Connect(server.Address(), "TestGame"));
    ASSERT_TRUE(ServiceUntil(peer, [&] { return !server.HandshakeNames().empty(); }));
    peer.Disconnect();
    ASSERT_TRUE(ServiceUntil(peer, [&] { return peer.State() == PeerState::Disconnected; }));
    // No Connect was ever reported, yet the owner still gets the closing Disconnect, so it can
    // rely on that status after asking to leave.
    EXPECT_EQ(listener.Statuses(), std::vector<StatusCode>{StatusCode::Disconnect});
}

TEST(PeerConnect, DestroyingAConnectingPeerStopsItsThread) {
    engine::log::SetEchoToStderr(false);
    LoopbackGameServer server;
    server.SetAnswerHandshake(false);
    RecordingListener listener;
    {
        Peer peer(listener, SettingsFor(server, true));
        ASSERT_TRUE(peer.Connect(server.Address(), "TestGame"));
        // Uses the server's WaitUntil, not ServiceUntil: the handshake has to go out without the
        // owner calling Service(), and no callback is delivered before the peer goes out of scope.
        ASSERT_TRUE(LoopbackGameServer::WaitUntil([&] { return !server.HandshakeNames().empty(); }));
    }
    // The listener outlives the inner block, so a callback made by the destructor would show up
    // here.
    EXPECT_TRUE(listener.Statuses().empty());
}

TEST(PeerConnect, ServerTimeFollowsTheLatestAnswer) {
    engine::log::SetEchoToStderr(false);
    LoopbackGameServer server;
    server.SetServerClock(1'000);
    RecordingListener listener;
    Peer peer(listener, SettingsFor(server, true));
    EXPECT_FALSE(peer.FetchServerTimestamp());  // not connected
    ASSERT_TRUE(peer.Connect(server.Address(), "TestGame"));
    ASSERT_TRUE(ServiceUntil(peer, [&] { return peer.State() == PeerState::Connected; }));
    // No fetch has succeeded yet, so the estimate must come from the connecting itself. The wide
    // upper bound leaves room for slow runs but excludes a value taken from the system's epoch
    // clock.
    EXPECT_GE(peer.ServerTimeInMilliSeconds(), 1'000);
    EXPECT_LT(peer.ServerTimeInMilliSeconds(), 1'000'000);

    // Larger than 32 bits can hold. Cut to 32 bits it would become 705'032'704, which stays below
    // the target, and the wait below would fail.
    const int64_t later = 5'000'000'000;
    server.SetServerClock(later);
    ASSERT_TRUE(peer.FetchServerTimestamp());
    ASSERT_TRUE(ServiceUntil(peer, [&] { return peer.ServerTimeInMilliSeconds() >= later; }));
    // Generous bound: the estimate is the answer plus half a round trip plus elapsed time.
    EXPECT_LT(peer.ServerTimeInMilliSeconds(), later + 60'000);
}

TEST(PeerConnect, CallbacksMaySendAndDisconnectFromInsideService) {
    engine::log::SetEchoToStderr(false);
    LoopbackGameServer server;
    struct ReplyingListener : RecordingListener {
        // The listener must exist before the Peer that refers to it, so the pointer is filled in
        // afterwards, but before Connect() so that OnEvent never finds it null.
        Peer* peer = nullptr;
        void OnEvent(const EventData& event) override {
            RecordingListener::OnEvent(event);
            ParameterMap params{{1, Value::Byte(event.code)}};
            // Sent before the Disconnect() below, so the answer to event 9 is queued ahead of the
            // leave and still goes out.
            peer->SendOperation(130, &params, true);
            if (event.code == 9) peer->Disconnect();
        }
    } listener;
    Peer peer(listener, SettingsFor(server, true));
    listener.peer = &peer;
    ASSERT_TRUE(peer.Connect(server.Address(), "TestGame"));
    ASSERT_TRUE(ServiceUntil(peer, [&] { return peer.State() == PeerState::Connected; }));
    std::vector<EventData> events;
    // Codes 0 to 11. Event 9 triggers the leave, so ten events are recorded and 10 and 11 are
    // never delivered.
    for (uint8_t i = 0; i < 12; ++i) events.push_back(EventData{i, {}});
    ASSERT_TRUE(server.SendEvents(events));
    ASSERT_TRUE(ServiceUntil(peer, [&] { return peer.State() == PeerState::Disconnected; }));
    // Delivery stops at the event that asked to leave; its answer and the earlier ones went out.
    EXPECT_EQ(listener.events.size(), 10u);
    EXPECT_EQ(listener.Statuses(), (std::vector<StatusCode>{StatusCode::Connect, StatusCode::Disconnect}));
    // The peer can be Disconnected before the server has processed the last reply, so the server
    // is given time to catch up.
    ASSERT_TRUE(server.WaitForOperations(10));
    EXPECT_EQ(server.Operations().back().parameters, (ParameterMap{{1, Value::Byte(9)}}));
}

}  // namespace

namespace {

TEST(PeerConnect, AFullOutgoingQueueWarnsOnceAndKeepsTheConnection) {
    engine::log::SetEchoToStderr(false);
    LoopbackGameServer server;
    RecordingListener listener;
    PeerSettings settings = SettingsFor(server, true);
    // One 600-character string stays below this threshold, while two together hold at least 1200
    // bytes and pass it.
    settings.outgoingWarningBytes = 1000;
    Peer peer(listener, settings);
    ASSERT_TRUE(peer.Connect(server.Address(), "TestGame"));
    ASSERT_TRUE(ServiceUntil(peer, [&] { return peer.State() == PeerState::Connected; }));
    ParameterMap big{{252, Value::String(std::string(600, 'x'))}};
    // Every send still returns true, since the threshold triggers a warning and does not limit the
    // queue.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(peer.SendOperation(122, &big, true));
    // Waiting for all three answers, not just for the warning, gives a second warning or a
    // disconnect the chance to show up in the list.
    ASSERT_TRUE(ServiceUntil(peer, [&] { return server.OperationCount() == 3 && listener.responses.size() == 3; }));
    EXPECT_EQ(listener.Statuses(),
              (std::vector<StatusCode>{StatusCode::Connect, StatusCode::QueueOutgoingReliableWarning}));
    EXPECT_EQ(peer.State(), PeerState::Connected);
}

}  // namespace
