// A new account's whole tutorial against the emulator, played as a person plays it in a window:
// the welcome dialog, every lobby step, the battle's fifteen rounds and its result, back in the
// lobby to the end of the tutorial and its reward, paid once. No step's hint lies over a button
// the step leaves a person to click.
#include "tests/tutorial/TutorialBattleWorld.h"

using namespace tutorialtest;

namespace {

class WholeTutorial : public TutorialBattleWorld {};

TEST_F(WholeTutorial, FromTheWelcomeThroughTheLobbyAndTheBattleToTheReward) {
    EnterLobbyWithProgress(0, kWidth, kHeight);
    ASSERT_TRUE(tw->RunUntil([] { return CurrentId() == 101; }, 300)) << "the welcome";
    TutorialBattlePlayer tutor(*tw, *player);
    IntoTheBattle(tutor);
    if (HasFatalFailure()) return;
    std::vector<int32_t> money;
    PlayTheRounds(tutor, money);
    if (HasFatalFailure()) return;
    EXPECT_EQ(money, kScriptedMoney);
    ASSERT_TRUE(tutor.PlayUntil(1610));
    EXPECT_EQ(events, kScriptedEvents);

    ASSERT_TRUE(tutor.Act());
    ASSERT_TRUE(tw->RunUntil([&] { return !TutorialManager::IsTutorial() && RunUntilLobbyReady(); }, 2000));
    ASSERT_TRUE(tw->RunUntil([] { return SceneManager::Instance->IsWindowOpen(WindowType::Reward); }, 600));
    tw->RunFrames(60);
    // Every step of the table once, in its order, then the end.
    EXPECT_EQ(server.sent, ProgressFrom(0));
    EXPECT_EQ(std::count(rewards.begin(), rewards.end(), 10000), 1) << "the tutorial's reward, once";
    EXPECT_EQ(LobbySilver(), 155000 + 3000);
    EXPECT_FALSE(TutorialManager::IsTutorial());
    EXPECT_FALSE(MainPlayer::InBattle());
    EXPECT_EQ(tutor.hintsOverButtons, std::vector<std::string>{});
}

}  // namespace
