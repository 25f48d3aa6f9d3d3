// The tutorial against the emulator as the executable installs it: a new account is welcomed to
// the tutorial, the progress it saves brings a restarted client back to its restore point, the
// console's tutorial command skips it, and declining it pays the end reward once.
#include "tests/tutorial/TutorialFixture.h"

namespace {

using namespace tutorialtest;

class TutorialWithEmulator : public TutorialWorld {
protected:
    void SetUp() override {
        TutorialWorld::SetUp();
        ServerEmulator::Install();  // the emulator itself keeps the progress, not the fixture's server
        ServerEmulator::newAccountTutorialProgress = 0;
    }
    void TearDown() override {
        ServerEmulator::newAccountTutorialProgress = -1;
        TutorialWorld::TearDown();
    }
    void NewGuest() {
        window = engine::testing::TestWorld::Window{1280, 720};
        PlayAsNewGuest();
    }
    // The client starts again at the lobby: the tutorial it ran is gone, as after a restart.
    ::testing::AssertionResult RestartInLobby() {
        TutorialManager::OnStartInit();
        tw->RunFrames(2);
        if (!LoadLevel("lobby") || !RunUntilLobbyReady()) return ::testing::AssertionFailure() << "no lobby";
        tw->RunFrames(5);
        return ::testing::AssertionSuccess();
    }
    static int32_t Silver() {
        ObjectInfoRef info = MainPlayer::MainPlayerInfo();
        return info ? info->GetIntProperty(ObjectProperty::Silver) : -1;
    }
};

}  // namespace

TEST_F(TutorialWithEmulator, ANewAccountIsWelcomedAndARestartResumesWhereItsProgressWasSaved) {
    NewGuest();
    ASSERT_TRUE(tw->RunUntil([] { return CurrentId() == 101; }, 120)) << "the welcome";
    ASSERT_TRUE(ClickDialog("OkBtn"));
    ASSERT_TRUE(tw->RunUntil([] { return CurrentId() == 120; }, 120));
    EXPECT_EQ(ServerEmulator::TutorialProgress(), 110);

    ASSERT_TRUE(RestartInLobby());
    EXPECT_EQ(CurrentId(), 120) << "resumed at the restore point saved, not welcomed again";
    EXPECT_EQ(ServerEmulator::TutorialProgress(), 110);

    // The console skips it: the next start has no tutorial.
    IServerEmulator::Instance->SendChatMessage("*tutorial -1");
    ASSERT_TRUE(RestartInLobby());
    EXPECT_FALSE(TutorialManager::IsTutorial());
}

TEST_F(TutorialWithEmulator, DecliningTheWelcomePaysTheRewardOnceAndTheTutorialStaysOver) {
    NewGuest();
    ASSERT_TRUE(tw->RunUntil([] { return CurrentId() == 101; }, 120));
    const int32_t before = Silver();
    ASSERT_TRUE(ClickDialog("CancelBtn"));
    ASSERT_TRUE(tw->RunUntil([] { return SceneManager::Instance->IsWindowOpen(WindowType::Reward); }, 300));
    EXPECT_EQ(Silver(), before + 3000);
    EXPECT_EQ(ServerEmulator::TutorialProgress(), -200);
    tw->RunFrames(30);
    EXPECT_EQ(Silver(), before + 3000) << "paid once";

    ASSERT_TRUE(RestartInLobby());
    EXPECT_FALSE(TutorialManager::IsTutorial());
}
