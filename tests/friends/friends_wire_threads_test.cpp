// The friends list and the party invitations over the real wire, against the loopback game
// server in a 1280x720 window: the server's friends and party events reach the panel and the
// chat, and what the player answers with a click leaves as the friends and party operations.
#include <mutex>

#include "chat/ChatMessageLine.h"
#include "chat/ChatWindow.h"
#include "core/Constants.h"
#include "friends/FriendItems.h"
#include "friends/FriendsPartyPanel.h"
#include "friends/Invitations.h"
#include "net/MainPlayer.h"
#include "net/VoxanProtocol.h"
#include "tests/login/LoginFlowFixture.h"

namespace {

using namespace logintest;
using engine::peer::ParameterMap;
using engine::peer::Row;

constexpr uint8_t kOpFriends = 133, kOpParty = 134;
constexpr uint8_t kEvCreateSelf = 180, kEvPartyNotification = 151, kEvPartyList = 153, kEvFriendsNotification = 154,
                  kEvFriendUpdate = 155, kEvFriendsInfo = 156, kEvFriendsList = 157;
constexpr int64_t kSelf = 5;
constexpr int32_t kOnline = 1;

// One friend's details as the server sends them in its friends info.
struct Details {
    int64_t guid;
    const char* name;
    int32_t state;
    int32_t minutesAway;
    Row ToRow() const {
        return {Value::Int64(guid), Value::Null(), Value::String(name), Value::Int32(0), Value::Bool(false),
                Value::Int32(state), Value::Int32(1), Value::Int32(1), Value::Int32(minutesAway)};
    }
};

class FriendsOverTheWire : public LoginFlow {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        Login::ResetProcessState();  // each case is a first run of the device
        LoginFlow::SetUp();
        FriendsPartyPanel::Install();
    }

    // A guest log-in; then the server opens the lobby and creates the player's own object there. The
    // friends and party operations are recorded and answered with success and their own values.
    void EnterLobby() {
        secrets["guest"] = "friends-guest";
        Start("login");
        ASSERT_TRUE(RunUntilAuth(1));
        ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
        server->SetOperationHandler([this](const OperationRequest& r) -> std::optional<OperationResponse> {
            if (r.operationCode != kOpFriends && r.operationCode != kOpParty) return std::nullopt;
            std::lock_guard lock(mutex);
            social.push_back(r);
            return OperationResponse{r.operationCode, 0, "", r.parameters ? *r.parameters : ParameterMap{}};
        });
        ASSERT_TRUE(server->SendEvent({kEvEnterLobby, {}}));
        ASSERT_TRUE(InLobby());
        ASSERT_TRUE(RunUntil([] { return SceneManager::gameMode == GameMode::Lobby; }));
        Send(kEvCreateSelf, {{1, Value::Int64(kSelf)}, {2, Value::String("Me")}});
        ASSERT_TRUE(RunUntil([] { return MainPlayer::Instance != nullptr; }));
        ASSERT_TRUE(RunUntil([] { return FriendsPartyPanel::Instance && ChatWindow::Instance; }));
        tw->RunFrames(30);
    }
    void Send(uint8_t code, std::vector<std::pair<uint8_t, Value>> params) {
        ParameterMap map;
        for (auto& [k, v] : params) map.Set(k, std::move(v));
        ASSERT_TRUE(server->SendEvent({code, map}));
    }
    // Waits for the client's operation with this code and sub-operation whose parameter `key`
    // holds `value`.
    bool RunUntilSent(uint8_t operation, int32_t sub, uint8_t key, const Value& value) {
        return RunUntil([&] {
            std::lock_guard lock(mutex);
            for (const OperationRequest& r : social) {
                if (r.operationCode != operation || !r.parameters) continue;
                const Value* s = r.parameters->Find(5);
                const Value* v = r.parameters->Find(key);
                if (s && s->AsInt32() && *s->AsInt32() == sub && v && *v == value) return true;
            }
            return false;
        }, 15s);
    }
    FriendItem* SlotOf(int64_t guid) const {
        for (const auto& slot : FriendsPartyPanel::Instance->FriendPageItems())
            if (slot && slot->Record() && slot->Record()->guid == guid) return slot.Get();
        return nullptr;
    }
    static glm::vec4 Green() { return glm::vec4(Constants::greenLampColor) / 255.f; }
    bool LampIs(int64_t guid, glm::vec4 colour) {
        return RunUntil([&] {
            FriendItem* slot = SlotOf(guid);
            return slot && slot->LampShown() && slot->LampColor() == colour;
        }, 15s);
    }

    // The newest line of the party room, once it is an invitation from `guid`.
    ChatMessageLine* InvitationLineFrom(int64_t guid) {
        ChatMessageLine* found = nullptr;
        RunUntil([&] {
            GameObject* room = Helper::FindChild(ChatWindow::Instance->GetGameObject(),
                                                 "ChatRoom_" + std::to_string(static_cast<int>(ChatRoomType::Party)));
            engine::Transform* grid = room ? room->GetTransform().Find("ScrollView/Grid") : nullptr;
            found = nullptr;
            std::string newest;
            for (engine::Transform* t : grid ? grid->Children() : std::vector<engine::Transform*>{}) {
                auto* line = t->GetGameObject()->GetComponent<ChatMessageLine>();
                if (line && t->GetGameObject()->Name() > newest) {
                    newest = t->GetGameObject()->Name();
                    found = line;
                }
            }
            return found && found->Message()->SenderType == ChatSenderType::Invite && found->Message()->LinkedPlayer &&
                   found->Message()->LinkedPlayer->Guid() == guid;
        }, 15s);
        return found;
    }

