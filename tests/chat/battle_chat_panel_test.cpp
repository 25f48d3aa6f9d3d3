// The battle chat panel in a battle scene played through real input in a 1280x720 window: typing
// and Return, the quick commands on F1 to F9, Escape and Space while the input has the focus,
// the six reused lines and the on-screen copies that rise and fade.
#include <gtest/gtest.h>

#include "chat/BattlefieldChatWindow.h"
#include "chat/ChatWindow.h"
#include "core/ConfirmWindow.h"
#include "core/ContextMenuWindow.h"
#include "core/Helper.h"
#include "engine/scene/Time.h"
#include "engine/testing/InputDriver.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextInput.h"
#include "tests/battle/OrdersFixture.h"
#include "tests/fixtures/ScreenshotCheck.h"

namespace {

using namespace orders;
using engine::KeyCode;

// Plays a battle against a recording server, so that a test can read both what the panel shows and
// whether a key ended the turn. Run steps a few frames where the effect comes quickly, while
// RunUntil waits with a frame limit for menus and fades.
class BattleChatPanel : public InWindow<OrdersTest> {
protected:
    void SetUp() override {
        InWindow<OrdersTest>::SetUp();
        Open();
        StartRound(1);
        // The tests reach the panel through Instance, so SetUp stops here when it is not set.
        ASSERT_TRUE(BattlefieldChatWindow::Instance) << "the HUD names the panel";
        ChatWindow::InitChatPlayersList("Me");  // the own chat player, as the chat's start makes him
        panel().EnableWindowGUI(true);
        Run(2);
    }
    static BattlefieldChatWindow& panel() { return *BattlefieldChatWindow::Instance; }
    engine::GameObject* part(std::string_view name) { return Helper::FindChild(panel().GetGameObject(), name); }
    // An entry can outlive its copy on the screen, so the running flags are counted and not the
    // size of the list.
    size_t running() const {
        size_t n = 0;
        for (const auto& c : BattlefieldChatWindow::Instance->OnScreenMessages()) n += c.running;
        return n;
    }
    // The message is handed straight to AddMessage by the tests, without passing through the
    // server.
    static ChatMessageRef from(const ChatPlayerRef& who, const std::string& text) {
        return std::make_shared<ChatMessage>(ChatSenderType::Player, who, text);
    }
    // A state other than Hiden counts, so a dialog that is still opening is caught too.
    static bool dialogShown() {
        ConfirmWindow* d = ConfirmWindow::Instance.Get();
        return d && d->ProcessState() != WindowProcessState::Hiden;
    }
    bool endTurnSent() const {
        for (const auto& call : server.calls) {
            if (call.find("EndTurn") != std::string::npos) return true;
        }
        return false;
    }
    // Null until the menu has finished opening, which makes it the condition to wait on before
    // clicking an item. For the closing the tests wait on menuShown instead.
    static ContextMenuWindowInfo* menu() {
        ContextMenuWindow* m = ContextMenuWindow::Instance.Get();
        if (!m || m->ProcessState() != WindowProcessState::Shown) return nullptr;
        return dynamic_cast<ContextMenuWindowInfo*>(m->WndInfoParams().get());
    }
    static bool menuShown() { return ContextMenuWindow::Instance && ContextMenuWindow::Instance->IsShown(); }
    static std::vector<std::string> menuKeys() {
        std::vector<std::string> out;
        // With no menu open the list comes back empty, so a comparison fails instead of
        // dereferencing null.
        if (ContextMenuWindowInfo* info = menu())
            for (const auto& item : info->menuItemKeys) out.push_back(item.key);
        return out;
    }
};

// Space and Escape also act on the battle, where they end the turn and ask to leave. While the
// input is in use they must not get that far, so the test looks at the server's calls and the
// confirm dialog as well as at the text.
TEST_F(BattleChatPanel, TypedLinesAndCommandsShowAndEscapeAndSpaceStayWithTheInput) {
    ASSERT_TRUE(player->Click(part("ChatInput")));
    player->Type("flank left");
    player->PressKey(KeyCode::Space);
    Run(2);
    EXPECT_FALSE(endTurnSent()) << "a space typed does not end the turn";
    player->PressKey(KeyCode::Escape);
    Run(2);
    EXPECT_EQ(panel().Input()->Value(), "") << "Escape cleared the input";
    EXPECT_FALSE(dialogShown()) << "and did not ask to leave the battle";

    ASSERT_TRUE(player->Click(part("ChatInput")));
    player->Type("hold the hill");
    player->PressKey(KeyCode::Return);
    Run(2);
    // The quick command becomes a line of its own: it comes second, after the typed one, and shows
    // its localized text.
    player->PressKey(KeyCode::F4);
    Run(2);
    const std::vector<std::string> lines = panel().LineTexts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("hold the hill"), std::string::npos);
    EXPECT_NE(lines[1].find(Helper::Localize("BattleChatCommand_4")), std::string::npos);
    EXPECT_EQ(running(), 2u) << "two copies on screen while the list is collapsed";
    EXPECT_TRUE(screenshot::TakeDrawn(battle->tw, "battle-chat-copies-1280x720.png", 1280, 720));

}

