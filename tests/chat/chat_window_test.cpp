// The lobby chat window played through real input in a 1280x720 window, in the lobby reached as
// a new guest against the local emulator (no chat server: lines are posted, nothing is sent).
#include <gtest/gtest.h>

#include "chat/ChatMessageLine.h"
#include "chat/ChatWindow.h"
#include "core/ClientEvents.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextInput.h"
#include "lobby/BlinkingSprite.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using engine::KeyCode;

// Clicks, types and drags in the lobby's chat window and compares what it shows with ChatWindow's
// static state: the histories, the selected tab and the unread flags. History and printed lines
// are separate, as a message can wait in its history before the window prints it, so the tests run
// frames between posting and looking. Room numbers tie the parts together: ChatTab_2, ChatRoom_2,
// history 2 and bit 2 of the flags all belong to Private.
class ChatWindowScreen : public lobbytest::LobbyWorld {
protected:
    void SetUp() override {
        // Set ahead of the base set-up so that the world it makes has this window.
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
        PlayAsNewGuest();
        tw->RunFrames(30);
        ASSERT_TRUE(ChatWindow::Instance);
    }
    engine::GameObject* part(std::string_view name) const {
        return Helper::FindChild(ChatWindow::Instance->GetGameObject(), name);
    }
    static std::vector<ChatMessageRef> history(ChatRoomType room) {
        return ChatWindow::chatHistory[static_cast<size_t>(room)].ToArray();
    }
    // Types into whichever room is selected. The input field must be on screen, so this cannot be
    // used on the notifications tab.
    void typeAndReturn(const std::string& text) {
        ASSERT_TRUE(player->Click(part("ChatInput")));
        player->Type(text);
        player->PressKey(KeyCode::Return);
        tw->RunFrames(2);
    }
    engine::ui::TextInput* input() const { return ChatWindow::Instance->Input(); }
};

TEST_F(ChatWindowScreen, TypingAndReturnPostTheOwnLineAndARefusedOneStaysTyped) {
    ASSERT_TRUE(ChatWindow::IsShown()) << "shown by default";
    typeAndReturn("hello all");
    ASSERT_FALSE(history(ChatRoomType::Common).empty());
    EXPECT_EQ(history(ChatRoomType::Common).back()->Message, "hello all");
    EXPECT_EQ(history(ChatRoomType::Common).back()->SenderType, ChatSenderType::SelfPlayer);
    EXPECT_EQ(input()->Value(), "");
    // The count is compared with the history and not with 1, so other Common lines posted on the
    // way into the lobby do no harm.
    EXPECT_EQ(ChatWindow::Instance->PrintedLines(ChatRoomType::Common), history(ChatRoomType::Common).size());
    EXPECT_NE(ChatWindow::Instance->LastLine()->Text().find("hello all"), std::string::npos) << "the preview";

    ASSERT_TRUE(player->Click(part("ChatTab_2")));
    EXPECT_EQ(ChatWindow::curTabIndex, 2);
    // A private line needs a quoted nick in front, so this one is refused: the history stays
    // empty, the text stays in the field and a dialog opens.
    typeAndReturn("psst");
    EXPECT_TRUE(history(ChatRoomType::Private).empty());
    EXPECT_EQ(input()->Value(), "psst") << "a refused text stays as typed";
    ASSERT_TRUE(tw->RunUntil([this] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }, 120))
        << "the dialog says why";
    ASSERT_TRUE(player->Click(Helper::FindChild(Dialog()->GetGameObject(), "OkBtn")));
    ASSERT_TRUE(RunUntilHidden(Dialog()));

    ASSERT_TRUE(player->Click(part("ChatTab_3")));
    EXPECT_FALSE(part("ChatInput")->ActiveInHierarchy()) << "nothing is typed into the notifications";
}

