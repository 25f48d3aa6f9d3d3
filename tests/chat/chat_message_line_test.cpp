// The text of a lobby chat line: colours by sender kind and room, the name colour from the guid,
// the own name, and what a player's name and text may do to the line's markup.
#include "chat/ChatMessageLine.h"

#include <gtest/gtest.h>

#include "core/GlobalSettings.h"
#include "core/TextThemeController.h"
#include "engine/ui/Markup.h"
#include "tests/chat/ChatTestSupport.h"

namespace {

using chat::testing::ChatTest;

// Puts the player himself into each test: guid 42, name "Me" and the mask 'Me', quotes included,
// that PrepareText looks for in a message. The tests on the own name rest on these three values.
class ChatLineTextTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        // The own guid has to be set before InitChatPlayersList, because the own record is built
        // from both and gets the nick "Me|42".
        SetOwnGuid(42);
        ChatWindow::InitChatPlayersList("Me");
        ChatWindow::selfPlayerNameMask = "'Me'";
    }
    static ChatMessage from(ChatSenderType kind, const ChatPlayerRef& sender, const std::string& text) {
        return ChatMessage(kind, sender, text);
    }
    // What the player reads: the label without its tags.
    static std::string shown(const std::string& label) { return engine::ui::StripMarkup(label); }
};

// The expected colours fit one rule: each channel is 80 plus 13 times a decimal digit, with red
// from the last digit, green from the one before and blue from the third last. For 123456 the
// digits 6, 5 and 4 give 158, 145 and 132, which is 9E9184. A guid of 7 leaves green and blue at
// 80 (50 in hex), and -1 gives 80 - 13 = 67, so red is 43.
TEST_F(ChatLineTextTest, NameColoursComeFromTheGuidsLastThreeDigits) {
    const struct {
        int64_t guid;
        const char* color;
    } cases[] = {{123456, "9E9184"}, {1000, "505050"}, {999, "C5C5C5"}, {7, "AB5050"}, {-1, "435050"}};
    for (const auto& c : cases) EXPECT_EQ(ChatMessageLine::PlayerColor(c.guid), c.color) << c.guid;
    // Guid -1 has a colour of its own here and does not go through the digit rule, which would
    // give 435050 as in the table above.
    EXPECT_EQ(ChatMessageLine::SenderColor(ChatSenderType::Player, -1), "6E9D8B") << "a player without guid";
    EXPECT_EQ(ChatMessageLine::SenderColor(ChatSenderType::Player, 123456), "9E9184");
}

TEST_F(ChatLineTextTest, ColoursFollowTheSenderKindAndTheRoom) {
    // A null sender colour marks the rows whose name colour depends on the guid, so the loop skips
    // that check. The empty strings in the last row are real expectations: that kind has no colour
    // at all.
    const struct {
        ChatSenderType kind;
        ChatRoomType room;
        const char* sender;
        const char* text;
    } cases[] = {
        {ChatSenderType::SelfPlayer, ChatRoomType::Common, "C78EFF", "8276C2"},
        {ChatSenderType::Player, ChatRoomType::Common, nullptr, "9E9E00"},
        {ChatSenderType::Player, ChatRoomType::Party, nullptr, "D3832C"},
        {ChatSenderType::Player, ChatRoomType::Private, nullptr, "47C5FF"},
        {ChatSenderType::Announcement, ChatRoomType::Common, "006A1C", "00C800"},
        {ChatSenderType::Server, ChatRoomType::Common, "A00000", "DA2222"},
        {ChatSenderType::Support, ChatRoomType::Common, "C0C000", "FFC800"},
        {ChatSenderType::Administrator, ChatRoomType::Common, "99F7FF", "C0C000"},
        {ChatSenderType::Invite, ChatRoomType::Party, "E37D0F", "D3832C"},
        {ChatSenderType::NotificationGood, ChatRoomType::Party, "006A1C", "00C800"},
        {ChatSenderType::NotificationBad, ChatRoomType::Party, "8A1414", "A11010"},
        {ChatSenderType::ServerNotification, ChatRoomType::Notifications, "", ""},
    };
    for (const auto& c : cases) {
        if (c.sender) {
            // Guid 5 is passed to kinds with a fixed colour to show that it has no influence on
            // them.
            EXPECT_EQ(ChatMessageLine::SenderColor(c.kind, 5), c.sender) << static_cast<int>(c.kind);
        }
        EXPECT_EQ(ChatMessageLine::MessageColor(c.kind, c.room), c.text) << static_cast<int>(c.kind);
    }
}

