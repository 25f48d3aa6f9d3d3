// The chat settings window opened from the lobby chat's settings button and played through
// real input: the ignore list in its three entry forms with remove and remove-all behind their
// confirmations, and what closing the window does after a size or formatting change.
#include "chat/ChatSettingsWindow.h"
#include "core/GlobalSettings.h"
#include "engine/ui/Label.h"
#include "engine/ui/PopupList.h"
#include "tests/chat/ChatLobbyScreen.h"
#include "tests/fixtures/ScreenshotCheck.h"

namespace {

using chat::testing::ChatLobbyScreen;

// Drives the chat settings window by clicks and compares the lines it shows, the stored list and
// the flags on the players themselves. The fixture opens the window from the lobby chat, finds its
// parts by name and answers the confirmation dialogs, waiting each time for a window to be shown
// or hidden before going on. The helpers that look inside the window go through its instance, so
// OpenSettings has to come before them.
class ChatSettingsScreen : public ChatLobbyScreen {
protected:
    ChatSettingsWindow* Window() const { return ChatSettingsWindow::Instance.Get(); }
    engine::GameObject* Part(std::string_view name) const { return Helper::FindChild(Window()->GetGameObject(), name); }
    void OpenSettings() {
        ASSERT_TRUE(player->Click(part("SettingsBtn")));
        // The instance is tested before its state because the wait may begin before there is one.
        // The limit of 120 makes a window that does not appear fail the test instead of hanging
        // it.
        ASSERT_TRUE(tw->RunUntil([this] { return Window() && Window()->ProcessState() == WindowProcessState::Shown; }, 120));
    }
    void CloseSettings() {
        ASSERT_TRUE(player->Click(Part("CloseBtn")));
        ASSERT_TRUE(RunUntilHidden(Window()));
    }
    // The labels of the ignore list's lines, in order.
    std::vector<std::string> IgnoreLines() const {
        std::vector<std::string> out;
        // Children without a label are passed over, so the result can be shorter than the grid's
        // list of children.
        for (engine::Transform* t : Window()->IgnoreGrid()->GetTransform().Children())
            if (auto* label = t->GetGameObject()->GetComponent<engine::ui::Label>()) out.push_back(label->Text());
        return out;
    }
    // Matches the whole shown text, so a line with a guid is asked for as "Scout (5000)". Gives
    // nullptr when no line has that text.
    engine::GameObject* IgnoreLine(const std::string& text) const {
        for (engine::Transform* t : Window()->IgnoreGrid()->GetTransform().Children()) {
            auto* label = t->GetGameObject()->GetComponent<engine::ui::Label>();
            if (label && label->Text() == text) return t->GetGameObject();
        }
        return nullptr;
    }
    bool ButtonOn(const char* name) const { return Part(name)->GetComponent<engine::ui::Button>()->IsEnabled(); }
    // Answers the confirmation that is shown: yes or no.
    void Answer(bool yes) {
        ASSERT_TRUE(tw->RunUntil([this] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }, 120));
        ASSERT_TRUE(player->Click(Helper::FindChild(Dialog()->GetGameObject(), yes ? "OkBtn" : "CancelBtn")));
        // Waiting for the dialog to go means the caller's next click finds it out of the way.
        ASSERT_TRUE(RunUntilHidden(Dialog()));
    }
    // Returns a copy, so a result taken earlier does not follow later removals. The key must
    // already hold a list, because the result of GetList is dereferenced.
    static std::vector<std::string> Stored() { return *GlobalSettings::GetList(ChatSettingsWindow::ignoreListKey); }
};

