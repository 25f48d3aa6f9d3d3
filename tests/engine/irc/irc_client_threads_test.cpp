// The IRC client against a real server (ngircd on loopback), polled by the test's thread.
#include "engine/irc/IrcClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/fixtures/NgircdServer.h"

namespace {

using namespace std::chrono_literals;
using chat::testing::NgircdServer;
using chat::testing::RawIrcPeer;
using engine::irc::Client;
using engine::irc::Event;
using engine::irc::EventKind;
using engine::irc::Message;

class IrcClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.Start()) GTEST_SKIP() << server.Error();
        client.SetHandler([this](const Event& e) { events.push_back(e); });
    }

    bool connect() {
        std::string error;
        auto address = engine::irc::ParseServerAddress(server.Address());
        return address && client.Connect(*address, &error);
    }

    // Polls until an event of the kind came (true) or the time is up.
    bool pollUntil(EventKind kind, std::chrono::milliseconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        size_t seen = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            client.Poll();
            for (; seen < events.size(); ++seen) {
                if (events[seen].kind == kind) return true;
            }
            if (!client.IsConnected()) return false;
            client.WaitReadable(20);
        }
        return false;
    }

    void pollFor(std::chrono::milliseconds span) {
        const auto deadline = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < deadline && client.IsConnected()) {
            client.Poll();
            client.WaitReadable(20);
        }
    }

    bool logIn(const std::string& nick) {
        return connect() && client.Login({nick, nick + "_", nick + "__"}, "Tester|", 0, "42") &&
               pollUntil(EventKind::Welcome, 5s);
    }

    bool joinAndWait(const std::string& channel) {
        client.Join(channel);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!client.IsJoined(channel) && std::chrono::steady_clock::now() < deadline) {
            client.Poll();
            client.WaitReadable(20);
        }
        return client.IsJoined(channel);
    }

    static bool isPrivmsg(const Message& m) { return m.command == "PRIVMSG"; }

    NgircdServer server;
    Client client;
    std::vector<Event> events;
};

TEST_F(IrcClientTest, LogsInWithAThirtyOneCharacterNickWithABar) {
    const std::string nick = std::string(26, 'a') + "|4711";
    ASSERT_EQ(nick.size(), 31u);
    ASSERT_TRUE(connect());
    ASSERT_TRUE(client.Login({nick}, "Tester|", 0, "4711"));
    ASSERT_TRUE(pollUntil(EventKind::Welcome, 5s));
    EXPECT_EQ(client.CurrentNick(), nick);
    pollFor(300ms);
    EXPECT_EQ(client.NickLength(), 31u) << "NICKLEN of the 005 reply";
}

TEST_F(IrcClientTest, TakenNicksGoThroughTheFallbacksThenEndRefused) {
    RawIrcPeer holders[2];
    const std::string nicks[2] = {"Taken|1", "Taken|1_"};
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(holders[i].Connect(server.Port()) && holders[i].Register(nicks[i]));
    ASSERT_TRUE(logIn("Taken|1"));
    EXPECT_EQ(client.CurrentNick(), "Taken|1__");
    client.Quit("", 500);

    RawIrcPeer full[3];
    const std::string all[3] = {"Full|2", "Full|2_", "Full|2__"};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(full[i].Connect(server.Port()) && full[i].Register(all[i]));
    events.clear();
    ASSERT_TRUE(connect());
    ASSERT_TRUE(client.Login({all[0], all[1], all[2]}, "Tester|", 0, "2"));
    EXPECT_TRUE(pollUntil(EventKind::NickRefused, 5s));
    EXPECT_TRUE(client.IsNickRefused());
    EXPECT_FALSE(client.IsRegistered());
    EXPECT_FALSE(client.Join("#after")) << "nothing more is written once refused";
}

TEST_F(IrcClientTest, NicksTheServerCallsErroneousEndRefusedAtOnce) {
    struct Case {
        const char* why;
        std::string nick;
    };
    const Case cases[] = {
        {"leading digit", "1abc|5"},
        {"non-ASCII", "\xD0\x9F\xD0\xB8\xD0\xBB|5"},
        {"too long", std::string(28, 'a') + "|5678"},
    };
    for (const Case& c : cases) {
        events.clear();
        ASSERT_TRUE(connect()) << c.why;
        ASSERT_TRUE(client.Login({c.nick, c.nick + "_", c.nick + "__"}, "Tester|", 0, "5")) << c.why;
        EXPECT_TRUE(pollUntil(EventKind::NickRefused, 5s)) << c.why;
        EXPECT_FALSE(client.IsRegistered()) << c.why;
        client.Disconnect();
    }
}

