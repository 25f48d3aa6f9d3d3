// A battle over the real wire: "battlefield1" in a 1280x720 window, the network client connected
// to the tests' game server on 127.0.0.1, every message of the battle sent by that server and
// every order given by the player's clicks. Round 1: the player drives onto a box and fires at
// the enemy, ends the turn; a box for the next airdrop comes in. The round's results replay (the
// box picked up, the hit) and round 2 opens with the plane dropping its box. Each step checks
// what reached the server and what the player sees. The scene is loaded by the test, not by the
// server's load message, which needs a lobby scene to start from.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/Battlefield.h"
#include "battle/HexGridType.h"
#include "battle/InputManager.h"
#include "battle/SelectionGrid.h"
#include "battle/Unit.h"
#include "battle/hexmap/HexMapManager.h"
#include "core/Effects.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/scene/GameObject.h"
#include "engine/scene3d/Camera.h"
#include "engine/system/Log.h"
#include "engine/testing/InputDriver.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "net/ClientManager.h"
#include "net/PacketDecoder.h"
#include "net/VoxanClient.h"
#include "tests/battle/BattleScript.h"
#include "tests/fixtures/LoopbackGameServer.h"

namespace {

using namespace battlescript;
using namespace std::chrono_literals;
using engine::peer::OperationRequest;
using engine::peer::ParameterMap;
using engine::peer::Row;
using engine::peer::testing::LoopbackGameServer;

constexpr int64_t kSelf = 1, kAlly = 2, kFoe = 4, kBox = 31, kDrop = 32;
const Point kSelfCell{7, 12}, kBoxCell{7, 11}, kFoeCell{6, 4}, kDropCell{8, 10};

// A request as the server reads it, named as the catalogue names its answer.
OperationRequest Request(std::string_view name, std::optional<ParameterMap> params = std::nullopt) {
    const PacketDecoder::Layout* layout = FindLayout(PacketDecoder::ResponseLayouts(), name);
    EXPECT_NE(layout, nullptr) << name;
    return OperationRequest{layout ? layout->code : uint8_t{0}, std::move(params)};
}

class BattleOverTheWire : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        LoopbackGameServer::Options options;
        options.tls = false;
        options.applicationName = VoxanClient::ApplicationName;
        server = std::make_unique<LoopbackGameServer>(options);
        server->SetOperationHandler([](const auto&) { return std::nullopt; });  // each answer is the story's
        VoxanClient::ServerPort = server->Port();
        VoxanClient::TransportSettings.useTls = false;
        tw = std::make_unique<engine::testing::TestWorld>(engine::testing::SourceContentDir(),
                                                          engine::testing::TestWorld::Window{1280, 720});
        ASSERT_EQ(tw->WindowError(), "");
        player = std::make_unique<engine::testing::InputDriver>(*tw);
        ClientManager::Init("127.0.0.1");
        ASSERT_TRUE(Until([] { return ClientManager::Connected(); }));
        WindowsQueue::SetWaitingForSceneLoadComplete(false);
        tw->LoadScene("battlefield1");
        ASSERT_TRUE(Until([] { return Battlefield::Instance != nullptr; }));
    }
    void TearDown() override {
        player.reset();
        tw.reset();
        server.reset();
        WindowsQueue::SetWaitingForSceneLoadComplete(true);
    }
    Battlefield& B() { return *Battlefield::Instance; }
    Unit* U(int64_t guid) { return B().unitByGuid(guid); }
    BaseObject* Object(int64_t guid) { return SceneManager::Instance->FindObject(guid); }
    bool Until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 20s) {
        return tw->RunUntilRealTime(pred, timeout, 1ms);
    }
    void Send(const std::vector<EventData>& events) { ASSERT_TRUE(server->SendEvents(events)); }
    void Answer(const OperationResponse& response) { ASSERT_TRUE(server->SendResponse(response)); }
    // The requests the server received since the last look, once it has `count` new ones.
    std::vector<OperationRequest> Received(size_t count) {
        EXPECT_TRUE(server->WaitForOperations(seen + count)) << "waiting for " << count << " requests";
        std::vector<OperationRequest> all = server->Operations();
        std::vector<OperationRequest> out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
        seen = all.size();
        return out;
    }
    glm::vec2 ScreenOf(Point cell) {
        return glm::vec2(engine::scene3d::Camera::Main()->WorldToScreenPoint(
            HexMapManager::Instance->GetPositionByCellIndex(cell)));
    }
    bool TextOver(Unit* unit, std::string_view fragment) {
        if (!unit || !unit->unitGUI) return false;
        for (TextEffect* t : unit->unitGUI->GetComponentsInChildren<TextEffect>(false)) {
            if (t->Text().find(fragment) != std::string::npos) return true;
        }
        return false;
    }

    std::unique_ptr<LoopbackGameServer> server;
    std::unique_ptr<engine::testing::TestWorld> tw;
    std::unique_ptr<engine::testing::InputDriver> player;
    size_t seen = 0;
};

