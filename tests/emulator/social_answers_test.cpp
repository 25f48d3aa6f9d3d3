// The emulator's friends, party, karma, tutorial-progress and rename answers: the cast of test
// players by guid and by social id, the acceptances one delay later, the test parties (never
// more than the client's three players), the karma update before the vote's result, the
// tutorial's end reward, the paid rename, and the account's name kept across a restart.
#include <gtest/gtest.h>

#include "battle/Battlefield.h"
#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "net/ClientManager.h"
#include "net/PacketsReceiver.h"
#include "profile/CombatResultRecord.h"
#include "profile/CombatResultWindow.h"
#include "profile/ProfileInfoRecord.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using engine::peer::Row;
using engine::peer::Value;
using Call = PacketsReceiver::HandlerCall;

// Every handler call that PacketsReceiver makes is copied into calls, and the tests pick the
// answers out by handler name. No lobby is started here: most tests call the emulator's static
// methods directly, and the karma test goes through ClientManager.
class SocialAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        // Even with no delay, a deferred answer is not given inside the request: the tests find it
        // missing until they run two frames.
        ServerEmulator::packetsDelay = 0.f;
        // These are statics that outlive a test, so the mode left by an earlier one has to be
        // cleared here.
        SceneManager::gameMode = SceneManager::prevGameMode = GameMode::None;
        ServerEmulator::Install();
        ClientManager::Init(ClientManager::EmulatorServer);
        PacketsReceiver::SetCallObserver([this](const Call& c) { calls.push_back(c); });
    }
    void TearDown() override {
        // The observer holds this fixture's address, so it must be gone before calls is destroyed.
        PacketsReceiver::SetCallObserver(nullptr);
        IServerEmulator::Instance = nullptr;
    }
    // The pointers lead into calls itself. They hold until the next recorded call or
    // calls.clear(), since either can move or end the elements; fetch them again after sending
    // anything.
    std::vector<const Call*> Of(const std::string& handler) const {
        std::vector<const Call*> out;
        for (const Call& c : calls)
            if (c.handler == handler) out.push_back(&c);
        return out;
    }
    // Nothing is tested for null here: a value that holds no row array must be caught by an ASSERT
    // before. An index past the end throws from at() and fails the test.
    static const Row& RowAt(const Value& rows, size_t i) { return rows.AsRowArray()->at(i); }
    // The column is a parameter because the two kinds of rows differ: a friend's name stands at 2,
    // a player's at 1. The guid stands at 0 in both.
    static std::string Name(const Row& r, size_t at) { return *r.at(at).AsString(); }
    static int64_t Guid(const Row& r) { return *r.at(0).AsInt64(); }

    engine::testing::TestWorld tw;
    engine::testing::LogCapture log;
    std::vector<Call> calls;
};

