// The chat link against a real IRC server (ngircd on loopback) and raw-socket peers; the test's
// thread plays the main thread and drains the link the way the scene manager does every frame.
#include "chat/IrcController.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "chat/ChatWindow.h"
#include "core/ClientEvents.h"
#include "core/SceneManager.h"
#include "engine/testing/LogCapture.h"
#include "tests/chat/ChatTestSupport.h"
#include "tests/fixtures/NgircdServer.h"

namespace {

using namespace std::chrono_literals;
using chat::testing::ChatTest;
using chat::testing::NgircdServer;
using chat::testing::RawIrcPeer;
using engine::irc::Message;

// The link joins this channel by itself after login, so the tests compare against its full name.
// One message text further down spells the name out again inside a literal and has to change with
// it.
constexpr const char* kCommon = "#Vazad_Adad";

// Gives a test its own ngircd and at most one current chat link. What the link receives shows up
// in ChatWindow when UpdateChat runs on this thread, so waiting goes through pump or await. Peers
// usually join before startAndJoinCommon, because a peer sees the link's JOIN only if it is
// already in the channel.
class ChatLinkTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        // GTEST_SKIP returns from SetUp, so the test body does not run, but gtest still calls
        // TearDown, which must then cope with there being no controller.
        if (!server.Start()) GTEST_SKIP() << server.Error();
        // This has to be stored before InitChat starts a link. Tests that use a scripted listener
        // store another address over it in their own body.
        GlobalSettings::SetString(IrcController::ServerSetting, server.Address());
        // The guid becomes the part of the nick after the bar and also the user name: 42 gives the
        // nick Me|42 and the user ~42.
        SetOwnGuid(42);
        SceneManager::gameMode = GameMode::Lobby;
    }
    void TearDown() override {
        // The link is stopped first, then the hooks and timings it may use are reset. Both are
        // static, so a test's lambdas and shortened pauses would otherwise reach the next test;
        // some of those lambdas refer to locals of the test body.
        if (ChatWindow::chatController) ChatWindow::chatController->StopIRC("test over");
        IrcController::neighbours = {};
        IrcController::timing = {};
        ChatTest::TearDown();
    }

    // Drains the link like a frame would until the condition holds.
    static bool pump(const std::function<bool()>& condition, std::chrono::milliseconds within = 8s) {
        // The condition is tested after a drain and before the deadline, so it gets at least one
        // try even with a zero time limit. A condition that cannot hold turns the call into a
        // timed wait that keeps the link drained.
        const auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            ChatWindow::UpdateChat();
            if (condition()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
    }
    // Reads the peer while draining the link, until a line matches.
    static std::optional<Message> await(RawIrcPeer& peer, const std::function<bool(const Message&)>& match,
                                        std::chrono::milliseconds within = 8s) {
        // Lines that do not match are read and dropped, and reading stops at the match. Successive
        // awaits on one peer must therefore follow the order in which the lines arrive: waiting
        // for the second line first would throw the first away.
        std::optional<Message> found;
        pump([&] {
            // The zero wait takes just what has already arrived. The waiting is left to pump, so
            // the link is drained between two looks at the peer.
            while (auto m = peer.Next(0ms)) {
                if (match(*m)) {
                    found = m;
                    return true;
                }
            }
            return false;
        },
             within);
        return found;
    }
    // The target is captured by value because the returned lambda outlives the argument, which is
    // often a temporary made from a literal.
    static auto privmsgTo(const std::string& target) {
        return [target](const Message& m) { return m.command == "PRIVMSG" && m.Param(0) == target; };
    }
    // There is no null check, so this may be called only once InitChat has made a controller.
    // InitChat with true puts a new one in place, so fetch the link again rather than keep the
    // reference.
    static IrcController& link() { return *ChatWindow::chatController; }

    // A set common channel means that login and join are both done, so a test may send right after
    // this returns true.
    bool startAndJoinCommon(const std::string& name = "Me") {
        ChatWindow::InitChat(name, false);
        return pump([] { return link().CommonChannel() == kCommon; });
    }
    // Entries come oldest first, so index 4 is the fifth message the room received.
    static std::vector<ChatMessageRef> history(ChatRoomType room) {
        return ChatWindow::chatHistory[static_cast<size_t>(room)].ToArray();
    }
    // The steps run in the order IRC needs, and the first failure ends them. The realname's part
    // before the bar is the display name the link shows, so "Pal|" makes a peer appear as Pal.
    bool peerIn(RawIrcPeer& peer, const std::string& nick, const std::string& channel, const std::string& realname = "peer|") {
        return peer.Connect(server.Port()) && peer.Register(nick, realname) && peer.Join(channel);
    }

    NgircdServer server;
};