TEST_F(ChatLineTextTest, ALineShowsTimeNameAndTextInTheirColours) {
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    ChatMessage m = from(ChatSenderType::Player, pal, "  hello");
    // The stamp holds square brackets, as in "[09:30:00] ", which the label could take for a tag,
    // so the line carries it escaped. It is read from the message because the time differs from
    // run to run.
    const std::string stamp = engine::ui::EscapeMarkup(m.TimeStamp());
    // The name's colour also covers the stamp, one space parts name and text, and the two leading
    // spaces of the message are gone.
    EXPECT_EQ(ChatMessageLine::ComposeText(ChatRoomType::Common, m), "[AB5050]" + stamp + "Pal[-] [9E9E00]hello[-]");
    m.PrintSenderName = false;
    // Without a name the separating space goes too, while the stamp keeps the sender's colour.
    EXPECT_EQ(ChatMessageLine::ComposeText(ChatRoomType::Common, m), "[AB5050]" + stamp + "[-][9E9E00]hello[-]");
    ChatMessage notice = from(ChatSenderType::ServerNotification, nullptr, "results");
    EXPECT_EQ(ChatMessageLine::ComposeText(ChatRoomType::Notifications, notice), stamp + "results")
        << "no colour tags without colours";
    EXPECT_EQ(shown(ChatMessageLine::ComposeText(ChatRoomType::Common, m)), m.TimeStamp() + "hello");
}

TEST_F(ChatLineTextTest, ThePlayersOwnNameStandsOutAndLeavesPrivateLinesAddressedToHim) {
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    const std::string common = ChatMessageLine::PrepareText(ChatRoomType::Common, from(ChatSenderType::Player, pal, "hi 'Me', 'Me'!"));
    // The mask matches with its quotes, but only the name between them is coloured. Both
    // occurrences are marked, not just the first.
    EXPECT_EQ(common, "hi '[C78EFF]Me[-]', '[C78EFF]Me[-]'!");
    // In a private line from someone else each 'Me' is cut out, which leaves "  psst ". The
    // leading spaces are then trimmed and the trailing one stays.
    EXPECT_EQ(ChatMessageLine::PrepareText(ChatRoomType::Private, from(ChatSenderType::Player, pal, "'Me'  psst 'Me'")), "psst ");
    EXPECT_EQ(ChatMessageLine::PrepareText(ChatRoomType::Private, from(ChatSenderType::SelfPlayer, ChatWindow::selfChatPlayer, "'Pal' hi")),
              "'Pal' hi") << "the own line keeps its addressee";
}

TEST_F(ChatLineTextTest, PlayersCanStyleNoNameAndOnlyTheirOwnTextWhileTheSettingAllows) {
    // The display name is the part of the third argument before the bar, so this record's name is
    // itself full of tags.
    ChatWindow::OnPlayerStatusChanged(true, "Mallory", "[ff0000]Pal[-] [b]x|");
    ChatPlayerRef mallory = ChatWindow::GetChatPlayer("Mallory", false, false);
    const std::string styled = "[ff0000]red[-] [[x";
    const std::string line = ChatMessageLine::ComposeText(ChatRoomType::Common, from(ChatSenderType::Player, mallory, styled));
    const std::string name = mallory->PlayerName();
    EXPECT_NE(shown(line).find(name), std::string::npos) << "the name shows as sent, tags and all: " << shown(line);

    GlobalSettings::SetBool("ChatAddFormatting", true);
    EXPECT_EQ(ChatMessageLine::PrepareText(ChatRoomType::Common, from(ChatSenderType::Player, mallory, styled)), styled);
    GlobalSettings::SetBool("ChatAddFormatting", false);
    // With the setting off, the tag pair is taken out for players and administrators but left for
    // support and server. The doubled bracket is no tag and stays in each case.
    const struct {
        ChatSenderType kind;
        std::string text;
    } cases[] = {
        {ChatSenderType::Player, "red [[x"},
        {ChatSenderType::Administrator, "red [[x"},
        {ChatSenderType::Support, styled},
        {ChatSenderType::Server, styled},
    };
    for (const auto& c : cases) {
        // The sender record is the same in each row, so only the kind given to the message can
        // make the difference.
        EXPECT_EQ(ChatMessageLine::PrepareText(ChatRoomType::Common, from(c.kind, mallory, styled)), c.text)
            << static_cast<int>(c.kind);
    }
    EXPECT_EQ(shown(ChatMessageLine::PrepareText(ChatRoomType::Common, from(ChatSenderType::Player, mallory, "[b]hi 'Me'[/b]"))),
              "hi 'Me'") << "the own name still marked with formatting off";
}

}  // namespace
