// The lobby chat window drawn over the lobby (offscreen window backend, 1280x720) with lines of
// every sender kind, in its normal place and maximised. HEXTANKS_SCREENSHOT_DIR=DIR keeps the
// pictures there (docs/screenshots/ holds the ones of the repository).
#include <gtest/gtest.h>

#include "chat/ChatWindow.h"
#include "core/Helper.h"
#include "engine/audio/AudioSystem.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Button.h"
#include "friends/FriendsPartyPanel.h"
#include "friends/Invitations.h"
#include "tests/fixtures/ScreenshotCheck.h"
#include "tests/lobby/GuestLobby.h"

namespace {

void postEveryKind() {
    ChatWindow::AddChatPlayer("Pal", 7)->Online(true);
    ChatPlayerRef pal = ChatWindow::GetChatPlayer(7, "");
    ChatPlayerRef scout = ChatWindow::AddChatPlayer("Scout", 123456);
    ChatWindow::OnMessage(ChatRoomType::Common, std::make_shared<ChatMessage>(ChatSenderType::Announcement,
                          ChatMessage::FromNick(ChatSenderType::Announcement, "SERVER", "x", false)->SenderPlayer,
                          "Season two starts today", false));
    ChatWindow::AddMessage(ChatRoomType::Common, ChatSenderType::Player, pal, "anyone for a platoon?", true);
    ChatWindow::AddMessage(ChatRoomType::Common, ChatSenderType::Player, scout, "[ff0000]red[-] text from a player", true);
    ChatWindow::AddMessage(ChatRoomType::Common, ChatSenderType::SelfPlayer, ChatWindow::selfChatPlayer, "'Pal' count me in", true);
    ChatWindow::AddMessage(ChatRoomType::Common, ChatSenderType::Server, nullptr, "The server restarts at 04:00", true);
    ChatWindow::AddMessage(ChatRoomType::Common, ChatSenderType::Support,
                           ChatMessage::FromNick(ChatSenderType::Support, "SUPPORT", "x")->SenderPlayer,
                           "Write to us from the settings", true);
    ChatWindow::AddMessage(ChatRoomType::Common, ChatSenderType::Administrator,
                           ChatMessage::FromNick(ChatSenderType::Administrator, "Admin", "x")->SenderPlayer,
                           "Please keep the chat friendly", true);
    ChatWindow::AddMessage(ChatRoomType::Party, ChatSenderType::NotificationGood, pal, "Pal joined the party", true);
    ChatWindow::AddMessage(ChatRoomType::Private, ChatSenderType::Player, pal, "psst", true);
}

// A new account's lobby drawn offscreen at 1280x720, with the friends floor installed as the
// executable installs it.
class ChatWindowScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
        FriendsPartyPanel::Install();
        ASSERT_TRUE(lobbyshots::EnterLobbyAsNewAccount(scene));
        scene.RunFrames(60);
        ASSERT_TRUE(ChatWindow::Instance);
    }
    lobbyshots::EmulatorProcess process{1280, 720};
    engine::testing::LogCapture log;
    engine::testing::OffscreenScene scene{1280, 720};
    engine::audio::AudioSystem audio{scene.GetWorld()};
};

TEST_F(ChatWindowScreenshot, TheLobbyChatShowsLinesOfEverySenderKind) {
    ASSERT_TRUE(ChatWindow::IsShown());
    postEveryKind();
    scene.RunFrames(30);
    EXPECT_EQ(ChatWindow::Instance->PrintedLines(ChatRoomType::Common), 7u);
    EXPECT_TRUE(screenshot::TakeDrawn(scene, "chat-lobby-1280x720.png", 1280, 720));
    ChatWindow::Instance->OnMaximize(true);
    scene.RunFrames(30);
    EXPECT_TRUE(screenshot::TakeDrawn(scene, "chat-lobby-maximized-1280x720.png", 1280, 720));
    EXPECT_TRUE(screenshot::NothingLogged(log));
}

// A party invitation as the server announces one, with the friends state's own party notice
// and a battle call of the party's leader.
TEST_F(ChatWindowScreenshot, ThePartyRoomShowsAnInvitationWithItsButtonsAndCountdown) {
    ChatWindow::OpenChatRoom(static_cast<int>(ChatRoomType::Party));
    scene.RunFrames(5);
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    pal->Online(true);
    ChatWindow::AddMessage(ChatRoomType::Party, ChatSenderType::Player, pal, "who is up for a round?", true);
    FriendsPartyPanel::OnPartyNotification(1, 7, engine::peer::Value::MakeRow({engine::peer::Value::String("Pal")}));
    scene.RunFrames(30);
    EXPECT_EQ(Invitations::OpenLines(ChatMsgType::PartyRequest), 1u);
    EXPECT_TRUE(screenshot::TakeDrawn(scene, "chat-invitation-1280x720.png", 1280, 720));
    EXPECT_TRUE(screenshot::NothingLogged(log));
}

}  // namespace
