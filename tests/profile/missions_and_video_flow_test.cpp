// The daily box, combat missions and the video reward against the local server emulator.
#include "core/ConfirmWindow.h"
#include "core/Log.h"
#include "core/TextThemeController.h"
#include "engine/ui/Sprite.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Label.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/ShopWindow.h"
#include "net/PacketsReceiver.h"
#include "profile/CombatMissionsWindow.h"
#include "profile/RewardWindow.h"
#include "profile/VideoRewardWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;
using engine::peer::Row;
using engine::peer::Value;

// Plays the missions window and the video reward window with clicks and keys, and checks the
// texts, the money and the window states that follow. The Missions tests open their window from
// the lobby menu, and most then overwrite the emulator's list through RunningMissions, so that
// times, progress and prices are known numbers. The VideoReward tests receive a grant and follow
// its silver from the static stash to the player's money. ServerMoney writes a property the way
// the server would and Money reads what the lobby shows, so the difference between them is what
// the stash holds back.
Row Ints(std::initializer_list<int32_t> values) {
    Row row;
    for (int32_t v : values) row.push_back(Value::Int32(v));
    return row;
}

std::string Text(engine::GameObject* root, const char* name) {
    engine::GameObject* go = Helper::FindChild(root, name);
    auto* label = go ? go->GetComponent<engine::ui::Label>() : nullptr;
    return label ? label->Text() : "<none>";
}

// The lobby may ask its guest-binding question first: it is answered No.
void DismissDialog(engine::testing::TestWorld& tw, engine::testing::InputDriver& player) {
    tw.RunFrames(5);
    // The question does not come up in every session, so no dialog after five frames counts as
    // done.
    if (!ConfirmWindow::Instance || ConfirmWindow::Instance->ProcessState() == WindowProcessState::Hiden) return;
    // The dialog may still be opening; the click waits until it is fully shown, and the helper
    // returns only after it is hidden, so that it cannot get in the way of the next click.
    tw.RunUntil([] { return ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown; });
    ASSERT_TRUE(player.Click(Helper::FindChild(ConfirmWindow::Instance->GetGameObject(), "CancelBtn")));
    tw.RunUntil([] { return ConfirmWindow::Instance->ProcessState() == WindowProcessState::Hiden; });
}

int32_t Money(ObjectProperty p) { return MainPlayer::Instance->MainPlayerInfo()->GetIntProperty(p); }
// Goes through the same receiver as a real property update, so the video reward's stash is taken
// into account: with 100 stashed, sending silver + 100 leaves Money at silver.
void ServerMoney(ObjectProperty p, int32_t v) { PacketsReceiver::OnPropertyUpdate(ServerEmulator::selfUnitGuid, p, Value::Int32(v)); }

