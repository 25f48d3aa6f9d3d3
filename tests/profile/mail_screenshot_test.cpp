// The mail, the missions and the video reward windows reached as a new guest against the local
// emulator and drawn by the window backend (offscreen) at 1280x720. HEXTANKS_SCREENSHOT_DIR=DIR
// keeps the pictures there (docs/screenshots/ holds the ones of the repository).
#include <gtest/gtest.h>

#include <functional>

#include "core/ConfirmWindow.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/SdlBackend.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Button.h"
#include "lobby/Lobby.h"
#include "login/Login.h"
#include "net/MainPlayer.h"
#include "net/PacketsReceiver.h"
#include "profile/CombatMissionsWindow.h"
#include "profile/PostWindow.h"
#include "profile/RewardWindow.h"
#include "profile/VideoRewardWindow.h"
#include "tests/fixtures/ScreenshotCheck.h"
#include "tests/lobby/GuestLobby.h"

namespace {

// Takes a fresh account into the lobby, brings one window at a time to its shown state and checks
// a picture of it. SetUp builds the scene, then the audio system on the scene's world, then logs
// in, and TearDown undoes this in reverse. Each test opens a window or makes the emulator open it,
// waits with Shown and hands the picture to Shoot. Windows are reached through their static
// Instance pointers, and their button handlers are called directly instead of through pointer
// input.
class MailScreens : public ::testing::Test {
protected:
    static constexpr int W = 1280, H = 720;
    // Declared before scene and audio, so it is built before SetUp runs and destroyed after both
    // of them.
    lobbyshots::EmulatorProcess process{W, H};
    void SetUp() override {
        scene = std::make_unique<engine::testing::OffscreenScene>(W, H);
        ASSERT_NE(scene->Backend(), nullptr) << scene->Error();
        audio = std::make_unique<engine::audio::AudioSystem>(scene->GetWorld());
        ASSERT_TRUE(lobbyshots::EnterLobbyAsNewAccount(*scene));
        scene->RunFrames(60);
        // The guest-binding question, when the lobby asks it, is answered No.
        if (ConfirmWindow::Instance && ConfirmWindow::Instance->IsShown()) {
            Helper::FindChild(ConfirmWindow::Instance->GetGameObject(), "CancelBtn")->GetComponent<engine::ui::Button>()->Clicked.Emit();
            scene->RunFrames(40);
        }
    }
    void TearDown() override {
        // The audio system was built on the scene's world, so it has to go while that world still
        // exists.
        audio.reset();
        scene.reset();
        // The pointer is static and outlives the fixture; clearing it keeps the next test from
        // meeting this one's emulator.
        IServerEmulator::Instance = nullptr;
    }
    // Gives up after 900 frames. The condition is evaluated once more for the return value, so it
    // must have no side effects.
    bool Until(const std::function<bool()>& pred) {
        for (int i = 0; i < 900 && !pred(); ++i) scene->RunFrames(1);
        return pred();
    }
    void Shoot(const std::string& name) {
        scene->RunFrames(30);
        EXPECT_TRUE(screenshot::TakeDrawn(*scene, name, W, H));
    }
    // Inside this template W is the window type and hides the width constant. The pointer is taken
    // by reference because it may still be empty at the call and be filled while the frames run.
    template <typename W>
    bool Shown(engine::Ptr<W>& instance) {
        return Until([&] { return instance && instance->ProcessState() == WindowProcessState::Shown; });
    }

    std::unique_ptr<engine::testing::OffscreenScene> scene;
    std::unique_ptr<engine::audio::AudioSystem> audio;
};

TEST_F(MailScreens, TheMailListAndAGiftBoxOverIt) {
    PostWindow::Show();
    ASSERT_TRUE(Shown(PostWindow::Instance));
    Shoot("mail-1280x720.png");
    engine::GameObject* grid = PostWindow::Instance->PostListGrid();
    engine::GameObject* row = Helper::FindChild(grid, "7");
    ASSERT_NE(row, nullptr);
    PostWindow::Instance->OnPostActionBtn(Helper::FindChild(row, "ActionBtn"));
    ASSERT_TRUE(Shown(RewardWindow::Instance));
    Shoot("mail-reward-1280x720.png");
}

TEST_F(MailScreens, TheMissionsWaitingRunningAndReady) {
    CombatMissionsWindow::Show();
    ASSERT_TRUE(Shown(CombatMissionsWindow::Instance));
    // A row holds the id, the seconds left and, for a mission, progress and target: 1001 stands at
    // 3 of 5 with 30000 seconds to go.
    const std::vector<engine::peer::Row> running = {
        {engine::peer::Value::Int32(1), engine::peer::Value::Int32(5400)},
        {engine::peer::Value::Int32(1001), engine::peer::Value::Int32(30000), engine::peer::Value::Int32(3),
         engine::peer::Value::Int32(5)},
        {engine::peer::Value::Int32(2001), engine::peer::Value::Int32(200000), engine::peer::Value::Int32(5),
         engine::peer::Value::Int32(8)}};
    // Calling the receiver directly replaces the emulator's list with known rows; 10 and 20 are
    // the gold prices for replacing the easy and the hard mission.
    PacketsReceiver::OnCombatMissionsInfo(&running, 10, 20);
    Shoot("missions-running-1280x720.png");
    const std::vector<engine::peer::Row> ready = {
        {engine::peer::Value::Int32(1), engine::peer::Value::Int32(0)},
        {engine::peer::Value::Int32(1001), engine::peer::Value::Int32(0), engine::peer::Value::Int32(5),
         engine::peer::Value::Int32(5)},
        {engine::peer::Value::Int32(2001), engine::peer::Value::Int32(3000), engine::peer::Value::Int32(8),
         engine::peer::Value::Int32(8)}};
    PacketsReceiver::OnCombatMissionsInfo(&ready, 10, 20);
    Shoot("missions-ready-1280x720.png");
    CombatMissionsWindow::Instance->OnOpenBox(Helper::FindChild(CombatMissionsWindow::Instance->Item(0), "OpenBtn"));
    ASSERT_TRUE(Shown(RewardWindow::Instance));
    Shoot("missions-waiting-reward-1280x720.png");
}

TEST_F(MailScreens, TheVideoRewardClosedAndOpen) {
    ServerEmulator::SendTestRewardedVideoRewards();
    ASSERT_TRUE(Shown(VideoRewardWindow::Instance));
    Shoot("video-reward-closed-1280x720.png");
    VideoRewardWindow::Instance->OnRewardItemClick(VideoRewardWindow::Instance->Box(3));
    // The unpicked boxes turn one after another, so the picture has to wait for the last of them.
    scene->RunFrames(240);
    Shoot("video-reward-open-1280x720.png");
}

}  // namespace
