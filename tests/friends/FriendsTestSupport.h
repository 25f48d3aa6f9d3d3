#pragma once
// What the friends tests share: a scene framework with the player's own object (so that the
// model knows who the player is), the friends and party operations the client sends, recorded
// in emulation, and the chat lines posted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/ChatWindow.h"
#include "chat/InviteLine.h"
#include "core/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/social/SocialPlatform.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "friends/FriendsPartyPanel.h"
#include "friends/FriendsStorage.h"
#include "friends/Invitations.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"
#include "net/ObjectInfo.h"
#include "friends/PhotoLoader.h"
#include "net/PacketsReceiver.h"
#include "tests/core/FrameworkScene.h"
#include "tests/fixtures/NullServerEmulator.h"

namespace friendstest {

// A friend of the social platform, online, with no picture of its own.
struct PlatformProfile : engine::social::UserProfile {
    explicit PlatformProfile(std::string i) : uid(std::move(i)) {}
    std::string userName() const override { return uid; }
    std::string id() const override { return uid; }
    bool isFriend() const override { return true; }
    engine::social::UserState state() const override { return engine::social::UserState::Online; }
    std::shared_ptr<engine::render::Image> image() const override { return nullptr; }
    std::string uid;
};


using engine::peer::Row;
using engine::peer::Value;

// The friends and party operations as the client sends them.
struct Sent {
    int32_t operation;  // 133 or 134
    int32_t code;
    int64_t guid;  // the party operation's player (0 for 133)
    Value param;
    int32_t fightMode = 0;
};

struct RecordingServer : NullServerEmulator {
    std::vector<Sent> sent;
    void SendFriendsOperation(requests::In<int32_t> code, requests::In<engine::peer::Value> param) override {
        sent.push_back({133, code, 0, param});
    }
    void SendPartyOperation(requests::In<int32_t> code, requests::In<int64_t> guid,
                            requests::In<engine::peer::Value> param) override {
        sent.push_back({134, code, guid, param});
    }
    void SendFightRequest(requests::In<int32_t> mode, requests::In<int32_t>, requests::In<int32_t>) override {
        sent.push_back({113, 0, 0, Value::Null(), mode});
    }
    std::vector<Sent> Of(int32_t operation, int32_t code) const {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.operation == operation && s.code == code) out.push_back(s);
        return out;
    }
};

// A printed invitation line, as the chat's line would register itself.
struct FakeLine : InviteLine {
    explicit FakeLine(ChatMessageRef m) : message(std::move(m)) {}
    ChatMessageRef Message() const override { return message; }
    void Close() override { closed = true; }
    ChatMessageRef message;
    bool closed = false;
};

// The lobby scene on a copy of the content, the client in emulation with the recording server,
// and the player's own object as the server creates it.
class FriendsWorld : public frametest::FrameworkScene {
protected:
    static constexpr int64_t kSelf = 1;

    void SetUp() override {
        FrameworkScene::SetUp();
        IServerEmulator::Instance = &server;
        ClientManager::Init(ClientManager::EmulatorServer);
        ChatWindow::OnStartInit();
        Invitations::OnStartInit();
        FriendsPartyPanel::OnStartInit();
        FriendsStorage::OnStartInit();
        PrepareForBattleInfo::current.Reset();
        PhotoLoader::FailedUrls().clear();
        FriendsPartyPanel::Install();
        HookPrinted();
    }
    // Printed lines: every line is kept; invitations register as the chat's lines do. The lobby's
    // chat window installs its own printer when it is made: the hook is put in front of it again.
    void HookPrinted() {
        auto window = ChatWindow::lobbyView.printMessage;
        ChatWindow::lobbyView.printMessage = [this, window](ChatRoomType room, const ChatMessageRef& m) {
            printed.push_back({room, m});
            if (m->SenderType == ChatSenderType::Invite) {
                auto line = std::make_shared<FakeLine>(m);
                lines.push_back(line);
                InviteLineSeam::printed(m->MsgType, line);
            }
            if (window) window(room, m);
        };
    }
    void TearDown() override {
        ChatWindow::lobbyView = {};
        FrameworkScene::TearDown();
        IServerEmulator::Instance = nullptr;
    }
    // The lobby with the player's own object; the panel is built.
    void EnterLobby() {
        Start("lobby");
        const std::vector<Row> player = {{Value::Int32(static_cast<int32_t>(ObjectProperty::Guid)), Value::Int64(kSelf)},
                                         {Value::Int32(static_cast<int32_t>(ObjectProperty::Name)), Value::String("Me")}};
        PacketsReceiver::OnCreate(ObjectType::MainPlayer, std::nullopt, player);
        tw->RunFrames(2);
        ASSERT_TRUE(MainPlayer::Instance);
        ASSERT_TRUE(FriendsPartyPanel::Instance);
        if (ChatWindow::Instance) HookPrinted();
    }
    FriendsPartyPanel& Panel() { return *FriendsPartyPanel::Instance; }

    // The texts posted to a room, in order.
    std::vector<std::string> Texts(ChatRoomType room) const {
        std::vector<std::string> out;
        for (const auto& [r, m] : printed)
            if (r == room) out.push_back(m->Message);
        return out;
    }
    bool Posted(ChatRoomType room, const std::string& text) const {
        for (const std::string& t : Texts(room))
            if (t == text) return true;
        return false;
    }

    static Row FriendRow(int64_t guid, const std::string& name, bool favourite, int32_t state, int32_t minutes = 0,
                         int32_t platform = 1) {
        return {Value::Int64(guid), Value::Null(), Value::String(name), Value::Int32(0), Value::Bool(favourite),
                Value::Int32(state), Value::Int32(1), Value::Int32(platform), Value::Int32(minutes)};
    }

    engine::testing::LogCapture log;
    RecordingServer server;
    std::vector<std::pair<ChatRoomType, ChatMessageRef>> printed;
    std::vector<std::shared_ptr<FakeLine>> lines;
};

}  // namespace friendstest