// Follows one session from login to the peer's QUIT. The peer is in the channel before the link
// starts, so it can witness the link's JOIN.
TEST_F(ChatLinkTest, JoinsTheCommonChannelAfterTheWelcomeAndCarriesMessagesBothWays) {
    RawIrcPeer peer;
    ASSERT_TRUE(peerIn(peer, "Peer|7", kCommon, "Peer Display|"));
    ASSERT_TRUE(startAndJoinCommon());
    EXPECT_TRUE(link().IsConnected());
    EXPECT_EQ(link().CurrentNick(), "Me|42");
    EXPECT_EQ(ChatWindow::selfPlayerNameMask, "'Me'");
    auto join = await(peer, [](const Message& m) { return m.command == "JOIN"; });
    ASSERT_TRUE(join);
    EXPECT_EQ(join->nick, "Me|42");
    // The tilde comes from the server, which puts it before a user name that no ident service has
    // confirmed.
    EXPECT_EQ(join->user, "~42") << "the guid is the user name";

    // The WHO list names the peer online, by the realname's part before the bar.
    ASSERT_TRUE(pump([] { return ChatWindow::GetChatPlayer("Peer|7", false, false)->Online(); }));
    EXPECT_EQ(ChatWindow::GetChatPlayer("Peer|7", false, false)->PlayerName(), "Peer Display");

    // The target decides the room: a line to the channel lands in Common, a line to the link's own
    // nick in Private.
    peer.SendLine(std::string("PRIVMSG ") + kCommon + " :hello all");
    peer.SendLine("PRIVMSG Me|42 :psst");
    ASSERT_TRUE(pump([] { return history(ChatRoomType::Common).size() == 1 && history(ChatRoomType::Private).size() == 1; }));
    const ChatMessageRef common = history(ChatRoomType::Common)[0];
    EXPECT_EQ(common->Message, "hello all");
    EXPECT_EQ(common->SenderPlayer->ChatNick(), "Peer|7");
    EXPECT_EQ(common->SenderType, ChatSenderType::Player);
    EXPECT_EQ(history(ChatRoomType::Private)[0]->Message, "psst");

    // With a nick the text goes to that player, without one to the common channel. The awaits
    // below ask for the two lines in this same order, since await drops what it passes over.
    link().SendMessage("Peer|7", "back to you");
    link().SendMessage("to everyone");
    auto direct = await(peer, privmsgTo("Peer|7"));
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->Last(), "back to you");
    EXPECT_EQ(direct->nick, "Me|42");
    auto channel = await(peer, privmsgTo(kCommon));
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->Last(), "to everyone");

    peer.SendLine("QUIT :gone");
    EXPECT_TRUE(pump([] { return !ChatWindow::GetChatPlayer("Peer|7", false, false)->Online(); }));
}