// The guids are asked out of numeric order to show that the rows come back in the order asked, so
// row i can be compared with entry i of the table.
TEST_F(SocialAnswers, FriendDetailsByGuidAndBySocialId) {
    ServerEmulator::sendFriendsOperation(1, Value::Int64Array({102, 103, 101, 105, 107, 108, 110, 104}));
    ASSERT_EQ(Of("OnFriendsInfo").size(), 1u);
    const Value& rows = Of("OnFriendsInfo")[0]->args[0];
    ASSERT_EQ(rows.AsRowArray()->size(), 8u);
    struct Expect {
        int64_t guid;
        const char* name;
        int social;  // -1: no list at all
        int32_t avatar, platform;
    };
    // Guid 104 belongs to nobody, yet it still gets a row: the name "unknown", a null list and
    // zeros. A request for eight guids therefore gives eight rows.
    const Expect table[] = {{102, "player_2", 0, 1, 0},    {103, "player_3", 1, 1, 256}, {101, "player_1", 1, 1, 1},
                            {105, "player_5", 1, 1, 16384}, {107, "player_7", -1, 0, 1},  {108, "player_8", 1, 0, 128},
                            {110, "player_10", 1, 0, 8192}, {104, "unknown", -1, 0, 0}};
    for (size_t i = 0; i < std::size(table); ++i) {
        const Row& r = RowAt(rows, i);
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(Guid(r), table[i].guid);
        EXPECT_EQ(Name(r, 2), table[i].name);
        // A missing list and an empty one are different answers: 107 has null, 102 has a list of
        // size 0. The sign is tested first, as -1 cast to size_t would become a huge count.
        if (table[i].social < 0) EXPECT_TRUE(r[1].IsNull());
        else EXPECT_EQ(r[1].AsRowArray()->size(), static_cast<size_t>(table[i].social));
        EXPECT_EQ(*r[6].AsInt32(), table[i].avatar);
        EXPECT_EQ(*r[7].AsInt32(), table[i].platform);
    }
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "get friend info: unknown guid 104"));

    // From here on the rows reference above is dead, because it pointed into calls. The log is not
    // emptied, so its earlier warning stays.
    calls.clear();
    auto pair = [](const char* s, const char* u) { return Row{Value::String(s), Value::String(u)}; };
    // Each pair is a source number written as text and an id in that source. The first two are
    // different accounts of the same player, guid 100, and differ in the avatar returned: 1 for
    // the one, 1001 for the other. The last pair has a known id but no usable source, and so finds
    // nobody.
    ServerEmulator::sendFriendsOperation(
        2, Value::MakeRowArray({pair("3", "uid_fb_1"), pair("7", "uid_ap_1"), pair("5", "x"), pair("fb", "uid_fb_1")}));
    const Value& social = Of("OnFriendsInfo").at(0)->args[0];
    ASSERT_EQ(social.AsRowArray()->size(), 4u);
    EXPECT_EQ(Guid(RowAt(social, 0)), 100);
    EXPECT_EQ(*RowAt(social, 0)[6].AsInt32(), 1);
    EXPECT_EQ(Guid(RowAt(social, 1)), 100);
    EXPECT_EQ(*RowAt(social, 1)[6].AsInt32(), 1001);
    EXPECT_EQ(Name(RowAt(social, 2), 2), "unknown");
    EXPECT_EQ(Name(RowAt(social, 3), 2), "unknown");  // a source that is no number counts as 0
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "unknown platform Steam"));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "unknown platform Email"));
    // Two of the four lookups failed, and the operation still ends with one result of code 0.
    ASSERT_EQ(Of("OnFriendsOperationResult").size(), 1u);
    EXPECT_EQ(*Of("OnFriendsOperationResult")[0]->args[0].AsInt32(), 0);
}

// The request is answered in two stages: the new friend's row and the result come inside the call,
// the acceptance in a later frame.
TEST_F(SocialAnswers, AFriendshipRequestIsAcceptedOneDelayLater) {
    ServerEmulator::sendFriendsOperation(3, Value::Int64(500));
    const Row& made = RowAt(Of("OnFriendsInfo").at(0)->args[0], 0);
    EXPECT_EQ(Guid(made), 500);
    EXPECT_EQ(Name(made, 2), "player_from_chat");
    // Checked before any frame runs, which separates the immediate result from the deferred
    // notification.
    EXPECT_EQ(Of("OnFriendsOperationResult").size(), 1u);
    EXPECT_TRUE(Of("OnFriendsNotification").empty());
    tw.RunFrames(2);
    ASSERT_EQ(Of("OnFriendsNotification").size(), 1u);
    const Call& accepted = *Of("OnFriendsNotification")[0];
    // The acceptance carries kind 4, the guid that was asked, and a row whose first value is true.
    EXPECT_EQ(*accepted.args[0].AsInt32(), 4);
    EXPECT_EQ(*accepted.args[1].AsInt64(), 500);
    EXPECT_TRUE(*accepted.args[2].AsRow()->at(0).AsBool());
}

