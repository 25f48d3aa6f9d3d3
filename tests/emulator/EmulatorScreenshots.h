#pragma once
// The ground of the screenshot tests that play against the local emulator at 1280x720: the
// emulator's process state for the case, and waiting on a drawn scene for a state play reaches.
#include <gtest/gtest.h>

#include <functional>

#include "emulator/ServerEmulator.h"
#include "engine/testing/OffscreenScene.h"
#include "tests/lobby/GuestLobby.h"

namespace lobbyshots {

class EmulatorScreenshotTest : public ::testing::Test {
protected:
    EmulatorProcess process{1280, 720};
    void TearDown() override { IServerEmulator::Instance = nullptr; }

    // Runs the scene a frame at a time until pred holds or the frames run out; pred's last word.
    static bool Until(engine::testing::OffscreenScene& scene, const std::function<bool()>& pred, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (pred()) return true;
            scene.RunFrames(1);
        }
        return pred();
    }
};

}  // namespace lobbyshots
