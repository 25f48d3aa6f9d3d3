#pragma once
// A battle on an open 12×12 map with the overlay, the scene manager and the HUD, whose requests
// a recording server keeps: the ground most battle tests play their server's messages on.
#include <memory>

#include <gtest/gtest.h>

#include "battle/Battlefield.h"
#include "engine/testing/InputDriver.h"
#include "engine/ui/Button.h"
#include "net/ClientManager.h"
#include "tests/battle/BattleFixture.h"
#include "tests/battle/RecordingServer.h"

class HudBattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        IServerEmulator::Instance = &server;
        ClientManager::Init(ClientManager::EmulatorServer);
        battle = std::make_unique<BattleFixture>(MapRows(), Options());
    }
    // The map, drawn as BattleFixture reads it.
    virtual std::vector<std::string> MapRows() const { return OpenMap(12, 12); }
    // A test may add the ground, the camera or a window.
    virtual BattleOptions Options() const {
        BattleOptions options;
        options.overlay = true;
        options.sceneManager = true;
        options.hud = true;
        return options;
    }
    void TearDown() override {
        battle.reset();
        IServerEmulator::Instance = nullptr;
    }

    Battlefield& B() { return *battle->battlefield; }
    void Run(int frames = 1) { battle->tw.RunFrames(frames); }

    RecordingServer server;
    std::unique_ptr<BattleFixture> battle;
};

// The same battle drawn in a 1280x720 window, with a player's input for the HUD's controls.
template <class Base>
class InWindow : public Base {
protected:
    BattleOptions Options() const override {
        BattleOptions options = Base::Options();
        options.window = engine::testing::TestWorld::Window{1280, 720};
        return options;
    }
    void SetUp() override {
        Base::SetUp();
        player = std::make_unique<engine::testing::InputDriver>(this->battle->tw);
    }
    void TearDown() override {
        player.reset();
        Base::TearDown();
    }
    // The player's click on the end-turn button once the HUD has slid in and holds still.
    ::testing::AssertionResult ClickEndTurn() {
        engine::GameObject* button = this->B().endRoundBtn->GetGameObject();
        glm::vec2 last{-1.f}, now{0.f};
        this->battle->tw.RunUntil([&] {
            const bool still = player->Locate(button, &now) && now == last;
            last = now;
            return still;
        }, 300);
        return player->Click(button);
    }

    std::unique_ptr<engine::testing::InputDriver> player;
};
