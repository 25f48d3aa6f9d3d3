// The friends and party state in the lobby: the friends list in its order with its lamps, the
// limit of 100, the party invitations (accepted, refused, run out, refused unseen from an
// ignored player), the party of at most three and the party's battle readiness.
#include "tests/friends/FriendsTestSupport.h"

#include "core/ConfirmWindow.h"
#include "core/Constants.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "friends/FriendItems.h"
#include "lobby/Lobby.h"

#include <set>

namespace {

using namespace friendstest;
using State = PrepareForBattleState;

constexpr int32_t kOnline = 1, kInParty = 2, kInCombat = 4;

class FriendsState : public FriendsWorld {
protected:
    void SetUp() override {
        FriendsWorld::SetUp();
        EnterLobby();
    }
    // The guids the friends page's filled slots show, in order.
    std::vector<int64_t> Shown() {
        std::vector<int64_t> out;
        for (const auto& slot : Panel().FriendPageItems())
            if (slot && slot->Record()) out.push_back(slot->Record()->guid);
        return out;
    }
    FriendItem* SlotOf(int64_t guid) {
        for (const auto& slot : Panel().FriendPageItems())
            if (slot && slot->Record() && slot->Record()->guid == guid) return slot.Get();
        return nullptr;
    }
    static glm::vec4 Green() { return glm::vec4(Constants::greenLampColor) / 255.f; }
    void Party(int64_t leader, std::vector<int64_t> members) {
        std::vector<Row> tanks(members.size(), Row{Value::Int32(0), Value::Int32(0)});
        FriendsPartyPanel::OnPartyList(7, leader, &members, &tanks);
        tw->RunFrames(2);
    }
};

TEST_F(FriendsState, AFriendIsListedInOrderAndHisLampFollowsHisState) {
    const std::vector<int64_t> guids = {10, 11, 12, 13};
    FriendsPartyPanel::OnFriendsList(&guids);
    // The details are asked for at once, without holding the player up.
    ASSERT_EQ(server.Of(133, 1).size(), 1u);
    EXPECT_EQ(*server.Of(133, 1)[0].param.AsInt64Array(), guids);
    EXPECT_FALSE(SceneManager::LockControls());
    const std::vector<Row> details = {FriendRow(10, "online", false, kOnline), FriendRow(11, "favourite", true, 0, 300),
                                      FriendRow(12, "away5min", false, 0, 5), FriendRow(13, "away2h", false, 0, 120)};
    FriendsPartyPanel::OnFriendsInfo(&details);
    tw->RunFrames(2);
    // Favourites first, then the online, then the shortest absence.
    EXPECT_EQ(*FriendsPartyPanel::friendsList, (std::vector<int64_t>{11, 10, 12, 13}));
    EXPECT_EQ(Shown(), (std::vector<int64_t>{11, 10, 12, 13}));
    ASSERT_TRUE(SlotOf(10) && SlotOf(12));
    EXPECT_TRUE(SlotOf(10)->LampShown());
    EXPECT_EQ(SlotOf(10)->LampColor(), Green());
    EXPECT_EQ(SlotOf(12)->LampColor(), glm::vec4(1.f));

    // Going online and offline changes the lamp at once, without another request.
    const size_t sentBefore = server.sent.size();
    FriendsPartyPanel::OnFriendPartyUpdate(12, ObjectProperty::State, Value::Int32(kOnline));
    EXPECT_EQ(SlotOf(12)->LampColor(), Green());
    FriendsPartyPanel::OnFriendPartyUpdate(10, ObjectProperty::State, Value::Int32(0));
    EXPECT_EQ(SlotOf(10)->LampColor(), glm::vec4(1.f));
    // Online in a party or a battle: no lamp.
    FriendsPartyPanel::OnFriendPartyUpdate(12, ObjectProperty::State, Value::Int32(kOnline | kInCombat));
    EXPECT_FALSE(SlotOf(12)->LampShown());
    EXPECT_EQ(server.sent.size(), sentBefore);

    // A friend added: his details are asked for, and he joins the list in his place.
    FriendsPartyPanel::OnFriendsNotification(1, 14, Value::Null());
    ASSERT_EQ(server.Of(133, 1).size(), 2u);
    EXPECT_EQ(*server.Of(133, 1)[1].param.AsInt64Array(), (std::vector<int64_t>{14}));
    const std::vector<Row> added = {FriendRow(14, "new", false, kOnline)};
    FriendsPartyPanel::OnFriendsInfo(&added);
    tw->RunFrames(2);
    // The favourite, then the two online in either order, then the shortest absences.
    const std::vector<int64_t>& list = *FriendsPartyPanel::friendsList;
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], 11);
    EXPECT_EQ((std::set<int64_t>{list[1], list[2]}), (std::set<int64_t>{12, 14}));
    EXPECT_EQ(list[3], 10);
    EXPECT_EQ(list[4], 13);
}