TEST_F(ChatWindowScreen, HiddenItMarksUnreadRoomsAndTheLobbysButtonOpensTheFirstOfThem) {
    // Keeps each signal in order, so the check further down sees one hide and one show and would
    // notice a repeat.
    std::vector<bool> shown;
    engine::Connection watch = ClientEvents::chatWindowShown.Connect([&](bool on) { shown.push_back(on); });
    ASSERT_TRUE(player->Click(part("HideBtn")));
    EXPECT_FALSE(ChatWindow::IsShown());
    EXPECT_FALSE(part("AnimationContainer")->ActiveInHierarchy());
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    // Private is posted before Party, so opening Party later shows that the room number decides
    // and not the order of arrival.
    ChatWindow::AddMessage(ChatRoomType::Private, ChatSenderType::Player, pal, "psst", true);
    ChatWindow::AddMessage(ChatRoomType::Party, ChatSenderType::Player, pal, "party on", true);
    tw->RunFrames(2);
    auto* blink = Helper::FindChild(Lobby::Instance->LobbyScreen(), "ShowChatWindowBtn")->GetComponent<BlinkingSprite>();
    ASSERT_NE(blink, nullptr);
    EXPECT_TRUE(blink->IsBlinking()) << "the lobby's chat button blinks";

    ASSERT_TRUE(player->Click(Helper::FindChild(Lobby::Instance->LobbyScreen(), "ShowChatWindowBtn")));
    tw->RunFrames(3);
    EXPECT_TRUE(ChatWindow::IsShown());
    EXPECT_EQ(ChatWindow::curTabIndex, static_cast<int>(ChatRoomType::Party)) << "the lowest room with unread lines";
    EXPECT_FALSE(blink->IsBlinking());
    // The two unread rooms are bits 1 and 2, together 2 + 4 = 6. Opening Party clears the 2 and
    // leaves the 4.
    EXPECT_EQ(ChatWindow::blinkingFlags & (1u << 1), 0u);
    EXPECT_NE(ChatWindow::blinkingFlags & (1u << 2), 0u) << "Private is still unread";
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    // The handler writes to the local vector, so it is disconnected before that goes away.
    ClientEvents::chatWindowShown.Disconnect(watch);

    ASSERT_TRUE(player->Click(part("MaximizeChk")));
    EXPECT_TRUE(ChatWindow::IsShownMaximize());
    ASSERT_TRUE(player->Click(part("MaximizeChk")));
    EXPECT_FALSE(ChatWindow::IsShownMaximize());
}

// A line that arrives for a room whose tab is not selected is made under a hidden list: it must
// still carry its text when the player turns to that room.
TEST_F(ChatWindowScreen, ALineForAnotherRoomShowsItsTextWhenItsTabIsSelected) {
    ASSERT_TRUE(ChatWindow::IsShown());
    ASSERT_EQ(ChatWindow::curTabIndex, static_cast<int>(ChatRoomType::Common));
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    ChatWindow::AddMessage(ChatRoomType::Private, ChatSenderType::Player, pal, "psst, just you", true);
    tw->RunFrames(3);
    ASSERT_TRUE(player->Click(part("ChatTab_2")));
    tw->RunFrames(3);
    ASSERT_EQ(ChatWindow::Instance->PrintedLines(ChatRoomType::Private), 1u);
    // The line is read from the Private room's own grid and not from the history, because the text
    // on the label is what matters here.
    engine::GameObject* grid = part("ChatRoom_2")->GetTransform().Find("ScrollView/Grid")->GetGameObject();
    ASSERT_EQ(grid->GetTransform().Children().size(), 1u);
    auto* line = grid->GetTransform().Children().front()->GetGameObject()->GetComponent<ChatMessageLine>();
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line->Text().find("psst, just you"), std::string::npos) << line->Text();
    EXPECT_NE(line->Text().find("Pal"), std::string::npos) << line->Text();
}