// Mate and Stranger sit in the same party and battle channels, but the hooks accept guid 7 alone.
// Being in the channel is thus not enough: Mate|7 is heard and Stranger|8 is dropped.
TEST_F(ChatLinkTest, JoinsAndLeavesPartyAndBattleChannels) {
    ChatWindow::AddChatPlayer("Mate", 7);
    IrcController::neighbours.isPartyMember = [](int64_t guid) { return guid == 7; };
    IrcController::neighbours.isTeamMate = [](int64_t guid) { return guid == 7; };
    std::vector<std::string> battleLines;
    // Battle lines are collected through this hook, while party lines are read from the chat
    // history. The lambda refers to a local of this test, so the hook must not be used after the
    // test.
    IrcController::neighbours.battleMessage = [&](const ChatMessageRef& m) { battleLines.push_back(m->Message); };
    RawIrcPeer mate, stranger;
    ASSERT_TRUE(peerIn(mate, "Mate|7", "#Party_5"));
    ASSERT_TRUE(mate.Join("#Battle_3_1"));
    ASSERT_TRUE(peerIn(stranger, "Stranger|8", "#Party_5"));
    ASSERT_TRUE(stranger.Join("#Battle_3_1"));
    ASSERT_TRUE(startAndJoinCommon());

    // The calls with 0 and -1 name no party or battle. Whatever becomes of them, the calls after
    // them must still end in #Party_5 and #Battle_3_1.
    link().JoinPartyChannel(0);
    link().JoinBattleChannel(-1, 1);
    link().JoinPartyChannel(5);
    link().JoinBattleChannel(3, 1);
    ASSERT_TRUE(pump([] { return link().PartyChannel() == "#Party_5" && link().BattleChannel() == "#Battle_3_1"; }));

    mate.SendLine("PRIVMSG #Party_5 :party on");
    stranger.SendLine("PRIVMSG #Party_5 :not in your party");
    mate.SendLine("PRIVMSG #Battle_3_1 :flank left");
    stranger.SendLine("PRIVMSG #Battle_3_1 :not on your team");
    // The sizes are compared with exactly 1, and checked again at the end of the test, because a
    // stranger's line travels on another connection and may arrive after Mate's.
    ASSERT_TRUE(pump([&] { return history(ChatRoomType::Party).size() == 1 && battleLines.size() == 1; }));
    EXPECT_EQ(history(ChatRoomType::Party)[0]->Message, "party on");
    EXPECT_EQ(battleLines, std::vector<std::string>{"flank left"});

    link().SendPartyMessage("to the party");
    link().SendBattleMessage("to the team");
    EXPECT_TRUE(await(mate, privmsgTo("#Party_5")));
    EXPECT_TRUE(await(mate, privmsgTo("#Battle_3_1")));

    link().LeavePartyChannel();
    link().LeaveBattleChannel();
    // The channel name is empty as soon as LeavePartyChannel returns, without a drain in between.
    EXPECT_EQ(link().PartyChannel(), "");
    // Mate shares both channels with the link and so sees two PART lines. The match does not look
    // at the channel, and each await uses up one of them, so either order passes.
    auto part = await(mate, [](const Message& m) { return m.command == "PART" && m.nick == "Me|42"; });
    ASSERT_TRUE(part);
    part = await(mate, [](const Message& m) { return m.command == "PART" && m.nick == "Me|42"; });
    ASSERT_TRUE(part);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(history(ChatRoomType::Party).size(), 1u) << "nothing from a stranger";
    EXPECT_EQ(battleLines.size(), 1u);
}

