#pragma once
// For the tests that draw a battle: "battlefield1" loaded in an offscreen scene at 1280x720,
// its requests recorded by a RecordingServer that stands in for the game server.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "battle/Battlefield.h"
#include "engine/system/Log.h"
#include "engine/testing/OffscreenScene.h"
#include "net/ClientManager.h"
#include "tests/battle/RecordingServer.h"
#include "tests/fixtures/ScreenshotCheck.h"

namespace battleshots {

class BattleScene : public ::testing::Test {
protected:
    static constexpr int W = 1280, H = 720;

    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        IServerEmulator::Instance = &server;
        ClientManager::Init(ClientManager::EmulatorServer);
        scene = std::make_unique<engine::testing::OffscreenScene>(W, H);
        ASSERT_NE(scene->Backend(), nullptr) << scene->Error();
        scene->LoadScene("battlefield1");
        ASSERT_NE(Battlefield::Instance, nullptr);
    }
    void TearDown() override {
        scene.reset();
        IServerEmulator::Instance = nullptr;
    }

    // The next frame as the picture `name`, checked to be drawn across the whole screen.
    engine::render::Image Shoot(const std::string& name) {
        engine::render::Image shot = screenshot::Take(*scene, name);
        EXPECT_TRUE(screenshot::Drawn(shot, W, H)) << name;
        return shot;
    }

    RecordingServer server;
    std::unique_ptr<engine::testing::OffscreenScene> scene;
};

}  // namespace battleshots