TEST_F(BattleChatPanel, SixLinesAreKeptAndCopiesRiseFadeAndGo) {
    ChatPlayerRef mate = ChatWindow::AddChatPlayer("Mate", 7);
    for (int i = 0; i < 8; ++i) panel().AddMessage(from(mate, "line " + std::to_string(i)));
    std::vector<std::string> lines = panel().LineTexts();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines.front().find("line 2"), std::string::npos) << "the oldest went";
    EXPECT_NE(lines.back().find("line 7"), std::string::npos);
    // Index 0 is the oldest copy. The newest, at index 7, stands at offset 0 and the earlier ones
    // above it.
    const auto& copies = panel().OnScreenMessages();
    ASSERT_EQ(running(), 8u);
    EXPECT_GT(copies[0].offsetY, copies[1].offsetY) << "older copies stand higher";
    EXPECT_EQ(copies[7].offsetY, 0.f);

    // Another player's quick command shows in the reader's language; other "@@" texts stay.
    panel().AddMessage(from(mate, "@@BattleChatCommand_3"));
    panel().AddMessage(from(mate, "@@Lobby_Chat"));
    lines = panel().LineTexts();
    EXPECT_NE(lines[4].find(Helper::Localize("BattleChatCommand_3")), std::string::npos);
    EXPECT_NE(lines[5].find("@@Lobby_Chat"), std::string::npos);

    // The clock is read after the last message. A copy lives eight seconds and fades from 7.5 on,
    // so just past 7.8 it is partly transparent but still there.
    const double start = engine::Time::RealTime();
    ASSERT_TRUE(battle->tw.RunUntil([&] { return engine::Time::RealTime() - start > 7.8; }, 2000));
    auto* label = copies.back().object->GetComponent<engine::ui::Label>();
    EXPECT_LT(label->Color().a, 1.f) << "fading in its last half second";
    ASSERT_TRUE(battle->tw.RunUntil([&] { return running() == 0; }, 200)) << "gone after eight seconds";

    // The list is opened only after the old copies have gone, otherwise running() would still
    // count them and the zero below would prove nothing.
    ASSERT_TRUE(player->Click(part("OpenCloseChatChk")));
    panel().AddMessage(from(mate, "with the list open"));
    EXPECT_EQ(running(), 0u) << "no copy while the list is shown";
    player->PressKey(KeyCode::Escape);
    Run(2);
    EXPECT_FALSE(panel().IsChatListShown()) << "Escape collapses the list first";
}