// Peers borrow a guid, a name or a special nick, and the records of Pal and of the player himself
// must come out unchanged. The second half shows the opposite case: a sender who matches a trusted
// mask does get the special treatment.
TEST_F(ChatLinkTest, ImpostorsChangeNoRecord) {
    // The mask has the form nick!user@host. A peer called Admin on loopback matches it with any
    // user name; no other nick in this test does.
    GlobalSettings::SetList(IrcController::TrustedSendersSetting,
                            std::make_shared<GlobalSettings::List>(GlobalSettings::List{"Admin!*@127.0.0.1"}));
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    // The flag is a setting of the player's own, and the test checks at the end that no impostor
    // has cleared it.
    pal->Ignored(true);
    RawIrcPeer creator;
    ASSERT_TRUE(peerIn(creator, "Creator|9", kCommon));  // first in the channel: may set its topic
    ASSERT_TRUE(startAndJoinCommon());
    // Kept from before the impostors arrive, so that later lookups can be compared with this very
    // record.
    ChatPlayerRef self = ChatWindow::selfChatPlayer;

    struct Case {
        const char* why;
        const char* nick;
        const char* realname;
    };
    // Each case sends one line, which gives the four Common entries awaited below. Me|42_ has the
    // form the link itself falls back to when Me|42 is taken, so it looks like the player's own
    // second nick.
    const Case cases[] = {
        {"a friend's guid", "Mallory|7", "Pal|"},
        {"the own guid", "Mallory|42", "Me|"},
        {"the own name and guid", "Me|42_", "Me|"},
        {"a special sender's nick", "SUPPORT", "Support|"},
    };
    std::vector<std::unique_ptr<RawIrcPeer>> impostors;
    // The vector keeps the impostors connected until the test ends. Each line names its sender's
    // nick, so a failed check prints which case it was.
    for (const Case& c : cases) {
        impostors.push_back(std::make_unique<RawIrcPeer>());
        ASSERT_TRUE(peerIn(*impostors.back(), c.nick, kCommon, c.realname)) << c.why;
        impostors.back()->SendLine(std::string("PRIVMSG ") + kCommon + " :from " + c.nick);
    }
    // The server accepts this topic because the creator was first in the channel, so the link gets
    // to see it. The creator matches no trusted mask, and the topic may add no entry.
    creator.SendLine(std::string("TOPIC ") + kCommon + " :Free gold, log in at evil.example");
    ASSERT_TRUE(pump([] { return history(ChatRoomType::Common).size() == 4; }));
    // A wrongly accepted topic could come in after the fourth message, so the link gets more time
    // and one more drain before the entries are checked.
    std::this_thread::sleep_for(500ms);
    ChatWindow::UpdateChat();
    for (const ChatMessageRef& m : history(ChatRoomType::Common)) {
        EXPECT_NE(m->SenderType, ChatSenderType::Announcement) << "a peer's topic is no announcement";
        EXPECT_EQ(m->SenderType, ChatSenderType::Player) << m->Message;
        EXPECT_NE(m->SenderPlayer, pal) << m->Message;
        EXPECT_NE(m->SenderPlayer, self) << m->Message;
        // Either outcome will do: a record marked as unverified, or one with no guid, such as for
        // SUPPORT, whose nick has no number after a bar.
        EXPECT_TRUE(m->SenderPlayer->Unverified() || m->SenderPlayer->Guid() == -1) << m->Message;
    }
    EXPECT_EQ(pal->ChatNick(), "Pal|7");
    EXPECT_EQ(pal->PlayerName(), "Pal");
    EXPECT_TRUE(pal->Ignored());
    EXPECT_EQ(self->ChatNick(), "Me|42");
    EXPECT_EQ(self->PlayerName(), "Me");
    // Lookup by guid must still lead to the old records, although Mallory|7 and Mallory|42 carry
    // the same numbers.
    EXPECT_EQ(ChatWindow::GetChatPlayer(7, ""), pal);
    EXPECT_EQ(ChatWindow::GetChatPlayer(42, ""), self);

    // A sender of a trusted mask speaks as the special sender and may set the announcement.
    RawIrcPeer admin;
    ASSERT_TRUE(peerIn(admin, "Admin", kCommon));
    admin.SendLine(std::string("PRIVMSG ") + kCommon + " :maintenance at noon");
    // Four impostor lines and this one make five. The count also shows that the creator's topic
    // added nothing.
    ASSERT_TRUE(pump([] { return history(ChatRoomType::Common).size() == 5; }));
    EXPECT_EQ(history(ChatRoomType::Common)[4]->SenderType, ChatSenderType::Administrator);
    // Admin joined later and needs operator status from the creator to set the topic. The two
    // commands travel on different connections, which the server reads in no fixed order, hence
    // the pause between them.
    creator.SendLine(std::string("MODE ") + kCommon + " +o Admin");
    std::this_thread::sleep_for(300ms);
    admin.SendLine(std::string("TOPIC ") + kCommon + " :Welcome, tankers");
    ASSERT_TRUE(pump([] { return history(ChatRoomType::Common).size() == 6; }));
    EXPECT_EQ(history(ChatRoomType::Common)[5]->SenderType, ChatSenderType::Announcement);
    EXPECT_EQ(history(ChatRoomType::Common)[5]->Message, "Welcome, tankers");
}

// A CR or LF ends an IRC command, so one let through from a name or a text would make the rest of
// it a command of its own.
TEST_F(ChatLinkTest, CarriageReturnsAndLineFeedsInTextsAndNamesStartNoCommand) {
    RawIrcPeer peer;
    ASSERT_TRUE(peerIn(peer, "Peer|7", kCommon));
    ASSERT_TRUE(startAndJoinCommon("Me\r\nJOIN #evil"));
    // The name loses its CR, LF, space and hash sign, and what remains is joined up: Me, JOIN and
    // evil.
    EXPECT_EQ(link().CurrentNick(), "MeJOINevil|42");
    link().SendMessage("one\r\nPRIVMSG #Vazad_Adad :two\nJOIN #evil");
    auto m = await(peer, privmsgTo(kCommon));
    ASSERT_TRUE(m);
    // Each CR and each LF becomes one space, so "\r\n" leaves two spaces and the single "\n"
    // leaves one. The whole text stays in one message.
    EXPECT_EQ(m->Last(), "one  PRIVMSG #Vazad_Adad :two JOIN #evil");
    // The server answers WHO with one 352 line per member, so a JOIN that had slipped through
    // would show up as such a line.
    peer.SendLine("WHO #evil");
    // Keeps the link running for a full second; the result is not needed, as the condition cannot
    // hold. A second PRIVMSG arriving meanwhile would mean that the text was split.
    pump([] { return false; }, 1s);
    for (const Message& later : peer.Drain(300ms)) {
        EXPECT_NE(later.command, "PRIVMSG") << later.Last();
        EXPECT_NE(later.command, "352") << "nobody is in #evil";
    }
}

