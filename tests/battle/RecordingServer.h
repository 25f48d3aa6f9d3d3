#pragma once
// A server emulator that answers nothing and records the battle's requests, in order, by the
// operation's name: what the battle sent, without a network.
#include <string>
#include <vector>

#include "tests/fixtures/NullServerEmulator.h"

struct RecordingServer final : NullServerEmulator {
    std::vector<std::string> calls;
    void SendGoLobby() override { calls.push_back("GoLobby"); }
    void SendCombatLoadComplete() override { calls.push_back("CombatLoadComplete"); }
    void SendLeaveCombat() override { calls.push_back("LeaveCombat"); }
    void SendEndTurn(int32_t mode, int32_t roundNum) override {
        calls.push_back("EndTurn(" + std::to_string(mode) + "," + std::to_string(roundNum) + ")");
    }
};
