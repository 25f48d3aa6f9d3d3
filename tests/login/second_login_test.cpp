// Two runs of the client in one process, each a new guest against the local emulator: the
// second reaches the confirm screen and the lobby as the first did, so nothing the first log-in
// left in process-wide state steers the second.
#include <gtest/gtest.h>

#include "core/SceneManager.h"
#include "engine/testing/OffscreenScene.h"
#include "tests/lobby/GuestLobby.h"

namespace {

TEST(SecondLogin, ANewGuestLogsInTwiceInOneProcess) {
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        lobbyshots::EmulatorProcess process(1280, 720);
        engine::testing::OffscreenScene scene(1280, 720);
        ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
        ASSERT_TRUE(lobbyshots::EnterLobbyAsNewAccount(scene));
        EXPECT_EQ(SceneManager::gameMode, GameMode::Lobby);
        EXPECT_EQ(SceneManager::prevGameMode, GameMode::Login);
    }
}

}  // namespace
