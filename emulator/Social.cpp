// The emulator's answers for friends, the party, karma votes, the tutorial's progress and the
// account's name change. The friends and party answers play on a small cast of test players
// (guids 100 to 110, "player_0" to "player_10"); invitations and friendship requests are always
// accepted by the other side.
#include <algorithm>
#include <charconv>
#include <regex>
#include <string>

#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "emulator/ServerEmulator.h"
#include "chat/ChatWindow.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"
#include "net/ObjectInfo.h"
#include "net/PacketsReceiver.h"
#include "platform/SocialUtils.h"
#include "friends/FriendsPartyPanel.h"

namespace {

using Value = engine::peer::Value;
using Row = engine::peer::Row;
using Rows = std::vector<Row>;
using PR = PacketsReceiver;

Value I(int32_t v) { return Value::Int32(v); }
Value L(int64_t v) { return Value::Int64(v); }
Value S(std::string v) { return Value::String(std::move(v)); }

// Account sources and platforms of the test players.
constexpr int32_t kEmail = 0, kVKontakte = 1, kFacebook = 3, kApple = 7;

// The name shown in the test requests; the number after it is read by no handler.
const char* const kTestName = "emulator_tester";
constexpr int32_t kTestNumber = 11;

// The price the lobby entry's price list announces for a name change (key 29).
constexpr int32_t kChangeNamePrice = 1;

// The source goes out as a number, while SocialPairs reads it as decimal text on the way in. A
// list built here therefore cannot be fed back to SocialPairs, which drops pairs whose first
// element is not a string.
Value Social(std::initializer_list<std::pair<int32_t, const char*>> rows) {
    Rows out;
    for (const auto& [source, uid] : rows) out.push_back({I(source), S(uid)});
    return Value::MakeRowArray(std::move(out));
}

// The order of the eight elements is the layout of a friend row, and the builders below rely on it
// by position. The social ids may be Null or an empty row array; the cast holds both cases (107
// and 102), so keep the two apart.
Row FriendRow(int64_t guid, Value social, std::string name, int32_t element3, bool favourite, int32_t state,
              int32_t avatar, int32_t platform) {
    return {L(guid), std::move(social), S(std::move(name)), I(element3), Value::Bool(favourite), I(state), I(avatar),
            I(platform)};
}

Row UnknownFriend(int64_t guid) { return FriendRow(guid, Value::Null(), "unknown", 0, false, 0, 0, 0); }

// Friend details by guid; false for a guid outside the cast.
bool FriendByGuid(int64_t guid, Row& out) {
    // Guids 100, 104 and 106 have no case here because they are found through FriendBySocialId,
    // and 109 is known to PlayerRow. On a miss out is left untouched, so the caller has to fill
    // the row itself.
    switch (guid) {
        case 101: out = FriendRow(101, Social({{kEmail, ""}}), "player_1", 21, false, 0, 1, 1); return true;
        case 102: out = FriendRow(102, Value::MakeRowArray({}), "player_2", 20, true, 1, 1, 0); return true;
        case 103: out = FriendRow(103, Social({{kFacebook, "uid_fb_2"}}), "player_3", 15, true, 3, 1, 256); return true;
        case 105: out = FriendRow(105, Social({{kFacebook, "uid_fb_4"}}), "player_5", 1, false, 5, 1, 16384); return true;
        case 107: out = FriendRow(107, Value::Null(), "player_7", 1, false, 7, 0, 1); return true;
        case 108: out = FriendRow(108, Social({{kApple, "uid_ap_3"}}), "player_8", 1, false, 1, 0, 128); return true;
        case 110: out = FriendRow(110, Social({{kVKontakte, "uid_vk_1"}}), "player_10", 1, false, 1, 0, 8192); return true;
        default: return false;
    }
}

// Friend details by a platform's user id; false for an id outside the cast.
bool FriendBySocialId(int32_t source, const std::string& uid, Row& out) {
    struct Entry {
        int32_t source;
        const char* uid;
        int64_t guid;
        const char* name;
        int32_t element3, state, avatar, platform;
    };
    // Player 100 has one entry for each of its two platforms, and they differ in the avatar (1 or
    // 1001), so the key that was asked decides which avatar comes back.
    static const Entry table[] = {
        {kFacebook, "uid_fb_1", 100, "player_0", 11, 1, 1, 128},
        {kApple, "uid_ap_1", 100, "player_0", 11, 1, 1001, 128},
        {kFacebook, "uid_fb_3", 104, "player_4", 25, 1, 1, 16384},
        {kApple, "uid_ap_2", 106, "player_6_test", 25, 5, 0, 128},
    };
    for (const Entry& e : table) {
        // uid is a std::string, so this compares the text and not the pointers.
        if (e.source != source || uid != e.uid) continue;
        // The ids are chosen by guid and not by the key asked, so either key of player 100 yields
        // both of its ids. The last arm takes whatever is left, today just 106; a new table entry
        // needs an arm of its own.
        Value social = e.guid == 100   ? Social({{kFacebook, "uid_fb_1"}, {kApple, "uid_ap_1"}})
                       : e.guid == 104 ? Social({{kFacebook, "uid_fb_3"}})
                                       : Social({{kApple, "uid_ap_2"}});
        out = FriendRow(e.guid, std::move(social), e.name, e.element3, false, e.state, e.avatar, e.platform);
        return true;
    }
    return false;
}

// An unknown guid still gets a row, with its own guid and zeros, so the answer holds as many rows
// as guids were asked.
Row PlayerRow(int64_t guid) {
    switch (guid) {
        case 100: return {L(100), S("player_0"), I(21), I(0), I(1001), I(128)};
        case 109: return {L(109), S("player_9"), I(3), I(3), I(1), I(64)};
        default:
            Log::warning("Serveremulator.SendFriendPartyOperation - get player info: unknown guid {0}", guid);
            return {L(guid), S("unknown"), I(0), I(0), I(0), I(0)};
    }
}

// The guids of an array parameter; empty for any other kind.
std::vector<int64_t> Guids(const Value& v) {
    // The guids may come as a packed Int64 array or as a row of single values. In a row, elements
    // of another kind are skipped, so the result can be shorter than the row.
    if (const auto* longs = v.AsInt64Array()) return *longs;
    std::vector<int64_t> out;
    if (const auto* row = v.AsRow())
        for (const Value& e : *row)
            if (const auto* g = e.AsInt64()) out.push_back(*g);
    return out;
}

// Takes a bare guid or a row that starts with one, such as the [guid, accepted] that a friendship
// answer carries. Anything else gives 0.
int64_t GuidOf(const Value& v) {
    if (const auto* g = v.AsInt64()) return *g;
    if (const auto* row = v.AsRow(); row && !row->empty())
        if (const auto* g = (*row)[0].AsInt64()) return *g;
    return 0;
}

// A party answer is a bare bool and a friendship answer is a [guid, accepted] row; both are read
// here. A missing or mistyped flag counts as a refusal.
bool AcceptedOf(const Value& v) {
    if (const auto* b = v.AsBool()) return *b;
    if (const auto* row = v.AsRow(); row && row->size() > 1)
        if (const auto* b = (*row)[1].AsBool()) return *b;
    return false;
}

// The social id pairs [source as decimal text, uid]; a source that is not a number counts as 0.
std::vector<std::pair<int32_t, std::string>> SocialPairs(const Value& v) {
    std::vector<std::pair<int32_t, std::string>> out;
    auto pair = [&](const Row& r) {
        // A pair that lacks two strings is dropped without a trace, so the answer has no row for
        // it.
        if (r.size() < 2 || !r[0].AsString() || !r[1].AsString()) return;
        const std::string& text = *r[0].AsString();
        int32_t source = 0;
        // Just the error code is looked at, so leading digits are enough: "3x" gives 3. Text
        // without digits and a number too large for int32 both give 0, which is kEmail.
        if (std::from_chars(text.data(), text.data() + text.size(), source).ec != std::errc()) source = 0;
        out.emplace_back(source, *r[1].AsString());
    };
    // The pairs may arrive as a row array or as a row whose elements are rows; both shapes lead to
    // the same list.
    if (const auto* rows = v.AsRowArray())
        for (const Row& r : *rows) pair(r);
    else if (const auto* row = v.AsRow())
        for (const Value& e : *row)
            if (const auto* r = e.AsRow()) pair(*r);
    return out;
}

// The test parties hold four or five players, more than a party's three: they are cut to three
// (with a warning), keeping the leader and the player who joins, in the party's order. The
// members' tanks follow one delay later.
void DeliverParty(int64_t partyId, int64_t leader, const std::vector<int64_t>& cast, int64_t joined) {
    std::vector<int64_t> members;
    // Places are reserved first for the leader and the joining player, one place if they are the
    // same. With a limit of three, cast {100, 109, 108, self}, leader 100 and self joining, one
    // place is left: 109 takes it, 108 is dropped, and the party is 100, 109, self. Leader and
    // joined must both be in cast, or their places stay empty.
    const size_t others = FriendsPartyPanel::maxPartySize - (leader == joined ? 1 : 2);
    // Counts just the other players: the short-circuit in the condition below skips the increment
    // for the leader and the joining player.
    size_t taken = 0;
    for (int64_t g : cast)
        if (g == leader || g == joined || taken++ < others) members.push_back(g);
    if (cast.size() > members.size())
        Log::warning("Serveremulator.SendFriendPartyOperation - the test party of {0} players is cut to {1}", cast.size(),
                     members.size());
    // Zero tanks hold the place for now, one row per member, so both lists have the same length.
    // The real ones come with the delayed "partyTanks" delivery.
    Rows tanks(members.size(), Row{I(0), I(0)});
    PR::OnPartyList(partyId, leader, &members, &tanks);
    ServerEmulator::WaitAndDeliver(ServerEmulator::packetsDelay, "partyTanks", {Value::Int64Array(members)});
}

// Friendship and party operation codes of the protocol.
enum FriendsOp : int32_t { GetFriendsInfo = 1, SendSocialIds = 2, RequestFriendship = 3, AnswerFriendship = 6 };
enum PartyOp : int32_t { InviteToParty = 1, SetPartyLeader = 2, LeaveParty = 3, GetPlayersInfo = 4, AnswerPartyInvite = 5 };
// Notification codes.
constexpr int32_t kFriendshipRequested = 3, kFriendshipAnswered = 4;
// These numbers overlap with the friendship codes above: 3 is a request there and a departure
// here. A code makes sense only with the notification call of its own group.
constexpr int32_t kPartyInviteReceived = 1, kLeaderChanged = 2, kMemberLeft = 3, kMemberReadyChanged = 7,
                  kMemberTankChanged = 9;
// The tank every test member brings to a battle.
constexpr int32_t kMemberTank = 1001;

}  // namespace