TEST_F(BattleOverTheWire, ABattleWithABoxPickedUpAndAnAirdrop) {
    engine::testing::LogCapture log;
    // The scene tells the server it is loaded; the server opens the battle.
    EXPECT_EQ(Received(1), std::vector<OperationRequest>{Request("CombatLoadComplete")});
    Send({Event("CombatConstants", {Value::MakeRowArray({Row{I(0), I(30), I(50)}, Row{I(200), I(300)}}),
                                    Value::Int32Array({12, 12, 2, 2}), L(77), I(2)}),
          Event("CreateSelf", {kSelfCell, Commander(kSelf)}),
          Event("CreateOther", {Point(5, 12), Tank(kAlly, "Wingman", 3, 1)}),
          Event("CreateOther", {kFoeCell, Tank(kFoe, "Raider", 4, 2, 250, 300)}),
          Event("CreateItem", {kBoxCell, Props{{Key::Guid, L(kBox)}, {Key::TemplateId, I(4)}}}),
          Event("ItemsList", {Value::MakeRowArray({Row{I(-1), I(2), I(3)}})}),
          Event("RoundStart", {I(45), I(1)})});
    ASSERT_TRUE(Until([&] {
        return Battlefield::Instance && B().roundNum == 1 && !B().roundStartProcessRunning &&
               InputManager::Instance->EnableMovingInput();
    }));
    ASSERT_EQ(B().unitsList.size(), 3u);
    ASSERT_NE(Object(kBox), nullptr);
    EXPECT_TRUE(B().selfBaseInfo->ActiveSelf());
    tw->RunFrames(30);  // the HUD slides in and holds still

    // Round 1: a click on the box's cell orders the drive onto it, a click on the enemy a shot.
    player->ClickAt(ScreenOf(kBoxCell));
    EXPECT_EQ(Received(1), std::vector<OperationRequest>{Request(
                               "SetMoveMarker", ParameterMap{{27, I(kBoxCell.X)}, {28, I(kBoxCell.Y)}, {3, I(1)}})});
    Answer(Response("SetMoveMarker", 0, {kBoxCell, I(1)}));
    player->ClickAt(ScreenOf(kFoeCell));
    EXPECT_EQ(Received(1), std::vector<OperationRequest>{Request(
                               "SetShootMarker", ParameterMap{{27, I(kFoeCell.X)}, {28, I(kFoeCell.Y)}, {250, I(0)},
                                                              {5, I(0)}, {3, I(1)}})});
    Answer(Response("SetShootMarker", 0, {kFoeCell, I(0), I(0), I(1)}));
    ASSERT_TRUE(Until([&] {
        return B().approvedActionPoints.size() > 1 &&
               SelectionGrid::Instance->CheckPointInSelection(HexGridType::SelfMoveMarker, kBoxCell);
    }));
    EXPECT_EQ(B().approvedActionPoints[1], (std::pair<Point, int32_t>{kFoeCell, 0}));
    EXPECT_EQ(U(kFoe)->EstimatedDamage(), 40);

    // A box for the next airdrop, then the end of the turn, sent once and answered.
    Send({Event("CreateItem", {kDropCell, Props{{Key::Guid, L(kDrop)}, {Key::TemplateId, I(3)}}})});
    ASSERT_TRUE(Until([&] { return B().createBoxesInfo.size() == 1; }));
    EXPECT_EQ(Object(kDrop), nullptr);
    ASSERT_TRUE(player->Click(B().endRoundBtn->GetGameObject()));
    EXPECT_EQ(Received(1), std::vector<OperationRequest>{Request("EndTurn", ParameterMap{{250, I(1)}, {3, I(1)}})});
    Answer(Response("EndTurn", 0, {I(1), I(1)}));
    ASSERT_TRUE(Until([] { return !InputManager::Instance->EnableMovingInput(); }));

    // The replay runs at 20 frames a second, which keeps the test short.
    tw->SetStep(1.0 / 20);
    // The round ends and its results come at once: the drive onto the box, which is taken, the
    // hit on the enemy; then round 2.
    Send({Event("RoundEnd"),
          Event("Notification", {I(2), Value::MakeRow({I(60), L(kSelf), S("repair kit")})}),
          Event("MoveResult", {L(kSelf), kBoxCell}),
          Event("Destroy", {L(kBox)}),
          Event("ShootResult", {L(kSelf), kFoeCell, I(40), L(kFoe), I(0), I(40)}),
          Event("Update", {L(kFoe), I(0), Props{{Key::Health, I(210)}}}),
          Event("RoundStart", {I(45), I(2)})});
    bool pickedUpText = false, hitText = false, dropping = false;
    ASSERT_TRUE(Until([&] {
        pickedUpText = pickedUpText || TextOver(U(kSelf), "Box picked up: repair kit");
        hitText = hitText || TextOver(U(kFoe), "-40");
        dropping = dropping || !B().airdropBoxes.empty();
        return B().roundNum == 2 && !B().roundStartProcessRunning;
    }, 60s));
    EXPECT_TRUE(pickedUpText);
    EXPECT_TRUE(hitText);
    EXPECT_EQ(U(kSelf)->MapPosition(), kBoxCell);
    EXPECT_EQ(Object(kBox), nullptr);
    EXPECT_EQ(U(kFoe)->Info()->GetIntProperty(ObjectProperty::Health), 210);
    // The plane carried the box and its parachute landed it on its cell.
    EXPECT_TRUE(dropping);
    ASSERT_NE(Object(kDrop), nullptr);
    EXPECT_EQ(HexMapManager::Instance->GetObjectsByCellIndex(kDropCell), std::vector<BaseObject*>{Object(kDrop)});
    EXPECT_TRUE(B().createBoxesInfo.empty());
    // Round 2 is the player's: the zone is reckoned from the new cell, the orders are fresh.
    EXPECT_TRUE(InputManager::Instance->EnableMovingInput());
    EXPECT_TRUE(SelectionGrid::Instance->CheckPointInSelection(HexGridType::SelfSelection, kBoxCell));
    EXPECT_EQ(U(kFoe)->EstimatedDamage(), 0);
    EXPECT_EQ(Received(0), std::vector<OperationRequest>{});
    // Nothing of the battle, the map or the link complained (the test world has no sound
    // device, whose loader does).
    for (const auto& e : log.Entries()) {
        bool ours = false;
        for (std::string_view part : {"Battlefield.", "Unit.", "PacketsQueue.", "Spawner", "HexMapManager.", "Packet",
                                      "VoxanClient", "ClientManager"}) {
            ours = ours || e.text.starts_with(part);
        }
        if (e.level >= engine::log::Level::Warning && ours) ADD_FAILURE() << e.text;
    }
}

}  // namespace
