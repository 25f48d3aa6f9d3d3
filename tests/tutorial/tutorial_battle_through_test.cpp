// The tutorial's battle as a new player plays it, in a window, against the tutorial's own battle
// script: from the lobby's Play button through every scripted round (the marked cells tapped, the
// ammunition and the shop items bought, the consumables used, the turns ended) to the result, back
// to the lobby and the tutorial's end with its reward. Pictures of each round's marked cell and of
// the result are taken as they come. Also: the player who gives up in the battle, and a client
// restarted half way through it, which resumes from the restore point before it.
#include "tests/tutorial/TutorialBattleWorld.h"

using namespace tutorialtest;

namespace {

class TutorialBattleThrough : public TutorialBattleWorld {};

TEST_F(TutorialBattleThrough, EveryRoundAsTheStepsDirectThenTheResultAndTheRewardOnce) {
    EnterLobbyWithProgress(240, kWidth, kHeight);
    TutorialBattlePlayer tutor(*tw, *player);
    IntoTheBattle(tutor);
    if (HasFatalFailure()) return;
    // In the battle the player is its own tank, and the script's purchases change that tank.
    EXPECT_TRUE(MainPlayer::InBattle());
    EXPECT_EQ(MainPlayer::MainPlayerInfo(), Battle().SelfUnitInfo);

    std::vector<int32_t> money;
    PlayTheRounds(tutor, money);
    if (HasFatalFailure()) return;
    EXPECT_EQ(money, kScriptedMoney);
    // The speed item (+1) and the events of rounds 11 (+1) and 12 (-1) on the tank's 3.
    EXPECT_EQ(Battle().SelfUnitInfo->GetIntProperty(ObjectProperty::SpeedMod), 4);

    ASSERT_TRUE(tutor.PlayUntil(1610));
    ASSERT_NE(CombatResultWindow::Instance.Get(), nullptr);
    ASSERT_NE(CombatResultWindow::Instance->wndInfo, nullptr);
    EXPECT_TRUE(CombatResultWindow::Instance->wndInfo->IsVictory());
    EXPECT_EQ(BattleMoney(), 350);
    EXPECT_EQ(events, kScriptedEvents);
    tw->RunUntil([] { return TutorialPlayer::WindowsSettled(); }, 300);
    tw->RunFrames(20);
    EXPECT_TRUE(screenshot::TakeDrawn(*tw, "tutorial-battle-result.png", kWidth, kHeight));

    // Closing the results brings the lobby, where the tutorial ends and pays its reward.
    ASSERT_TRUE(tutor.Act());
    ASSERT_TRUE(tw->RunUntil([&] { return !TutorialManager::IsTutorial() && RunUntilLobbyReady(); }, 2000));
    EXPECT_FALSE(MainPlayer::InBattle());
    EXPECT_EQ(MainPlayer::MainPlayerInfo(), MainPlayer::Instance->Info());
    ASSERT_TRUE(tw->RunUntil([] { return SceneManager::Instance->IsWindowOpen(WindowType::Reward); }, 600));
    tw->RunFrames(60);
    EXPECT_EQ(server.sent, ProgressFrom(240));
    EXPECT_EQ(rewards, std::vector<int32_t>{10000});
    EXPECT_EQ(LobbySilver(), 155000 + 3000) << "the lobby's silver and the tutorial's reward, once";
    EXPECT_FALSE(TutorialManager::IsTutorial());
}

// A player who will not go on: a tap beside the marked cell is not carried out, and the tutorial's
// exit, confirmed, brings the lobby with the tutorial over (aborted) and its reward paid once.
TEST_F(TutorialBattleThrough, GivingUpInTheBattleEndsTheTutorialInTheLobby) {
    EnterLobbyWithProgress(240, kWidth, kHeight);
    TutorialBattlePlayer tutor(*tw, *player);
    IntoTheBattle(tutor);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(tutor.PlayUntil(1040));
    ASSERT_TRUE(tutor.TapCell({12, 12}));
    tw->RunFrames(30);
    EXPECT_EQ(CurrentId(), 1040) << "the wrong cell finishes nothing";
    EXPECT_EQ(Battle().SelfUnit->MapPosition(), (Point{13, 10}));

    ASSERT_TRUE(player->Click(Helper::FindInScene("ExitTutorialBtn")));
    ASSERT_TRUE(ClickDialog("OkBtn"));
    ASSERT_TRUE(tw->RunUntil([&] { return !TutorialManager::IsTutorial() && RunUntilLobbyReady(); }, 2000));
    EXPECT_FALSE(MainPlayer::InBattle());
    ASSERT_TRUE(tw->RunUntil([] { return SceneManager::Instance->IsWindowOpen(WindowType::Reward); }, 600));
    tw->RunFrames(60);
    ASSERT_FALSE(server.sent.empty());
    EXPECT_EQ(server.sent.back(), TutorialManager::kAborted);
    EXPECT_EQ(std::count(server.sent.begin(), server.sent.end(), TutorialManager::kAborted), 1);
    EXPECT_EQ(rewards, std::vector<int32_t>{10000});
    EXPECT_EQ(std::find(events.begin(), events.end(), "2: result"), events.end()) << "no result for a battle given up";
}

// Restarted half way through the battle, the client resumes at the restore point before it: the
// Play button again, then a battle of its own from the first round.
TEST_F(TutorialBattleThrough, ARestartHalfWayResumesBeforeTheBattleAndPlaysItAgain) {
    EnterLobbyWithProgress(240, kWidth, kHeight);
    TutorialBattlePlayer tutor(*tw, *player);
    IntoTheBattle(tutor);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(tutor.PlayUntil(1210));
    ASSERT_EQ(server.progress, 1200);

    ASSERT_TRUE(RestartInLobby());
    EXPECT_EQ(CurrentId(), 250) << "the Play button, as after the restore point 240";
    ASSERT_GE(server.sent.size(), 2u);
    EXPECT_EQ(server.sent.back(), 240);
    EXPECT_FALSE(MainPlayer::InBattle());

    turnsEnded = 0;
    events.clear();
    IntoTheBattle(tutor);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Battle().roundNum, 1);
    EXPECT_EQ(Battle().SelfUnit->MapPosition(), (Point{10, 10}));
    ASSERT_TRUE(tutor.PlayUntil(1040));
    EXPECT_EQ(BattleMoney(), 50) << "the money starts again with the battle";
    EXPECT_EQ(events, (std::vector<std::string>{"1: box", "1: box", "1: box", "1: 3/50"}));
}

}  // namespace