// Operation 1 invites a player, who joins a little later; operation 5 answers an invitation, and
// its party list comes inside the call.
TEST_F(SocialAnswers, TestPartiesHoldAtMostThreePlayers) {
    const int64_t self = MainPlayer::Guid();
    ServerEmulator::sendPartyOperation(1, 500, Value::Null());
    EXPECT_TRUE(Of("OnPartyList").empty());
    tw.RunFrames(2);
    ASSERT_EQ(Of("OnPartyList").size(), 1u);
    const Call& joined = *Of("OnPartyList")[0];
    // The arguments are the party's id, a guid that also heads the member list, the member guids
    // and their detail rows. The two parties tested here have different ids, 2 and 1.
    EXPECT_EQ(*joined.args[0].AsInt64(), 2);
    EXPECT_EQ(*joined.args[1].AsInt64(), ServerEmulator::selfUnitGuid);
    // Guid 100 takes the second place, so the invited 500 is the third and last member.
    EXPECT_EQ(*joined.args[2].AsInt64Array(), (std::vector<int64_t>{ServerEmulator::selfUnitGuid, 100, 500}));
    EXPECT_EQ(joined.args[3].AsRowArray()->size(), 3u);

    calls.clear();
    // Accepting puts the player last in a party headed by 100. No frame has to run for it, unlike
    // the invitation above.
    ServerEmulator::sendPartyOperation(5, self, Value::Bool(true));
    const Call& invited = *Of("OnPartyList").at(0);
    EXPECT_EQ(*invited.args[0].AsInt64(), 1);
    EXPECT_EQ(*invited.args[1].AsInt64(), 100);
    EXPECT_EQ(*invited.args[2].AsInt64Array(), (std::vector<int64_t>{100, 109, ServerEmulator::selfUnitGuid}));

    calls.clear();
    // A refusal makes no party but is still closed by a result.
    ServerEmulator::sendPartyOperation(5, self, Value::Bool(false));
    EXPECT_TRUE(Of("OnPartyList").empty());
    EXPECT_EQ(Of("OnPartyOperationResult").size(), 1u);
}

// Operation 1 sent with the player's own guid produces a notification here, where the same
// operation with another guid led to a join.
TEST_F(SocialAnswers, PartyNotificationsAndPlayerDetails) {
    ServerEmulator::sendPartyOperation(2, 100, Value::Null());
    ServerEmulator::sendPartyOperation(3, 109, Value::Null());
    ServerEmulator::sendPartyOperation(1, MainPlayer::Guid(), Value::Null());
    // These pointers are read before the next request is sent, since that request adds to calls
    // and may move its elements.
    const auto notes = Of("OnPartyNotification");
    ASSERT_EQ(notes.size(), 3u);
    // The first argument repeats the operation's number, 2, 3 and 1. The third is null for
    // operation 2 and the number 1 for operation 3.
    EXPECT_EQ(*notes[0]->args[0].AsInt32(), 2);
    EXPECT_TRUE(notes[0]->args[2].IsNull());
    EXPECT_EQ(*notes[1]->args[0].AsInt32(), 3);
    EXPECT_EQ(*notes[1]->args[2].AsInt32(), 1);
    EXPECT_EQ(*notes[2]->args[0].AsInt32(), 1);

    // Operation 4 takes its guids from the value; the guid argument is 0.
    ServerEmulator::sendPartyOperation(4, 0, Value::Int64Array({100, 109, 42}));
    const Value& players = Of("OnPlayersInfo").at(0)->args[0];
    ASSERT_EQ(players.AsRowArray()->size(), 3u);
    EXPECT_EQ(Name(RowAt(players, 0), 1), "player_0");
    EXPECT_EQ(Name(RowAt(players, 1), 1), "player_9");
    EXPECT_EQ(Guid(RowAt(players, 2)), 42);
    // An unknown player's row has its six columns too, so a reader can index it without asking
    // first whether the player was found.
    EXPECT_EQ(RowAt(players, 2).size(), 6u);
    EXPECT_EQ(*RowAt(players, 2)[5].AsInt32(), 0);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "get player info: unknown guid 42"));
    // One result for each of the four operations sent in this test.
    EXPECT_EQ(Of("OnPartyOperationResult").size(), 4u);
}

// The same target gets three votes in turn, and each update replaces the vote before it. After the
// like gives 1 and 0, the dislike gives 0 and 1, not 1 and 1, and a vote of 0 clears both.
TEST_F(SocialAnswers, AKarmaVoteGivesItsUpdateBeforeItsResult) {
    struct Case {
        int32_t vote, likes, dislikes;
    };
    for (const Case c : {Case{1, 1, 0}, Case{-1, 0, 1}, Case{0, 0, 0}}) {
        // Emptied for each case, so that calls[0] and calls[1] are this vote's two answers and
        // their order can be checked.
        calls.clear();
        ClientManager::SendKarmaVote(5, c.vote);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].handler, "OnKarmaUpdate");
        EXPECT_EQ(*calls[0].args[0].AsInt64(), 5);
        EXPECT_EQ(*calls[0].args[1].AsInt32(), c.likes) << c.vote;
        EXPECT_EQ(*calls[0].args[2].AsInt32(), c.dislikes) << c.vote;
        EXPECT_EQ(calls[1].handler, "OnKarmaVoteResult");
        EXPECT_EQ(*calls[1].args[2].AsInt32(), c.vote);
    }
}

