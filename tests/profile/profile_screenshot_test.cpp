// The profile windows drawn by the window backend (offscreen) at 1280x720 and 1920x1080: the own
// profile on each of its three tabs and another player's profile, reached as a new guest against
// the local emulator. HEXTANKS_SCREENSHOT_DIR=DIR keeps the pictures there (docs/screenshots/
// holds the ones of the repository).
#include <gtest/gtest.h>

#include <tuple>

#include "core/Helper.h"
#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/SdlBackend.h"
#include "engine/system/Application.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Button.h"
#include "lobby/Lobby.h"
#include "login/Login.h"
#include "net/MainPlayer.h"
#include "profile/PlayerProfileWindow.h"
#include "profile/ProfileWindow.h"
#include "tests/fixtures/ScreenshotCheck.h"
#include "tests/lobby/GuestLobby.h"

namespace {

class ProfileScreenshot : public ::testing::TestWithParam<std::tuple<std::string, std::pair<int, int>>> {};

TEST_P(ProfileScreenshot, TheWindowIsDrawnOverTheLobby) {
    const auto& [view, size] = GetParam();
    const auto [width, height] = size;
    lobbyshots::EmulatorProcess process(width, height);
    engine::testing::LogCapture log;
    engine::testing::OffscreenScene scene(width, height);
    ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
    engine::audio::AudioSystem audio(scene.GetWorld());
    ASSERT_TRUE(lobbyshots::EnterLobbyAsNewAccount(scene));
    scene.RunFrames(60);

    WindowBase* window = nullptr;
    if (view == "player") {
        PlayerProfileWindow::Show(int64_t{77});
        window = PlayerProfileWindow::Instance.Get();
    } else {
        ProfileWindow::Show(view == "info" ? "InfoTabChk" : view == "leaders" ? "LeadersTabChk" : "AchievementTabChk");
        window = ProfileWindow::Instance.Get();
    }
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 600 && window->ProcessState() != WindowProcessState::Shown; ++i) scene.RunFrames(1);
    ASSERT_EQ(window->ProcessState(), WindowProcessState::Shown);
    scene.RunFrames(30);  // the leaderboard pages arrive, the show animation ends

    EXPECT_TRUE(screenshot::TakeDrawn(
        scene, "profile-" + view + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png", width, height));
    EXPECT_TRUE(screenshot::NothingLogged(log));
}

INSTANTIATE_TEST_SUITE_P(Views, ProfileScreenshot,
                         ::testing::Combine(::testing::Values("info", "leaders", "achievements", "player"),
                                            ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080})),
                         [](const auto& info) {
                             return std::get<0>(info.param) + "_" + std::to_string(std::get<1>(info.param).first);
                         });

}  // namespace
