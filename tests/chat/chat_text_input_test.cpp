// Typing any language into the lobby chat: the input method's composition shows in the field at
// the caret without becoming the text until it is committed, and the clipboard copies and
// pastes through the window's own clipboard.
#include "engine/ui/Label.h"
#include "engine/ui/TextInput.h"
#include "tests/chat/ChatLobbyScreen.h"

namespace {

using chat::testing::ChatLobbyScreen;
using engine::KeyCode;

class ChatTextInput : public ChatLobbyScreen {
protected:
    engine::ui::TextInput* input() const { return ChatWindow::Instance->Input(); }
    std::string shown() const { return input()->GetLabel()->Text(); }
    void chord(KeyCode key) {
        player->KeyDown(KeyCode::LeftControl);
        player->PressKey(key);
        player->KeyUp(KeyCode::LeftControl);
        player->RunFrames(1);
    }
};

TEST_F(ChatTextInput, AComposedTextShowsAtTheCaretAndCountsOnlyOnceCommitted) {
    ASSERT_TRUE(player->Click(part("ChatInput")));
    player->Type("ab");
    player->PressKey(KeyCode::LeftArrow);
    player->RunFrames(1);
    ASSERT_EQ(input()->CaretPosition(), 1);
    // The method composes in steps; each step replaces the last.
    player->Compose("に");
    EXPECT_EQ(shown(), "aにb");
    player->Compose("にほん");
    EXPECT_EQ(shown(), "aにほんb");
    EXPECT_EQ(input()->Value(), "ab") << "not the text yet";
    player->Commit("日本");
    EXPECT_EQ(input()->Value(), "a日本b");
    EXPECT_EQ(shown(), "a日本b");
    EXPECT_EQ(input()->CaretPosition(), 3);
    // An abandoned composition leaves the text as it was.
    player->Compose("ご");
    EXPECT_EQ(shown(), "a日本ごb");
    player->Compose("");
    EXPECT_EQ(shown(), "a日本b");
    EXPECT_EQ(input()->Value(), "a日本b");
    // Return sends what was committed.
    player->PressKey(KeyCode::Return);
    player->RunFrames(2);
    const auto common = ChatWindow::chatHistory[0].ToArray();
    ASSERT_FALSE(common.empty());
    EXPECT_EQ(common.back()->Message, "a日本b");
}

TEST_F(ChatTextInput, CopiedTextPastesBackThroughTheClipboard) {
    ASSERT_TRUE(player->Click(part("ChatInput")));
    player->Type("Привет");
    chord(KeyCode::A);
    chord(KeyCode::C);
    player->PressKey(KeyCode::End);
    player->RunFrames(1);
    player->Type(" ");
    chord(KeyCode::V);
    EXPECT_EQ(input()->Value(), "Привет Привет");
}

}  // namespace