// Receives the deliveries that this file queues with WaitAndDeliver, picked by name. The names and
// the order of the arguments must match the queuing calls exactly. The result is false for a name
// that is not handled here.
bool ServerEmulator::DeliverSocial(const std::string& pSwitch, const std::vector<Value>& pArgs) {
    // A missing argument or one of another kind reads as 0 or Null instead of failing.
    auto intArg = [&](size_t i) { return i < pArgs.size() && pArgs[i].AsInt32() ? *pArgs[i].AsInt32() : 0; };
    auto longArg = [&](size_t i) { return i < pArgs.size() && pArgs[i].AsInt64() ? *pArgs[i].AsInt64() : 0; };
    auto valueArg = [&](size_t i) { return i < pArgs.size() ? pArgs[i] : Value::Null(); };
    if (pSwitch == "SendFriendsOperation") sendFriendsOperation(intArg(0), valueArg(1));
    else if (pSwitch == "SendPartyOperation") sendPartyOperation(intArg(0), longArg(1), valueArg(2));
    else if (pSwitch == "partyTanks") {
        // Without a guid array nothing is sent, yet the delivery still counts as handled.
        if (const auto* members = pArgs.empty() ? nullptr : pArgs[0].AsInt64Array())
            for (int64_t g : *members)
                if (g != selfUnitGuid) PR::OnPartyNotification(kMemberTankChanged, g, Value::MakeRow({I(kMemberTank), I(1)}));
    } else if (pSwitch == "partyMemberReady") {
        // One member a delivery: his readiness with his tank; the battle once all are.
        const int32_t mode = intArg(0), scene = intArg(1);
        // Each delivery takes the first member, other than the player, who is not ready yet, and
        // then queues the next delivery with the same mode and scene. The return inside the loop
        // keeps it to one member a delivery and also leaves the list before it is stepped further
        // after the notification.
        for (const PartyMemberInfo& m : FriendsPartyPanel::partyList) {
            if (m.guid == selfUnitGuid || PrepareForBattleInfo::current.IsReady(m.guid)) continue;
            PR::OnPartyNotification(kMemberReadyChanged, m.guid,
                                    Value::MakeRow({Value::Bool(true), I(mode), I(kMemberTank), I(scene), I(1)}));
            if (!PrepareForBattleInfo::current.IsAllReady()) WaitAndDeliver(packetsDelay, "partyMemberReady", {I(mode), I(scene)});
            else PR::OnCombatLoad(scene);
            return true;
        }
    } else {
        return false;
    }
    return true;
}