TEST_F(ChatWindowScreen, AWaitingHistoryPrintsOneLineThenTenAFrame) {
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    for (int i = 0; i < 25; ++i) {
        // Index 1 is the Party room. Pushing straight into the history goes past AddMessage, so
        // the lines are stored without being posted.
        ChatWindow::chatHistory[1].Push(std::make_shared<ChatMessage>(ChatSenderType::Player, pal, "line " + std::to_string(i)));
    }
    // A new lobby window finds them waiting in the Party history.
    engine::GameObject* root = ChatWindow::Instance->GetGameObject()->GetTransform().Parent()->GetGameObject();
    engine::GameObject* old = ChatWindow::Instance->GetGameObject();
    // The parent was looked up first because the way to it leads through this window. The frame
    // that follows lets the old window go before a new one is created.
    old->GetWorld().Destroy(old);
    tw->RunFrames(1);
    Helper::CreateChild(root, "GUI/Lobby/ChatWindow", false);
    tw->RunFrames(2);
    ASSERT_TRUE(ChatWindow::Instance);
    EXPECT_EQ(ChatWindow::Instance->PendingHistory(ChatRoomType::Party), 25u) << "printed only when its tab is selected";
    ASSERT_TRUE(player->Click(part("ChatTab_1"), 0));
    std::vector<size_t> printed;
    for (int frame = 0; frame < 6; ++frame) {
        // The count is taken before the frame runs, so the first entry is the state right after
        // the click: 1 line. Ten more a frame give 11 and 21, the last 4 make 25, and the
        // remaining frames show that nothing is printed twice.
        printed.push_back(ChatWindow::Instance->PrintedLines(ChatRoomType::Party));
        tw->RunFrames(1);
    }
    EXPECT_EQ(printed, (std::vector<size_t>{1, 11, 21, 25, 25, 25}));
}

TEST_F(ChatWindowScreen, TheListFollowsItsEndUntilThePlayerDragsIt) {
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    // Enough lines to make the list longer than its view, so that there is something to drag.
    for (int i = 0; i < 40; ++i) ChatWindow::AddMessage(ChatRoomType::Common, ChatSenderType::Player, pal, "line " + std::to_string(i), true);
    tw->RunFrames(10);
    EXPECT_TRUE(ChatWindow::Instance->FollowsEnd(ChatRoomType::Common));
    // The newest line is in view: the player drags the list down by it, towards older lines.
    engine::GameObject* grid = part("ChatRoom_0")->GetTransform().Find("ScrollView/Grid")->GetGameObject();
    // Sorting by object name has to put the lines in printing order, oldest first, as the indexes
    // below count on it. at() throws for a line that does not exist. The result is a path and not
    // a pointer because Drag and Locate are given paths.
    auto lineAt = [&](size_t index) {
        std::vector<engine::GameObject*> lines;
        for (engine::Transform* t : grid->GetTransform().Children()) lines.push_back(t->GetGameObject());
        std::sort(lines.begin(), lines.end(), [](auto* a, auto* b) { return a->Name() < b->Name(); });
        return engine::testing::InputDriver::PathOf(lines.at(index));
    };
    // The 40 lines have the indexes 0 to 39, so this is the newest.
    ASSERT_TRUE(player->Drag(lineAt(39), {0.f, -150.f}));
    EXPECT_FALSE(ChatWindow::Instance->FollowsEnd(ChatRoomType::Common)) << "dragged away from the end";
    // A list that pulled itself back to its end would show it within these frames.
    tw->RunFrames(60);
    EXPECT_FALSE(ChatWindow::Instance->FollowsEnd(ChatRoomType::Common)) << "stays where the player left it";
    ChatWindow::AddMessage(ChatRoomType::Common, ChatSenderType::Player, pal, "newer", true);
    tw->RunFrames(5);
    EXPECT_FALSE(ChatWindow::Instance->FollowsEnd(ChatRoomType::Common)) << "a new line does not pull it back";
    std::string visible;
    // There are now 40 + 1 = 41 lines. The condition tests i and then lowers it, so the body
    // starts with index 40 and can go down to 0, and the loop stops at the newest line that Locate
    // finds.
    for (size_t i = 41; i-- > 0 && visible.empty();) {
        if (player->Locate(lineAt(i))) visible = lineAt(i);
    }
    ASSERT_FALSE(visible.empty());
    // 1500 upwards is far more than the 150 the list was dragged down before, so it reaches the
    // end. The result is waited for because the list may still be moving when the drag is over.
    ASSERT_TRUE(player->Drag(visible, {0.f, 1500.f}));
    EXPECT_TRUE(tw->RunUntil([] { return ChatWindow::Instance->FollowsEnd(ChatRoomType::Common); }, 240))
        << "brought back to the end it follows again";
}

}  // namespace