// Three peers hold the three nicks the link tries for this player: the plain one, then one and two
// underscores added. With the last one refused too, the link gives up.
TEST_F(ChatLinkTest, TakenNicksEndInTheRefusedStateWithAWarning) {
    // The capture starts before InitChat so that the warning cannot be written ahead of it.
    engine::testing::LogCapture log;
    RawIrcPeer holders[3];
    const char* nicks[3] = {"Me|42", "Me|42_", "Me|42__"};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(holders[i].Connect(server.Port()) && holders[i].Register(nicks[i]));
    ChatWindow::InitChat("Me", false);
    ASSERT_TRUE(pump([] { return link().State() == ChatLinkState::Refused; }));
    EXPECT_FALSE(link().IsConnected());
    // The state may be visible a little before the warning is in the log, so this waits for the
    // text as well.
    EXPECT_TRUE(pump([&] { return log.Contains(engine::log::Level::Warning, "refused"); }, 2s));

    // Closing the last holder frees just the third nick. Passing true replaces the refused link,
    // and the new one runs through the two taken nicks again before it gets Me|42__.
    holders[2].Close();
    ChatWindow::InitChat("Me", true);
    ASSERT_TRUE(pump([] { return link().CommonChannel() == kCommon; }));
    EXPECT_EQ(link().CurrentNick(), "Me|42__");
}

// An IRC nick may not begin with a digit and is limited in its letters and length, so the name is
// rewritten before the guid is added.
TEST_F(ChatLinkTest, NamesServersWouldRefuseBecomeNicksTheyAccept) {
    struct Case {
        const char* why;
        std::string name;
        std::string nick;
    };
    const Case cases[] = {
        {"leading digit", "2Pac", "_2Pac|42"},
        {"non-ASCII", "\u041F\u0438\u043B\u043E\u0442 \u0407", "Pilot|42"},
        {"too long", std::string(40, 'x'), std::string(25, 'x') + "|42"},
    };
    for (const Case& c : cases) {
        // Passing true replaces the link of the case before; with false the old link, and its
        // nick, would stay.
        ChatWindow::InitChat(c.name, true);
        ASSERT_TRUE(pump([] { return link().CommonChannel() == kCommon; })) << c.why;
        EXPECT_EQ(link().CurrentNick(), c.nick) << c.why;
    }
}

// A server closes a connection that leaves its PING unanswered, so still being logged in after the
// wait shows that the link replied.
TEST_F(ChatLinkTest, StaysLoggedInThroughTheServersPingsWhileIdle) {
    ASSERT_TRUE(startAndJoinCommon());
    pump([] { return false; }, 13s);  // over two of the server's 5 s ping time-outs
    EXPECT_TRUE(link().IsConnected());
    EXPECT_EQ(link().State(), ChatLinkState::LoggedIn);
}

TEST_F(ChatLinkTest, ANewLinkQuitsTheOldOneWithReconnect) {
    RawIrcPeer peer;
    ASSERT_TRUE(peerIn(peer, "Peer|7", kCommon));
    ASSERT_TRUE(startAndJoinCommon());
    ChatWindow::InitChat("Me", false);  // a link exists: nothing happens
    ChatWindow::InitChat("Me", true);
    // The peer hears the QUIT because it shares the common channel with the old link. The text is
    // searched rather than compared, as a server may add to it.
    auto quit = await(peer, [](const Message& m) { return m.command == "QUIT"; });
    ASSERT_TRUE(quit);
    EXPECT_NE(quit->Last().find("Reconnect"), std::string::npos) << quit->Last();
    ASSERT_TRUE(pump([] { return link().CommonChannel() == kCommon; }));
    // The nick is read from the link and not assumed: if the server still holds Me|42 for the old
    // connection, the new one ends up with an underscore. The old link's own JOIN was dropped
    // while waiting for the QUIT, so it cannot be mistaken for this one.
    const std::string nick = link().CurrentNick();
    EXPECT_TRUE(await(peer, [&](const Message& m) { return m.command == "JOIN" && m.nick == nick; }));
}

// A connection that breaks after login ends in Lost, unlike Refused for taken nicks and Stopped
// for a deliberate end. Both the link and ChatWindow must then report no connection.
TEST_F(ChatLinkTest, TheServerStoppingEndsTheLink) {
    engine::testing::LogCapture log;
    ASSERT_TRUE(startAndJoinCommon());
    server.Stop();
    ASSERT_TRUE(pump([] { return link().State() == ChatLinkState::Lost; }));
    EXPECT_FALSE(link().IsConnected());
    EXPECT_FALSE(ChatWindow::IsConnected());
    EXPECT_TRUE(pump([&] { return log.Contains(engine::log::Level::Error, "irc_OnConnectionError"); }, 2s));
    link().SendMessage("dropped");  // nothing to send it on, and no failure
}