// With a player in the lobby: the money the answers change reaches his object.
class SocialMoney : public lobbytest::LobbyWorld {};

TEST_F(SocialMoney, TheTutorialsEndPaysAndAFinishedStepGetsNoAnswer) {
    PlayAsNewGuest();
    ObjectInfoRef info = MainPlayer::MainPlayerInfo();
    // The sums are read beforehand and the reward is checked as a difference, so the test does not
    // depend on what a new guest starts with.
    const int32_t silver = info->GetIntProperty(ObjectProperty::Silver), gold = info->GetIntProperty(ObjectProperty::Gold);
    std::vector<Call> calls;
    // The observer refers to a local vector, so it has to be removed before the test returns.
    PacketsReceiver::SetCallObserver([&](const Call& c) { calls.push_back(c); });
    ClientManager::SendTutorialOperation(120);
    EXPECT_TRUE(calls.empty());
    ClientManager::SendTutorialOperation(-1);
    PacketsReceiver::SetCallObserver(nullptr);
    EXPECT_EQ(info->GetIntProperty(ObjectProperty::Silver), silver + 3000);
    EXPECT_EQ(info->GetIntProperty(ObjectProperty::Gold), gold + 20);
    ASSERT_FALSE(calls.empty());
    // The reward message must come last; other calls, such as those that change the money, may
    // stand before it.
    EXPECT_EQ(calls.back().handler, "OnCombatMissionReward");
    EXPECT_EQ(*calls.back().args[0].AsInt32(), 10000);
    EXPECT_EQ(calls.back().args[1].AsRowArray()->size(), 2u);
}

TEST_F(SocialMoney, AKarmaVoteInABattleGivesItsUpdateAndItsResultReleasesTheLock) {
    PlayAsNewGuest();
    std::vector<Call> calls;
    PacketsReceiver::SetCallObserver([&](const Call& c) { calls.push_back(c); });
    // The mode is set by hand and no battle is loaded: the handlers' reaction to the mode is what
    // is tested.
    SceneManager::gameMode = GameMode::Battlefield;  // as the combat results window votes
    SceneManager::SetLockControls(true);
    ClientManager::SendKarmaVote(7, -1);
    // The lock is already off when the send returns, so the result was handled inside the call.
    EXPECT_FALSE(SceneManager::LockControls());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].handler, "OnKarmaUpdate");
    EXPECT_EQ(*calls[0].args[2].AsInt32(), 1);
    // Outside a battle the answers change nothing.
    SceneManager::gameMode = GameMode::Lobby;
    SceneManager::SetLockControls(true);
    ClientManager::SendKarmaVote(7, 1);
    EXPECT_TRUE(SceneManager::LockControls());
    // Nothing released the lock in the lobby mode, and it is static state, so the test takes it
    // off itself.
    SceneManager::SetLockControls(false);
    PacketsReceiver::SetCallObserver(nullptr);
}

TEST_F(SocialMoney, ALikeInTheCombatResultsComesBackAsThePlayersKarma) {
    PlayAsNewGuest();
    ClientManager::SendFightRequest(101, -1, Cards()[0]->TemplateId());
    // The instance can exist before the player's tank does, so both are waited for.
    ASSERT_TRUE(tw->RunUntil([] { return Battlefield::Instance && Battlefield::Instance->SelfUnit; }, 4000));
    // The destroyed team ends the battle with its results.
    for (int64_t guid : {1, 9, 10, 11, 12, 13}) IServerEmulator::Instance->SendChatMessage("*set_hp " + std::to_string(guid) + " 0");
    ASSERT_TRUE(tw->RunUntil(
        [] { return CombatResultWindow::Instance && CombatResultWindow::Instance->ProcessState() == WindowProcessState::Shown; },
        4000));
    // A team mate's row (an ally of the battle); whether its buttons show depends
    // on the drawn battle mode, the vote's way through the emulator does not.
    CombatResultRecord* voted = nullptr;
    // The range takes in the mates 9 to 13 and leaves out guid 1 of the same team. With several
    // matches the last one found is used.
    for (auto* r : CombatResultWindow::Instance->GetGameObject()->GetComponentsInChildren<CombatResultRecord>())
        if (r->Guid() >= 9 && r->Guid() < 100) voted = r;
    ASSERT_NE(voted, nullptr);
    voted->SetRecordLikeState(1);
    EXPECT_FALSE(SceneManager::LockControls());  // the vote's result came
    // The sum is likes and dislikes. It may reach the row some frames after the vote, so it is
    // waited for rather than read at once.
    ASSERT_TRUE(tw->RunUntil([&] { return voted->sumKarma == std::pair<int32_t, int32_t>{1, 0}; }, 300));
    // Sending the same state a second time takes the like back: the sum goes from 1 and 0 to 0 and
    // 0.
    voted->SetRecordLikeState(1);  // withdrawn
    ASSERT_TRUE(tw->RunUntil([&] { return voted->sumKarma == std::pair<int32_t, int32_t>{0, 0}; }, 300));
}

