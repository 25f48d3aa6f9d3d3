// The mail against the local server emulator: the lobby's menu opens it, one list request brings
// the twelve test letters, their rows count down, and taking letters applies each kind of gift;
// a gift box's contents open the reward window over the mail.
#include "core/Log.h"
#include "core/TextThemeController.h"
#include "core/TooltipController.h"
#include "engine/scene/Time.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Label.h"
#include "lobby/ConsumesWindow.h"
#include "net/PacketsReceiver.h"
#include "profile/PostWindow.h"
#include "profile/RewardGrants.h"
#include "profile/RewardWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;

class MailFlow : public LobbyWorld {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
    }
    void OpenMail() {
        PlayAsNewGuest();
        PacketsReceiver::SetCallObserver([this](const PacketsReceiver::HandlerCall& call) {
            if (call.handler == "OnPostMessagesList") ++lists;
        });
        ASSERT_TRUE(player->Click(Helper::FindInScene("Menu_messages")));
        ASSERT_TRUE(tw->RunUntil([] { return PostWindow::Instance && PostWindow::Instance->IsShown() && Rows().size() == 12; }));
    }
    static std::vector<engine::GameObject*> Rows() {
        std::vector<engine::GameObject*> out;
        if (engine::GameObject* grid = PostWindow::Instance ? PostWindow::Instance->PostListGrid() : nullptr)
            for (auto* child : grid->GetTransform().Children())
                if (!child->GetGameObject()->IsDestroyPending()) out.push_back(child->GetGameObject());
        return out;
    }
    static engine::GameObject* Row(int64_t guid) {
        for (auto* row : Rows())
            if (row->Name() == std::to_string(guid)) return row;
        return nullptr;
    }
    static std::string Text(engine::GameObject* root, const char* name) {
        engine::GameObject* go = Helper::FindChild(root, name);
        auto* label = go ? go->GetComponent<engine::ui::Label>() : nullptr;
        return label ? label->Text() : "<none>";
    }
    void Take(int64_t guid) {
        engine::GameObject* row = Row(guid);
        ASSERT_NE(row, nullptr) << guid;
        ASSERT_TRUE(player->ScrollIntoView(Helper::FindChild(row, "ActionBtn")));
        ASSERT_TRUE(player->Click(Helper::FindChild(row, "ActionBtn")));
        tw->RunFrames(2);
    }
    static int32_t Money(ObjectProperty p) { return MainPlayer::Instance->MainPlayerInfo()->GetIntProperty(p); }

    int lists = 0;
};

TEST_F(MailFlow, OpeningTheMailAsksOnceAndShowsTheLetters) {
    engine::testing::LogCapture log;
    OpenMail();
    tw->RunFrames(30);
    EXPECT_EQ(lists, 1);
    EXPECT_FALSE(SceneManager::LockControls());
    // The server's letters name the server; another player's keeps his name.
    EXPECT_EQ(Text(Row(1), "SenderNameLbl"), Helper::Localize("ChatPlayer_Server"));
    EXPECT_EQ(Text(Row(3), "SenderNameLbl"), "Sgt.Pepper");
    EXPECT_EQ(Text(Row(3), "ActionBtnLbl"), Helper::Localize("PostWindow_ActionAccept"));
    EXPECT_EQ(Text(Row(4), "ActionBtnLbl"), Helper::Localize("PostWindow_ActionDel"));
    // A message number names its text; the DLC letter formats its pack's name; a plain text stays.
    EXPECT_EQ(Text(Row(1), "MsgLbl"), Helper::Localize("PostMessage_99"));
    EXPECT_EQ(Text(Row(9), "MsgLbl"), Log::FormatArgs(Helper::Localize("PostMessage_8"), Helper::Localize("PostMessage_DLC_2")));
    EXPECT_EQ(Text(Row(4), "MsgLbl"), "Test message");
    // Gifts: 7 days of premium, a single box without a count, 50 gold.
    EXPECT_EQ(Text(Row(8), "CountLbl"), "7 " + Helper::Localize("DayShort"));
    EXPECT_FALSE(Helper::FindChild(Row(7), "CountLbl")->ActiveSelf());
    EXPECT_EQ(Text(Row(2), "CountLbl"), "x50");
    EXPECT_FALSE(Helper::FindChild(Row(1), "GiftSection")->ActiveSelf());
    // No expiry: no time label.
    EXPECT_FALSE(Helper::FindChild(Row(9), "TimeLeftLbl")->ActiveSelf());
    EXPECT_FALSE(log.Contains(engine::log::Level::Error, "PostWindow"));
}

