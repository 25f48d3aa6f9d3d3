// The tutorial's engine in the lobby against a server that keeps the progress: where a saved
// progress resumes, what is sent (never the same value twice in a row), the welcome and abort
// answers, the window hooks and the end of the table.
#include <gtest/gtest.h>

#include "core/SceneManager.h"
#include "net/PacketsReceiver.h"
#include "profile/RewardWindow.h"
#include "tests/tutorial/TutorialPlayer.h"
#include "tests/tutorial/TutorialFixture.h"

using namespace tutorialtest;

namespace {

struct Resume {
    int32_t saved;
    std::vector<int32_t> sent;  // right after the lobby has loaded
    int32_t current;            // -1: no tutorial
};

class TutorialResume : public TutorialWorld, public ::testing::WithParamInterface<Resume> {};

TEST_P(TutorialResume, SavedProgressResumesAtItsRestorePoint) {
    const Resume& c = GetParam();
    EnterLobbyWithProgress(c.saved);
    tw->RunFrames(5);
    EXPECT_EQ(server.sent, c.sent);
    EXPECT_EQ(CurrentId(), c.current);
    EXPECT_EQ(TutorialManager::IsTutorial(), c.current != -1);
}

INSTANTIATE_TEST_SUITE_P(
    Progress, TutorialResume,
    ::testing::Values(Resume{0, {100}, 101},     // a new player: the welcome
                      Resume{101, {100}, 101},   // the welcome again, 100 sent anew
                      Resume{105, {100}, 101},   // no restore point since: from the start
                      Resume{150, {140, 150, 160}, 180},  // the missions window is not open: on
                      Resume{1250, {240}, 250},  // inside the battle: before the battle's request
                      Resume{2000, {-1}, -1},    // done already
                      Resume{5000, {-1}, -1},    // past the end: no tutorial either
                      Resume{-200, {}, -1}),     // declined: no tutorial
    [](const ::testing::TestParamInfo<Resume>& i) {
        return i.param.saved < 0 ? "Minus" + std::to_string(-i.param.saved) : std::to_string(i.param.saved);
    });

TEST_F(TutorialWorld, AcceptedWelcomeGoesOnAndAReloadShowsTheSameStep) {
    EnterLobbyWithProgress(0);
    ASSERT_EQ(CurrentId(), 101);
    ASSERT_TRUE(ClickDialog("OkBtn"));
    ASSERT_TRUE(tw->RunUntil([] { return CurrentId() == 120; }, 120));
    EXPECT_EQ(server.sent, (std::vector<int32_t>{100, 101, 110}));

    ASSERT_TRUE(LoadLevel("lobby"));
    ASSERT_TRUE(RunUntilLobbyReady());
    tw->RunFrames(5);
    EXPECT_EQ(CurrentId(), 120);
    EXPECT_EQ(server.sent, (std::vector<int32_t>{100, 101, 110}));
}

TEST_F(TutorialWorld, DeclinedWelcomeEndsTheTutorialAndThePlayerIsRewarded) {
    EnterLobbyWithProgress(0);
    ASSERT_TRUE(ClickDialog("CancelBtn"));
    ASSERT_TRUE(tw->RunUntil([] { return !TutorialManager::IsTutorial(); }, 120));
    EXPECT_EQ(server.sent, (std::vector<int32_t>{100, -200}));
    EXPECT_FALSE(ClientQueries::IsTutorial());
    // The server's answer to the end is the reward 10000, shown in the reward window.
    EXPECT_TRUE(tw->RunUntil([] { return SceneManager::Instance->IsWindowOpen(WindowType::Reward); }, 300));
}

TEST_F(TutorialWorld, OpeningTheWaitedWindowFinishesTheStep) {
    EnterLobbyWithProgress(110);
    ASSERT_EQ(CurrentId(), 120);
    ASSERT_TRUE(player->Click(Helper::FindInScene("Menu_daily")));
    ASSERT_TRUE(tw->RunUntil([] { return SceneManager::Instance->IsWindowOpen(WindowType::CombatMissions); }, 120));
    tw->RunFrames(2);
    // Resumed at restore point 110, which the server holds already: 120 is the first value sent.
    ASSERT_FALSE(server.sent.empty());
    EXPECT_EQ(server.sent[0], 120);
    EXPECT_GT(CurrentId(), 120);
    EXPECT_TRUE(NoValueTwiceInARow(server.sent));
}

TEST_F(TutorialWorld, LastStepCompletesTheTutorialOnceTheLobbyIsShown) {
    // Resumed behind the battle's results: their window went with the battle, so its step is done
    // and the lobby's last restore point ends the table; the reward is paid in the lobby.
    EnterLobbyAsNewAccount(1610);
    ASSERT_TRUE(tw->RunUntil([] { return !TutorialManager::IsTutorial(); }, 120));
    EXPECT_EQ(server.sent, (std::vector<int32_t>{1600, 1610, 2000, -1}));
    ASSERT_TRUE(tw->RunUntil([] { return SceneManager::Instance->IsWindowOpen(WindowType::Reward); }, 300));
    TutorialPlayer tutor(*tw, *player);
    ASSERT_TRUE(tutor.TakeShownReward());
    EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
    EXPECT_EQ(ServerEmulator::TutorialProgress(), -1);
}

TEST_F(TutorialWorld, ConfirmedAbortIsSentOnlyWhenTheLobbyHasLoadedAgain) {
    EnterLobbyWithProgress(110);
    ASSERT_EQ(CurrentId(), 120);
    Manager()->AbortTutorial();
    ASSERT_TRUE(ClickDialog("OkBtn"));
    ASSERT_TRUE(tw->RunUntil([] { return CurrentId() == TutorialManager::kAborted; }, 120));
    EXPECT_TRUE(server.sent.empty());
    ASSERT_TRUE(tw->RunUntil([] { return !TutorialManager::IsTutorial(); }, 600));
    EXPECT_EQ(server.sent, (std::vector<int32_t>{-200}));
}

TEST_F(TutorialWorld, RefusedAbortKeepsTheStep) {
    EnterLobbyWithProgress(110);
    Manager()->AbortTutorial();
    ASSERT_TRUE(ClickDialog("CancelBtn"));
    tw->RunFrames(60);
    EXPECT_EQ(CurrentId(), 120);
    EXPECT_TRUE(server.sent.empty());
}

TEST_F(TutorialWorld, LogInAgainDropsTheTutorialWithoutAWord) {
    EnterLobbyWithProgress(110);
    ASSERT_TRUE(TutorialManager::IsTutorial());
    ASSERT_TRUE(LoadLevel("login"));
    tw->RunFrames(2);
    EXPECT_FALSE(TutorialManager::IsTutorial());
    EXPECT_TRUE(server.sent.empty());
}

// The daily box's step waits under its hint for a box that opens soon; a box taken already (a day
// to wait) passes the step over, so nobody is held there.
struct BoxWait {
    int32_t seconds;  // the box's countdown in the server's list
    int32_t current;  // the step once the missions window is open
};

engine::peer::Row Ints(std::initializer_list<int32_t> values) {
    engine::peer::Row row;
    for (int32_t v : values) row.push_back(engine::peer::Value::Int32(v));
    return row;
}

class TutorialDailyBox : public TutorialWorld, public ::testing::WithParamInterface<BoxWait> {};

TEST_P(TutorialDailyBox, StepWaitsOnlyForABoxThatOpensSoon) {
    EnterLobbyWithProgress(110);
    ASSERT_EQ(CurrentId(), 120);
    const std::vector<engine::peer::Row> rows = {Ints({1, GetParam().seconds}), Ints({1001, 0, 5, 5}), Ints({2001, 0, 8, 8})};
    PacketsReceiver::OnCombatMissionsInfo(&rows, 10, 20);
    ASSERT_TRUE(player->Click(TutorialPlayer::Lifted()));
    ASSERT_TRUE(tw->RunUntil([] { return SceneManager::Instance->IsWindowOpen(WindowType::CombatMissions); }, 120));
    tw->RunFrames(2);
    EXPECT_EQ(CurrentId(), GetParam().current);
    if (GetParam().current == 130) {
        ASSERT_NE(TutorialPlayer::Lifted(), nullptr);
        EXPECT_EQ(TutorialPlayer::Lifted()->Name(), "CombatMissionItem_0");
    }
}

INSTANTIATE_TEST_SUITE_P(Countdown, TutorialDailyBox,
                         ::testing::Values(BoxWait{0, 130}, BoxWait{15, 130},
                                           BoxWait{static_cast<int32_t>(TutorialManager::kDailyBoxWaitLimit) + 1, 150},
                                           BoxWait{86400, 150}),
                         [](const ::testing::TestParamInfo<BoxWait>& i) { return std::to_string(i.param.seconds); });

}  // namespace
