/*
 * Turns each overridden request into one string at the end of a shared list, so a test can compare
 * both the content and the order of what was sent. Requests that are not overridden here leave no
 * entry. The list only grows until a test or fixture clears it.
 */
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
    void SendSetMoveMarker(Point pt, int32_t) override { calls.push_back("SetMoveMarker(" + pt.ToString() + ")"); }
    // Index 1 and ammo 2 end the entry with ",1,2)"; the last argument is left out, so a test
    // cannot check it here.
    void SendSetShootMarker(Point pt, int32_t index, int32_t ammo, int32_t) override {
        calls.push_back("SetShootMarker(" + pt.ToString() + "," + std::to_string(index) + "," + std::to_string(ammo) + ")");
    }
    void SendBuyOperation(int32_t id, int32_t count) override {
        calls.push_back("BuyOperation(" + std::to_string(id) + "," + std::to_string(count) + ")");
    }
    void SendUseConsume(int32_t consumeTemplate, int32_t) override {
        calls.push_back("UseConsume(" + std::to_string(consumeTemplate) + ")");
    }
};
