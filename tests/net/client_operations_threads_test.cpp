// Requests as the game server receives them, and the drain's handling of a message that
// does not fit, against the loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "engine/scene/Time.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "net/ClientManager.h"
#include "net/PacketsReceiver.h"
#include "net/VoxanClient.h"
#include "tests/fixtures/LoopbackGameServer.h"

namespace {

using engine::peer::EventData;
using engine::peer::ParameterMap;
using engine::peer::Value;
using engine::peer::testing::LoopbackGameServer;
using namespace std::chrono_literals;

// Shorthands that keep the integer width visible in the expected maps: the mail request carries 3
// as Int32 under key 5, but 77 as Int64 under key 30.
Value I(int32_t v) { return Value::Int32(v); }
Value L(int64_t v) { return Value::Int64(v); }
Value S(const char* v) { return Value::String(v); }

// Gives each test a client already connected to a loopback server of its own, with an empty
// handler record. Handlers run as frames are drained, so a test decides through tw when queued
// messages are processed.
class NetworkClient : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        tw = std::make_unique<engine::testing::TestWorld>();
        LoopbackGameServer::Options options;
        options.tls = false;
        options.applicationName = VoxanClient::ApplicationName;
        server = std::make_unique<LoopbackGameServer>(options);
        // Without answers, the queue and the handler record hold only the events a test sends
        // itself, which the exact counts below depend on.
        server->SetOperationHandler([](const auto&) { return std::nullopt; });  // no answers
        // The port is known once the server exists and must be set before Init connects. TLS is
        // turned off on both ends, as the two have to agree.
        VoxanClient::ServerPort = server->Port();
        VoxanClient::TransportSettings.useTls = false;
        // Installed before Init so that the handling of the connection is recorded too; the wait
        // below looks for it.
        PacketsReceiver::SetCallObserver([this](const PacketsReceiver::HandlerCall& c) {
            handled.emplace_back(c.handler, engine::Time::FrameCount());
        });
        ClientManager::Init("127.0.0.1");
        // Connected flips on the service thread; the connection's record is handled later.
        ASSERT_TRUE(RunUntil([this] {
            return ClientManager::Connected() && !handled.empty() && handled.back().first == "OnConnectionEstablished";
        }));
        // Drops the records of connecting, so that a test can expect an empty list until its own
        // events are handled.
        handled.clear();
    }
    void TearDown() override {
        // The observer captures this, so it is removed before the fixture's members go. The world
        // is then torn down while the server still exists.
        PacketsReceiver::SetCallObserver(nullptr);
        tw.reset();
        server.reset();
    }
    // Waits in real time while running frames: the connection advances on another thread, but its
    // messages are handled only when frames run.
    bool RunUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 20s) {
        return tw->RunUntilRealTime(pred, timeout, 2ms);
    }

    std::unique_ptr<LoopbackGameServer> server;
    std::unique_ptr<engine::testing::TestWorld> tw;
    // The frame number lets a test tell whether two messages were handled in the same frame.
    std::vector<std::pair<std::string, uint64_t>> handled;  // handler, frame
};