// False means that the request is not a party matter and nothing was sent; true means that it has
// been answered here, even if the answer is a refusal.
bool ServerEmulator::partyFightRequest(int32_t mode, int32_t scene, int32_t tankTemplate) {
    if (mode <= 0 || !FriendsPartyPanel::IsInParty()) return false;
    constexpr int32_t kPveFirst = 101, kPveLast = 103;  // against the computer, by the party's size
    // Mode 102 passes and starts the battle, while mode 5 or 104 is refused with a line in the
    // party chat.
    if (mode < kPveFirst || mode > kPveLast) {
        ChatWindow::AddMessage(ChatRoomType::Party, ChatSenderType::NotificationBad, ChatPlayer::EmptyPlayer(),
                               Helper::Localize("Emulator_PartyBattleRefused"), false);
        // The result code is 0 here too; the mode of -1 is what sets a refusal apart from the
        // accepted answer below.
        PR::OnFightRequestResult(0, -1, scene, tankTemplate);
        return true;
    }
    PR::OnFightRequestResult(0, mode, scene, tankTemplate);
    // Starts the chain in DeliverSocial that makes the members ready one by one and then loads the
    // scene.
    WaitAndDeliver(packetsDelay, "partyMemberReady", {I(mode), I(scene)});
    return true;
}

