// The IRC client against a server that does not play by the protocol: a scripted server on
// loopback sends what no real server would, and ngircd shows the forms a real one uses.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <thread>

#include "engine/irc/IrcClient.h"
#include "tests/fixtures/NgircdServer.h"

namespace {

using namespace std::chrono_literals;
using chat::testing::LoopbackListener;
using chat::testing::NgircdServer;
using chat::testing::RawIrcPeer;
using engine::irc::Client;
using engine::irc::ClientOptions;
using engine::irc::Event;
using engine::irc::EventKind;
using engine::irc::Message;

// A client logged in at a scripted server that the test speaks for.
class ScriptedServerTest : public ::testing::Test {
protected:
    void start(ClientOptions options = {}) {
        client = std::make_unique<Client>(options);
        client->SetHandler([this](const Event& e) { events.push_back(e); });
        std::atomic<bool> connected{false};
        std::string error;
        std::thread connecting([&] { connected = client->Connect({"127.0.0.1", listener.Port(), false}, &error); });
        fd = listener.Accept(5s);
        connecting.join();
        ASSERT_TRUE(connected) << error;
        ASSERT_GE(fd, 0);
        server.Adopt(fd);
        ASSERT_TRUE(client->Login({"Me|1"}, "Me|", 0, "1"));
        server.SendLine(":irc.test 001 Me|1 :Welcome");
        pollFor(100ms);
        ASSERT_TRUE(client->IsRegistered());
    }
    void pollFor(std::chrono::milliseconds span) {
        const auto deadline = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < deadline && client->IsConnected()) {
            client->Poll();
            client->WaitReadable(5);
        }
    }
    // Writes raw bytes as the server, polling the client whenever the socket is full.
    void sendRaw(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<size_t>(n);
            else if (!client->IsConnected()) return;
            else client->Poll();
        }
    }
    std::vector<std::string> privmsgTexts() const {
        std::vector<std::string> texts;
        for (const Event& e : events) {
            if (e.kind == EventKind::Raw && e.message.command == "PRIVMSG") texts.push_back(e.message.Last());
        }
        return texts;
    }

    LoopbackListener listener;
    RawIrcPeer server;
    int fd = -1;
    std::unique_ptr<Client> client;
    std::vector<Event> events;
};

TEST_F(ScriptedServerTest, LinesOverTheProtocolsLimitAreDroppedWhole) {
    start();
    const std::string head = ":x!u@h PRIVMSG Me|1 :";
    auto lineOf = [&](size_t bytes, char fill) { return head + std::string(bytes - head.size() - 2, fill) + "\r\n"; };
    std::string stream = lineOf(512, 'a');          // the longest a server may send
    stream += lineOf(513, 'b');                    // one byte over
    stream += lineOf(100 * 1024, 'c');             // a complete 100 kB line
    stream += head + std::string(3 << 20, 'd');    // 3 MB before its LF comes
    stream += "\r\n" + head + "after\r\n";
    sendRaw(stream);
    pollFor(300ms);
    const std::vector<std::string> texts = privmsgTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], std::string(512 - head.size() - 2, 'a'));
    EXPECT_EQ(texts[1], "after") << "the line after an endless one is read from its start";
    EXPECT_TRUE(client->IsConnected());
}

TEST_F(ScriptedServerTest, OnePollTakesABoundedShareOfWhatTheServerSent) {
    ClientOptions options;
    options.maxReadPerPoll = 4096;
    start(options);
    std::string stream;
    for (int i = 0; i < 200; ++i) stream += ":x!u@h PRIVMSG Me|1 :line " + std::to_string(i) + "\r\n";  // ~6 kB
    stream += ":x!u@h PRIVMSG Me|1 :last\r\n";
    server.SendLine(stream.substr(0, stream.size() - 2));
    std::this_thread::sleep_for(100ms);
    client->Poll();
    const size_t first = privmsgTexts().size();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, 201u) << "the rest waits for the next poll";
    pollFor(200ms);
    EXPECT_EQ(privmsgTexts().size(), 201u);
    EXPECT_EQ(privmsgTexts().back(), "last");
}

TEST_F(ScriptedServerTest, AServerThatNeverReadsLosesTheConnectionAtTheSendCap) {
    ClientOptions options;
    options.maxSendBacklog = 64 * 1024;
    start(options);
    const std::string ping = "PING :" + std::string(400, 'p') + "\r\n";
    std::string batch;
    for (int i = 0; i < 100; ++i) batch += ping;
    // The test never reads the client's PONGs: once the socket's buffers are full they pile up.
    for (int i = 0; i < 2000 && client->IsConnected(); ++i) {
        sendRaw(batch);
        client->Poll();
        EXPECT_LE(client->Backlog(), options.maxSendBacklog + ping.size());
    }
    EXPECT_FALSE(client->IsConnected());
    bool lost = false;
    for (const Event& e : events) lost |= e.kind == EventKind::ConnectionError;
    EXPECT_TRUE(lost);
    EXPECT_EQ(client->Backlog(), 0u);
}

class RealServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.Start()) GTEST_SKIP() << server.Error();
        std::string error;
        auto address = engine::irc::ParseServerAddress(server.Address());
        ASSERT_TRUE(address && client.Connect(*address, &error)) << error;
        ASSERT_TRUE(client.Login({"Me|1"}, "Me|", 0, "1"));
        ASSERT_TRUE(pollUntil([&] { return client.IsRegistered(); }));
    }
    bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds within = 8s) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < deadline && client.IsConnected()) {
            client.Poll();
            if (done()) return true;
            client.WaitReadable(20);
        }
        return done();
    }

    NgircdServer server;
    Client client;
};

TEST_F(RealServerTest, NamesCompareInTheCaseMappingTheServerAnnounces) {
    ASSERT_TRUE(pollUntil([&] { return client.Mapping() == engine::irc::CaseMapping::Ascii; }, 3s))
        << "ngircd announces CASEMAPPING=ascii";
    client.Join("#Room[1]");
    ASSERT_TRUE(pollUntil([&] { return client.IsJoined("#Room[1]"); }));
    EXPECT_TRUE(client.IsJoined("#room[1]"));
    EXPECT_FALSE(client.IsJoined("#room{1}")) << "the same channel only under rfc1459";
    EXPECT_TRUE(client.SameName("Me|1", "me|1"));
    EXPECT_FALSE(client.SameName("Me|1", "Me\\1"));
}

TEST_F(RealServerTest, AKickIsFollowedByARejoin) {
    RawIrcPeer op;
    ASSERT_TRUE(op.Connect(server.Port()) && op.Register("Op") && op.Join("#kick"));  // first in: operator
    client.Join("#kick");
    ASSERT_TRUE(pollUntil([&] { return client.IsJoined("#kick"); }));
    op.SendLine("KICK #kick Me|1 :out");
    ASSERT_TRUE(pollUntil([&] { return !client.IsJoined("#kick"); }, 3s));
    EXPECT_TRUE(pollUntil([&] { return client.IsJoined("#kick"); }, 20s)) << "back in the channel";
    op.SendLine("PART #kick");
    client.Part("#kick");
    // The server's flood control holds the sync lines back for a while.
    EXPECT_TRUE(pollUntil([&] { return !client.IsJoined("#kick"); }, 25s));
    client.Poll();
    EXPECT_FALSE(client.IsJoined("#kick")) << "a part of its own is not undone";
}

}  // namespace