TEST_F(FriendsState, AFriendshipRequestStopsAtAHundredFriendsAndIsSentOnceBelow) {
    struct Case {
        int friends;
        bool sent;
    };
    for (const Case c : {Case{100, false}, Case{99, true}}) {
        SCOPED_TRACE(c.friends);
        server.sent.clear();
        Invitations::OnStartInit();
        std::vector<int64_t> guids;
        for (int i = 0; i < c.friends; ++i) guids.push_back(1000 + i);
        FriendsPartyPanel::friendsList = guids;
        const ChatPlayerRef him = ChatWindow::AddChatPlayer("Stranger", 500);
        FriendsPartyPanel::OnInviteFriend(him);
        FriendsPartyPanel::OnInviteFriend(him);  // a second ask while the first waits
        EXPECT_EQ(server.Of(133, 3).size(), c.sent ? 1u : 0u);
        EXPECT_EQ(Invitations::InviteInfoContains(ChatMsgType::SendFriendshipRequest, 500), c.sent);
        EXPECT_EQ(SceneManager::LockControls(), c.sent);
        tw->RunUntil([] { return ConfirmWindow::Instance && ConfirmWindow::Instance->IsShown(); }, 60);
        const bool dialog = ConfirmWindow::Instance && ConfirmWindow::Instance->IsShown();
        EXPECT_EQ(dialog, !c.sent);
        // Each refused ask has its dialog.
        for (int i = 0; i < 4 && ConfirmWindow::Instance && ConfirmWindow::Instance->IsShown(); ++i) {
            ConfirmWindow::Instance->Close(true);
            tw->RunFrames(10);
        }
        FriendsPartyPanel::OnFriendsOperationResult(0, 3, Value::Int64(500));
        EXPECT_FALSE(SceneManager::LockControls());
        tw->RunFrames(10);
    }
    // The server's own additions never grow the list past the limit either.
    std::vector<Row> more;
    for (int i = 0; i < 3; ++i) more.push_back(FriendRow(5000 + i, "extra", false, 0));
    FriendsPartyPanel::friendsList->push_back(1099);
    FriendsPartyPanel::OnFriendsInfo(&more);
    EXPECT_EQ(FriendsPartyPanel::FriendsCount(), 100);
}

