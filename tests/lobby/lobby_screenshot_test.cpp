// The lobby with its hangar, reached as a new guest against the local emulator and drawn by the
// window backend (offscreen) at 1280x720 and 1920x1080. HEXTANKS_SCREENSHOT_DIR=DIR keeps the
// pictures there (docs/screenshots/ holds the ones of the repository).
#include <gtest/gtest.h>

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
#include "engine/ui/Label.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "login/Login.h"
#include "net/MainPlayer.h"
#include "tests/fixtures/ScreenshotCheck.h"
#include "tests/lobby/GuestLobby.h"

namespace {

class LobbyScreenshot : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(LobbyScreenshot, TheLobbyIsDrawnWithItsHangarAndMoney) {
    const auto [width, height] = GetParam();
    lobbyshots::EmulatorProcess process(width, height);
    engine::testing::LogCapture log;
    engine::testing::OffscreenScene scene(width, height);
    ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
    engine::audio::AudioSystem audio(scene.GetWorld());
    ASSERT_TRUE(lobbyshots::EnterLobbyAsNewAccount(scene));
    scene.RunFrames(60);  // the loading screen gone, the windows settled

    EXPECT_TRUE(screenshot::TakeDrawn(scene, "lobby-" + std::to_string(width) + "x" + std::to_string(height) + ".png",
                                      width, height));
    EXPECT_TRUE(screenshot::NothingLogged(log));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LobbyScreenshot, ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

}  // namespace