TEST_F(ChatSettingsScreen, TheIgnoreListIsShownAndEmptiedLineByLineAndWhole) {
    ChatPlayerRef lurker = ChatWindow::GetChatPlayer("Lurker", true, true);
    ChatPlayerRef pilot = ChatWindow::AddChatPlayer("Пилот", 4711);
    ChatPlayerRef scout = ChatWindow::AddChatPlayer("Scout", 5000);
    ChatPlayerRef pest = ChatWindow::AddChatPlayer("Pest", 6000);
    for (const ChatPlayerRef& p : {lurker, pilot, scout, pest}) ChatSettingsWindow::AddPlayerToIgnore(p);
    // Lurker has no guid and is stored by nick alone, Scout and Pest as nick and guid, and this
    // player as name, guid and nick. The name is asked from the player, so the test does not
    // depend on how it is formed.
    const std::string pilotEntry = pilot->Name() + "|4711|Пилот";
    ASSERT_EQ(Stored(), (std::vector<std::string>{"Lurker", pilotEntry, "Scout|5000", "Pest|6000"})) << "the three forms";

    OpenSettings();
    EXPECT_EQ(IgnoreLines(), (std::vector<std::string>{"Lurker", "Пилот (4711)", "Scout (5000)", "Pest (6000)"}));
    EXPECT_FALSE(ButtonOn("RemoveBtn")) << "nothing selected yet";
    EXPECT_TRUE(ButtonOn("RemoveAllBtn"));
    EXPECT_EQ(Part("FontSizeCB")->GetComponent<engine::ui::PopupList>()->Value(), "100%");
    EXPECT_TRUE(screenshot::TakeDrawn(*tw, "chat-settings-ignore-list-1280x720.png", 1280, 720));

    // A line by guid: "no" keeps it, "yes" takes the player off the list.
    ASSERT_TRUE(player->Click(IgnoreLine("Scout (5000)")));
    EXPECT_TRUE(ButtonOn("RemoveBtn"));
    EXPECT_TRUE(Helper::FindChild(IgnoreLine("Scout (5000)"), "selectionBG")->ActiveSelf());
    ASSERT_TRUE(player->Click(Part("RemoveBtn")));
    Answer(false);
    EXPECT_EQ(IgnoreLines().size(), 4u);
    EXPECT_TRUE(scout->Ignored());
    // The declined removal left the selection in place, so the button works again without choosing
    // the line a second time.
    ASSERT_TRUE(player->Click(Part("RemoveBtn")));
    Answer(true);
    // The window gets two frames to take the line out of the grid before the lines are read.
    tw->RunFrames(2);
    EXPECT_FALSE(scout->Ignored());
    EXPECT_EQ(IgnoreLines(), (std::vector<std::string>{"Lurker", "Пилот (4711)", "Pest (6000)"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Lurker", pilotEntry, "Pest|6000"}));
    EXPECT_FALSE(ButtonOn("RemoveBtn")) << "the selection went with its line";

    // A line without guid names its player by nick.
    ASSERT_TRUE(player->Click(IgnoreLine("Lurker")));
    ASSERT_TRUE(player->Click(Part("RemoveBtn")));
    Answer(true);
    tw->RunFrames(2);
    EXPECT_FALSE(lurker->Ignored());
    EXPECT_EQ(Stored(), (std::vector<std::string>{pilotEntry, "Pest|6000"}));

    // Remove-all: every flag cleared, an empty list stored, both buttons off.
    ASSERT_TRUE(player->Click(Part("RemoveAllBtn")));
    Answer(true);
    tw->RunFrames(2);
    EXPECT_TRUE(IgnoreLines().empty());
    EXPECT_TRUE(Stored().empty());
    // Neither of these two was ever selected, so it is the remove-all that cleared their flags.
    EXPECT_FALSE(pilot->Ignored());
    EXPECT_FALSE(pest->Ignored());
    EXPECT_FALSE(ButtonOn("RemoveBtn"));
    EXPECT_FALSE(ButtonOn("RemoveAllBtn"));
    CloseSettings();
}

TEST_F(ChatSettingsScreen, ClosingAppliesTheSizeOrPrintsTheHistoryAgainOnlyAfterAChange) {
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    // The text carries colour markup because its presence in the printed line is how the test sees
    // whether formatting is on.
    ChatWindow::AddMessage(ChatRoomType::Common, ChatSenderType::Player, pal, "[ff0000]red[-] words", true);
    tw->RunFrames(3);
    ChatMessageLine* line = Newest(ChatRoomType::Common);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->Text().find("[ff0000]red"), std::string::npos) << "formatting is on by default";
    // This pointer turns empty when its line is destroyed, which the raw one cannot show. Compared
    // with the newest line it tells whether the history was printed again.
    engine::Ptr<ChatMessageLine> first = line;

    // Closing without a change touches nothing.
    OpenSettings();
    CloseSettings();
    EXPECT_EQ(first.Get(), Newest(ChatRoomType::Common)) << "the same line: nothing printed again";
    EXPECT_FLOAT_EQ(line->GetGameObject()->GetTransform().LocalScale().x, 1.f);

    // The size: chosen from the list, applied when the window closes.
    OpenSettings();
    ASSERT_TRUE(player->Click(Part("FontSizeCB")));
    engine::ui::PopupList* sizes = Part("FontSizeCB")->GetComponent<engine::ui::PopupList>();
    ASSERT_TRUE(sizes->IsOpen());
    // The entry is looked up inside the opened list object, hence the check just before that the
    // list is open.
    ASSERT_TRUE(player->Click(Helper::FindChild(sizes->ListObject(), "120%")));
    EXPECT_EQ(ChatSettingsWindow::ChatFontSize(), 120) << "stored at once";
    CloseSettings();
    EXPECT_EQ(first.Get(), Newest(ChatRoomType::Common)) << "a size change lays the lines out again, no more";
    // 120 percent becomes a scale of 120 / 100 = 1.2 on the line that had 1 before.
    EXPECT_FLOAT_EQ(line->GetGameObject()->GetTransform().LocalScale().x, 1.2f);

    // The formatting: off, and the history prints again without the player's markup.
    OpenSettings();
    EXPECT_EQ(sizes->Value(), "120%");
    ASSERT_TRUE(player->Click(Part("UseTextFormatChk")));
    EXPECT_FALSE(ChatSettingsWindow::AdditionalFormatting());
    CloseSettings();
    tw->RunFrames(4);
    EXPECT_FALSE(first) << "the old line is gone";
    // The raw pointer from the start of the test is dead from here on, so the new line is fetched
    // afresh.
    ChatMessageLine* again = Newest(ChatRoomType::Common);
    ASSERT_NE(again, nullptr);
    // The message keeps its markup as it was sent. Formatting is a matter of printing: the tag is
    // missing from Text() while the word inside it stays.
    EXPECT_EQ(again->Message()->Message, "[ff0000]red[-] words");
    EXPECT_EQ(again->Text().find("[ff0000]"), std::string::npos);
    EXPECT_NE(again->Text().find("red"), std::string::npos);
}

}  // namespace
