// The chat's ignore list: its stored entries, adding, removing and removing all, and a sender it
// silences across a restart of the client.
#include "chat/ChatSettingsWindow.h"

#include <gtest/gtest.h>

#include "chat/ChatWindow.h"
#include "core/GlobalSettings.h"
#include "tests/chat/ChatTestSupport.h"

namespace {

using chat::testing::ChatTest;

// The tests share static state: the chat's player registries, the common room's history and the
// stored preferences. restart() empties the first two and leaves the preferences, so whatever is
// still ignored afterwards must have been read back from the stored entries.
class ChatIgnoreListTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        SetOwnGuid(42);
        SceneManager::gameMode = GameMode::Lobby;
    }
    // Returns a copy, and dereferences the result of GetList unchecked, so the key must already
    // have a list when this is called.
    static GlobalSettings::List stored() { return *GlobalSettings::GetList(ChatSettingsWindow::ignoreListKey); }
    static size_t commonSize() { return ChatWindow::chatHistory[0].Size(); }
    // What a new run of the client starts with: its preferences, none of the registries.
    static void restart() {
        ChatWindow::chatPlayers.clear();
        ChatWindow::chatGuid2Players.clear();
        ChatWindow::chatName2Players.clear();
        ChatWindow::chatHistory[0].Clear();
        ChatWindow::InitChatPlayersList("Me");
    }
};

TEST_F(ChatIgnoreListTest, StoresOneEntryPerPlayerInItsThreeForms) {
    ChatWindow::InitChatPlayersList("Me");
    ChatPlayerRef pilot = ChatWindow::AddChatPlayer("Pilot", 4711);
    pilot->PlayerName("Пилот");
    ChatPlayerRef guest = ChatWindow::GetChatPlayer("Guest", true, true);
    ChatPlayerRef semi = ChatWindow::AddChatPlayer("Semi", 12);
    // A shown name with a semicolon is left out of the entry, which therefore ends after the id:
    // "Semi|12".
    semi->PlayerName("a;b");
    ChatSettingsWindow::AddPlayerToIgnore(pilot);
    // Adding the same player twice must still leave one entry.
    ChatSettingsWindow::AddPlayerToIgnore(pilot);
    ChatSettingsWindow::AddPlayerToIgnore(guest);
    ChatSettingsWindow::AddPlayerToIgnore(semi);
    EXPECT_EQ(stored(), (GlobalSettings::List{"Pilot|4711|Пилот", "Guest", "Semi|12"}));
    ChatSettingsWindow::UseNickTranslit(true);
    // Adding a listed player again rewrites his entry in place: it stays at the front and loses
    // its third part.
    ChatSettingsWindow::AddPlayerToIgnore(pilot);
    EXPECT_EQ(stored().front(), "Pilot|4711") << "the shown name is the nick-safe one";
    ChatSettingsWindow::UseNickTranslit(false);

    ChatSettingsWindow::RemovePlayerFromIgnore(guest);
    EXPECT_FALSE(guest->Ignored());
    EXPECT_EQ(stored(), (GlobalSettings::List{"Pilot|4711", "Semi|12"}));
    ChatSettingsWindow::RemoveAllIgnoredPlayers();
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(pilot->Ignored());
    EXPECT_FALSE(semi->Ignored());
    EXPECT_TRUE(ChatSettingsWindow::IgnoredPlayersList().empty());
}

TEST_F(ChatIgnoreListTest, SilencesASenderAcrossARestart) {
    ChatWindow::InitChatPlayersList("Me");
    ChatSettingsWindow::AddPlayerToIgnore(ChatWindow::AddChatPlayer("Pest", 31));
    ChatSettingsWindow::AddPlayerToIgnore(ChatWindow::GetChatPlayer("Loner", true, true));
    ChatSettingsWindow::AddPlayerToIgnore(ChatWindow::AddChatPlayer("Shown", 33));
    restart();
    // "Pest|31_" is not a stored entry, yet it must be silenced along with "Pest|31".
    for (const char* nick : {"Pest|31", "Loner", "Shown|33", "Pest|31_"}) {
        ChatWindow::OnMessage(ChatRoomType::Common, ChatMessage::FromNick(nick, std::string("from ") + nick));
    }
    ChatWindow::OnMessage(ChatRoomType::Common, ChatMessage::FromNick("Friend|5", "hello"));
    // Five messages went in and one remains. Friend's shows that the room still accepts messages,
    // so the other four were really dropped.
    ASSERT_EQ(commonSize(), 1u);
    EXPECT_EQ(ChatWindow::chatHistory[0].ToArray()[0]->Message, "hello");
    EXPECT_EQ(ChatSettingsWindow::IgnoredPlayersList().size(), 3u);
}

}  // namespace