// Just queues the request. The answer is made by sendFriendsOperation, spelled with a small s,
// when DeliverSocial gets this name back after the delay.
void ServerEmulator::SendFriendsOperation(int32_t pOpCode, const engine::peer::Value& pParams) {
    WaitAndDeliver(packetsDelay, "SendFriendsOperation", {I(pOpCode), pParams});
}

// Each operation first sends its own packets, then the common result at the end follows.
void ServerEmulator::sendFriendsOperation(int32_t pOpCode, const Value& pParams) {
    switch (pOpCode) {
        case GetFriendsInfo: {
            Rows rows;
            for (int64_t guid : Guids(pParams)) {
                Row row;
                if (!FriendByGuid(guid, row)) {
                    Log::warning("Serveremulator.SendFriendPartyOperation - get friend info: unknown guid {0}", guid);
                    row = UnknownFriend(guid);
                }
                rows.push_back(std::move(row));
            }
            PR::OnFriendsInfo(&rows);
            break;
        }
        case SendSocialIds: {
            Rows rows;
            for (const auto& [source, uid] : SocialPairs(pParams)) {
                Row row;
                // An id of another platform is not looked up: the pair ["1", "uid_vk_1"] ends in
                // the else branch although player_10 carries that id. Likewise "uid_fb_2" is not
                // in the table, and player_3 is reached by guid alone.
                if (source == kFacebook || source == kApple) {
                    if (!FriendBySocialId(source, uid, row)) {
                        Log::warning(source == kFacebook
                                         ? "Serveremulator.SendFriendPartyOperation - get friend info: unknown Facebook key '{0}'"
                                         : "Serveremulator.SendFriendPartyOperation - get friend info: unknown Apple key '{0}'",
                                     uid);
                        // No guid is known for a foreign key, so the row carries 0; it still keeps
                        // the answer's rows in step with the pairs read.
                        row = UnknownFriend(0);
                    }
                } else {
                    Log::warning("Serveremulator.SendFriendPartyOperation - get friend info: unknown platform {0}",
                                 Helper::AccountSourceName(static_cast<AccountSource>(source)));
                    row = UnknownFriend(0);
                }
                rows.push_back(std::move(row));
            }
            PR::OnFriendsInfo(&rows);
            break;
        }
        case RequestFriendship: {
            const int64_t guid = GuidOf(pParams);
            // A request to the player's own guid plays an incoming one from the tester. For
            // another guid the emulator plays the other side and sends that side's acceptance as
            // [guid, true].
            if (guid == MainPlayer::Guid()) {
                PR::OnFriendsNotification(kFriendshipRequested, guid, Value::MakeRow({S(kTestName), I(kTestNumber)}));
            } else {
                ClientManager::SendFriendsOperation(AnswerFriendship, Value::MakeRow({L(guid), Value::Bool(true)}));
            }
            const Rows made = {FriendRow(guid, Value::Null(), "player_from_chat", 5, false, 1, 1001, 64)};
            PR::OnFriendsInfo(&made);
            break;
        }
        case AnswerFriendship:
            PR::OnFriendsNotification(kFriendshipAnswered, GuidOf(pParams),
                                      Value::MakeRow({Value::Bool(AcceptedOf(pParams)), S(kTestName), I(kTestNumber)}));
            break;
        default: break;  // removal, favourite: nothing but the result
    }
    // Operations without a case above end up here as well and are reported as done. The code and
    // parameters are echoed as they came.
    PR::OnFriendsOperationResult(0, pOpCode, pParams);
}