class Missions : public LobbyWorld {
protected:
    void SetUp() override {
        // Set before the base SetUp runs, so the size is already in place when the world is made.
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
    }
    void OpenMissions() {
        PlayAsNewGuest();
        // The dialog has to be gone before the menu button is clicked.
        DismissDialog(*tw, *player);
        ASSERT_TRUE(player->Click("Menu_daily"));
        ASSERT_TRUE(tw->RunUntil([] {
            return CombatMissionsWindow::Instance && CombatMissionsWindow::Instance->ProcessState() == WindowProcessState::Shown;
        }));
    }
    static engine::GameObject* Item(int k) { return CombatMissionsWindow::Instance->Item(k); }
    static bool Active(int k, const char* name) { return Helper::FindChild(Item(k), name)->ActiveInHierarchy(); }
    void RunningMissions() {
        // The rows sit on edges: 86399 seconds is one short of a day and 86400 is exactly a day,
        // which separates the two time colours, and the last mission has a target of 0.
        const std::vector<Row> rows = {Ints({1, 1000}), Ints({1001, 86399, 4, 5}), Ints({2001, 86400, 3, 0})};
        PacketsReceiver::OnCombatMissionsInfo(&rows, 10, 20);
        tw->RunFrames(2);
    }
    // Answers the open confirmation dialog with its OK button.
    void ConfirmDialog() {
        // Instance is read without a check here, so the click that brings up the dialog has to
        // come first.
        ASSERT_TRUE(tw->RunUntil([] { return ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
        ASSERT_TRUE(player->Click(Helper::FindChild(ConfirmWindow::Instance->GetGameObject(), "OkBtn")));
        ASSERT_TRUE(tw->RunUntil([] { return ConfirmWindow::Instance->ProcessState() == WindowProcessState::Hiden; }));
        tw->RunFrames(2);
    }
};

// The countdown is compared only up to "00:00:1", which fits any time from 10 to 19 seconds, so
// the seconds spent opening the window do not matter.
TEST_F(Missions, TheDailyBoxCountsDownToReadyAndItsRewardShowsOverTheWindow) {
    OpenMissions();
    // The test world's daily box waits 15 seconds.
    EXPECT_EQ(Text(Item(0), "cooldownText").substr(0, 7), "00:00:1");
    EXPECT_FALSE(Active(0, "OpenBtn"));
    // Steps of a quarter second cover the 16 seconds in 64 frames, which ends just past the 15
    // second wait.
    tw->SetStep(0.25);
    tw->RunFor(16.0);
    EXPECT_TRUE(Active(0, "OpenBtn"));
    EXPECT_EQ(Helper::FindChild(Item(0), "gift_icon")->GetComponent<engine::ui::Sprite>()->SpriteName(), "icon_menu_daily_awards");

    // Silver and stock are read before the box is opened, as the base for the differences checked
    // after the reward.
    const int32_t silver = Money(ObjectProperty::Silver);
    const int32_t stock3 = ConsumesWindow::GetConsumeInfo(3)->inStockCount;
    ASSERT_TRUE(player->Click(Helper::FindChild(Item(0), "OpenBtn")));
    ASSERT_TRUE(tw->RunUntil([] {
        return RewardWindow::Instance && RewardWindow::Instance->ProcessState() == WindowProcessState::Shown;
    }));
    EXPECT_TRUE(CombatMissionsWindow::Instance->IsShown());
    EXPECT_EQ(RewardWindow::Instance->WndInfo()->multiLineText.text, Helper::Localize("CombatMissionCompleteText_1"));
    EXPECT_GE(Money(ObjectProperty::Silver), silver + 100);
    EXPECT_EQ(ConsumesWindow::GetConsumeInfo(3)->inStockCount, stock3 + 1);
    EXPECT_FALSE(SceneManager::LockControls());
    // The new list: the box waits 1000 s again.
    EXPECT_FALSE(Active(0, "OpenBtn"));
}

TEST_F(Missions, ARunningMissionShowsItsProgressAndIsReplacedForGold) {
    OpenMissions();
    RunningMissions();
    EXPECT_EQ(Text(Item(1), "progressText"), "4/5");
    // 4 of 5 gives 4 / 5 = 0.8.
    EXPECT_FLOAT_EQ(Helper::FindChild(Item(1), "progressFill")->GetComponent<engine::ui::Sprite>()->FillAmount(), 0.8f);
    // Less than a day left is drawn dark red; the other mission, with exactly 86400 seconds, still
    // gets the orange theme.
    EXPECT_EQ(Helper::FindChild(Item(1), "timeLeft")->GetComponent<TextThemeController>()->GetTextColorTheme(),
              TextColorTheme::DarkRedText);
    EXPECT_EQ(Helper::FindChild(Item(2), "timeLeft")->GetComponent<TextThemeController>()->GetTextColorTheme(),
              TextColorTheme::OrangeText2);
    // A target of 0 fills nothing (and divides by nothing).
    EXPECT_FLOAT_EQ(Helper::FindChild(Item(2), "progressFill")->GetComponent<engine::ui::Sprite>()->FillAmount(), 0.f);
    EXPECT_EQ(Text(Item(1), "goldSum"), "10");

    const int32_t gold = Money(ObjectProperty::Gold);
    // The button only asks; the 10 gold is taken after the dialog has been confirmed.
    ASSERT_TRUE(player->Click(Helper::FindChild(Item(1), "ResetBtn_1")));
    ConfirmDialog();
    EXPECT_EQ(Money(ObjectProperty::Gold), gold - 10);
    EXPECT_FALSE(SceneManager::LockControls());
    // Both missions were renewed: the easy one now runs 0 of 5.
    EXPECT_EQ(Text(Item(1), "progressText"), "0/5");
}

TEST_F(Missions, WithTooLittleGoldReplacingOpensTheShopsMoneyTab) {
    OpenMissions();
    RunningMissions();
    // One gold below the price of 10, the closest amount that is still too little.
    ServerMoney(ObjectProperty::Gold, 9);
    tw->RunFrames(2);
    RunningMissions();  // the price is drawn again against the new gold
    EXPECT_EQ(Helper::FindChild(Item(1), "goldSum")->GetComponent<TextThemeController>()->GetTextColorTheme(),
              TextColorTheme::RedText);
    ASSERT_TRUE(player->Click(Helper::FindChild(Item(1), "ResetBtn_1")));
    ConfirmDialog();
    // The refused replacement must not charge anything, so the 9 gold stays.
    EXPECT_EQ(Money(ObjectProperty::Gold), 9);
    EXPECT_TRUE(ShopWindow::Instance);
}

TEST_F(Missions, AShortOrMisfitListKeepsTheOldOne) {
    engine::testing::LogCapture log;
    OpenMissions();
    RunningMissions();
    // One row too few: the list needs the daily box and both missions.
    const std::vector<Row> two = {Ints({1, 0}), Ints({1001, 10, 1, 5})};
    PacketsReceiver::OnCombatMissionsInfo(&two, 1, 2);
    // The right number of rows, but the easy mission lacks its target. Both bad lists carry the
    // prices 1 and 2, so a price still at 10 shows that the prices are refused together with the
    // rows.
    const std::vector<Row> shortMission = {Ints({1, 0}), Ints({1001, 10, 1}), Ints({2001, 0, 8, 8})};
    PacketsReceiver::OnCombatMissionsInfo(&shortMission, 1, 2);
    ASSERT_TRUE(CombatMissionsWindow::missionsInfo);
    EXPECT_EQ((*CombatMissionsWindow::missionsInfo)[1].seconds, 86399);
    EXPECT_EQ(CombatMissionsWindow::resetTaskPrice[0], 10);
    EXPECT_TRUE(log.Contains("the old list stays"));
    // The daily box is read only as far as its two elements go.
    const std::vector<Row> daily = {Ints({1, 0}), Ints({1001, 10, 1, 5}), Ints({2001, 0, 8, 8})};
    PacketsReceiver::OnCombatMissionsInfo(&daily, 1, 2);
    // The accepted list has 0 seconds in its first row, which makes the daily box ready.
    EXPECT_TRUE(CombatMissionsWindow::DaylyRewardReady());
}

TEST_F(Missions, TheEmulatorAnswersAGroupItDoesNotKnowWithAnError) {
    engine::testing::LogCapture log;
    PlayAsNewGuest();
    std::vector<int32_t> codes;
    // Records only the result codes of mission operations; the first argument of that handler is
    // the code.
    PacketsReceiver::SetCallObserver([&](const PacketsReceiver::HandlerCall& call) {
        if (call.handler == "OnCombatMissionOperationResult") codes.push_back(*call.args[0].AsInt32());
    });
    // 3500 belongs to none of the three id ranges. The emulator answers inside the call, so the
    // code can be checked without running a frame.
    ClientManager::SendCombatMissionOperation(1, 3500);
    EXPECT_EQ(codes, (std::vector<int32_t>{1}));
    EXPECT_TRUE(log.Contains("ServerEmulator.SendCombatMissionOperation pMissionId=3500 - WTF?"));
}

TEST(MissionKinds, TheIdRangesAndTheRewardTexts) {
    struct Case {
        int32_t id;
        bool daily, easy, hard;
    };
    // The cases probe the ranges: 0 and 999 are daily, 1000 is already easy, 2003 is hard, while
    // -1 and 3500 lie outside and match nothing.
    for (const Case& c : {Case{0, true, false, false}, Case{999, true, false, false}, Case{-1, false, false, false},
                          Case{1000, false, true, false}, Case{2003, false, false, true}, Case{3500, false, false, false}}) {
        EXPECT_EQ(CombatMissionsWindow::IsDailyReward(c.id), c.daily) << c.id;
        EXPECT_EQ(CombatMissionsWindow::IsEasyTask(c.id), c.easy) << c.id;
        EXPECT_EQ(CombatMissionsWindow::IsHardTask(c.id), c.hard) << c.id;
    }
}

// ---- The video reward ----

class VideoReward : public LobbyWorld {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
    }
    void Grant() {
        // The guest question is answered first, so that it is not open when the reward window
        // arrives.
        DismissDialog(*tw, *player);
        ServerEmulator::SendTestRewardedVideoRewards();
        ASSERT_TRUE(tw->RunUntil([] {
            return VideoRewardWindow::Instance && VideoRewardWindow::Instance->ProcessState() == WindowProcessState::Shown;
        }));
    }
    static engine::GameObject* Box(int i) { return VideoRewardWindow::Instance->Box(i); }
};

TEST_F(VideoReward, ThePickedBoxHoldsTheGrantedSilverWhichIsCreditedAtClose) {
    PlayAsNewGuest();
    Grant();
    // Read after the grant but before any server update, so this is the amount without the reward.
    const int32_t silver = Money(ObjectProperty::Silver);
    EXPECT_EQ(VideoRewardWindow::StashSilver(), 100);
    // The server's value already holds the reward: the lobby shows it without it.
    ServerMoney(ObjectProperty::Silver, silver + 100);
    EXPECT_EQ(Money(ObjectProperty::Silver), silver);
    EXPECT_EQ(LabelText("silverLbl"), std::to_string(silver));

    ASSERT_TRUE(player->Click(Box(2)));
    tw->RunFrames(1);
    // Whichever box is picked receives the granted record; here the third one, index 2, must hold
    // the 100 silver.
    EXPECT_EQ(VideoRewardWindow::Instance->WndInfo()->rewardData[2], (RewardRecord{RewardType::Silver, 100, 0}));
    EXPECT_TRUE(VideoRewardWindow::Instance->IsBoxOpened(2));
    EXPECT_EQ(Text(Box(2), "rewardLbl"), "x100");
    // The others turn one after another and every one settles open.
    tw->RunFor(3.0);
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(VideoRewardWindow::Instance->IsBoxOpened(i)) << i;
    // After a pick Escape no longer closes; OK does, and credits the stash.
    player->PressKey(engine::KeyCode::Escape);
    tw->RunFrames(5);
    EXPECT_TRUE(VideoRewardWindow::Instance->IsShown());
    ASSERT_TRUE(player->Click(Helper::FindChild(VideoRewardWindow::Instance->GetGameObject(), "OkBtn")));
    ASSERT_TRUE(tw->RunUntil([] { return VideoRewardWindow::Instance->ProcessState() == WindowProcessState::Hiden; }));
    // Closing moves the stashed 100 into the shown money and leaves the stash at 0, so the reward
    // cannot be credited a second time.
    EXPECT_EQ(Money(ObjectProperty::Silver), silver + 100);
    EXPECT_EQ(VideoRewardWindow::StashSilver(), 0);
}

TEST_F(VideoReward, ClosedBeforeAPickTheRewardIsCreditedAllTheSame) {
    PlayAsNewGuest();
    Grant();
    const int32_t silver = Money(ObjectProperty::Silver);
    player->PressKey(engine::KeyCode::Escape);
    ASSERT_TRUE(tw->RunUntil([] { return VideoRewardWindow::Instance->ProcessState() == WindowProcessState::Hiden; }));
    // No server update was sent in this test, so the additional 100 comes from the closing itself.
    EXPECT_EQ(Money(ObjectProperty::Silver), silver + 100);
}

TEST_F(VideoReward, TwoGrantsInARowAreEachHeldBackAndCreditedOnce) {
    PlayAsNewGuest();
    const int32_t silver = Money(ObjectProperty::Silver);
    Grant();
    ServerEmulator::SendTestRewardedVideoRewards();  // a second grant waits in the queue
    // The stash already holds both grants, 100 + 100, although only the first one has a window.
    EXPECT_EQ(VideoRewardWindow::StashSilver(), 200);
    ServerMoney(ObjectProperty::Silver, silver + 200);
    EXPECT_EQ(Money(ObjectProperty::Silver), silver);
    player->PressKey(engine::KeyCode::Escape);
    // The first close releases only its own 100; the other 100 stays held back until the queued
    // window has been closed as well.
    ASSERT_TRUE(tw->RunUntil([] { return VideoRewardWindow::StashSilver() == 100; }));
    EXPECT_EQ(Money(ObjectProperty::Silver), silver + 100);
    ASSERT_TRUE(tw->RunUntil([] {
        return VideoRewardWindow::Instance->ProcessState() == WindowProcessState::Shown;
    }));
    player->PressKey(engine::KeyCode::Escape);
    // Both conditions are needed: the stash must be empty and the second window must have finished
    // closing.
    ASSERT_TRUE(tw->RunUntil([] { return VideoRewardWindow::StashSilver() == 0 && VideoRewardWindow::Instance->ProcessState() == WindowProcessState::Hiden; }));
    EXPECT_EQ(Money(ObjectProperty::Silver), silver + 200);
}

TEST(VideoRewardInfoRows, AtMostTwelveRowsWithTheGrantedOneAmongThem) {
    std::vector<RewardRecord> rows;
    for (int i = 0; i < 15; ++i) rows.push_back({RewardType::Silver, i + 1, 0});
    // Index 13 lies beyond the twelve rows that are kept, and its amount is 13 + 1 = 14.
    VideoRewardInfo info(rows, 13);
    ASSERT_EQ(info.rewardData.size(), 12u);
    // The granted row is found through selectedRow, because its old index 13 cannot exist in a
    // list of twelve.
    EXPECT_EQ(info.rewardData[info.selectedRow], (RewardRecord{RewardType::Silver, 14, 0}));
    EXPECT_EQ(info.stashSilver, 14);
    // Only the granted row feeds the stash: row 1 puts 7 into the gold, and the consumable in row
    // 0 adds nothing.
    VideoRewardInfo gold({{RewardType::Consume, 4, 1}, {RewardType::Gold, 7, 0}}, 1);
    EXPECT_EQ(gold.stashGold, 7);
    EXPECT_EQ(gold.stashSilver, 0);
}

}  // namespace
