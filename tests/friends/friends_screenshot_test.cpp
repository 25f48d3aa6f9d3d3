// The lobby's friends and party panel drawn by the window backend (offscreen) at 1280x720,
// against the local emulator: the friends on the first and the second page, then the party of
// three after a friend accepted the invitation. HEXTANKS_SCREENSHOT_DIR=DIR keeps the pictures
// there (docs/screenshots/ holds the ones of the repository).
#include <gtest/gtest.h>

#include "chat/ChatWindow.h"
#include "core/Helper.h"
#include "emulator/ServerEmulator.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Button.h"
#include "friends/FriendsPartyPanel.h"
#include "lobby/Lobby.h"
#include "net/MainPlayer.h"
#include "tests/emulator/EmulatorScreenshots.h"
#include "tests/fixtures/ScreenshotCheck.h"

namespace {

class FriendsScreenshots : public lobbyshots::EmulatorScreenshotTest {};

TEST_F(FriendsScreenshots, FriendsOnTwoPagesAndAPartyOfThree) {
    engine::testing::OffscreenScene scene(1280, 720);
    ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
    FriendsPartyPanel::Install();
    ASSERT_TRUE(lobbyshots::EnterLobbyAsNewAccount(scene));
    ASSERT_TRUE(Until(scene, [] {
        return FriendsPartyPanel::Instance && FriendsPartyPanel::FriendsCount() >= 10 &&
               FriendsPartyPanel::Instance->PagesCount() == 2 && !FriendsPartyPanel::Instance->needUpdateFriendsPage;
    }));
    scene.RunFrames(60);
    EXPECT_TRUE(screenshot::TakeDrawn(scene, "friends-page-1-1280x720.png", 1280, 720));

    engine::GameObject* panel = FriendsPartyPanel::Instance->GetGameObject();
    Helper::FindChild(panel, "FriendNextBtn")->GetComponent<engine::ui::Button>()->Click();
    scene.RunFrames(20);
    ASSERT_EQ(FriendsPartyPanel::Instance->CurPage(), 2);
    EXPECT_TRUE(screenshot::TakeDrawn(scene, "friends-page-2-1280x720.png", 1280, 720));

    // player_10 accepts (the emulator answers for him): the party page shows the three with
    // their tanks and the party's bonuses.
    FriendsPartyPanel::OnInviteParty(ChatWindow::GetChatPlayer(int64_t{110}, "player_10"));
    ASSERT_TRUE(Until(scene, [] {
        if (FriendsPartyPanel::PartyCount() != 3) return false;
        for (const PartyMemberInfo& m : FriendsPartyPanel::partyList)
            if (m.guid != MainPlayer::Guid() && m.tankId == 0) return false;
        return true;
    }));
    scene.RunFrames(60);
    EXPECT_TRUE(screenshot::TakeDrawn(scene, "party-of-three-1280x720.png", 1280, 720));
}

}  // namespace
