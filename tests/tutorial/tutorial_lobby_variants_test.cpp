// The lobby half of the tutorial against the emulator's own stored progress, played through the
// input driver, when the player does not simply go on: he leaves through the exit button, or the
// client is started again (a new world over the same device) half way.
#include <gtest/gtest.h>

#include "tests/tutorial/TutorialFixture.h"
#include "tests/tutorial/TutorialPlayer.h"

using namespace tutorialtest;

namespace {

class TutorialVariants : public TutorialWorld {
protected:
    // The client starts again on the same device: a new world, the log-in from the start, the
    // guest's identity and the emulator's store kept. The player reaches the lobby by himself.
    ::testing::AssertionResult RestartClient() {
        Login::ResetProcessState();
        Start("login");
        if (!RunUntilLobbyReady()) return ::testing::AssertionFailure() << "no lobby after the restart";
        tw->RunFrames(5);
        return ::testing::AssertionSuccess();
    }
    // Plays on until the current step has this id.
    ::testing::AssertionResult PlayUntil(TutorialPlayer& tutor, int32_t id) {
        for (int guard = 0; guard < 30 && TutorialManager::IsTutorial() && CurrentId() != id; ++guard)
            if (auto r = tutor.Act(); !r) return r;
        if (CurrentId() != id) return ::testing::AssertionFailure() << "stopped at " << CurrentId();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(TutorialVariants, ExitButtonLeavesTheTutorialForGoodOnceTheLobbyIsBack) {
    EnterLobbyAsNewAccount(0);
    TutorialPlayer tutor(*tw, *player);
    ASSERT_TRUE(PlayUntil(tutor, 120));
    ASSERT_TRUE(tutor.ClickWhenReachable(Helper::FindChild(Manager()->Overlay().ExitPanel(), "ExitTutorialBtn")));
    ASSERT_TRUE(ClickDialog("OkBtn"));
    ASSERT_TRUE(tw->RunUntil([] { return !TutorialManager::IsTutorial(); }, 600));
    ASSERT_TRUE(RunUntilLobbyReady());
    EXPECT_EQ(server.sent, (std::vector<int32_t>{100, 101, 110, -200}));
    EXPECT_EQ(ServerEmulator::TutorialProgress(), -200);
    // Nothing of the tutorial is left over the lobby, and a new start brings none.
    EXPECT_FALSE(Helper::FindInScene("TutorialPanel"));
    ASSERT_TRUE(RestartClient());
    EXPECT_FALSE(TutorialManager::IsTutorial());
}

TEST_F(TutorialVariants, RestartResumesAtTheLastRestorePointWithItsHighlight) {
    EnterLobbyAsNewAccount(160);  // the daily box taken: the kit's steps come next
    TutorialPlayer tutor(*tw, *player);
    ASSERT_TRUE(PlayUntil(tutor, 190));  // the kit window open, its first card singled out
    EXPECT_EQ(ServerEmulator::TutorialProgress(), 180);
    ASSERT_TRUE(RestartClient());
    // Restore point 160 again (sent, as it differs from 180), then the kit slot is lifted anew.
    ASSERT_EQ(CurrentId(), 180);
    EXPECT_EQ(server.sent.back(), 160);
    EXPECT_TRUE(player->Locate(TutorialPlayer::Lifted()));
    EXPECT_TRUE(Manager()->Overlay().Tooltip()->ActiveSelf());
    TutorialPlayer again(*tw, *player);
    ASSERT_TRUE(again.Act());
    EXPECT_EQ(CurrentId(), 190);
}

}  // namespace