// Queued in the same way as SendFriendsOperation; the guid travels as a separate Int64, which
// DeliverSocial reads with longArg.
void ServerEmulator::SendPartyOperation(int32_t pOpCode, int64_t pGuid, const engine::peer::Value& pParam) {
    WaitAndDeliver(packetsDelay, "SendPartyOperation", {I(pOpCode), L(pGuid), pParam});
}

void ServerEmulator::sendPartyOperation(int32_t pOpCode, int64_t pGuid, const Value& pParam) {
    switch (pOpCode) {
        case InviteToParty:
            // Inviting one's own guid plays an invitation from the tester. Inviting someone else
            // sends that player's acceptance, which leads to the AnswerPartyInvite case below.
            if (pGuid == MainPlayer::Guid()) {
                PR::OnPartyNotification(kPartyInviteReceived, pGuid, Value::MakeRow({S(kTestName), I(kTestNumber)}));
            } else {
                ClientManager::SendPartyOperation(AnswerPartyInvite, pGuid, Value::Bool(true));
            }
            break;
        case SetPartyLeader: PR::OnPartyNotification(kLeaderChanged, pGuid, Value::Null()); break;
        case LeaveParty: PR::OnPartyNotification(kMemberLeft, pGuid, I(1)); break;
        case GetPlayersInfo: {
            Rows rows;
            for (int64_t guid : Guids(pParam)) rows.push_back(PlayerRow(guid));
            PR::OnPlayersInfo(&rows);
            break;
        }
        case AnswerPartyInvite:
            // After a refusal no party is formed and just the result is sent.
            if (!AcceptedOf(pParam)) break;
            // The own guid means that the player accepted an invitation, so he joins party 1 under
            // player 100. Another guid means that this player accepted his: inviting 105 gives
            // party 2 with self, 100 and 105.
            if (pGuid == MainPlayer::Guid()) DeliverParty(1, 100, {100, 109, 108, selfUnitGuid}, selfUnitGuid);
            else DeliverParty(2, selfUnitGuid, {selfUnitGuid, 100, 109, 108, pGuid}, pGuid);
            break;
        default: break;  // battle readiness, party tank: nothing but the result
    }
    PR::OnPartyOperationResult(0, pOpCode, pGuid, pParam);
}

