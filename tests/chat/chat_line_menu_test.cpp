// The players' menu of the lobby chat's lines and the addressing double click, played through
// real input: the items by room and sender kind, the ignore item's confirmation, the profile item,
// and what a double click writes into the input.
#include "chat/ChatSettingsWindow.h"
#include "engine/ui/TextInput.h"
#include "profile/PlayerProfileWindow.h"
#include "tests/chat/ChatLobbyScreen.h"

namespace {

using chat::testing::ChatLobbyScreen;
using Items = std::vector<std::pair<std::string, bool>>;

// Menus are opened by real clicks on a line's object and read back as pairs of item name and
// enabled flag. A click opens the menu and a second one on the same line closes it, so the helper
// leaves none open for the next case.
class ChatLineMenu : public ChatLobbyScreen {
protected:
    // Clicks the newest line of the room and reads the menu it opened.
    Items MenuOfNewest(ChatRoomType room) {
        tw->RunFrames(3);
        ChatMessageLine* line = Newest(room);
        // Expectations are used here because GoogleTest's ASSERT macros need a function returning
        // void; the null case therefore returns an empty list by hand.
        EXPECT_NE(line, nullptr);
        if (!line) return {};
        EXPECT_TRUE(player->Click(line->GetGameObject()));
        EXPECT_TRUE(tw->RunUntil([this] { return MenuReady(); }, 60));
        Items items = MenuItems();
        // A second click on the line closes it.
        EXPECT_TRUE(player->Click(line->GetGameObject()));
        EXPECT_TRUE(tw->RunUntil([this] { return !MenuShown(); }, 60));
        return items;
    }
    std::string Input() const { return ChatWindow::Instance->Input()->Value(); }
};

// The lists are compared as whole vectors, so a missing item, a changed order or a wrong enabled
// flag fails the case.
TEST_F(ChatLineMenu, ItemsFollowTheRoomTheSenderAndThePlayersState) {
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    pal->Online(true);
    ChatPlayerRef gone = ChatWindow::AddChatPlayer("Gone", 8);
    gone->Online(false);
    // The support sender is taken from a message built with the Support kind, not registered by
    // name and guid like the other two.
    ChatPlayerRef support = ChatMessage::FromNick(ChatSenderType::Support, "SUPPORT", "x")->SenderPlayer;
    support->Online(true);
    struct Case {
        const char* what;
        ChatRoomType room;
        ChatSenderType kind;
        ChatPlayerRef sender;
        Items items;
    };
    // The offline player keeps both writing items, but disabled, and loses the party, friend and
    // profile ones. Support can never be put on the ignore list, and the Private room drops
    // FriendMenu_WriteMsg for everyone.
    const Case cases[] = {
        {"an online player in Common", ChatRoomType::Common, ChatSenderType::Player, pal,
         {{"ChatMenu_AddToIgnore", true}, {"ChatMenu_WritePrivateMsg", true}, {"FriendMenu_WriteMsg", true},
          {"FriendMenu_InviteParty", true}, {"FriendMenu_AddFriend", true}, {"Menu_Profile", true}}},
        {"an offline player in Common: no id, nothing to invite", ChatRoomType::Common, ChatSenderType::Player, gone,
         {{"ChatMenu_AddToIgnore", true}, {"ChatMenu_WritePrivateMsg", false}, {"FriendMenu_WriteMsg", false}}},
        {"support in Common", ChatRoomType::Common, ChatSenderType::Support, support,
         {{"ChatMenu_WritePrivateMsg", true}, {"FriendMenu_WriteMsg", true}}},
        {"an online player in Private", ChatRoomType::Private, ChatSenderType::Player, pal,
         {{"ChatMenu_AddToIgnore", true}, {"ChatMenu_WritePrivateMsg", true}, {"FriendMenu_InviteParty", true},
          {"FriendMenu_AddFriend", true}, {"Menu_Profile", true}}},
        {"support in Private", ChatRoomType::Private, ChatSenderType::Support, support, {{"ChatMenu_WritePrivateMsg", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenRoom(c.room);
        ChatWindow::AddMessage(c.room, c.kind, c.sender, "hello", true);
        EXPECT_EQ(MenuOfNewest(c.room), c.items);
    }

    // A party invitation's line offers no second invitation; an ignored player is offered back.
    OpenRoom(ChatRoomType::Party);
    // Guid 7 is Pal, already registered and online, so his invitation's menu has the usual items,
    // with the party one disabled rather than left out.
    FriendsPartyPanel::OnPartyNotification(1, 7, engine::peer::Value::MakeRow({engine::peer::Value::String("Pal")}));
    EXPECT_EQ(MenuOfNewest(ChatRoomType::Party),
              (Items{{"ChatMenu_AddToIgnore", true}, {"ChatMenu_WritePrivateMsg", true}, {"FriendMenu_InviteParty", false},
                     {"FriendMenu_AddFriend", true}, {"Menu_Profile", true}}));
    // The own line and an announcement open no menu.
    OpenRoom(ChatRoomType::Common);
    ChatWindow::AddMessage(ChatRoomType::Common, ChatSenderType::SelfPlayer, ChatWindow::selfChatPlayer, "mine", true);
    tw->RunFrames(3);
    ASSERT_TRUE(player->Click(Newest(ChatRoomType::Common)->GetGameObject()));
    // Gives a menu time to appear, so that its absence means something.
    tw->RunFrames(10);
    EXPECT_FALSE(MenuShown());
}

// Walks through the sequence twice, first cancelled and then confirmed. Confirming leads to three
// results: the player is ignored, his open party invitation is refused and a second dialog reports
// it.
TEST_F(ChatLineMenu, IgnoringFromTheMenuAsksFirstThenSilencesAndRefusesHisInvitation) {
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    pal->Online(true);
    OpenRoom(ChatRoomType::Party);
    // The invitation must be open before he is ignored, since its refusal is one of the effects
    // checked.
    FriendsPartyPanel::OnPartyNotification(1, 7, engine::peer::Value::MakeRow({engine::peer::Value::String("Pal")}));
    tw->RunFrames(3);
    ChatMessageLine* invitation = Newest(ChatRoomType::Party);
    ASSERT_TRUE(player->Click(invitation->GetGameObject()));
    ASSERT_TRUE(tw->RunUntil([this] { return MenuReady(); }, 60));
    ASSERT_TRUE(player->Click(Helper::FindChild(Menu()->GetGameObject(), "ChatMenu_AddToIgnore")));
    // The question first: "no" changes nothing.
    ASSERT_TRUE(tw->RunUntil([this] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }, 120));
    ASSERT_TRUE(player->Click(Helper::FindChild(Dialog()->GetGameObject(), "CancelBtn")));
    // The question has to be gone before the line is clicked again, so that the second round meets
    // a new dialog.
    ASSERT_TRUE(RunUntilHidden(Dialog()));
    EXPECT_FALSE(pal->Ignored());
    EXPECT_TRUE(server.Of(134, 5).empty());

    ASSERT_TRUE(player->Click(invitation->GetGameObject()));
    ASSERT_TRUE(tw->RunUntil([this] { return MenuReady(); }, 60));
    ASSERT_TRUE(player->Click(Helper::FindChild(Menu()->GetGameObject(), "ChatMenu_AddToIgnore")));
    ASSERT_TRUE(tw->RunUntil([this] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }, 120));
    ASSERT_TRUE(player->Click(Helper::FindChild(Dialog()->GetGameObject(), "OkBtn")));
    // Polled over several frames, as the flag need not be set in the frame of the click.
    ASSERT_TRUE(tw->RunUntil([&] { return pal->Ignored(); }, 120)) << "ignored once the question is answered";
    EXPECT_EQ(ChatSettingsWindow::IgnoredPlayersList().size(), 1u);
    // Exactly one answer in the whole test: the cancelled round sent none and the confirmed one
    // sent a single refusal.
    ASSERT_EQ(server.Of(134, 5).size(), 1u) << "his open invitation is refused";
    EXPECT_FALSE(*server.Of(134, 5)[0].param.AsBool());
    EXPECT_FALSE(Enabled(invitation, 0));
    // The confirmation that he is ignored follows.
    ASSERT_TRUE(tw->RunUntil([this] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }, 120));
    ASSERT_TRUE(player->Click(Helper::FindChild(Dialog()->GetGameObject(), "OkBtn")));
    ASSERT_TRUE(RunUntilHidden(Dialog()));
    FriendsPartyPanel::unlock();
    // The list outlives the test; the next ones hear Pal again.
    ChatSettingsWindow::RemovePlayerFromIgnore(pal);
}

// The sender's name is written in quotes with a space after it, ready for the text. The room
// decides the tab: Common stays at 0, a Party sender who is no member moves the player to Private
// at 2, and an offline sender in Private changes nothing.
TEST_F(ChatLineMenu, ADoubleClickAddressesTheSenderByRoom) {
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    pal->Online(true);
    ChatPlayerRef gone = ChatWindow::AddChatPlayer("Gone", 8);
    gone->Online(false);
    struct Case {
        const char* what;
        ChatRoomType room;
        ChatPlayerRef sender;
        int tabAfter;
        std::string input;
    };
    const Case cases[] = {
        {"Common: the current room, also for an offline player", ChatRoomType::Common, gone, 0, "'Gone' "},
        {"Party, not a member: the Private room", ChatRoomType::Party, pal, 2, "'Pal' "},
        {"Private, offline: nothing", ChatRoomType::Private, gone, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenRoom(c.room);
        // Emptied for each case; otherwise the 'Pal' left by the second case would still be there
        // when the third expects nothing written.
        ChatWindow::Instance->Input()->SetValue("");
        ChatWindow::AddMessage(c.room, ChatSenderType::Player, c.sender, "hello", true);
        tw->RunFrames(3);
        ASSERT_TRUE(player->DoubleClick(engine::testing::InputDriver::PathOf(Newest(c.room)->GetGameObject())));
        tw->RunFrames(4);
        // The first half of a double click is also a plain click, which by itself opens the menu.
        EXPECT_FALSE(MenuShown()) << "the first click's menu is closed again";
        EXPECT_EQ(ChatWindow::curTabIndex, c.tabAfter);
        EXPECT_EQ(Input(), c.input);
    }
}

// The menu's Profile item opens the player's profile window on his answer from the server.
TEST_F(ChatLineMenu, TheProfileItemOpensTheSendersProfile) {
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    pal->Online(true);
    OpenRoom(ChatRoomType::Private);
    ChatWindow::AddMessage(ChatRoomType::Private, ChatSenderType::Player, pal, "hello", true);
    tw->RunFrames(3);
    ASSERT_TRUE(player->Click(Newest(ChatRoomType::Private)->GetGameObject()));
    ASSERT_TRUE(tw->RunUntil([this] { return MenuReady(); }, 60));
    ASSERT_TRUE(player->Click(Helper::FindChild(Menu()->GetGameObject(), "Menu_Profile")));
    ASSERT_TRUE(tw->RunUntil([] { return PlayerProfileWindow::Instance != nullptr; }, 60));
    // The request must be for the line's sender, guid 7, and this is checked before any answer
    // exists.
    EXPECT_EQ(PlayerProfileWindow::Instance->AskedGuid(), 7);
    // The window comes up once the server answers with his profile.
    ProfileInfoRecord his;
    // The answer carries the same guid that was asked for; the record shown at the end is checked
    // against it.
    his.guid = 7;
    his.name = "Pal";
    PlayerProfileWindow::OnProfileInfo(his);
    ASSERT_TRUE(tw->RunUntil([] { return PlayerProfileWindow::Instance->ProcessState() == WindowProcessState::Shown; }, 120));
    // Checked before the record is read below, where a null pointer would crash the run instead of
    // failing the test.
    ASSERT_NE(PlayerProfileWindow::Instance->ShownRecord(), nullptr);
    EXPECT_EQ(PlayerProfileWindow::Instance->ShownRecord()->guid, 7);
}

}  // namespace
