#pragma once
// A server emulator that answers nothing and records the battle's requests, in order, by the
// operation's name: what the battle sent, without a network.
#include <string>
#include <vector>

#include "net/IServerEmulator.h"

struct RecordingServer final : IServerEmulator {
    std::vector<std::string> calls;
    void SendGameVersion(int32_t, const std::string&) override {}
    void SendCreateAccount(const std::string&, const std::string&, const std::string&) override {}
    void SendAuth(const std::string&, const std::string&) override {}
    void SendBindAccount(int32_t, const std::string&, const std::string&, const engine::peer::Value&) override {}
    void SendGoLobby() override { calls.push_back("GoLobby"); }
    void SendLobbyLoadComplete() override {}
    void SendFightRequest(int32_t, int32_t, int32_t) override {}
    void SendCombatLoadComplete() override { calls.push_back("CombatLoadComplete"); }
    void SendLeave() override {}
    void SendLeaveCombat() override { calls.push_back("LeaveCombat"); }
    void SendEndTurn(int32_t mode, int32_t roundNum) override {
        calls.push_back("EndTurn(" + std::to_string(mode) + "," + std::to_string(roundNum) + ")");
    }
    void SendSetMoveMarker(Point) override {}
    void SendSetShootMarker(Point, int32_t, int32_t) override {}
    void SendBuyOperation(int32_t, int32_t) override {}
    void SendTankCombatKit(int32_t, int32_t, const std::vector<int32_t>&) override {}
    void SendShopBuyOperation(int32_t, int32_t, int32_t, int32_t) override {}
    void SendShopSellOperation(int32_t, int32_t, int32_t) override {}
    void SendTankTemplateInfo(const std::vector<int32_t>&) override {}
    void SendTanksPrices() override {}
    void SendConsumesShop() override {}
    void SendConsumeTemplateInfo(const std::vector<int32_t>&) override {}
    void SendChatMessage(const std::string&) override {}
    void SendUseConsume(int32_t) override {}
    void SendSkillsOperation(int32_t, int32_t) override {}
    void SendProfileInfo() override {}
    void SendProfileLeadersData() override {}
    void SendProfileLeadersPage(int32_t, int32_t) override {}
    void SendAchievementOperation(int32_t, int32_t) override {}
    void SendCombatMissionOperation(int32_t, int32_t) override {}
    void SendPostOperation(int32_t, int64_t) override {}
    void SendFriendsOperation(int32_t, const engine::peer::Value&) override {}
    void SendPartyOperation(int32_t, int64_t, const engine::peer::Value&) override {}
    void SendTutorialOperation(int32_t) override {}
    void SendKarmaVote(int64_t, int32_t) override {}
};
