// Two players on a real chat server (ngircd on loopback): the player in the lobby, played through
// real input in a 1280x720 window with the chat link connected, and a second player on a raw IRC
// connection. Each side's common, private and party lines reach the other: the lobby window
// shows the other's lines in their rooms, and what the player types and sends with Return
// reaches the other's connection in the right channel.
#include <deque>

#include "chat/IrcController.h"
#include "engine/ui/Markup.h"
#include "engine/ui/TextInput.h"
#include "tests/chat/ChatLobbyScreen.h"
#include "tests/fixtures/NgircdServer.h"

namespace {

using namespace std::chrono_literals;
using chat::testing::ChatLobbyScreen;
using chat::testing::NgircdServer;
using chat::testing::RawIrcPeer;
using engine::irc::Message;

class TwoPlayersChat : public ChatLobbyScreen {
protected:
    void SetUp() override {
        ChatLobbyScreen::SetUp();
        if (HasFatalFailure()) return;
        if (!ngircd.Start()) GTEST_SKIP() << ngircd.Error();
        GlobalSettings::SetString(IrcController::ServerSetting, ngircd.Address());
        installed = IrcController::neighbours;
        // The game server put Pal in the player's party.
        IrcController::neighbours.partyId = [] { return int64_t{5}; };
        IrcController::neighbours.isInParty = [] { return true; };
        IrcController::neighbours.isPartyMember = [](int64_t guid) { return guid == 7; };
    }
    void TearDown() override {
        if (ChatWindow::chatController) ChatWindow::chatController->StopIRC("test over");
        ChatWindow::chatController.reset();
        IrcController::neighbours = installed;
        ChatLobbyScreen::TearDown();
    }

    // Frames run, and the link is drained as the scene's chat tick does, until the condition holds.
    // The other player's connection is read on every frame as well (his lines are kept for
    // heard()), and the limit is real time, not frames: a still frame costs next to nothing, so a
    // frame count is over too soon for a loaded machine.
    bool frames(const std::function<bool()>& condition, std::chrono::milliseconds most = 30s) {
        return tw->RunUntilRealTime(
            [&] {
                ChatWindow::UpdateChat();
                while (auto m = pal.Next(0ms)) palLines.push_back(std::move(*m));
                return condition();
            },
            most, 5ms);
    }
    // Frames run until a line of his matches; the lines before it are passed over.
    std::optional<Message> heard(const std::function<bool(const Message&)>& match) {
        std::optional<Message> found;
        frames([&] {
            while (!found && !palLines.empty()) {
                if (match(palLines.front())) found = palLines.front();
                palLines.pop_front();
            }
            return found.has_value();
        });
        return found;
    }
    static auto privmsgTo(const std::string& target) {
        return [target](const Message& m) { return m.command == "PRIVMSG" && m.Param(0) == target; };
    }
    // The shown text of the room's newest line, without its markup.
    std::string NewestText(ChatRoomType room) {
        OpenRoom(room);
        ChatMessageLine* line = Newest(room);
        return line ? engine::ui::StripMarkup(line->Text()) : std::string();
    }
    void TypeAndReturn(ChatRoomType room, const std::string& text) {
        OpenRoom(room);
        ASSERT_TRUE(player->Click(part("ChatInput")));
        player->Type(text);
        player->PressKey(engine::KeyCode::Return);
        tw->RunFrames(2);
    }

    // The other player answers the server's pings only while a test reads his connection, and a
    // windowed frame under a thread sanitiser on a loaded machine can take a second: typing a
    // line is longer than the shortest ping time-out, after which ngircd drops him.
    NgircdServer ngircd{NgircdServer::Options{.maxNickLength = 31, .pingTimeoutSeconds = 120}};
    RawIrcPeer pal;
    std::deque<Message> palLines;
    IrcController::Neighbours installed;
};

TEST_F(TwoPlayersChat, CommonPrivateAndPartyLinesGoBothWaysAndTheWindowShowsThem) {
    ASSERT_TRUE(pal.Connect(ngircd.Port()) && pal.Register("Pal|7", "Pal|") && pal.Join(IrcController::COMMON_CHANNEL));
    ASSERT_TRUE(pal.Join("#Party_5"));
    ChatWindow::AddChatPlayer("Pal", 7);  // as the friends list names him

    // The chat starts as the lobby's own player arrives, and joins the common and party channels.
    ChatWindow::InitChat(MainPlayer::MainPlayerInfo()->GetStringProperty(ObjectProperty::Name), false);
    ASSERT_TRUE(frames([] { return ChatWindow::chatController->CommonChannel() == IrcController::COMMON_CHANNEL; }));
    ChatWindow::OnJoinParty();
    ASSERT_TRUE(frames([] { return ChatWindow::chatController->PartyChannel() == "#Party_5"; }));
    const std::string ownNick = ChatWindow::chatController->CurrentNick();
    ASSERT_TRUE(frames([] { return ChatWindow::GetChatPlayer("Pal|7", false, false)->Online(); })) << "the WHO list";

    // His lines, one per room.
    const struct {
        ChatRoomType room;
        std::string target, text;
    } his[] = {
        {ChatRoomType::Common, IrcController::COMMON_CHANNEL, "hello all"},
        {ChatRoomType::Private, ownNick, "psst, just you"},
        {ChatRoomType::Party, "#Party_5", "ready when you are"},
    };
    for (const auto& line : his) {
        SCOPED_TRACE(line.text);
        pal.SendLine("PRIVMSG " + line.target + " :" + line.text);
        ASSERT_TRUE(frames([&] { return NewestText(line.room).find(line.text) != std::string::npos; }));
        EXPECT_NE(NewestText(line.room).find("Pal"), std::string::npos) << "under his name";
    }

    // The player's lines, typed into the window.
    const struct {
        ChatRoomType room;
        std::string typed, target, sent;
    } mine[] = {
        {ChatRoomType::Common, "good luck all", IrcController::COMMON_CHANNEL, "good luck all"},
        {ChatRoomType::Private, "'Pal' meet at the hangar", "Pal|7", "meet at the hangar"},
        {ChatRoomType::Party, "on my way", "#Party_5", "on my way"},
    };
    for (const auto& line : mine) {
        SCOPED_TRACE(line.typed);
        TypeAndReturn(line.room, line.typed);
        EXPECT_EQ(ChatWindow::Instance->Input()->Value(), "") << "sent, not refused";
        const std::optional<Message> got = heard(privmsgTo(line.target));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->nick, ownNick);
        EXPECT_NE(got->Last().find(line.sent), std::string::npos) << got->Last();
        EXPECT_NE(NewestText(line.room).find(line.sent), std::string::npos) << "the own line in the room";
    }
}

}  // namespace