TEST_F(MailFlow, ALettersTimeLeftCountsDownAndDisappearsWhenItPasses) {
    OpenMail();
    tw->RunFrames(2);
    engine::GameObject* row = Row(6);  // 70 seconds left
    engine::GameObject* time = Helper::FindChild(row, "TimeLeftLbl");
    EXPECT_TRUE(time->ActiveSelf());
    EXPECT_EQ(Text(row, "TimeLeftLbl"), Helper::Localize("timeLeft") + " 00:02");
    tw->SetStep(0.5);
    tw->RunFor(20.0);
    EXPECT_EQ(Text(row, "TimeLeftLbl"), Helper::Localize("timeLeft") + " 00:01");
    tw->RunFor(55.0);
    EXPECT_FALSE(time->ActiveSelf());
    // A day or more keeps the label's own colour; less than a day is dark red.
    EXPECT_EQ(Helper::FindChild(Row(3), "TimeLeftLbl")->GetComponent<TextThemeController>(), nullptr);
    EXPECT_EQ(Helper::FindChild(Row(5), "TimeLeftLbl")->GetComponent<TextThemeController>()->GetTextColorTheme(),
              TextColorTheme::DarkRedText);
}

TEST_F(MailFlow, ATankGiftsTooltipFillsInWhenTheShopsTankTemplatesArrive) {
    // Letter 11's tank is not the player's: its template is asked for when the row is built, and
    // the row's tooltip is empty until the answer comes.
    OpenMail();
    engine::GameObject* icon = Helper::FindChild(Row(11), "GiftIcon");
    ASSERT_NE(icon, nullptr);
    auto* tooltip = icon->GetComponent<TooltipController>();
    ASSERT_NE(tooltip, nullptr);
    ASSERT_TRUE(tw->RunUntil([tooltip] { return !tooltip->tipString.empty(); }, 300));
    EXPECT_EQ(tooltip->tipString, RewardGrants::TankTooltip(*RewardGrants::TankInfo(2)));
}

TEST_F(MailFlow, TakingLettersAppliesEachKindOfGift) {
    OpenMail();
    tw->RunFrames(30);
    PostWindow::messagesCount = 12;

    const int32_t gold = Money(ObjectProperty::Gold);
    Take(2);  // 50 gold, credited by the server's update
    EXPECT_EQ(Money(ObjectProperty::Gold), gold + 50);
    EXPECT_EQ(Row(2), nullptr);

    const int32_t stock = ConsumesWindow::GetConsumeInfo(1)->inStockCount;
    Take(3);  // five of consumable 1, applied by the client
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(1)->inStockCount, stock + 5);

    const float premium = Lobby::PremiumEndTime();
    Take(8);  // seven days of premium
    EXPECT_NEAR(Lobby::PremiumEndTime(), std::max(premium, static_cast<float>(engine::Time::RealTime())) + 604800.f - 1.f, 2.f);

    ASSERT_FALSE(Lobby::IsTankInHangar(2));
    Take(11);  // tank 2 joins the hangar and becomes the selected tank
    EXPECT_TRUE(Lobby::IsTankInHangar(2));
    EXPECT_EQ(GlobalSettings::GetInt("SelectedTankId", 0), 2);
    const size_t owned = Lobby::hangarTanksInfo->size();

    const int32_t stock14 = ConsumesWindow::GetConsumeInfo(14)->inStockCount;
    Take(7);  // a gift box: its contents come as their own event and show over the mail
    ASSERT_TRUE(tw->RunUntil([] {
        return RewardWindow::Instance && RewardWindow::Instance->ProcessState() == WindowProcessState::Shown;
    }));
    EXPECT_TRUE(PostWindow::Instance->IsShown());
    EXPECT_EQ(RewardWindow::Instance->WndInfo()->rewardData.size(), 9u);
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(14)->inStockCount, stock14 + 2);
    ASSERT_TRUE(player->Click(Helper::FindChild(RewardWindow::Instance->GetGameObject(), "OkBtn")));
    ASSERT_TRUE(tw->RunUntil([] { return RewardWindow::Instance->ProcessState() == WindowProcessState::Hiden; }));

    // Letter 12's box holds tank 1005, which the player owns: it is not added a second time.
    ASSERT_TRUE(Lobby::IsTankInHangar(1005));
    Take(12);
    ASSERT_TRUE(tw->RunUntil([] { return RewardWindow::Instance->IsShown(); }));
    EXPECT_EQ(Lobby::hangarTanksInfo->size(), owned);
    EXPECT_EQ(PostWindow::messagesCount, 12 - 6);
    EXPECT_FALSE(SceneManager::LockControls() && RewardWindow::Instance->ProcessState() == WindowProcessState::Hiden);
}

TEST_F(MailFlow, TheCountNeverGoesBelowZeroAndAGuidThatDoesNotParseIsRefused) {
    engine::testing::LogCapture log;
    OpenMail();
    tw->RunFrames(30);
    PacketsReceiver::OnPostMessagesCount(0);
    Take(1);
    EXPECT_EQ(PostWindow::messagesCount, 0);
    // A row whose name is not a whole number sends nothing.
    lists = 0;
    engine::GameObject* row = Row(4);
    row->SetName("4x");
    ASSERT_TRUE(player->ScrollIntoView(Helper::FindChild(row, "ActionBtn")));
    ASSERT_TRUE(player->Click(Helper::FindChild(row, "ActionBtn")));
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_TRUE(log.Contains("PostWindow.OnPostActionBtn - unknown letter '4x'"));
}

}  // namespace
