#pragma once
// "battlefield1" in a real window (SDL's offscreen driver) of a chosen size, with an InputDriver
// that plays a person's input into it, its requests recorded by a RecordingServer: the battle is
// opened by the server's messages with three kinds of shells, three consumables, the premium
// consumable, ten shop items the player can afford and a running round.
#include <gtest/gtest.h>

#include <memory>

#include "battle/Battlefield.h"
#include "core/WindowsQueue.h"
#include "engine/system/Log.h"
#include "engine/testing/InputDriver.h"
#include "engine/testing/TestWorld.h"
#include "net/ClientManager.h"
#include "tests/battle/BattleScript.h"
#include "tests/battle/RecordingServer.h"

namespace windowedbattle {

using namespace battlescript;

inline engine::peer::Row Ints(std::initializer_list<int32_t> values) {
    engine::peer::Row row;
    for (int32_t v : values) row.push_back(Value::Int32(v));
    return row;
}

class WindowedBattle : public ::testing::Test {
public:
    // The window's size; a test may choose another.
    virtual engine::testing::TestWorld::Window Size() const { return {1280, 720}; }

    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        IServerEmulator::Instance = &server;
        ClientManager::Init(ClientManager::EmulatorServer);
        tw = std::make_unique<engine::testing::TestWorld>(engine::testing::SourceContentDir(), Size());
        ASSERT_EQ(tw->WindowError(), "");
        player = std::make_unique<engine::testing::InputDriver>(*tw);
        // A battle is entered from the lobby, which has let the windows' queue run.
        WindowsQueue::SetWaitingForSceneLoadComplete(false);
        tw->LoadScene("battlefield1");
        tw->RunFrames(10);
        ASSERT_NE(Battlefield::Instance, nullptr);
        Open();
    }
    void TearDown() override {
        player.reset();
        tw.reset();
        WindowsQueue::SetWaitingForSceneLoadComplete(true);
        IServerEmulator::Instance = nullptr;
    }
    Battlefield& B() { return *Battlefield::Instance; }

    void Open() {
        Play(Event("CombatConstants", {Value::MakeRowArray({Ints({0, 30, 50}), Ints({40, 40, 40, 40, 40, 40, 40, 40, 40, 40})}),
                                       Value::Int32Array({30, 30, 1, 1}), L(77), I(2)}));
        Play(Event("CreateSelf", {Point(7, 12), Tank(1, "Commander", 2, 1)}));
        Play(Event("CreateOther", {Point(5, 12), Tank(2, "Wingman", 3, 1)}));
        Play(Event("CreateOther", {Point(6, 2), Tank(4, "Raider", 4, 2)}));
        B().SelfUnitInfo->SetProperty(ObjectProperty::Money, Value::Int32(1000));
        Play(Event("ItemsList", {Value::MakeRowArray({Ints({-1, 2, 3}), Ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                                                      Ints({7, 8, 9}), Ints({3, 2})})}));
        Play(Event("RoundStart", {I(45), I(1)}));
        tw->RunFrames(60);
        server.calls.clear();
    }

    RecordingServer server;
    std::unique_ptr<engine::testing::TestWorld> tw;
    std::unique_ptr<engine::testing::InputDriver> player;
};

}  // namespace windowedbattle