    using GameObject = engine::GameObject;
    std::mutex mutex;
    std::vector<OperationRequest> social;
};

TEST_F(FriendsOverTheWire, TheListedFriendsShowTheirLampsAndAnAddedFriendIsAskedForAndListed) {
    EnterLobby();
    Send(kEvFriendsList, {{249, Value::Int64Array({10, 11})}});
    // The list makes the client ask for the friends' details.
    ASSERT_TRUE(RunUntilSent(kOpFriends, 1, 249, Value::Int64Array({10, 11})));
    const Details listed[] = {{10, "Online", kOnline, 0}, {11, "Away", 0, 5}};
    std::vector<Row> rows;
    for (const Details& d : listed) rows.push_back(d.ToRow());
    Send(kEvFriendsInfo, {{254, Value::MakeRowArray(rows)}});
    ASSERT_TRUE(RunUntil([] { return FriendsPartyPanel::friendsList == std::vector<int64_t>{10, 11}; }));
    EXPECT_TRUE(LampIs(10, Green()));
    EXPECT_TRUE(LampIs(11, glm::vec4(1.f)));

    // Going online and offline: the server's updates turn the lamps.
    const uint8_t state = static_cast<uint8_t>(VoxanProtocol::ParameterKey::State);
    Send(kEvFriendUpdate, {{1, Value::Int64(11)}, {5, Value::Byte(state)}, {249, Value::Int32(kOnline)}});
    EXPECT_TRUE(LampIs(11, Green()));
    Send(kEvFriendUpdate, {{1, Value::Int64(10)}, {5, Value::Byte(state)}, {249, Value::Int32(0)}});
    EXPECT_TRUE(LampIs(10, glm::vec4(1.f)));

    // A friend added by the server: his details are asked for, and he is listed with the others.
    Send(kEvFriendsNotification, {{5, Value::Int32(1)}, {30, Value::Int64(14)}, {249, Value::Null()}});
    ASSERT_TRUE(RunUntilSent(kOpFriends, 1, 249, Value::Int64Array({14})));
    Send(kEvFriendsInfo, {{254, Value::MakeRowArray({Details{14, "Newcomer", kOnline, 0}.ToRow()})}});
    ASSERT_TRUE(RunUntil([] { return FriendsPartyPanel::FriendsCount() == 3; }));
    EXPECT_TRUE(LampIs(14, Green()));
    EXPECT_FALSE(SceneManager::LockControls());
}

TEST_F(FriendsOverTheWire, APartyInvitationRefusedIsAnsweredNoAndOneAcceptedMakesThePlayerAMember) {
    EnterLobby();
    ASSERT_TRUE(player->Click(Helper::FindChild(ChatWindow::Instance->GetGameObject(),
                                                "ChatTab_" + std::to_string(static_cast<int>(ChatRoomType::Party)))));
    struct Case {
        const char* what;
        int64_t inviter;
        const char* name;
        int button;  // 0 refuses, 1 accepts
        bool accepted;
    };
    for (const Case& c : {Case{"refused", 300, "Host", 0, false}, Case{"accepted", 301, "Guide", 1, true}}) {
        SCOPED_TRACE(c.what);
        Send(kEvPartyNotification, {{5, Value::Int32(1)}, {30, Value::Int64(c.inviter)},
                                    {249, Value::MakeRow({Value::String(c.name)})}});
        ChatMessageLine* line = InvitationLineFrom(c.inviter);
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(player->Click(line->Button(c.button)->GetGameObject()));
        ASSERT_TRUE(RunUntilSent(kOpParty, 5, 249, Value::Bool(c.accepted)));
        {
            std::lock_guard lock(mutex);
            const Value* guid = social.back().parameters->Find(30);
            ASSERT_TRUE(guid && guid->AsInt64());
            EXPECT_EQ(*guid->AsInt64(), c.inviter);
        }
        EXPECT_TRUE(RunUntil([] { return !SceneManager::LockControls(); }, 15s)) << "the answer's result frees the controls";
    }
    EXPECT_FALSE(FriendsPartyPanel::IsInParty());

    // The accepted inviter's party list makes the player a member of his party.
    const std::vector<Row> tanks(2, Row{Value::Int32(0), Value::Int32(0)});
    Send(kEvPartyList, {{1, Value::Int64(7)}, {30, Value::Int64(301)}, {249, Value::Int64Array({301, kSelf})},
                        {254, Value::MakeRowArray(tanks)}});
    ASSERT_TRUE(RunUntil([] { return FriendsPartyPanel::PartyCount() == 2; }));
    EXPECT_TRUE(FriendsPartyPanel::IsInParty(kSelf));
    EXPECT_TRUE(FriendsPartyPanel::IsInParty(301));
    EXPECT_FALSE(FriendsPartyPanel::IsInParty(300));
    EXPECT_FALSE(FriendsPartyPanel::IsPartyLeader());
}

}  // namespace