TEST_F(FriendsState, AnOwnPartyInvitationIsAnsweredOrRunsOutAfterThirtyFiveSeconds) {
    const ChatPlayerRef a = ChatWindow::AddChatPlayer("Accepts", 201);
    const ChatPlayerRef r = ChatWindow::AddChatPlayer("Refuses", 202);
    const ChatPlayerRef q = ChatWindow::AddChatPlayer("Quiet", 203);
    for (const ChatPlayerRef& p : {a, r, q}) FriendsPartyPanel::OnInviteParty(p);
    FriendsPartyPanel::OnInviteParty(q);  // again while pending: nothing more
    EXPECT_EQ(server.Of(134, 1).size(), 3u);
    for (int64_t g : {201, 202, 203}) FriendsPartyPanel::OnPartyOperationResult(0, 1, g, Value::Null());

    // Accepted: the party list makes the party, and his invitation is no longer pending.
    Party(kSelf, {kSelf, 201});
    EXPECT_TRUE(FriendsPartyPanel::IsPartyLeader());
    EXPECT_FALSE(Invitations::InviteInfoContains(ChatMsgType::SendPartyRequest, 201));
    EXPECT_TRUE(Posted(ChatRoomType::Party, Helper::Localize("PartyCreated")));
    // Refused: one line says so.
    FriendsPartyPanel::OnPartyNotification(4, 202, Value::MakeRow({Value::Bool(false), Value::String("Refuses")}));
    const std::string refused = Log::Format(Helper::Localize("PlayerRejectPartyInvite"), {"Refuses"});
    EXPECT_TRUE(Posted(ChatRoomType::Party, refused));
    EXPECT_FALSE(Invitations::InviteInfoContains(ChatMsgType::SendPartyRequest, 202));
    // No answer: still pending after 30 s, gone with the refusal line after 35 s.
    tw->RunFor(30.0);
    EXPECT_TRUE(Invitations::InviteInfoContains(ChatMsgType::SendPartyRequest, 203));
    tw->RunFor(6.0);
    EXPECT_FALSE(Invitations::InviteInfoContains(ChatMsgType::SendPartyRequest, 203));
    EXPECT_TRUE(Posted(ChatRoomType::Party, Log::Format(Helper::Localize("PlayerRejectPartyInvite"), {"Quiet"})));
}

TEST_F(FriendsState, ReceivedInvitationsAreAnsweredOnceAndAnIgnoredSenderIsRefusedUnseen) {
    // One line per inviter: his second invitation closes the first without an answer.
    FriendsPartyPanel::OnPartyNotification(1, 300, Value::MakeRow({Value::String("Host")}));
    FriendsPartyPanel::OnPartyNotification(1, 300, Value::MakeRow({Value::String("Host")}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0]->closed);
    EXPECT_EQ(Invitations::OpenLines(ChatMsgType::PartyRequest), 1u);
    EXPECT_TRUE(server.Of(134, 5).empty());
    // Refused through the line: the answer false goes out, under a lock its result releases.
    InviteLineSeam::answered(ChatMsgType::PartyRequest, lines[1], Invitations::Refuse);
    ASSERT_EQ(server.Of(134, 5).size(), 1u);
    EXPECT_EQ(server.Of(134, 5)[0].guid, 300);
    EXPECT_FALSE(*server.Of(134, 5)[0].param.AsBool());
    EXPECT_TRUE(SceneManager::LockControls());
    FriendsPartyPanel::OnPartyOperationResult(0, 5, 300, Value::Bool(false));
    EXPECT_FALSE(SceneManager::LockControls());

    // An ignored sender: nothing is shown, both kinds are refused at once, and a flood of them
    // leaves the controls free.
    ChatWindow::AddChatPlayer("Pest", 400)->Ignored(true);
    const size_t printedBefore = printed.size();
    for (int i = 0; i < 50; ++i) {
        FriendsPartyPanel::OnPartyNotification(1, 400, Value::MakeRow({Value::String("Pest")}));
        FriendsPartyPanel::OnFriendsNotification(3, 400, Value::MakeRow({Value::String("Pest")}));
    }
    EXPECT_EQ(printed.size(), printedBefore);
    ASSERT_EQ(server.Of(134, 5).size(), 51u);
    EXPECT_FALSE(*server.Of(134, 5).back().param.AsBool());
    ASSERT_EQ(server.Of(133, 6).size(), 50u);
    const Row answer = *server.Of(133, 6).back().param.AsRow();
    EXPECT_EQ(*answer[0].AsInt64(), 400);
    EXPECT_FALSE(*answer[1].AsBool());
    EXPECT_FALSE(SceneManager::LockControls());
}

