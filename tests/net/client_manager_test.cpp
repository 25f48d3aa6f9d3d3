// Where the request facade sends each request: tutorial script, emulator or nowhere.
#include "net/ClientManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Log.h"
#include "engine/testing/LogCapture.h"
#include "net/IServerEmulator.h"
#include "net/ITutorialBattleEmulator.h"

namespace {

using engine::peer::Value;

std::string P(Point p) { return "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")"; }
template <typename... A>
std::string Call(const char* name, const A&... args) {
    std::vector<std::string> parts{detail_log::ToText(args)...};
    std::string out = std::string(name) + "(";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + parts[i];
    return out + ")";
}

struct RecordingEmulator final : IServerEmulator {
    std::vector<std::string> calls;
    void SendGameVersion(int32_t p, const std::string& v) override { calls.push_back(Call("GameVersion", p, v)); }
    void SendCreateAccount(const std::string& l, const std::string& pw, const std::string& n) override {
        calls.push_back(Call("CreateAccount", l, pw, n));
    }
    void SendAuth(const std::string& l, const std::string& pw) override { calls.push_back(Call("Auth", l, pw)); }
    void SendBindAccount(int32_t t, const std::string& u, const std::string& a, const Value& x) override {
        calls.push_back(Call("BindAccount", t, u, a, x));
    }
    void SendGoLobby() override { calls.push_back("GoLobby()"); }
    void SendLobbyLoadComplete() override { calls.push_back("LobbyLoadComplete()"); }
    void SendFightRequest(int32_t m, int32_t s, int32_t t) override { calls.push_back(Call("FightRequest", m, s, t)); }
    void SendCombatLoadComplete() override { calls.push_back("CombatLoadComplete()"); }
    void SendLeave() override { calls.push_back("Leave()"); }
    void SendLeaveCombat() override { calls.push_back("LeaveCombat()"); }
    void SendEndTurn(int32_t m, int32_t r) override { calls.push_back(Call("EndTurn", m, r)); }
    void SendSetMoveMarker(Point pt) override { calls.push_back(Call("SetMoveMarker", P(pt))); }
    void SendSetShootMarker(Point pt, int32_t n, int32_t a) override {
        calls.push_back(Call("SetShootMarker", P(pt), n, a));
    }
    void SendBuyOperation(int32_t i, int32_t c) override { calls.push_back(Call("BuyOperation", i, c)); }
    void SendTankCombatKit(int32_t t, int32_t s, const std::vector<int32_t>& c) override {
        calls.push_back(Call("TankCombatKit", t, s, Log::LogArray(c)));
    }
    void SendShopBuyOperation(int32_t t, int32_t i, int32_t c, int32_t p) override {
        calls.push_back(Call("ShopBuyOperation", t, i, c, p));
    }
    void SendShopSellOperation(int32_t t, int32_t i, int32_t p) override {
        calls.push_back(Call("ShopSellOperation", t, i, p));
    }
    void SendTankTemplateInfo(const std::vector<int32_t>& ids) override {
        calls.push_back(Call("TankTemplateInfo", Log::LogArray(ids)));
    }
    void SendTanksPrices() override { calls.push_back("TanksPrices()"); }
    void SendConsumesShop() override { calls.push_back("ConsumesShop()"); }
    void SendConsumeTemplateInfo(const std::vector<int32_t>& ids) override {
        calls.push_back(Call("ConsumeTemplateInfo", Log::LogArray(ids)));
    }
    void SendChatMessage(const std::string& m) override { calls.push_back(Call("ChatMessage", m)); }
    void SendUseConsume(int32_t t) override { calls.push_back(Call("UseConsume", t)); }
    void SendSkillsOperation(int32_t t, int32_t p) override { calls.push_back(Call("SkillsOperation", t, p)); }
    void SendProfileInfo(int64_t g) override { calls.push_back(Call("ProfileInfo", g)); }
    void SendProfileLeadersData() override { calls.push_back("ProfileLeadersData()"); }
    void SendProfileLeadersPage(int32_t m, int32_t p) override { calls.push_back(Call("ProfileLeadersPage", m, p)); }
    void SendAchievementOperation(int32_t t, int32_t p) override { calls.push_back(Call("AchievementOperation", t, p)); }
    void SendCombatMissionOperation(int32_t t, int32_t p) override {
        calls.push_back(Call("CombatMissionOperation", t, p));
    }
    void SendPostOperation(int32_t o, int64_t g) override { calls.push_back(Call("PostOperation", o, g)); }
    void SendFriendsOperation(int32_t o, const Value& p) override { calls.push_back(Call("FriendsOperation", o, p)); }
    void SendPartyOperation(int32_t o, int64_t g, const Value& p) override {
        calls.push_back(Call("PartyOperation", o, g, p));
    }
    void SendTutorialOperation(int32_t p) override { calls.push_back(Call("TutorialOperation", p)); }
    void SendKarmaVote(int64_t g, int32_t v) override { calls.push_back(Call("KarmaVote", g, v)); }
    void SendProfileOperation(int32_t o, int32_t i, const std::string& s) override {
        calls.push_back(Call("ProfileOperation", o, i, s));
    }
};

struct RecordingTutorial final : ITutorialBattleEmulator {
    std::vector<std::string> calls;
    void SendFightRequest(int32_t m, int32_t s, int32_t t) override { calls.push_back(Call("FightRequest", m, s, t)); }
    void SendCombatLoadComplete() override { calls.push_back("CombatLoadComplete()"); }
    void SendLeaveCombat() override { calls.push_back("LeaveCombat()"); }
    void SendGoLobby() override { calls.push_back("GoLobby()"); }
    void SendEndTurn(int32_t m, int32_t r) override { calls.push_back(Call("EndTurn", m, r)); }
    void SendSetMoveMarker(Point pt, int32_t r) override { calls.push_back(Call("SetMoveMarker", P(pt), r)); }
    void SendSetShootMarker(Point pt, int32_t n, int32_t a, int32_t r) override {
        calls.push_back(Call("SetShootMarker", P(pt), n, a, r));
    }
    void SendBuyOperation(int32_t i, int32_t c) override { calls.push_back(Call("BuyOperation", i, c)); }
    void SendUseConsume(int32_t t, int32_t r) override { calls.push_back(Call("UseConsume", t, r)); }
};

struct Request {
    std::function<void()> send;
    const char* emulated;  // what the emulator receives; nullptr: emulation drops it
    const char* tutorial;  // what the tutorial script receives; nullptr: not a battle request
};

std::vector<Request> AllRequests() {
    using CM = ClientManager;
    return {
        {[] { CM::SendGameVersion(2, "1.0"); }, "GameVersion(2,1.0)", nullptr},
        {[] { CM::SendCreateAccount("Name", 0, "mail", "pw", Value::Null(), "prof", "", 2, "info", 0, "", "", 3); },
         "CreateAccount(mail,pw,Name)", nullptr},
        {[] { CM::SendAuth(0, "mail", "pw", Value::Null(), "prof", 2, "info", 0, "", ""); }, "Auth(mail,pw)", nullptr},
        {[] { CM::SendBindAccount(3, "u", "t", Value::Int32(1)); }, "BindAccount(3,u,t,Int32(1))", nullptr},
        {[] { CM::SendGoLobby(); }, "GoLobby()", "GoLobby()"},
        {[] { CM::SendLobbyLoadComplete(); }, "LobbyLoadComplete()", nullptr},
        {[] { CM::SendFightRequest(5, -1, 12); }, "FightRequest(5,-1,12)", "FightRequest(101,3,12)"},
        {[] { CM::SendCombatLoadComplete(); }, "CombatLoadComplete()", "CombatLoadComplete()"},
        {[] { CM::SendLeave(); }, "Leave()", nullptr},
        {[] { CM::SendLeaveCombat(); }, "LeaveCombat()", "LeaveCombat()"},
        {[] { CM::SendEndTurn(0, 3); }, "EndTurn(0,3)", "EndTurn(0,3)"},
        {[] { CM::SendSetMoveMarker(Point(4, 5), 2); }, "SetMoveMarker((4,5))", "SetMoveMarker((4,5),2)"},
        {[] { CM::SendSetShootMarker(Point(1, 2), 1, 7, 3); }, "SetShootMarker((1,2),1,7)",
         "SetShootMarker((1,2),1,7,3)"},
        {[] { CM::SendBuyOperation(11, 2); }, "BuyOperation(11,2)", "BuyOperation(11,2)"},
        {[] { CM::SendTankCombatKit(3, 1, {5, 6}); }, "TankCombatKit(3,1,{ 5, 6 })", nullptr},
        {[] { CM::SendShopBuyOperation(1, 2, 1, 0); }, "ShopBuyOperation(1,2,1,0)", nullptr},
        {[] { CM::SendShopSellOperation(1, 2, 9); }, "ShopSellOperation(1,2,9)", nullptr},
        {[] { CM::SendTankTemplateInfo({3}); }, "TankTemplateInfo({ 3 })", nullptr},
        {[] { CM::SendTanksPrices(); }, "TanksPrices()", nullptr},
        {[] { CM::SendConsumesShop(); }, "ConsumesShop()", nullptr},
        {[] { CM::SendConsumeTemplateInfo({1, 2}); }, "ConsumeTemplateInfo({ 1, 2 })", nullptr},
        {[] { CM::SendChatMessage("/who"); }, "ChatMessage(/who)", nullptr},
        {[] { CM::SendUseConsume(6, 4); }, "UseConsume(6)", "UseConsume(6,4)"},
        {[] { CM::SendSkillsOperation(1, 3, 2); }, "SkillsOperation(1,2)", nullptr},
        {[] { CM::SendProfileInfo(55); }, "ProfileInfo(55)", nullptr},
        {[] { CM::SendProfileLeadersData(); }, "ProfileLeadersData()", nullptr},
        {[] { CM::SendProfileLeadersPage(2, 5); }, "ProfileLeadersPage(2,5)", nullptr},
        {[] { CM::SendAchievementOperation(1, 14); }, "AchievementOperation(1,14)", nullptr},
        {[] { CM::SendCombatMissionOperation(2, 8); }, "CombatMissionOperation(2,8)", nullptr},
        {[] { CM::SendPostOperation(3, 77); }, "PostOperation(3,77)", nullptr},
        {[] { CM::SendFriendsOperation(1, Value::String("x")); }, "FriendsOperation(1,String(\"x\"))", nullptr},
        {[] { CM::SendPartyOperation(2, 88, Value::Null()); }, "PartyOperation(2,88,Null)", nullptr},
        {[] { CM::SendProfileOperation(1, 0, "New"); }, "ProfileOperation(1,0,New)", nullptr},
        {[] { CM::SendTutorialOperation(-1); }, "TutorialOperation(-1)", nullptr},
        {[] { CM::SendKarmaVote(99, -1); }, "KarmaVote(99,-1)", nullptr},
    };
}

class RequestFacade : public ::testing::Test {
protected:
    void SetUp() override { engine::log::SetEchoToStderr(false); }
    void TearDown() override {
        IServerEmulator::Instance = nullptr;
        ITutorialBattleEmulator::Instance = nullptr;
    }
    RecordingEmulator emulator;
    RecordingTutorial tutorial;
};

TEST_F(RequestFacade, InEmulationEveryRequestReachesTheEmulator) {
    IServerEmulator::Instance = &emulator;
    ClientManager::Init("EMULATOR");
    EXPECT_TRUE(ClientManager::IsServerEmulation());
    EXPECT_TRUE(ClientManager::Connected());
    EXPECT_FALSE(ClientManager::Inited());
    EXPECT_EQ(ClientManager::OfflineReason(), "");
    std::vector<std::string> expected;
    for (const Request& r : AllRequests()) {
        r.send();
        if (r.emulated) expected.push_back(r.emulated);
    }
    EXPECT_EQ(emulator.calls, expected);
}

TEST_F(RequestFacade, DuringATutorialTheBattleRequestsReachItsScriptFirst) {
    IServerEmulator::Instance = &emulator;
    ITutorialBattleEmulator::Instance = &tutorial;
    ClientManager::Init("EMULATOR");
    std::vector<std::string> toTutorial, toEmulator;
    for (const Request& r : AllRequests()) {
        r.send();
        if (r.tutorial) {
            toTutorial.push_back(r.tutorial);
        } else if (r.emulated) {
            toEmulator.push_back(r.emulated);
        }
    }
    EXPECT_EQ(tutorial.calls.size(), 9u);
    EXPECT_EQ(tutorial.calls, toTutorial);
    EXPECT_EQ(emulator.calls, toEmulator);
}

TEST_F(RequestFacade, EmulationWithoutAnEmulatorAnswersNothingAndSaysSo) {
    engine::testing::LogCapture log;
    ClientManager::Init("EMULATOR");
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "ClientManager.Init - emulation is on but no server emulator"));
    EXPECT_TRUE(ClientManager::IsServerEmulation());
    EXPECT_FALSE(ClientManager::Connected());
    ClientManager::SendAuth(0, "mail", "pw", Value::Null(), "", 2, "", 0, "", "");
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "ClientManager.SendAuth - no server emulator exists"));
}

TEST_F(RequestFacade, BeforeInitNothingIsServedAndNothingIsConnected) {
    IServerEmulator::Instance = &emulator;  // even with an emulator at hand
    engine::testing::LogCapture log;
    EXPECT_FALSE(ClientManager::IsServerEmulation());
    EXPECT_FALSE(ClientManager::Connected());
    EXPECT_FALSE(ClientManager::Inited());
    for (const Request& r : AllRequests()) r.send();
    EXPECT_TRUE(emulator.calls.empty());
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "ClientManager.SendLeave - not initialised"));
}

}  // namespace
