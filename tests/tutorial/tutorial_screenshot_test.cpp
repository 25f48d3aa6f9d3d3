// The tutorial as the player sees it at 1280x720, reached by playing (each state is the real one
// the steps lead to): the welcome dialog, a lifted lobby button with its hint and arrow, the
// missions window's first item lifted, a card of the kit window drawn above the fade, and a
// marked battle cell.
// HEXTANKS_SCREENSHOT_DIR=DIR keeps the pictures there (docs/screenshots/ holds the repository's).
#include <gtest/gtest.h>

#include "battle/SelectionGrid.h"
#include "lobby/ConsumesWindow.h"
#include "tests/fixtures/ScreenshotCheck.h"
#include "tests/tutorial/EmulatedTutorialBattle.h"
#include "tests/tutorial/TutorialFixture.h"
#include "tests/tutorial/TutorialPlayer.h"

using namespace tutorialtest;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

class TutorialPictures : public TutorialWorld {
protected:
    ::testing::AssertionResult Shoot(const std::string& name) {
        tw->RunUntil([] { return TutorialPlayer::WindowsSettled(); }, 300);
        tw->RunFrames(40);  // the hints placed, the windows' tweens done
        return screenshot::TakeDrawn(*tw, name + "-1280x720.png", kWidth, kHeight);
    }
};

TEST_F(TutorialPictures, WelcomeDialogWithItsLanguageList) {
    EnterLobbyWithProgress(0);
    ASSERT_NE(DialogButton("OkBtn"), nullptr);
    EXPECT_TRUE(player->Locate(Helper::FindInScene("LanguageSelector")) ||
                Helper::FindChild(ConfirmWindow::Instance->GetGameObject(), "LanguageList"));
    EXPECT_TRUE(Shoot("tutorial-welcome"));
}

TEST_F(TutorialPictures, LiftedLobbyButtonWithItsHint) {
    EnterLobbyWithProgress(110);
    ASSERT_EQ(CurrentId(), 120);
    EXPECT_TRUE(player->Locate(TutorialPlayer::Lifted()));
    EXPECT_TRUE(Shoot("tutorial-lobby-hint"));
}

TEST_F(TutorialPictures, MissionsWindowFirstItemLiftedWithItsHint) {
    EnterLobbyAsNewAccount(110);
    TutorialPlayer tutor(*tw, *player);
    ASSERT_TRUE(tutor.Act());  // the lifted "Daily" opens the missions window
    ASSERT_EQ(CurrentId(), 130);
    ASSERT_NE(TutorialPlayer::Lifted(), nullptr);
    EXPECT_EQ(TutorialPlayer::Lifted()->Name(), "CombatMissionItem_0");
    EXPECT_TRUE(Shoot("tutorial-missions-item"));
}

TEST_F(TutorialPictures, KitCardDrawnAboveTheFade) {
    EnterLobbyWithProgress(160);
    ASSERT_EQ(CurrentId(), 180);
    TutorialPlayer tutor(*tw, *player);
    ASSERT_TRUE(tutor.Act());
    ASSERT_EQ(CurrentId(), 190);
    EXPECT_TRUE(Shoot("tutorial-kit-card"));
}

TEST_F(TutorialPictures, MarkedBattleCell) {
    EmulatedTutorialBattle::Install();
    EnterLobbyWithProgress(240);
    TutorialPlayer tutor(*tw, *player);
    while (TutorialManager::IsTutorial() && CurrentId() < 1010) ASSERT_TRUE(tutor.Act());
    ASSERT_TRUE(tw->RunUntil([] { return Manager() && Manager()->Overlay().Tooltip()->ActiveInHierarchy(); }, 1200));
    tw->RunFrames(120);  // the round's start presented, the camera over the cell
    const auto& tap = *TutorialPlayer::Step().As<tutorial::TileTap>();
    ASSERT_TRUE(tw->RunUntil([&] { return SelectionGrid::Instance->CheckPointInSelection(tap.marker, tap.cell); }, 120));
    glm::vec2 at;
    EXPECT_TRUE(tutor.CellOnScreen(tap.cell, &at));
    EXPECT_TRUE(screenshot::TakeDrawn(*tw, "tutorial-battle-cell-1280x720.png", kWidth, kHeight));
}

}  // namespace