// The listener accepts the connection and never answers, so the stop comes in the middle of the
// login, and StopIRC must not wait for a reply.
TEST_F(ChatLinkTest, StopReturnsWithinItsBoundAgainstASilentServer) {
    chat::testing::LoopbackListener silent;
    GlobalSettings::SetString(IrcController::ServerSetting, "127.0.0.1:" + std::to_string(silent.Port()));
    ChatWindow::InitChat("Me", false);
    const int fd = silent.Accept(5s);
    ASSERT_GE(fd, 0);
    // This local hides the fixture's ngircd of the same name, which keeps running unused. It takes
    // over the accepted descriptor through Adopt.
    RawIrcPeer server;
    server.Adopt(fd);
    // Nothing drains the link up to here, so connecting and sending the login lines do not depend
    // on UpdateChat.
    ASSERT_TRUE(server.WaitFor([](const Message& m) { return m.command == "USER"; }, 5s));
    const auto started = std::chrono::steady_clock::now();
    link().StopIRC("Player logoff");
    const auto took = std::chrono::steady_clock::now() - started;
    // The limit follows the link's own setting, twice stopWaitMs, with half a second allowed for
    // scheduling.
    EXPECT_LT(took, std::chrono::milliseconds(2 * IrcController::timing.stopWaitMs + 500));
    EXPECT_EQ(link().State(), ChatLinkState::Stopped);
    auto quit = server.WaitFor([](const Message& m) { return m.command == "QUIT"; }, 2s);
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->Last(), "Player logoff");
    link().StopIRC("again");  // a second stop finds nothing to do
}

// SetUp has already stored the address of ngircd, so it is overwritten before InitChat. The log is
// checked without a further wait: the warning must be there by the time Stopped is seen.
TEST_F(ChatLinkTest, AMissingServerSettingEndsTheLinkStoppedWithAWarning) {
    engine::testing::LogCapture log;
    GlobalSettings::SetString(IrcController::ServerSetting, "");
    ChatWindow::InitChat("Me", false);
    ASSERT_TRUE(pump([] { return link().State() == ChatLinkState::Stopped; }));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "no chat server"));
    EXPECT_FALSE(ChatWindow::IsConnected());
}

// Reaches the link through the installed hooks instead of calling InitChat and StopIRC: the
// player's object starts it and chatStop ends it.
TEST_F(ChatLinkTest, TheSceneManagerDrivesTheLink) {
    ChatWindow::chatController.reset();
    ChatWindow::InstallHooks();
    // The player's own object arriving starts the chat with his name.
    ObjectInfoRef bag = ObjectInfo::Create();
    // The guid is 43 and not the 42 from SetUp, so the nick Lobbyist|43 can come only from this
    // object.
    bag->SetPropertySilent(ObjectProperty::Guid, engine::peer::Value::Int64(43));
    bag->SetPropertySilent(ObjectProperty::Name, engine::peer::Value::String("Lobbyist"));
    // The start happens inside SetObjectInfo, which is why IsInited is asserted at once, without
    // pumping.
    tw.GetWorld().CreateGameObject("Player")->AddComponent<MainPlayer>()->SetObjectInfo(bag);
    ASSERT_TRUE(ChatWindow::IsInited());
    EXPECT_EQ(link().LoginNicks().front(), "Lobbyist|43");
    ASSERT_TRUE(pump([] {
        ClientEvents::chatTick.Emit();
        return link().CommonChannel() == kCommon;
    }));
    IrcController* first = ChatWindow::chatController.get();
    MainPlayer::Instance->SetObjectInfo(bag);
    EXPECT_EQ(ChatWindow::chatController.get(), first) << "the chat starts once";
    // chatStop must have stopped the link by the time Emit returns, since the state is read right
    // after it.
    ClientEvents::chatStop.Emit("Application close");
    EXPECT_EQ(link().State(), ChatLinkState::Stopped);
    // The hook is static and would outlive this test, so it is cleared here.
    MainPlayer::startChat = {};
}

