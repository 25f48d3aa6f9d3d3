// Sending from the lobby chat window: the addressing rules decide what is refused, and what is
// sent is posted to the tab's room as the own line with its addressee.
#include <gtest/gtest.h>

#include "chat/ChatWindow.h"
#include "chat/IrcController.h"
#include "tests/chat/ChatTestSupport.h"

namespace {

using chat::testing::ChatTest;
using Result = ChatWindow::SubmitResult;

// Feeds input lines to ChatWindow::Submit and checks both its verdict and what arrives in the
// room's history. The set-up gives each test the same players: the own one with guid 42, Pal, who
// is online, and Away, who is added but not set online.
class ChatSubmitTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        SetOwnGuid(42);
        SceneManager::gameMode = GameMode::Lobby;
        ChatWindow::InitChatPlayersList("Me");
        ChatWindow::AddChatPlayer("Pal", 7)->Online(true);
        ChatWindow::AddChatPlayer("Away", 8);
    }
    void TearDown() override {
        // These callbacks are static and would outlive the test, so a later one would find the
        // party id set here.
        IrcController::neighbours = {};
        ChatTest::TearDown();
    }
    static size_t size(ChatRoomType room) { return ChatWindow::chatHistory[static_cast<size_t>(room)].Size(); }
};

TEST_F(ChatSubmitTest, TheAddressingRulesDecideWhatIsSent) {
    // The tab, the party id and the quoted nick at the start of the input decide a case. Empty
    // quotes count as no addressee, and a nick followed only by a blank gives OnlyAddressee. In
    // Common and Party a nick is optional, but a given one still has to be online.
    const struct {
        ChatRoomType tab;
        int64_t party;
        const char* input;
        Result result;
    } cases[] = {
        {ChatRoomType::Common, 0, "   ", Result::Nothing},
        {ChatRoomType::Common, 0, "hello all", Result::Sent},
        {ChatRoomType::Private, 0, "hello", Result::NoAddressee},
        {ChatRoomType::Private, 0, "''hello", Result::NoAddressee},
        {ChatRoomType::Private, 0, "'Pal' ", Result::OnlyAddressee},
        {ChatRoomType::Private, 0, "'Pal' psst", Result::Sent},
        {ChatRoomType::Private, 0, "'Nobody' psst", Result::WrongAddressee},
        {ChatRoomType::Private, 0, "'Away' psst", Result::AddresseeOffline},
        {ChatRoomType::Common, 0, "'Away' hi", Result::AddresseeOffline},
        {ChatRoomType::Common, 0, "'Nobody' hi", Result::WrongAddressee},
        {ChatRoomType::Party, 0, "go", Result::NoParty},
        {ChatRoomType::Party, 5, "'Away' go", Result::AddresseeOffline},
        {ChatRoomType::Party, 5, "go", Result::Sent},
    };
    for (const auto& c : cases) {
        IrcController::neighbours.partyId = [p = c.party] { return p; };
        // The histories grow over the table, so each case is compared with the size just before
        // it: Sent adds exactly one line, any other result none.
        const size_t before = size(c.tab);
        EXPECT_EQ(ChatWindow::Submit(c.tab, c.input), c.result) << c.input;
        EXPECT_EQ(size(c.tab), before + (c.result == Result::Sent ? 1 : 0)) << c.input;
    }
}

TEST_F(ChatSubmitTest, TheOwnLineLinksItsAddressee) {
    ASSERT_EQ(ChatWindow::Submit(ChatRoomType::Private, "  'Pal' meet at the bridge  "), Result::Sent);
    // Index 2 is the Private room, and the newest message is at the end.
    const ChatMessageRef line = ChatWindow::chatHistory[2].ToArray().back();
    // The blanks around the input are cut off, but the quoted nick stays in the message.
    EXPECT_EQ(line->Message, "'Pal' meet at the bridge");
    EXPECT_EQ(line->SenderType, ChatSenderType::SelfPlayer);
    EXPECT_EQ(line->SenderPlayer, ChatWindow::selfChatPlayer);
    EXPECT_EQ(line->LinkedPlayer, ChatWindow::GetChatPlayer(7, ""));
    ASSERT_EQ(ChatWindow::Submit(ChatRoomType::Common, "no one in particular"), Result::Sent);
    EXPECT_EQ(ChatWindow::chatHistory[0].ToArray().back()->LinkedPlayer, ChatWindow::selfChatPlayer)
        << "without addressee the line is the sender's";
}

}  // namespace
