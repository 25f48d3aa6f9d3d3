// The battle chat panel in a battle scene played through real input in a 1280x720 window: typing
// and Return, the quick commands on F1 to F9, Escape and Space while the input has the focus,
// the six reused lines and the on-screen copies that rise and fade.
#include <gtest/gtest.h>

#include "chat/BattlefieldChatWindow.h"
#include "chat/ChatWindow.h"
#include "core/ConfirmWindow.h"
#include "core/Helper.h"
#include "engine/scene/Time.h"
#include "engine/testing/InputDriver.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextInput.h"
#include "tests/battle/OrdersFixture.h"

namespace {

using namespace orders;
using engine::KeyCode;

class BattleChatPanel : public OrdersTest {
protected:
    BattleOptions Options() const override {
        BattleOptions options = OrdersTest::Options();
        options.window = engine::testing::TestWorld::Window{1280, 720};
        return options;
    }
    void SetUp() override {
        OrdersTest::SetUp();
        player = std::make_unique<engine::testing::InputDriver>(battle->tw);
        Open();
        StartRound(1);
        ASSERT_TRUE(BattlefieldChatWindow::Instance) << "the HUD names the panel";
        ChatWindow::InitChatPlayersList("Me");  // the own chat player, as the chat's start makes him
        panel().EnableWindowGUI(true);
        Run(2);
    }
    static BattlefieldChatWindow& panel() { return *BattlefieldChatWindow::Instance; }
    engine::GameObject* part(std::string_view name) { return Helper::FindChild(panel().GetGameObject(), name); }
    size_t running() const {
        size_t n = 0;
        for (const auto& c : BattlefieldChatWindow::Instance->OnScreenMessages()) n += c.running;
        return n;
    }
    static ChatMessageRef from(const ChatPlayerRef& who, const std::string& text) {
        return std::make_shared<ChatMessage>(ChatSenderType::Player, who, text);
    }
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
    std::unique_ptr<engine::testing::InputDriver> player;
};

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
    player->PressKey(KeyCode::F4);
    Run(2);
    const std::vector<std::string> lines = panel().LineTexts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("hold the hill"), std::string::npos);
    EXPECT_NE(lines[1].find(Helper::Localize("BattleChatCommand_4")), std::string::npos);
    EXPECT_EQ(running(), 2u) << "two copies on screen while the list is collapsed";

}

TEST_F(BattleChatPanel, SixLinesAreKeptAndCopiesRiseFadeAndGo) {
    ChatPlayerRef mate = ChatWindow::AddChatPlayer("Mate", 7);
    for (int i = 0; i < 8; ++i) panel().AddMessage(from(mate, "line " + std::to_string(i)));
    std::vector<std::string> lines = panel().LineTexts();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines.front().find("line 2"), std::string::npos) << "the oldest went";
    EXPECT_NE(lines.back().find("line 7"), std::string::npos);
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

    const double start = engine::Time::RealTime();
    ASSERT_TRUE(battle->tw.RunUntil([&] { return engine::Time::RealTime() - start > 7.8; }, 2000));
    auto* label = copies.back().object->GetComponent<engine::ui::Label>();
    EXPECT_LT(label->Color().a, 1.f) << "fading in its last half second";
    ASSERT_TRUE(battle->tw.RunUntil([&] { return running() == 0; }, 200)) << "gone after eight seconds";

    ASSERT_TRUE(player->Click(part("OpenCloseChatChk")));
    panel().AddMessage(from(mate, "with the list open"));
    EXPECT_EQ(running(), 0u) << "no copy while the list is shown";
    player->PressKey(KeyCode::Escape);
    Run(2);
    EXPECT_FALSE(panel().IsChatListShown()) << "Escape collapses the list first";
}

}  // namespace