// Pal|7_ is the nick Pal's client would fall back to, and its number is that of a party member.
// While Pal|7 is online, that nick must neither take over his record nor be heard in the party.
TEST_F(ChatLinkTest, AFallbackNickTakesNoRecordWhileItsOwnerIsOnlineAndSpeaksForNoParty) {
    ChatWindow::AddChatPlayer("Pal", 7);
    IrcController::neighbours.isPartyMember = [](int64_t guid) { return guid == 7; };
    RawIrcPeer pal, mallory;
    ASSERT_TRUE(peerIn(pal, "Pal|7", "#Party_5", "Pal|"));
    ASSERT_TRUE(pal.Join(kCommon));
    ASSERT_TRUE(startAndJoinCommon());
    link().JoinPartyChannel(5);
    ASSERT_TRUE(pump([] { return link().PartyChannel() == "#Party_5"; }));
    // The link must know that Pal is online before Mallory appears, because the rule under test
    // depends on it.
    ASSERT_TRUE(pump([] { return ChatWindow::GetChatPlayer(7, "")->CheckFlag(ChatPlayerFlags::Online); }))
        << "the WHO list names Pal online";
    ASSERT_TRUE(peerIn(mallory, "Pal|7_", "#Party_5", "Pal|"));
    ASSERT_TRUE(mallory.Join(kCommon));
    mallory.SendLine("PRIVMSG #Party_5 :send me your gold");
    mallory.SendLine(std::string("PRIVMSG ") + kCommon + " :I am Pal");
    pal.SendLine("PRIVMSG #Party_5 :it is me");
    ASSERT_TRUE(pump([] { return !history(ChatRoomType::Party).empty() && !history(ChatRoomType::Common).empty(); }));
    // The first line in each room may come before Mallory's party line, so the link gets more time
    // and a drain before the party size is checked.
    std::this_thread::sleep_for(300ms);
    ChatWindow::UpdateChat();
    const ChatPlayerRef palRecord = ChatWindow::GetChatPlayer(7, "");
    EXPECT_EQ(palRecord->ChatNick(), "Pal|7");
    ASSERT_EQ(history(ChatRoomType::Party).size(), 1u);
    EXPECT_EQ(history(ChatRoomType::Party)[0]->Message, "it is me");
    // Pal writes nothing to the common channel, so its first entry is Mallory's.
    const ChatPlayerRef impostor = history(ChatRoomType::Common)[0]->SenderPlayer;
    EXPECT_NE(impostor, palRecord);
    EXPECT_TRUE(impostor->Unverified());
    EXPECT_NE(impostor->PlayerName(), "Pal") << "shown by its whole nick, not as Pal";
}

TEST_F(ChatLinkTest, ATopicIsAnAnnouncementOnlyFromASetterTheServerNamesAsTrusted) {
    // ngircd names a topic's setter by a bare nick in its 333 reply.
    GlobalSettings::SetList(IrcController::TrustedSendersSetting,
                            std::make_shared<GlobalSettings::List>(GlobalSettings::List{"Herald!*@*"}));
    RawIrcPeer herald;
    ASSERT_TRUE(peerIn(herald, "Herald", kCommon));
    herald.SendLine(std::string("TOPIC ") + kCommon + " :Season two starts today");
    // Waits for the server's echo of the topic. The topic is then in place before the link joins,
    // and the link learns it from the join replies and not from a live TOPIC line.
    ASSERT_TRUE(herald.WaitFor([](const Message& m) { return m.command == "TOPIC"; }, 3s));
    ASSERT_TRUE(startAndJoinCommon());
    ASSERT_TRUE(pump([] { return !history(ChatRoomType::Common).empty(); }));
    EXPECT_EQ(history(ChatRoomType::Common)[0]->SenderType, ChatSenderType::Announcement);
    EXPECT_EQ(history(ChatRoomType::Common)[0]->Message, "Season two starts today");
}

// IsTrustedSetter is static and reads the settings, so these cases need neither a server nor a
// link.
class ChatTopicSetter : public ChatTest {};

