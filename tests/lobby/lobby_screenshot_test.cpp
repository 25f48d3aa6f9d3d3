// The lobby with its hangar, reached as a new guest against the local emulator and drawn by the
// window backend (offscreen) at 1280x720 and 1920x1080. HEXTANKS_SCREENSHOT_DIR=DIR keeps the
// pictures there (docs/screenshots/ holds the ones of the repository).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/Helper.h"
#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Image.h"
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
#include "tests/lobby/GuestLobby.h"

namespace {

using engine::render::Image;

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

    const char* keep = std::getenv("HEXTANKS_SCREENSHOT_DIR");
    const std::string name = "lobby-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    const std::filesystem::path path = keep ? std::filesystem::path(keep) / name
                                            : std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + name);
    scene.Backend()->RequestScreenshot(path.string());
    scene.RunFrames(1);
    ASSERT_EQ(scene.Backend()->ScreenshotState(), 1);
    Image shot = Image::ReadPng(path.string());
    if (!keep) std::filesystem::remove(path);
    EXPECT_EQ(shot.Width(), width);
    EXPECT_EQ(shot.Height(), height);
    // Something is drawn across the picture, not one colour.
    std::map<uint32_t, int> colours;
    for (int y = 0; y < shot.Height(); y += 8)
        for (int x = 0; x < shot.Width(); x += 8) ++colours[shot.PixelAt(x, y)];
    EXPECT_GT(colours.size(), 20u);
    for (const auto& e : log.Entries())
        EXPECT_TRUE(e.level != engine::log::Level::Warning && e.level != engine::log::Level::Error) << e.text;
}

INSTANTIATE_TEST_SUITE_P(Sizes, LobbyScreenshot, ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

}  // namespace
