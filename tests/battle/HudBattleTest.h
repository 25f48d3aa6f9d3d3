#pragma once
// A battle on an open 12×12 map with the overlay, the scene manager and the HUD, whose requests
// a recording server keeps: the ground most battle tests play their server's messages on.
#include <memory>

#include <gtest/gtest.h>

#include "battle/Battlefield.h"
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