// Every request of the facade as the server receives it: its code and its keys with their
// types, in the order the server reads them (or no map at all).
TEST_F(NetworkClient, EveryRequestArrivesWithItsKeysInOrder) {
    struct Case {
        // Only labels a failure. Some labels differ from the method called: MailOperation is sent
        // through SendPostOperation.
        const char* name;
        std::function<void()> send;
        uint8_t code;
        // No value means the request carries no parameter map at all, which is not the same as an
        // empty map.
        std::optional<ParameterMap> params;
    };
    const Value extra = Value::Int64Array({1, 2});
    // Keys have no fixed meaning across requests: 252 carries the version in GameVersion, the
    // token in CreateAccount and the text in ChatMessage. A Point is split in two, so (4,-9)
    // arrives as 27 = 4 and 28 = -9. Null, empty strings and empty lists are still sent under
    // their keys, as Auth and ConsumeTemplateInfo show. The profile id 1234567890123 does not fit
    // 32 bits, so a narrowed value would be noticed.
    const Case cases[] = {
        {"GameVersion", [] { ClientManager::SendGameVersion(2, "1.0.7"); }, 109, ParameterMap{{5, I(2)}, {252, S("1.0.7")}}},
        {"CreateAccount",
         [&] {
             ClientManager::SendCreateAccount("Tanker", 9, "uid", "token", extra, "Profile", "ref", 2, "Linux", 6,
                                              "puid", "ptoken", 4);
         },
         110,
         ParameterMap{{2, S("Tanker")}, {5, I(9)}, {6, S("uid")}, {252, S("token")}, {249, extra}, {34, S("Profile")},
                      {44, S("ref")}, {3, I(2)}, {7, S("Linux")}, {8, I(6)}, {30, S("puid")}, {255, S("ptoken")},
                      {4, I(4)}}},
        {"Auth",
         [] { ClientManager::SendAuth(0, "mail@x", "secret", Value::Null(), "", 2, "Linux", 0, "", ""); }, 111,
         ParameterMap{{5, I(0)}, {6, S("mail@x")}, {252, S("secret")}, {249, Value::Null()}, {34, S("")}, {3, I(2)},
                      {7, S("Linux")}, {8, I(0)}, {30, S("")}, {255, S("")}}},
        {"BindAccount", [] { ClientManager::SendBindAccount(3, "fb", "tok", S("more")); }, 131,
         ParameterMap{{5, I(3)}, {2, S("fb")}, {252, S("tok")}, {249, S("more")}}},
        {"LobbyLoadComplete", [] { ClientManager::SendLobbyLoadComplete(); }, 112, std::nullopt},
        {"GoLobby", [] { ClientManager::SendGoLobby(); }, 114, std::nullopt},
        {"FightRequest", [] { ClientManager::SendFightRequest(5, -1, 12); }, 113,
         ParameterMap{{5, I(5)}, {3, I(-1)}, {4, I(12)}}},
        {"CombatLoadComplete", [] { ClientManager::SendCombatLoadComplete(); }, 102, std::nullopt},
        {"Leave", [] { ClientManager::SendLeave(); }, 101, std::nullopt},
        {"LeaveCombat", [] { ClientManager::SendLeaveCombat(); }, 106, std::nullopt},
        {"EndTurn", [] { ClientManager::SendEndTurn(0, 3); }, 103, ParameterMap{{250, I(0)}, {3, I(3)}}},
        {"SetMoveMarker", [] { ClientManager::SendSetMoveMarker(Point(4, -9), 2); }, 104,
         ParameterMap{{27, I(4)}, {28, I(-9)}, {3, I(2)}}},
        {"SetShootMarker", [] { ClientManager::SendSetShootMarker(Point(1, 2), 1, 7, 3); }, 105,
         ParameterMap{{27, I(1)}, {28, I(2)}, {250, I(1)}, {5, I(7)}, {3, I(3)}}},
        {"BuyOperation", [] { ClientManager::SendBuyOperation(11, 2); }, 107, ParameterMap{{5, I(11)}, {250, I(2)}}},
        {"TankTemplateInfo", [] { ClientManager::SendTankTemplateInfo({3, 4}); }, 115,
         ParameterMap{{251, Value::Int32Array({3, 4})}}},
        {"TanksPrices", [] { ClientManager::SendTanksPrices(); }, 116, std::nullopt},
        {"ConsumesShop", [] { ClientManager::SendConsumesShop(); }, 117, std::nullopt},
        {"ConsumeTemplateInfo", [] { ClientManager::SendConsumeTemplateInfo({}); }, 118,
         ParameterMap{{251, Value::Int32Array({})}}},
        {"TankCombatKit", [] { ClientManager::SendTankCombatKit(3, 1, {5, 6}); }, 119,
         ParameterMap{{5, I(3)}, {7, I(1)}, {251, Value::Int32Array({5, 6})}}},
        {"ShopBuyOperation", [] { ClientManager::SendShopBuyOperation(1, 2, 1, 0); }, 120,
         ParameterMap{{4, I(1)}, {5, I(2)}, {3, I(1)}, {250, I(0)}}},
        {"ShopSellOperation", [] { ClientManager::SendShopSellOperation(1, 2, 9); }, 121,
         ParameterMap{{4, I(1)}, {5, I(2)}, {250, I(9)}}},
        {"ChatMessage", [] { ClientManager::SendChatMessage("/online"); }, 122, ParameterMap{{252, S("/online")}}},
        {"UseConsume", [] { ClientManager::SendUseConsume(6, 4); }, 123, ParameterMap{{5, I(6)}, {3, I(4)}}},
        {"SkillsOperation", [] { ClientManager::SendSkillsOperation(1, 3, 2); }, 125,
         ParameterMap{{5, I(1)}, {4, I(3)}, {250, I(2)}}},
        {"MissionsOperation", [] { ClientManager::SendCombatMissionOperation(2, 8); }, 126,
         ParameterMap{{5, I(2)}, {250, I(8)}}},
        {"ProfileInfo", [] { ClientManager::SendProfileInfo(1234567890123); }, 127, ParameterMap{{1, L(1234567890123)}}},
        {"LeaderboardsInfo", [] { ClientManager::SendProfileLeadersData(); }, 128, std::nullopt},
        {"LeaderboardPage", [] { ClientManager::SendProfileLeadersPage(2, 5); }, 129,
         ParameterMap{{5, I(2)}, {250, I(5)}}},
        {"AchievementsOperation", [] { ClientManager::SendAchievementOperation(1, 14); }, 130,
         ParameterMap{{5, I(1)}, {250, I(14)}}},
        {"MailOperation", [] { ClientManager::SendPostOperation(3, 77); }, 132, ParameterMap{{5, I(3)}, {30, L(77)}}},
        {"FriendsOperation", [] { ClientManager::SendFriendsOperation(1, S("name")); }, 133,
         ParameterMap{{5, I(1)}, {249, S("name")}}},
        {"PartyOperation", [] { ClientManager::SendPartyOperation(2, 88, I(1)); }, 134,
         ParameterMap{{5, I(2)}, {30, L(88)}, {249, I(1)}}},
        {"ProfileOperation", [] { ClientManager::SendProfileOperation(1, 0, "New Name"); }, 135,
         ParameterMap{{5, I(1)}, {250, I(0)}, {252, S("New Name")}}},
        {"TutorialOperation", [] { ClientManager::SendTutorialOperation(-1); }, 136, ParameterMap{{250, I(-1)}}},
        {"KarmaVote", [] { ClientManager::SendKarmaVote(99, -1); }, 139, ParameterMap{{30, L(99)}, {250, I(-1)}}},
    };
    // Adding or removing a row means changing this number too.
    ASSERT_EQ(std::size(cases), 35u);
    for (const Case& c : cases) c.send();
    // The server receives on its own side of the link, so the test waits for the full count before
    // reading what arrived.
    ASSERT_TRUE(server->WaitForOperations(std::size(cases)));
    auto ops = server->Operations();
    // Must stop the test on a mismatch, because the loop uses the index of an operation to read
    // cases as well.
    ASSERT_EQ(ops.size(), std::size(cases));
    // Pairs by position, so a request that overtook another would show up as a wrong code.
    for (size_t i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(ops[i].operationCode, cases[i].code);
        EXPECT_EQ(ops[i].parameters, cases[i].params);
    }
}