TEST_F(BattleChatPanel, TheCommandMenuSendsTheChosenCommandAndItsButtonOrAKeyClosesIt) {
    ASSERT_TRUE(player->Click(part("CommandsBtn")));
    ASSERT_TRUE(battle->tw.RunUntil([] { return menu() != nullptr; }, 60));
    std::vector<std::string> nine;
    for (int n = 9; n >= 1; --n) nine.push_back("BattleChatCommand_" + std::to_string(n));
    EXPECT_EQ(menuKeys(), nine) << "nine down to one";
    ASSERT_TRUE(player->Click(Helper::FindChild(ContextMenuWindow::Instance->GetGameObject(), "BattleChatCommand_2")));
    // The line may take some frames to arrive after the click, and back() must not be called on an
    // empty list, so the test waits for it first.
    ASSERT_TRUE(battle->tw.RunUntil([this] { return !panel().LineTexts().empty(); }, 60));
    EXPECT_NE(panel().LineTexts().back().find(Helper::Localize("BattleChatCommand_2")), std::string::npos);

    // Its button again closes it; a command key sends and closes it too.
    ASSERT_TRUE(battle->tw.RunUntil([] { return !menuShown(); }, 60));
    ASSERT_TRUE(player->Click(part("CommandsBtn")));
    ASSERT_TRUE(battle->tw.RunUntil([] { return menu() != nullptr; }, 60));
    ASSERT_TRUE(player->Click(part("CommandsBtn")));
    ASSERT_TRUE(battle->tw.RunUntil([] { return !menuShown(); }, 60));
    // The one line is the BattleChatCommand_2 chosen above. The F5 further down makes it two.
    EXPECT_EQ(panel().LineTexts().size(), 1u) << "closed without a choice: nothing sent";
    ASSERT_TRUE(player->Click(part("CommandsBtn")));
    ASSERT_TRUE(battle->tw.RunUntil([] { return menu() != nullptr; }, 60));
    player->PressKey(KeyCode::F5);
    ASSERT_TRUE(battle->tw.RunUntil([] { return !menuShown(); }, 60));
    ASSERT_EQ(panel().LineTexts().size(), 2u);
    EXPECT_NE(panel().LineTexts().back().find(Helper::Localize("BattleChatCommand_5")), std::string::npos);
}

TEST_F(BattleChatPanel, ALinesMenuNamesThePlayersTankAndWritingAddressesHim) {
    // The ally's tank (template 3) belongs to the player 1502.
    ChatPlayerRef mate = ChatWindow::AddChatPlayer("Friend", kAlly + 1000);
    mate->Online(true);
    panel().AddMessage(from(mate, "cover me"));
    ASSERT_TRUE(player->Click(part("OpenCloseChatChk")));
    Run(10);
    engine::GameObject* line = nullptr;
    // The loop ends holding the last child of the grid, which is taken as the line of the message
    // just added.
    for (engine::Transform* t : part("Grid")->GetTransform().Children()) line = t->GetGameObject();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(player->Click(line));
    ASSERT_TRUE(battle->tw.RunUntil([] { return menu() != nullptr; }, 60));
    EXPECT_EQ(menu()->title, "Friend");
    const std::string tank = engine::ui::Localization::Get("UnitName_3");
    // The first row is the chat player's own id. The second is found through that id: 1502 owns
    // the ally's tank, whose template is 3.
    EXPECT_EQ(menu()->multiLineText, "id: 1502\n" + tank);
    EXPECT_EQ(menuKeys(), (std::vector<std::string>{"ChatMenu_AddToIgnore", "FriendMenu_WriteMsg", "FriendMenu_AddFriend"}));
    ASSERT_TRUE(player->Click(Helper::FindChild(ContextMenuWindow::Instance->GetGameObject(), "FriendMenu_WriteMsg")));
    // Addressing puts the name in quotes and adds a space, so that the text can be typed straight
    // after it.
    ASSERT_TRUE(battle->tw.RunUntil([this] { return panel().Input()->Value() == "'Friend' "; }, 60));

    // A double click addresses him at once.
    panel().ClearChatInput();
    // The first menu must be gone before the double click, or the check below could not tell that
    // the double click opened none. The input was cleared for a like reason: the name found at the
    // end can then only come from the double click.
    ASSERT_TRUE(battle->tw.RunUntil([] { return !menuShown(); }, 60));
    ASSERT_TRUE(player->DoubleClick(engine::testing::InputDriver::PathOf(line)));
    Run(3);
    EXPECT_FALSE(menuShown());
    EXPECT_EQ(panel().Input()->Value(), "'Friend' ");
}

}  // namespace