void ServerEmulator::deliverSocialTestFriends() {
    const std::pair<AccountSource, std::vector<const char*>> platforms[] = {
        {AccountSource::Apple, {"uid_ap_1", "uid_ap_2", "uid_ap_3", "uid_ap_4"}},
        {AccountSource::Facebook, {"uid_fb_1", "uid_fb_2", "uid_fb_3", "uid_fb_4"}},
        {AccountSource::VKontakte, {"uid_vk_1"}},
    };
    // Each platform is reported by its own call with a fresh map, since the map is moved away.
    // "uid_ap_4" belongs to nobody in the cast, so asking for its details takes the unknown
    // branch.
    for (const auto& [source, uids] : platforms) {
        SocialFriendsMap friends;
        for (const char* uid : uids) {
            auto profile = std::make_shared<Orvan::PlatformServices::DummyUserProfile>(uid);
            friends[uid] = std::make_shared<SocialFriend>(source, profile,
                                                          GlobalSettings::GetString(std::string("emulator_photo_") + uid, ""));
        }
        FriendsPartyPanel::OnSocialGetFriends(source, std::move(friends));
    }
}

void ServerEmulator::SendKarmaVote(int64_t pGuid, int32_t pVote) {
    // Turns the vote into two counters: 1 gives (1, 0), -1 gives (0, 1), and any other value gives
    // (0, 0).
    PR::OnKarmaUpdate(pGuid, pVote == 1 ? 1 : 0, pVote == -1 ? 1 : 0);
    PR::OnKarmaVoteResult(0, pGuid, pVote);
}

void ServerEmulator::SendTutorialOperation(int32_t tutorialProgress) {
    // A finished step is stored, as a server stores it; the end of the tutorial pays its reward.
    SetTutorialProgress(tutorialProgress);
    // A negative progress stands for the end of the tutorial; zero and above is stored and nothing
    // more.
    if (tutorialProgress >= 0) return;
    constexpr int32_t kSilver = 1, kGold = 2;
    // The amounts appear twice, here for the message and below for the balance, and have to be
    // changed together. Without a player object the balance stays as it is, but the message is
    // still sent.
    const Rows reward = {{I(kSilver), I(3000)}, {I(kGold), I(20)}};
    if (MainPlayer::MainPlayerInfo()) {
        ServerEmulator::AddMoney(ObjectProperty::Silver, 3000);
        ServerEmulator::AddMoney(ObjectProperty::Gold, 20);
    }
    PR::OnCombatMissionReward(10000, &reward);
}

void ServerEmulator::SendProfileOperation(int32_t pOpCode, int32_t pIntParam, const std::string& pStrParam) {
    // The name change is always accepted: the price is paid (nothing for a generated name), the
    // new name and avatar reach the player's object, and the result echoes them.
    if (ObjectInfoRef info = MainPlayer::MainPlayerInfo()) {
        static const std::regex generated("^Player_\\d{7}$");
        // Has to run before the name is updated below, as it judges the old name. "Player_0012345"
        // changes for nothing, while "Player_123" pays, because the pattern wants exactly seven
        // digits.
        if (!std::regex_match(info->GetStringProperty(ObjectProperty::Name), generated))
            ServerEmulator::AddMoney(ObjectProperty::Gold, -kChangeNamePrice);
        if (!pStrParam.empty()) SetPlayerName(pStrParam);
        PR::OnPropertyUpdate(selfUnitGuid, ObjectProperty::Name, S(pStrParam));
        PR::OnPropertyUpdate(selfUnitGuid, ObjectProperty::AvatarId, I(pIntParam));
    }
    // The operation code is echoed without being examined, and this result is sent even when there
    // is no player object.
    PR::OnProfileOperationResult(0, pOpCode, pIntParam, pStrParam);
}