TEST_F(FriendsState, APartyOfMoreThanThreeKeepsThreeWithThePlayerAndWarns) {
    Party(100, {100, 109, 108, 105, kSelf});
    ASSERT_EQ(FriendsPartyPanel::PartyCount(), 3);
    EXPECT_TRUE(FriendsPartyPanel::IsInParty(kSelf));
    EXPECT_TRUE(FriendsPartyPanel::IsInParty(100));
    EXPECT_FALSE(FriendsPartyPanel::IsInParty(105));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "a party of 5 members is cut to 3"));
    // The page shows the three, the leader marked, and asks once for the players it does not know.
    tw->RunFrames(2);
    ASSERT_EQ(Panel().PartyItems().size(), 3u);
    EXPECT_TRUE(Panel().PartyItems()[0]->Leader());
    ASSERT_EQ(server.Of(134, 4).size(), 1u);
    EXPECT_EQ(*server.Of(134, 4)[0].param.AsInt64Array(), (std::vector<int64_t>{100, 109}));
    // A member who leaves a party of three leaves two; the next departure ends the party.
    FriendsPartyPanel::OnPartyNotification(3, 109, Value::Int32(0));
    EXPECT_EQ(FriendsPartyPanel::PartyCount(), 2);
    FriendsPartyPanel::OnPartyNotification(3, 100, Value::Int32(0));
    EXPECT_FALSE(FriendsPartyPanel::IsInParty());
    EXPECT_TRUE(Posted(ChatRoomType::Party, Helper::Localize("PlatoonDisbanded")));
}

TEST_F(FriendsState, ThePartysReadinessReachesTheBattlePreparation) {
    FriendsStorage::AddGamePlayer(100, "Leader", kOnline | kInParty, 1, 64);
    FriendsStorage::AddGamePlayer(109, "Mate", kOnline | kInParty, 1, 64);
    Party(100, {100, kSelf, 109});
    // The leader calls: the member's entries are made, the leader ready with his tank.
    FriendsPartyPanel::OnPartyNotification(6, 100, Value::MakeRow({Value::Int32(102), Value::Int32(1001),
                                                                    Value::Int32(3), Value::Int32(4)}));
    PrepareForBattleInfo& prep = PrepareForBattleInfo::current;
    EXPECT_EQ(prep.prepareBattleState, State::WaitingSelf);
    EXPECT_EQ(prep.mode, 102);
    EXPECT_EQ(prep.scene, 3);
    ASSERT_EQ(prep.membersInfo.size(), 3u);
    EXPECT_TRUE(prep.IsReady(100));
    EXPECT_EQ(prep.membersInfo[100].tankId, 1001);
    EXPECT_FALSE(prep.IsReady(kSelf));
    EXPECT_TRUE(Invitations::InviteInfoContains(ChatMsgType::BattleReadyRequest, 0));
    // The player's confirmation comes back as his readiness, then the mate's: all ready.
    const auto ready = [](int32_t tank, int32_t level) {
        return Value::MakeRow({Value::Bool(true), Value::Int32(102), Value::Int32(tank), Value::Int32(3), Value::Int32(level)});
    };
    FriendsPartyPanel::OnPartyNotification(7, kSelf, ready(1002, 2));
    EXPECT_EQ(prep.prepareBattleState, State::WaitingOthers);
    FriendsPartyPanel::OnPartyNotification(7, 109, ready(1003, 5));
    EXPECT_EQ(prep.prepareBattleState, State::SearchBattle);
    EXPECT_EQ(prep.membersInfo[109].tankLevel, 5);
    // A mate's "not ready" ends it for everybody.
    FriendsPartyPanel::OnPartyNotification(7, 109, Value::MakeRow({Value::Bool(false)}));
    EXPECT_EQ(prep.prepareBattleState, State::None);
    EXPECT_TRUE(Posted(ChatRoomType::Party, Log::Format(Helper::Localize("FightReadyCanceled"), {"Mate"})));
}

}  // namespace