TEST_F(SocialMoney, ARenameIsPaidUnlessTheNameWasGenerated) {
    PlayAsNewGuest();
    ObjectInfoRef info = MainPlayer::MainPlayerInfo();
    struct Case {
        const char* before;
        int32_t paid;
    };
    for (const Case c : {Case{"Player_1234567", 0}, Case{"Tanker", 1}}) {
        // The name is written straight into the player's object, and the price follows from it: a
        // generated name is changed for nothing, a chosen one costs 1 gold. The second case
        // therefore starts from "Tanker", not from the first case's "Renamed".
        info->SetProperty(ObjectProperty::Name, Value::String(c.before));
        const int32_t gold = info->GetIntProperty(ObjectProperty::Gold);
        std::vector<Call> calls;
        PacketsReceiver::SetCallObserver([&](const Call& x) { calls.push_back(x); });
        ClientManager::SendProfileOperation(1, 1001, "Renamed");
        PacketsReceiver::SetCallObserver(nullptr);
        EXPECT_EQ(info->GetIntProperty(ObjectProperty::Gold), gold - c.paid) << c.before;
        EXPECT_EQ(info->GetStringProperty(ObjectProperty::Name), "Renamed");
        EXPECT_EQ(info->GetIntProperty(ObjectProperty::AvatarId), 1001);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().handler, "OnProfileOperationResult");
        EXPECT_EQ(*calls.back().args[0].AsInt32(), 0);
        EXPECT_EQ(*calls.back().args[3].AsString(), "Renamed");
    }
}

// The account's name as the lobby's player panel shows it after each start of the client: the
// emulator is installed again at every start, as the executable does, and only the stored
// preferences carry over.
class EmulatorAccount : public lobbytest::LobbyWorld {
protected:
    void Restart() {
        // The old world goes first, before the static state it was running on is reset.
        tw.reset();
        // A wrong name is planted in the static, so the test passes only if the start reads the
        // name from the stored preferences.
        ServerEmulator::playerName = "left from the last run";
        Login::ResetProcessState();
        ServerEmulator::Install();
        SceneManager::prevGameMode = SceneManager::gameMode = GameMode::None;
        // Set after ResetProcessState, so that the reset cannot undo it.
        Login::serverConnected = true;  // the emulator, chosen again, is up at once
        Start("login");
        // A failed ASSERT leaves only this helper, which is why the caller wraps it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(RunUntilLobbyReady());
        tw->RunFrames(5);
    }
};

TEST_F(EmulatorAccount, ARestartedClientShowsTheAccountsNameAndARenameOutlivesTheNextStart) {
    PlayAsNewGuest();
    tw->RunFrames(5);
    const std::string guest = LabelText("PlayerName");
    // rfind with position 0 finds the prefix at the very start or not at all.
    ASSERT_EQ(guest.rfind("Player_", 0), 0u) << guest;
    struct Case {
        const char* renameTo;  // before the restart; null: none
        std::string shown;
    };
    // Three starts in a row: without a rename the guest's name stays, a rename is shown after the
    // next start, and it is still there after one more start without a rename.
    for (const Case& c : {Case{nullptr, guest}, Case{"Renamed", "Renamed"}, Case{nullptr, "Renamed"}}) {
        SCOPED_TRACE(c.shown);
        if (c.renameTo) ClientManager::SendProfileOperation(1, 1001, c.renameTo);
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(LabelText("PlayerName"), c.shown);
        EXPECT_EQ(ServerEmulator::ProfileRecord(ServerEmulator::selfUnitGuid).name, c.shown) << "the profile agrees";
    }
}

}  // namespace