// Measured at a scripted server, which sees the client's writes as they come; a real server's
// flood control would bunch them up on the way to other users.
TEST(IrcClientPacing, WritesItsLinesApartAndSplitsLongTexts) {
    chat::testing::LoopbackListener listener;
    Client client;
    std::atomic<bool> connected{false};
    std::string error;
    std::thread connecting([&] { connected = client.Connect({"127.0.0.1", listener.Port(), false}, &error); });
    RawIrcPeer server;
    const int fd = listener.Accept(5s);
    connecting.join();
    ASSERT_TRUE(connected) << error;
    ASSERT_GE(fd, 0);
    server.Adopt(fd);
    ASSERT_TRUE(client.Login({"Talker|1"}, "Talker|", 0, "1"));
    server.SendLine(":irc.test 001 Talker|1 :Welcome");
    for (int i = 0; i < 5; ++i) client.Privmsg("#pace", "line " + std::to_string(i));
    std::string longText;
    for (int i = 0; i < 300; ++i) longText += "\xD0\xAF";  // 600 bytes of two-byte letters
    client.Privmsg("#pace", longText);

    std::vector<std::pair<RawIrcPeer::Clock::time_point, Message>> lines;
    const auto deadline = std::chrono::steady_clock::now() + 8s;
    while (std::chrono::steady_clock::now() < deadline && client.QueuedLines() + lines.size() > 0 && lines.size() < 10) {
        client.Poll();
        client.WaitReadable(5);
        while (auto m = server.Next(0ms)) lines.emplace_back(RawIrcPeer::Clock::now(), *m);
        if (client.QueuedLines() == 0 && lines.size() >= 9) break;
    }
    ASSERT_GE(lines.size(), 9u) << "NICK, USER, five lines and the long text in two or more";
    EXPECT_EQ(lines[0].second.command, "NICK");
    EXPECT_EQ(lines[1].second.command, "USER");
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(lines[i].first - lines[i - 1].first, 190ms) << "line " << i;
        }
        if (i >= 2 && i < 7) {
            EXPECT_EQ(lines[i].second.Last(), "line " + std::to_string(i - 2));
        }
        if (i >= 7) joined += lines[i].second.Last();
    }
    EXPECT_TRUE(joined == longText) << joined.size() << " bytes arrived";
    // What a relay adds in front (":" nick "!" user "@" host " ") still fits in 512 bytes.
    for (size_t i = 7; i < lines.size(); ++i) {
        const size_t relayed = std::string(":Talker|1!~1@").size() + 63 + 1 + std::string("PRIVMSG #pace :").size() +
                               lines[i].second.Last().size() + 2;
        EXPECT_LE(relayed, engine::irc::kMaxLineBytes);
    }
}

TEST_F(IrcClientTest, ACarriageReturnOrLineFeedStartsNoCommand) {
    RawIrcPeer peer;
    ASSERT_TRUE(peer.Connect(server.Port()) && peer.Register("Listener") && peer.Join("#crlf"));
    ASSERT_TRUE(logIn("Talker"));
    ASSERT_TRUE(joinAndWait("#crlf"));
    EXPECT_FALSE(client.Join("#crlf\r\nPRIVMSG #crlf :x"));
    EXPECT_FALSE(client.Raw("PRIVMSG", {"#crlf"}, std::string("a\nJOIN #evil")));
    ASSERT_TRUE(client.Privmsg("#crlf", "one\r\nJOIN #evil\nPRIVMSG #crlf :two"));
    pollFor(2s);
    std::vector<std::string> texts;
    for (const Message& m : peer.Drain(300ms)) {
        if (isPrivmsg(m)) texts.push_back(m.Last());
    }
    EXPECT_EQ(texts, std::vector<std::string>{"one  JOIN #evil PRIVMSG #crlf :two"});
    EXPECT_FALSE(client.IsJoined("#evil"));
}

TEST_F(IrcClientTest, StaysConnectedThroughTheServersPingsWhileIdle) {
    ASSERT_TRUE(logIn("Idler"));
    pollFor(13s);  // over two of the server's 5 s ping time-outs
    EXPECT_TRUE(client.IsConnected());
    size_t pings = 0;
    for (const Event& e : events) pings += e.kind == EventKind::Raw && e.message.command == "PING";
    EXPECT_GE(pings, 1u);
}

TEST_F(IrcClientTest, KeepsTheMemberListsOfItsChannels) {
    RawIrcPeer peer;
    ASSERT_TRUE(peer.Connect(server.Port()) && peer.Register("Early") && peer.Join("#sync"));
    ASSERT_TRUE(logIn("Syncer"));
    ASSERT_TRUE(joinAndWait("#sync"));
    pollFor(300ms);
    EXPECT_EQ(client.Members("#sync"), (std::set<std::string>{"early", "syncer"}));
    RawIrcPeer late;
    ASSERT_TRUE(late.Connect(server.Port()) && late.Register("Late") && late.Join("#sync"));
    ASSERT_TRUE(pollUntil(EventKind::Who, 3s)) << "a WHO row for the newcomer";
    peer.SendLine("PART #sync");
    late.SendLine("QUIT :bye");
    pollFor(600ms);
    EXPECT_EQ(client.Members("#sync"), (std::set<std::string>{"syncer"}));
    client.Part("#sync");
    // The server's flood control holds the sync lines back for a while.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (client.IsJoined("#sync") && std::chrono::steady_clock::now() < deadline) pollFor(50ms);
    EXPECT_FALSE(client.IsJoined("#sync"));
    EXPECT_TRUE(client.Members("#sync").empty());
}

TEST_F(IrcClientTest, TheServerStoppingEndsTheConnection) {
    ASSERT_TRUE(logIn("Leftover"));
    server.Stop();
    EXPECT_TRUE(pollUntil(EventKind::ConnectionError, 5s) || !client.IsConnected());
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.Privmsg("#x", "after"));
}

}  // namespace