// A message that does not fit is lost; the one behind it waits for the next frame.
TEST_F(NetworkClient, AnAbandonedMessageLeavesTheNextOneForTheNextFrame) {
    VoxanClient* client = VoxanClient::Instance.Get();
    // The same event twice, first with text under key 1 and then with the 64-bit integer the
    // decoder accepts, so only the type of the value makes the first one fail.
    EventData bad{196, {{1, S("not a guid")}}};
    EventData good{196, {{1, L(42)}}};
    EventData after{194, {}};
    engine::testing::LogCapture log;
    ASSERT_TRUE(server->SendEvents({bad, good, after}));
    // This wait runs no frames, so all three messages are queued before the first drain. Had a
    // frame run earlier, the counts below would not hold.
    ASSERT_TRUE(LoopbackGameServer::WaitUntil([&] { return client->QueuedMessageCount() == 3; }));

    // The drain takes the bad message, logs the error and stops for this frame, so the queue goes
    // from 3 to 2 and no handler is called.
    tw->RunFrames(1);
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "PacketDecoder.DecodeEvent Destroy - key 1 is String"));
    EXPECT_EQ(client->QueuedMessageCount(), 2u);

    // Nothing fails now, so one drain takes both remaining messages and the queue goes from 2 to
    // 0.
    tw->RunFrames(1);
    ASSERT_EQ(handled.size(), 2u);  // both fit, so both are handled in the same frame
    EXPECT_EQ(handled[0].first, "OnDestroy");
    EXPECT_EQ(handled[1].first, "OnRoundEnd");
    EXPECT_EQ(handled[0].second, handled[1].second);
    EXPECT_EQ(client->QueuedMessageCount(), 0u);
}

// Switches from the network to emulation and back within one process, checking that the
// VoxanClient object stays the same while its link is dropped and made anew.
TEST_F(NetworkClient, ReconnectingToTheEmulatorDropsTheLinkAndBackReusesTheClient) {
    VoxanClient* client = VoxanClient::Instance.Get();
    ClientManager::Reconnect("EMULATOR");
    EXPECT_TRUE(ClientManager::IsServerEmulation());
    // The mode changes at once, but the link closes over time, so this asks the client itself
    // rather than the facade.
    ASSERT_TRUE(RunUntil([&] { return !client->Connected(); }));
    EXPECT_FALSE(ClientManager::Connected());  // no emulator is registered
    ClientManager::Reconnect("127.0.0.1");
    EXPECT_FALSE(ClientManager::IsServerEmulation());
    ASSERT_TRUE(RunUntil([] { return ClientManager::Connected(); }));
    EXPECT_EQ(VoxanClient::Instance.Get(), client);
    // One handshake from SetUp and one from the return to the network; the switch to emulation
    // adds none.
    EXPECT_EQ(server->HandshakeNames().size(), 2u);
}

}  // namespace
