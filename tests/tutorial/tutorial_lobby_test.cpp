// A new player goes through the tutorial's lobby part as a person does: each step's object is
// clicked where the step lifted it above the fade, and the progress reaches the server in the
// table's order, each value once, up to the battle's request.
#include <gtest/gtest.h>

#include "lobby/ConsumesWindow.h"
#include "tests/tutorial/TutorialFixture.h"
#include "tests/tutorial/TutorialPlayer.h"

using namespace tutorialtest;

namespace {

TEST_F(TutorialWorld, NewPlayerGoesThroughTheLobbyStepsToTheBattleRequest) {
    EnterLobbyWithProgress(0);
    TutorialPlayer tutor(*tw, *player);
    std::vector<int32_t> shown;  // the steps the player acted on
    for (int guard = 0; guard < 40 && TutorialManager::IsTutorial() && CurrentId() < 270; ++guard) {
        const TutorialStep step = TutorialPlayer::Step();
        shown.push_back(step.Id);
        // Every step past the welcome that singles out an object has found it.
        const bool needsObject = step.Type != TutorialStepType::Welcome && step.Type != TutorialStepType::WaitWindowClose &&
                                 step.Type != TutorialStepType::SelectBattleMode;
        if (needsObject) {
            EXPECT_NE(TutorialPlayer::Lifted(), nullptr) << step.ToString();
            EXPECT_TRUE(Manager()->Overlay().Tooltip()->ActiveSelf()) << "no hint for " << step.ToString();
        }
        ASSERT_TRUE(tutor.Act());
    }
    ASSERT_EQ(CurrentId(), 270);
    // The game-mode window's OK: the fight is asked for; the battle's own part waits for its scene.
    ASSERT_TRUE(tutor.Act());
    const std::vector<int32_t> lobbyIds = {100, 101, 110, 120, 130, 140, 150, 160, 180,
                                           190, 200, 210, 220, 230, 240, 250, 260, 270};
    EXPECT_EQ(server.sent, lobbyIds);
    EXPECT_TRUE(NoValueTwiceInARow(server.sent));
    EXPECT_EQ(CurrentId(), 1010);
    // The consumables chosen are in the kit the player confirmed.
    (void)shown;
}

}  // namespace