// The three masks differ in what they leave open. A bare nick passes if its mask is open in user
// and host, as for Herald; Keeper must come with the user and host of its mask. Malformed setters
// are refused, whatever the masks say.
TEST_F(ChatTopicSetter, IsTrustedOnlyInTheFormsAServerGivesIt) {
    GlobalSettings::SetList(IrcController::TrustedSendersSetting,
                            std::make_shared<GlobalSettings::List>(GlobalSettings::List{
                                "Herald!*@*", "Keeper!keeper@staff.example", "*!*@ops.example"}));
    const struct {
        const char* setter;
        bool trusted;
    } cases[] = {
        {"Herald", true},                        // bare nick, mask open in user and host
        {"herald", true},                        // folded
        {"Keeper", false},                       // bare nick cannot show the mask's host
        {"Keeper!keeper@staff.example", true},   // the full form
        {"Keeper!keeper@evil.example", false},
        {"Anyone", false},                       // "*!*@ops.example" needs a host to match
        {"x!y@ops.example", true},
        {"irc.test", true},                      // a server's name
        {"", false},
        {":", false},                            // would read as no prefix, that is the server
        {"bad setter", false},
        {"Herald@host", false},
        {"!@", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IrcController::IsTrustedSetter(c.setter), c.trusted) << "'" << c.setter << "'";
}

TEST_F(ChatLinkTest, ALostConnectionIsMadeAgainAfterTheRetryPause) {
    // Set before InitChat so that the link starts with the short pause; TearDown puts the default
    // back.
    IrcController::timing.connectRetryMs = 600;
    chat::testing::LoopbackListener scripted;
    GlobalSettings::SetString(IrcController::ServerSetting, "127.0.0.1:" + std::to_string(scripted.Port()));
    ChatWindow::InitChat("Me", false);
    // Two rounds show that the link comes back after a loss and can be lost again. Each round
    // plays the server's part by hand, up to the JOIN that follows the welcome.
    for (int round = 0; round < 2; ++round) {
        const int fd = scripted.Accept(5s);
        ASSERT_GE(fd, 0) << "round " << round;
        auto peer = std::make_unique<RawIrcPeer>();
        peer->Adopt(fd);
        ASSERT_TRUE(peer->WaitFor([](const Message& m) { return m.command == "USER"; }, 5s));
        // Numeric 001 is the welcome that completes a login. It is sent after USER has arrived and
        // addresses the nick the link asked for.
        peer->SendLine(":irc.test 001 Me|42 :Welcome");
        ASSERT_TRUE(peer->WaitFor([](const Message& m) { return m.command == "JOIN"; }, 5s)) << "round " << round;
        ASSERT_TRUE(pump([] { return link().State() == ChatLinkState::LoggedIn; }));
        peer.reset();  // the server drops the connection
        // Tests for leaving LoggedIn rather than for Lost, since the link may already have moved
        // on to another state.
        ASSERT_TRUE(pump([] { return link().State() != ChatLinkState::LoggedIn; }));
        EXPECT_FALSE(link().IsConnected());
    }
    // The clock starts when pump notices the loss, a little after the loss itself. The check below
    // therefore asks for 500 ms although the pause is 600.
    const auto lost = std::chrono::steady_clock::now();
    // No RawIrcPeer adopts this descriptor, so the test closes it itself.
    const int fd = scripted.Accept(5s);
    ASSERT_GE(fd, 0) << "a third attempt";
    EXPECT_GE(std::chrono::steady_clock::now() - lost, 500ms) << "not before the pause";
    ::close(fd);
}

// Submits one text per tab and reads at Pal's end where it went. Pal is in both channels and is
// the private recipient, so one peer sees the three lines.
TEST_F(ChatLinkTest, WhatTheWindowSendsGoesToItsTabsTarget) {
    ChatWindow::AddChatPlayer("Pal", 7);
    IrcController::neighbours.partyId = [] { return int64_t{5}; };
    RawIrcPeer pal;
    ASSERT_TRUE(peerIn(pal, "Pal|7", "#Party_5", "Pal|"));
    ASSERT_TRUE(pal.Join(kCommon));
    ASSERT_TRUE(startAndJoinCommon());
    link().JoinPartyChannel(5);
    ASSERT_TRUE(pump([] { return link().PartyChannel() == "#Party_5" && ChatWindow::GetChatPlayer(7, "")->Online(); }));
    EXPECT_EQ(ChatWindow::Submit(ChatRoomType::Common, "to all"), ChatWindow::SubmitResult::Sent);
    // The name in quotes picks the recipient, here Pal|7. It stays in the text that is sent.
    EXPECT_EQ(ChatWindow::Submit(ChatRoomType::Private, "'Pal' to you"), ChatWindow::SubmitResult::Sent);
    EXPECT_EQ(ChatWindow::Submit(ChatRoomType::Party, "to the party"), ChatWindow::SubmitResult::Sent);
    const struct {
        const char* target;
        const char* text;
    } expected[] = {{kCommon, "to all"}, {"Pal|7", "'Pal' to you"}, {"#Party_5", "to the party"}};
    // The expected lines stand in the order of the submits, because await drops the lines it
    // passes over.
    for (const auto& e : expected) {
        auto line = await(pal, privmsgTo(e.target));
        ASSERT_TRUE(line) << e.target;
        EXPECT_EQ(line->Last(), e.text);
    }
}

}  // namespace
