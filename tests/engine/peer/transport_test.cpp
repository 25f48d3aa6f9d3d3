/*
 * Checks the rules applied to an address before any connection is made: how text splits into host
 * and port, and when unencrypted traffic is refused. Both are plain functions tested from tables.
 * The last test goes through a Peer and shows that a bad address fails at once, with no callback
 * and nothing queued.
 */
#include <gtest/gtest.h>

#include "engine/peer/Peer.h"
#include "engine/peer/Transport.h"
#include "engine/system/Log.h"

namespace {

using namespace engine::peer;

TEST(PeerAddress, ParsesHostAndPortForms) {
    struct Case {
        const char* text;
        std::optional<HostPort> expected;
    };
    // Ports 1 and 65535 are accepted, while 0 and 65536 fall just outside. An IPv6 host needs
    // brackets, which are stripped from the result, and brackets around a plain name are rejected.
    const Case cases[] = {
        {"game.example.org:4530", HostPort{"game.example.org", 4530}},
        {"127.0.0.1:1", HostPort{"127.0.0.1", 1}},
        {"[::1]:65535", HostPort{"::1", 65535}},
        {"localhost", std::nullopt},
        {"localhost:", std::nullopt},
        {":4530", std::nullopt},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:45x0", std::nullopt},
        {"::1:4530", std::nullopt},
        {"[host]:4530", std::nullopt},
        {"my host:4530", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<HostPort> got = ParseAddress(c.text);
        // An ASSERT, because the block below dereferences c.expected whenever got holds a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->host, c.expected->host);
            EXPECT_EQ(got->port, c.expected->port);
        }
    }
}

TEST(PeerAddress, PlainTextOnlyToLoopbackUnlessAllowed) {
    struct Case {
        const char* host;
        bool allowRemote;
        bool allowed;
    };
    const Case cases[] = {
        {"127.0.0.1", false, true},   {"127.255.3.4", false, true}, {"::1", false, true},
        {"LocalHost", false, true},   {"128.0.0.1", false, false},  {"10.0.0.5", false, false},
        {"::2", false, false},        {"localhost.evil.org", false, false},
        {"game.example.org", false, false}, {"game.example.org", true, true},
        {"10.0.0.5", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // The returned text is the reason for refusing; no value means the host is allowed.
        std::optional<std::string> refusal = PlainTextRefusal(c.host, c.allowRemote);
        EXPECT_EQ(!refusal.has_value(), c.allowed);
        if (refusal) {
            EXPECT_NE(refusal->find(c.host), std::string::npos);
        }
    }
}

class NullListener : public IPeerListener {
public:
    void DebugReturn(DebugLevel, const std::string&) override {}
    void OnOperationResponse(const OperationResponse&) override {}
    void OnStatusChanged(StatusCode) override { ++statuses; }
    void OnEvent(const EventData&) override {}
    int statuses = 0;
};

TEST(PeerAddress, MalformedAddressIsRejectedAtOnceAndNothingIsSentWhileDisconnected) {
    engine::log::SetEchoToStderr(false);
    NullListener listener;
    Peer peer(listener);
    EXPECT_FALSE(peer.Connect("no-port", "TestGame"));
    EXPECT_EQ(peer.State(), PeerState::Disconnected);
    ParameterMap params{{1, Value::Int32(1)}};
    EXPECT_FALSE(peer.SendOperation(111, &params, true));
    EXPECT_EQ(peer.QueuedOutgoingBytes(), 0u);
    // Would deliver a status left over from the rejected Connect(), so the zero count below also
    // rules out a delayed report.
    peer.Service();
    EXPECT_EQ(listener.statuses, 0);
}

}  // namespace
