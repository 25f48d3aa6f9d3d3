// A new player goes through the tutorial's lobby part as a person does: each step's object is
// clicked where the step lifted it above the fade, and the progress reaches the server in the
// table's order, each value once, up to the battle's request.
#include <gtest/gtest.h>

#include "engine/ui/Widget.h"
#include "lobby/ConsumesWindow.h"
#include "tests/tutorial/TutorialFixture.h"
#include "tests/tutorial/TutorialPlayer.h"

using namespace tutorialtest;

namespace {

// Whether the hint's frame lies over the middle of the object's first picture or text.
bool HintCovers(engine::GameObject* go) {
    auto* shown = go ? go->GetComponentInChildren<engine::ui::Widget>() : nullptr;
    engine::GameObject* frame = Helper::FindChild(TutorialManager::Instance->Overlay().Tooltip(), "frame");
    auto* frameWidget = frame ? frame->GetComponent<engine::ui::Widget>() : nullptr;
    return shown && frameWidget && frameWidget->ScreenRect().Contains(shown->ScreenRect().Center());
}

TEST_F(TutorialWorld, NewPlayerGoesThroughTheLobbyStepsToTheBattleRequest) {
    EnterLobbyAsNewAccount(0);  // the emulator's own store: a new account starts at 0
    TutorialPlayer tutor(*tw, *player);
    std::vector<int32_t> shown;  // the steps the player acted on
    for (int guard = 0; guard < 40 && TutorialManager::IsTutorial() && CurrentId() < 270; ++guard) {
        const TutorialStep step = TutorialPlayer::Step();
        shown.push_back(step.Id);
        // Every step past the welcome that singles out an object has found it and shows its hint;
        // the act clicks what a person would hit there, so a covered object fails it.
        const bool needsObject = step.Type != TutorialStepType::Welcome && step.Type != TutorialStepType::WaitWindowClose &&
                                 step.Type != TutorialStepType::SelectBattleMode;
        if (needsObject || step.Type == TutorialStepType::SelectBattleMode) {
            tw->RunUntil([] { return TutorialPlayer::WindowsSettled(); }, 240);
            EXPECT_NE(TutorialPlayer::Lifted(), nullptr) << step.ToString();
            EXPECT_TRUE(Manager()->Overlay().Tooltip()->ActiveSelf()) << "no hint for " << step.ToString();
            // What the player clicks there: the box's button, the mode's check box, else the object.
            engine::GameObject* target = TutorialPlayer::Lifted();
            if (step.Type == TutorialStepType::TakeDaylyReward) target = Helper::FindChild(target, "OpenBtn");
            if (step.Type == TutorialStepType::SelectBattleMode) target = Helper::FindChild(target, "PvE_Chk");
            EXPECT_FALSE(HintCovers(target)) << "the hint hides what it points at: " << step.ToString();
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
    EXPECT_EQ(ServerEmulator::TutorialProgress(), 270);
    EXPECT_EQ(CurrentId(), 1010);
    // Each step that waits for the player was shown to him, the daily box's too.
    EXPECT_EQ(shown, (std::vector<int32_t>{101, 120, 130, 150, 180, 190, 200, 210, 220, 250, 260}));
}

// The daily box of a new account: the emulator's missions answer puts the box on a short
// countdown, and the missions window is opened from the lifted "Daily" button as a person does.
TEST_F(TutorialWorld, DailyBoxStepShowsItsHintOnTheFirstItemOfTheMissionsWindow) {
    EnterLobbyAsNewAccount(0);
    TutorialPlayer tutor(*tw, *player);
    ASSERT_TRUE(tw->RunUntil([] { return CurrentId() == 101; }, 120));
    ASSERT_TRUE(tutor.Act());  // the welcome's OK
    ASSERT_EQ(CurrentId(), 120);
    ASSERT_TRUE(tutor.Act());  // the lifted "Daily"
    ASSERT_TRUE(tw->RunUntil([] { return TutorialPlayer::WindowsSettled(); }, 300));
    EXPECT_EQ(CurrentId(), 130);
    engine::GameObject* item = TutorialPlayer::Lifted();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name(), "CombatMissionItem_0");
    EXPECT_TRUE(Manager()->Overlay().Tooltip()->ActiveSelf());
    // The box counts down under the hint; the step waits for it instead of passing over it.
    tw->RunFor(4.0);
    EXPECT_EQ(CurrentId(), 130);
    EXPECT_EQ(TutorialPlayer::Lifted(), item);
    EXPECT_TRUE(Manager()->Overlay().Tooltip()->ActiveSelf());
    // When the time is up the box's button shows where the player can reach it above the fade.
    const double frame = tw->Step();
    tw->SetStep(0.1);  // the seconds of the countdown in coarser frames
    ASSERT_TRUE(tw->RunUntil([&] { return static_cast<bool>(player->Locate(Helper::FindChild(item, "OpenBtn"))); },
                             10 * 15));
    tw->SetStep(frame);
    // Opening it pays the box and the step is done; the reward comes over the missions window.
    ASSERT_TRUE(tutor.Act());
    EXPECT_TRUE(tw->RunUntil([] { return SceneManager::Instance->IsWindowOpen(WindowType::Reward); }, 300));
    EXPECT_EQ(server.sent, (std::vector<int32_t>{100, 101, 110, 120, 130, 140}));
}

}  // namespace
