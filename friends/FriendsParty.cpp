// The friends and party model: FriendsPartyPanel's static half.
#include <algorithm>

#include "chat/ChatWindow.h"
#include "chat/IrcController.h"
#include "core/ConfirmWindow.h"
#include "core/GameMode.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "engine/scene/Time.h"
#include "friends/FriendsPartyPanel.h"
#include "friends/Invitations.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"

// Other code plugs its callbacks in here; a hook may be unset, so test it before each call, as the
// uses below do.
FriendsPartyPanel::Neighbours& FriendsPartyPanel::neighbours() {
    // Made on first use: the floors above install their answers from static initialisers too.
    static Neighbours installed;
    return installed;
}
// No value means the list has not come yet, which differs from a known empty list: IsFriend is
// false in both cases, but matching of social friends waits for a value.
std::optional<std::vector<int64_t>> FriendsPartyPanel::friendsList;
// Becomes true with the first friend details, or at once for an empty list, and opens the way for
// checkNewSocialFriends.
bool FriendsPartyPanel::gotFriendsListInfo = false;
std::vector<PartyMemberInfo> FriendsPartyPanel::partyList;
// 0 means no party. The id, the leader and the member list describe one party and have to be reset
// together.
int64_t FriendsPartyPanel::partyID = 0;
// Also 0 inside a party for the time between the leader's departure and the LeaderChanged notice.
int64_t FriendsPartyPanel::partyLeaderGuid = 0;
int32_t FriendsPartyPanel::partyExpBonus = -1;
int32_t FriendsPartyPanel::partySilverBonus = -1;
engine::Ptr<FriendsPartyPanel> FriendsPartyPanel::Instance;
// Waits that keep the controls locked, oldest first. The friends and party requests share this one
// queue, and unlock takes from its front.
std::deque<AnswerDeadline::Ticket> FriendsPartyPanel::lockTickets;
// The time of the last request for each player's details; an entry goes away when those details
// arrive.
std::map<int64_t, float> FriendsPartyPanel::detailsAsked;

namespace {

using Value = engine::peer::Value;
using Row = engine::peer::Row;
using State = PrepareForBattleState;

constexpr int32_t kOnline = static_cast<int32_t>(PlayerState::Online);

// The one clock for the times in detailsAsked and for the expiry of party invitations, so the two
// sides of a comparison must both come from here.
float Now() { return static_cast<float>(engine::Time::RealTime()); }

// A notification line: the key's text, with the sender's display name for {0} when formatted.
void Line(ChatRoomType room, ChatSenderType kind, const ChatPlayerRef& sender, const char* key, bool formatted) {
    // A null sender is replaced by the empty player, because the name is read through it and the
    // chat is given a player in each case.
    const ChatPlayerRef& who = sender ? sender : ChatPlayer::EmptyPlayer();
    std::string text = Helper::Localize(key);
    if (formatted) text = Log::Format(text, {who->PlayerName()});
    ChatWindow::AddMessage(room, kind, who, text, false);
}

ChatPlayerRef PlayerOf(int64_t guid, const std::string& name) { return ChatWindow::GetChatPlayer(guid, name); }

// An unknown player gives an empty name, not an error.
std::string NameOf(int64_t guid) {
    GameFriendRef record = FriendsStorage::GetGameFriend(guid);
    return record ? record->playerName : std::string();
}

// ---- reading the server's values ----

const int64_t* Long(const Value& v) { return v.AsInt64(); }
// Takes the integer in whichever width the server sent it. A 64-bit value is cut to its low 32
// bits, so guids must be read with LongOf; a null or a value of another type gives the fallback.
int32_t Int(const Value& v, int32_t fallback = 0) {
    if (const int32_t* i = v.AsInt32()) return *i;
    if (const int16_t* s = v.AsInt16()) return *s;
    if (const uint8_t* b = v.AsByte()) return *b;
    if (const int64_t* l = v.AsInt64()) return static_cast<int32_t>(*l);
    return fallback;
}
// Tries 64 bits first, so a guid keeps its full value, and accepts the narrower widths through
// Int; 0 stands for no number.
int64_t LongOf(const Value& v) {
    if (const int64_t* l = Long(v)) return *l;
    return Int(v);
}
// A number serves as a flag too: 0 is false and any other value is true, while a missing value
// counts as false.
bool BoolOf(const Value& v) {
    if (const bool* b = v.AsBool()) return *b;
    return Int(v) != 0;
}
std::string TextOf(const Value& v) {
    const std::string* s = v.AsString();
    return s ? *s : std::string();
}
// The elements of an array parameter (a row, or a typed array).
Row Elements(const Value& v) {
    // Brings the three array forms to one row, so callers can index with At whichever form was
    // sent. A null or a single value gives an empty row.
    if (const Row* r = v.AsRow()) return *r;
    Row out;
    if (const auto* a = v.AsInt32Array())
        for (int32_t i : *a) out.push_back(Value::Int32(i));
    if (const auto* a = v.AsInt64Array())
        for (int64_t i : *a) out.push_back(Value::Int64(i));
    return out;
}
// Reading past the end gives a null value, which the readers above turn into 0, false or an empty
// string. A short message therefore yields defaults instead of an out-of-range access.
Value At(const Row& r, size_t i) { return i < r.size() ? r[i] : Value::Null(); }

// Without any rows the result has no value, which differs from an empty list of accounts. The
// pairs of source and id may come as a row array or as a row of rows.
SocialAccountRows SocialRows(const Value& v) {
    SocialAccountRows out;
    auto add = [&](const Row& r) {
        // Needs both the source and the id, so a shorter row is dropped.
        if (r.size() < 2) return;
        out->push_back({static_cast<AccountSource>(Int(r[0], static_cast<int32_t>(AccountSource::Max))), TextOf(r[1])});
    };
    if (const auto* rows = v.AsRowArray()) {
        out.emplace();
        for (const Row& r : *rows) add(r);
    } else if (const Row* row = v.AsRow()) {
        out.emplace();
        for (const Value& e : *row)
            if (const Row* r = e.AsRow()) add(*r);
    }
    return out;
}

Value GuidArray(const std::vector<int64_t>& guids) { return Value::Int64Array(guids); }

PrepareForBattleInfo& Preparation() { return PrepareForBattleInfo::current; }

}  // namespace

// ---- installation and reset ----

void FriendsPartyPanel::Install() {
    // Makes a repeated call harmless: the hooks are set and Invitations::Install runs on the first
    // call only.
    static bool installed = false;
    if (installed) return;
    installed = true;
    IrcController::neighbours.isInParty = [] { return IsInParty(); };
    IrcController::neighbours.partyId = [] { return partyID; };
    IrcController::neighbours.isPartyMember = [](int64_t guid) { return IsInParty(guid); };
    IrcController::neighbours.playerChangeName = [](int64_t guid, const std::string& name) { PlayerChangeName(guid, name); };
    ChatPlayer::SetFriendOnlineSource([](int64_t guid) -> std::optional<bool> {
        GameFriendRef record = FriendsStorage::GetGameFriend(guid);
        // No value says "not known" as long as the player's details have not arrived, so the chat
        // does not take him for offline.
        if (!record || !record->Inited()) return std::nullopt;
        return record->CheckPlayerState(PlayerState::Online);
    });
    Invitations::Install();
}

// Returns the model to the state before the server has sent any lists.
void FriendsPartyPanel::OnStartInit() {
    friendsList.reset();
    gotFriendsListInfo = false;
    partyList.clear();
    partyID = 0;
    partyLeaderGuid = 0;
    // Each wait is ended by its ticket before the queue is cleared; dropping the tickets alone
    // would leave the waits running with nobody able to end them.
    for (AnswerDeadline::Ticket t : lockTickets) AnswerDeadline::End(t);
    lockTickets.clear();
    detailsAsked.clear();
}

// Leaves out players whose details were asked for less than DetailsAnswerWait ago, so page
// rebuilds do not repeat a request still on its way. A player asked for at 10 is skipped at 12 if
// the wait is 5, and passes again from 15 on. It records nothing itself; the sending methods do
// that.
std::vector<int64_t> FriendsPartyPanel::notAskedYet(const std::vector<int64_t>& pGuids) {
    const float now = Now();
    std::vector<int64_t> out;
    for (int64_t g : pGuids) {
        auto it = detailsAsked.find(g);
        if (it != detailsAsked.end() && now - it->second < DetailsAnswerWait) continue;
        out.push_back(g);
    }
    return out;
}

void FriendsPartyPanel::noteAsked(const std::vector<int64_t>& pGuids) {
    const float now = Now();
    for (int64_t g : pGuids) detailsAsked[g] = now;
}

// ---- sending ----

void FriendsPartyPanel::SendFriendsOperation(FriendsOperationCode pCode, const Value& pParam, bool pLock) {
    // Recorded here, at the single point where friends requests go out, so that notAskedYet knows
    // of each details request whoever made it.
    if (pCode == FriendsOperationCode::GetFriendsInfo)
        if (const auto* guids = pParam.AsInt64Array()) noteAsked(*guids);
    // Locks only while connected, as a request that cannot go out brings no answer to end the
    // wait. The ticket is queued before sending, so it is in place when the answer comes.
    if (pLock && ClientManager::Connected()) lockTickets.push_back(AnswerDeadline::Begin("FriendsOperation"));

    ClientManager::SendFriendsOperation(static_cast<int32_t>(pCode), pParam);
}

void FriendsPartyPanel::SendPartyOperation(PartyOperationCode pCode, int64_t pGuid, const Value& pParam, bool pLock) {
    // Shares detailsAsked with the friends requests, so a player asked for by one page is not
    // asked for again by the other.
    if (pCode == PartyOperationCode::GetPlayersInfo)
        if (const auto* guids = pParam.AsInt64Array()) noteAsked(*guids);
    if (pLock && ClientManager::Connected()) lockTickets.push_back(AnswerDeadline::Begin("PartyOperation"));
    ClientManager::SendPartyOperation(static_cast<int32_t>(pCode), pGuid, pParam);
}

void FriendsPartyPanel::unlock() {

    // Each answer ends the oldest wait; an answer nobody waits for changes no lock.
    while (!lockTickets.empty()) {
        const AnswerDeadline::Ticket t = lockTickets.front();
        lockTickets.pop_front();
        // End returning false means this wait was already over, so the loop goes on to the next.
        // With A expired and B still waiting, one answer discards A and ends B, leaving later
        // tickets alone.
        if (AnswerDeadline::End(t)) return;
    }
}

// ---- queries ----

bool FriendsPartyPanel::IsInParty() { return partyID > 0; }

bool FriendsPartyPanel::IsInParty(int64_t pGuid) {
    return partyID != 0 && pGuid > 0 && findPartyMember(pGuid) != nullptr;
}

bool FriendsPartyPanel::IsFriend(int64_t pGuid) {
    // Gives false for everyone until the list has arrived.
    return friendsList && pGuid > 0 && std::find(friendsList->begin(), friendsList->end(), pGuid) != friendsList->end();
}

bool FriendsPartyPanel::CanAdd2Friend(int64_t pGuid, bool pSkipCheck) {
    if (pGuid <= 0 || IsFriend(pGuid)) return false;
    // With pSkipCheck a pending request does not count against the player; existing friends and
    // guids of 0 or less are refused either way.
    return pSkipCheck || !Invitations::InviteInfoContains(ChatMsgType::SendFriendshipRequest, pGuid);
}

bool FriendsPartyPanel::CanAdd2Party(int64_t pGuid, bool pSkipCheck) {
    if (pGuid < 1) return false;
    if (partyID != 0) {
        // In a party only the leader may invite, only while no battle is being prepared, and only
        // with a free place: with two members a third can come, with three the count exceeds 2 and
        // the answer is no. Without a party none of this applies.
        if (Preparation().prepareBattleState != State::None || !IsPartyLeader() || PartyCount() > 2) return false;
        if (IsInParty(pGuid)) return false;
    }
    return pSkipCheck || !Invitations::InviteInfoContains(ChatMsgType::SendPartyRequest, pGuid);
}

bool FriendsPartyPanel::IsPartyLeader() {
    // Both guids are 0 when neither is known; the test for a positive leader keeps that match from
    // making the player a leader.
    return partyID > 0 && partyLeaderGuid > 0 && partyLeaderGuid == MainPlayer::Guid();
}

bool FriendsPartyPanel::IsAllPartyMembersInLobby() {
    if (partyID == 0 || partyList.empty()) return true;
    for (const PartyMemberInfo& m : partyList) {
        GameFriendRef record = FriendsStorage::GetGameFriend(m.guid);
        // Only a member known to be in combat counts against the party. One whose details are
        // missing is taken to be in the lobby, and so is everyone when there is no party.
        if (record && record->Inited() && record->CheckPlayerState(PlayerState::InCombat)) return false;
    }
    return true;
}

const PartyMemberInfo* FriendsPartyPanel::findPartyMember(int64_t pGuid) {
    auto it = std::find_if(partyList.begin(), partyList.end(), [&](const PartyMemberInfo& m) { return m.guid == pGuid; });
    // The pointer leads into partyList, so it holds only until a member is added or removed.
    return it == partyList.end() ? nullptr : &*it;
}

void FriendsPartyPanel::removePartyMember(int64_t pGuid) {
    auto it = std::find_if(partyList.begin(), partyList.end(), [&](const PartyMemberInfo& m) { return m.guid == pGuid; });
    if (it != partyList.end()) partyList.erase(it);
}

bool FriendsPartyPanel::SortFriendMethod(int64_t a, int64_t b) {
    // A strict "a before b" of the friend order: favourites first, then the shortest absence;
    // records without details last.
    GameFriendRef ra = FriendsStorage::GetGameFriend(a), rb = FriendsStorage::GetGameFriend(b);
    // Equal records, two missing ones included, must give false in both directions, or std::sort
    // would get an invalid order.
    if (ra == rb) return false;
    // Here at most one record is missing, and the existing one goes first. After that a favourite
    // absent for 500 comes before another friend absent for 0, and only among equals does the
    // shorter absence win.
    if (!ra || !rb) return ra != nullptr;
    if (ra->isFavorite != rb->isFavorite) return ra->isFavorite;
    return ra->OfflineTime() < rb->OfflineTime();
}

void FriendsPartyPanel::sortFriends() {
    if (friendsList) std::sort(friendsList->begin(), friendsList->end(), SortFriendMethod);
}

// Guards the direct uses of Instance below: the panel may not exist, and outside the lobby its
// pages are left alone.
bool FriendsPartyPanel::inLobbyWithPanel() { return SceneManager::gameMode == GameMode::Lobby && Instance; }

void FriendsPartyPanel::refreshFriendsPage() {
    // Only raises a flag, so a message that touches the page several times asks for the same
    // single update.
    if (inLobbyWithPanel()) Instance->needUpdateFriendsPage = true;
}
void FriendsPartyPanel::refreshPartyPage() {
    if (inLobbyWithPanel()) Instance->needUpdateParty = true;
}
void FriendsPartyPanel::UpdateFriendsPage() { refreshFriendsPage(); }
void FriendsPartyPanel::UpdatePartyPage() { refreshPartyPage(); }

void FriendsPartyPanel::abortPreparation() {
    // With the hook installed the Abort state goes through its owner; without it the preparation
    // data is reset directly, so that no stale readiness remains.
    if (neighbours().changeBattleReadyState) neighbours().changeBattleReadyState(State::Abort, false);
    else Preparation().Reset();
}

// ---- the player's requests ----

void FriendsPartyPanel::OnInviteFriend(const ChatPlayerRef& pPlayer) {
    if (ChatPlayer::IsNullOrEmpty(pPlayer)) return;
    // The limit can be checked only once the list is known; before that the request goes out.
    if (friendsList && static_cast<int32_t>(friendsList->size()) >= FriendsLimit) {
        ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "AddFriend_Title", "AddFriend_LimitReached", nullptr);
        return;
    }
    const int64_t guid = pPlayer->Guid();
    // A request still waiting for its answer makes a second click do nothing. The entry is removed
    // in OnFriendsOperationResult on failure and in OnFriendsNotification on an answer.
    if (Invitations::InviteInfoContains(ChatMsgType::SendFriendshipRequest, guid)) return;
    Invitations::StoreInviteInfo(ChatMsgType::SendFriendshipRequest, guid, -1.f);
    Line(ChatRoomType::Private, ChatSenderType::NotificationGood, pPlayer, "SelfAskForFriendship", true);
    SendFriendsOperation(FriendsOperationCode::RequestFriendship, Value::Int64(guid), true);
}

void FriendsPartyPanel::OnInviteParty(const ChatPlayerRef& pPlayer) {
    if (ChatPlayer::IsNullOrEmpty(pPlayer)) return;
    const int64_t guid = pPlayer->Guid();
    // As with friendship, a pending invitation blocks another. It is dropped when the server
    // refuses it, when the player answers or joins, or when a party list names him.
    if (Invitations::InviteInfoContains(ChatMsgType::SendPartyRequest, guid)) return;
    // Stored with an end time, so the invitation does not block the player for good if he ignores
    // it.
    Invitations::StoreInviteInfo(ChatMsgType::SendPartyRequest, guid, Now() + Invitations::PartyInviteLifetime);
    Line(ChatRoomType::Party, ChatSenderType::NotificationGood, pPlayer, "SelfAskForParty", true);
    SendPartyOperation(PartyOperationCode::InviteToParty, guid, Value::Null(), true);
}

void FriendsPartyPanel::SendBattleReady(int32_t pMode, int32_t pTankId, int32_t pScene, int32_t pTankLevel) {
    // The order is fixed by the reader: MemberReadyChanged takes the flag from place 0, the tank
    // from 2 and the level from 4.
    const Value param = Value::MakeRow(
        {Value::Bool(true), Value::Int32(pMode), Value::Int32(pTankId), Value::Int32(pScene), Value::Int32(pTankLevel)});
    SendPartyOperation(PartyOperationCode::SetBattleReady, 0, param, true);
}

// Returns true only when the member's tank really changed, which lets SetMainPlayerTank avoid
// sending the server what it already knows. An unknown member is logged with the whole list and
// changes nothing.
bool FriendsPartyPanel::setPartyMemberTank(int64_t pGuid, int32_t pTankId, int32_t pTankLevel) {
    auto it = std::find_if(partyList.begin(), partyList.end(), [&](const PartyMemberInfo& m) { return m.guid == pGuid; });
    if (it == partyList.end()) {
        std::string list = "{";
        for (const PartyMemberInfo& m : partyList) list += " " + std::to_string(m.guid);
        Log::warning("FriendsPartyPanel.setPartyMemberTank partyMember == null for pGuid={0} partyList={1} pTankId={2}",
                     pGuid, list + " }", pTankId);
        return false;
    }
    if (it->tankId == pTankId && it->tankLevel == pTankLevel) return false;
    it->SetTank(pTankId, pTankLevel);
    refreshPartyPage();
    return true;
}

void FriendsPartyPanel::SetMainPlayerTank() {
    if (partyID <= 0) return;
    // The pair 0, 0 stands for no tank, and is what gets stored when the hook is unset or nothing
    // is selected.
    std::pair<int32_t, int32_t> tank{0, 0};
    if (neighbours().selectedTank)
        if (auto t = neighbours().selectedTank()) tank = *t;
    const int64_t self = MainPlayer::Guid();
    // The order of the tests matters: the member's tank is updated in any game mode, while the
    // server is told only from the lobby and only after a real change.
    if (setPartyMemberTank(self, tank.first, tank.second) && SceneManager::gameMode == GameMode::Lobby) {
        SendPartyOperation(PartyOperationCode::SetPartyTank, self,
                           Value::MakeRow({Value::Int32(tank.first), Value::Int32(tank.second)}), false);
    }
}

void FriendsPartyPanel::OnSocialGetFriends(AccountSource pSource, SocialFriendsMap pFriends) {
    FriendsStorage::AddSocialFriends(pSource, std::move(pFriends));
    // If the friends are not known yet, the stored social friends wait: the first friends details,
    // or an empty friends list, start the matching.
    if (friendsList && gotFriendsListInfo) {
        checkNewSocialFriends();
        refreshFriendsPage();
    }
}

void FriendsPartyPanel::checkNewSocialFriends() {
    if (!friendsList || !gotFriendsListInfo) return;
    auto pairs = FriendsStorage::GetNewSocialFriends();
    // Nothing new to match means no request.
    if (!pairs) return;
    Row param;
    for (const auto& [source, uid] : *pairs) param.push_back(Value::MakeRow({Value::String(source), Value::String(uid)}));
    // A matching in the background: the player waits for nothing, so the controls stay free.
    SendFriendsOperation(FriendsOperationCode::SendSocialIds, Value::MakeRow(std::move(param)), false);
}

void FriendsPartyPanel::PlayerChangeName(int64_t pGuid, const std::string& pName) {
    const bool inLobby = SceneManager::gameMode == GameMode::Lobby;
    // For another player the cached record is thrown away and fetched again later; the player's
    // own record is corrected in place, since his new name and avatar are at hand.
    if (pGuid != MainPlayer::Guid()) {
        if (inLobby) {
            if (neighbours().dropProfile) neighbours().dropProfile(pGuid);
            // This lookup has to come before RemoveGameFriend below, which would make it fail and
            // leave the friends page without a refresh.
            if (FriendsStorage::GetGameFriend(pGuid)) refreshFriendsPage();
            else if (IsInParty(pGuid)) refreshPartyPage();
        }
        // Fresh details are asked for at the next page build.
        FriendsStorage::RemoveGameFriend(pGuid);
        return;
    }
    if (GameFriendRef record = FriendsStorage::GetGameFriend(pGuid)) {
        record->playerName = pName;
        if (ObjectInfoRef info = MainPlayer::MainPlayerInfo()) record->avaId = info->GetIntProperty(ObjectProperty::AvatarId);
        if (inLobby && IsInParty()) refreshPartyPage();
    }
}

void FriendsPartyPanel::OnSetMainPlayer(const ObjectInfo& pInfo) {
    if (Instance) Instance->needUpdateParty = true;
    // Puts the player himself into the same storage as his friends, online and with zero absence,
    // so that lookups by guid also find him for his own party slot.
    FriendsStorage::AddGameFriend(pInfo.GetLongProperty(ObjectProperty::Guid), FriendsStorage::bindedAccounts,
                                  pInfo.GetStringProperty(ObjectProperty::Name), false, kOnline,
                                  pInfo.GetIntProperty(ObjectProperty::AvatarId),
                                  static_cast<int32_t>(Helper::GetPlatformType()), 0);
}

// ---- the friends messages ----

void FriendsPartyPanel::OnFriendsList(const std::vector<int64_t>* pList) {
    // A null list from the server counts as an empty one, so from here on the list is known.
    friendsList = pList ? *pList : std::vector<int64_t>{};
    // Creates records by guid alone; names, platforms and states follow with the details.
    for (int64_t guid : *friendsList) FriendsStorage::AddGameFriend(guid);
    if (!friendsList->empty()) {
        SendFriendsOperation(FriendsOperationCode::GetFriendsInfo, GuidArray(*friendsList), false);
    } else {
        // With no friends no details request is sent, so no OnFriendsInfo would come to raise this
        // flag; it is raised here and the matching of social friends starts at once.
        gotFriendsListInfo = true;
        checkNewSocialFriends();
    }
    refreshFriendsPage();
}

void FriendsPartyPanel::OnFriendsInfo(const Rows* pInfo) {
    unlock();
    bool partyMember = false;
    if (pInfo) {
        for (const Row& r : *pInfo) {
            // A record without a 64-bit guid or with fewer than 8 elements is skipped on its own,
            // and the others in the message still count.
            if (r.size() < 8 || !Long(r[0])) {
                Log::warning("FriendsPartyPanel.OnFriendsInfo - a record of {0} elements is skipped", r.size());
                continue;
            }
            const int64_t guid = *Long(r[0]);
            // The answer is here, so the player may be asked for again without waiting.
            detailsAsked.erase(guid);
            // The ninth element is optional; a record of eight counts as zero minutes of absence.
            const int32_t minutes = r.size() >= 9 ? Int(r[8]) : 0;
            FriendsStorage::AddGameFriend(guid, SocialRows(r[1]), TextOf(r[2]), BoolOf(r[4]), Int(r[5]), Int(r[6]),
                                          Int(r[7]), minutes);
            // Details can come before the list itself, in which case they start it.
            if (!friendsList) friendsList.emplace();
            // This is also how a new friend gets into the list: FriendAdded only requests his
            // details, and the guid is added when they arrive. The search keeps repeated details
            // from adding it twice.
            if (std::find(friendsList->begin(), friendsList->end(), guid) == friendsList->end()) {
                // The limit holds for whatever the server adds too.
                if (static_cast<int32_t>(friendsList->size()) >= FriendsLimit) {
                    Log::warning("FriendsPartyPanel.OnFriendsInfo - the friends list is full; guid={0} is not added", guid);
                } else {
                    friendsList->push_back(guid);
                }
            }
            if (IsInParty(guid)) partyMember = true;
        }
    }
    // Sorted once after the loop, because the order depends on the favourite mark and absence just
    // stored.
    sortFriends();
    // The matching of social friends runs with the first details only; later social lists start it
    // through OnSocialGetFriends.
    if (!gotFriendsListInfo) {
        gotFriendsListInfo = true;
        checkNewSocialFriends();
    }
    refreshFriendsPage();
    if (partyMember) refreshPartyPage();
}

void FriendsPartyPanel::OnPlayersInfo(const Rows* pInfo) {
    unlock();
    if (pInfo) {
        for (const Row& r : *pInfo) {
            // Six elements are needed here, since the platform is read from place 5. The players
            // need not be friends, so friendsList is left untouched.
            if (r.size() < 6 || !Long(r[0])) {
                Log::warning("FriendsPartyPanel.OnPlayersInfo - a record of {0} elements is skipped", r.size());
                continue;
            }
            const int64_t guid = *Long(r[0]);
            detailsAsked.erase(guid);
            FriendsStorage::AddGamePlayer(guid, TextOf(r[1]), Int(r[3]), Int(r[4]), Int(r[5]));
            if (neighbours().setProfilePlatform && SceneManager::gameMode == GameMode::Lobby)
                neighbours().setProfilePlatform(guid, Int(r[5]));
        }
    }
    refreshPartyPage();
}

void FriendsPartyPanel::OnFriendPartyUpdate(int64_t pGuid, ObjectProperty pProp, const Value& pValue) {
    GameFriendRef record = FriendsStorage::GetGameFriend(pGuid);
    // A player without a record appears on no page, so his state is ignored.
    if (!record) return;
    if (pProp != ObjectProperty::State) {
        Log::warning("FriendPartyPanel.OnFriendPartyUpdate - unknown behaviour for pProp={0}", static_cast<int32_t>(pProp));
        return;
    }
    record->SetPlayerState(Int(pValue));
    // Platform 0 means the icon cannot be chosen yet, so the details are fetched once the player
    // is seen online.
    if (record->CheckPlayerState(PlayerState::Online) && record->platform == 0)
        SendFriendsOperation(FriendsOperationCode::GetFriendsInfo, GuidArray({pGuid}), false);
    // Only the slots of this player are redrawn, without a rebuild of the page.
    if (inLobbyWithPanel()) Instance->RefreshPlayerItems(pGuid);
}

void FriendsPartyPanel::removeFriend(int64_t pGuid) {
    if (!friendsList) return;
    auto it = std::find(friendsList->begin(), friendsList->end(), pGuid);
    if (it == friendsList->end()) {
        Log::warning("FriendsPartyPanel.removeFriend - can't find friend with guid={0}", pGuid);
        return;
    }
    // Takes the guid out of the list but leaves the record in FriendsStorage, which lets the
    // caller still look up the name for its chat line.
    friendsList->erase(it);
    refreshFriendsPage();
}

void FriendsPartyPanel::OnFriendsOperationResult(int32_t pCode, int32_t pOpCode, const Value& pParam) {
    // Comes before any test of the code, so that a failed request frees the controls as well.
    unlock();
    const auto op = static_cast<FriendsOperationCode>(pOpCode);
    if (pCode != 0) {
        if (op == FriendsOperationCode::RequestFriendship) {
            const int64_t guid = LongOf(pParam);
            // The refused request is forgotten, otherwise OnInviteFriend would go on ignoring
            // clicks for this player.
            Invitations::RemoveInviteInfo(ChatMsgType::SendFriendshipRequest, guid);
            Line(ChatRoomType::Private, ChatSenderType::NotificationBad, PlayerOf(guid, ""), "Invite_Error", true);
        } else {
            Log::error("FriendsPartyPanel.OnFriendsOperationResult pCode={0} for pOpCode={1}", pCode, pOpCode);
        }
        return;
    }
    switch (op) {
        case FriendsOperationCode::SetFavorite: {
            if (!friendsList) break;
            // The answer holds the guid and the new favourite state, in the same order as
            // FriendItem sent them.
            const Row p = Elements(pParam);
            const int64_t guid = LongOf(At(p, 0));
            GameFriendRef record = FriendsStorage::GetGameFriend(guid);
            if (!record) {
                Log::warning(
                    "FriendsPartyPanel.OnFriendsOperationResult - case set favorite state - can't find GameFriend with guid={0}",
                    guid);
                break;
            }
            record->isFavorite = BoolOf(At(p, 1));
            // Favourites stand first, so the list has to be sorted again before the page is
            // refreshed.
            sortFriends();
            refreshFriendsPage();
            break;
        }
        case FriendsOperationCode::RemoveFriend: {
            const int64_t guid = LongOf(pParam);
            removeFriend(guid);
            Line(ChatRoomType::Private, ChatSenderType::NotificationBad, PlayerOf(guid, NameOf(guid)), "FriendRemove", true);
            break;
        }
        default: break;
    }
}

void FriendsPartyPanel::OnFriendsNotification(int32_t pCode, int64_t pGuid, const Value& pParam) {
    // Unpacked once for all cases; for a parameter that is not an array the row is empty and At
    // gives defaults.
    const Row p = Elements(pParam);
    switch (static_cast<FriendsNotificationCode>(pCode)) {
        case FriendsNotificationCode::FriendAdded:
            // The list is not touched yet: the guid enters it in OnFriendsInfo, together with the
            // name the slot needs.
            SendFriendsOperation(FriendsOperationCode::GetFriendsInfo, GuidArray({pGuid}), false);
            break;
        case FriendsNotificationCode::FriendshipEnded:
            removeFriend(pGuid);
            Line(ChatRoomType::Private, ChatSenderType::NotificationBad, PlayerOf(pGuid, TextOf(At(p, 0))), "FriendRemoved",
                 true);
            break;
        case FriendsNotificationCode::FriendshipRequested: {
            ChatPlayerRef sender = ChatWindow::AddChatPlayer(TextOf(At(p, 0)), pGuid);
            Invitations::AddInviteMessage(ChatRoomType::Private, ChatMsgType::FriendshipRequest, sender,
                                          Helper::Localize("Friendship_Request"), 1.f);
            break;
        }
        case FriendsNotificationCode::FriendshipAnswered: {
            // The request is settled by either answer, so a rejected player can be asked again.
            // The list does not change here.
            Invitations::RemoveInviteInfo(ChatMsgType::SendFriendshipRequest, pGuid);
            const bool accepted = BoolOf(At(p, 0));
            Line(ChatRoomType::Private, accepted ? ChatSenderType::NotificationGood : ChatSenderType::NotificationBad,
                 PlayerOf(pGuid, TextOf(At(p, 1))),
                 accepted ? "PlayerAcceptFriendshipInvite" : "PlayerRejectFriendshipInvite", true);
            break;
        }
        default: Log::warning("FriendsPartyPanel.OnFriendsNotification - unknown behaviour for pNotifCode={0}", pCode); break;
    }
}

// ---- the party messages ----

void FriendsPartyPanel::leaveParty() {
    // The party data is cleared before the chat is told, so a query such as IsInParty during that
    // call already answers no.
    partyID = 0;
    partyLeaderGuid = 0;
    partyList.clear();
    ChatWindow::OnLeaveParty();
}

void FriendsPartyPanel::OnPartyOperationResult(int32_t pCode, int32_t pOpCode, int64_t pGuid, const Value& pParam) {
    unlock();
    const auto op = static_cast<PartyOperationCode>(pOpCode);
    if (pCode != 0) {
        ChatPlayerRef sender = PlayerOf(pGuid, "");
        if (op == PartyOperationCode::AnswerPartyInvite) {
            Line(ChatRoomType::Party, ChatSenderType::NotificationBad, sender, "PartyInvite_AnswerError", true);
        } else if (op == PartyOperationCode::InviteToParty) {
            // Clears the pending invitation, so that the player can be invited again after the
            // failure.
            Invitations::RemoveInviteInfo(ChatMsgType::SendPartyRequest, pGuid);
            Line(ChatRoomType::Party, ChatSenderType::NotificationBad, sender,
                 pCode == 2 ? "PartyInvite_PlayerInOtherParty" : "Invite_Error", true);
        } else {
            Log::error("FriendsPartyPanel.OnPartyOperationResult pCode={0} for pOpCode={1} pGuid={2} playerName='{3}'", pCode,
                       pOpCode, pGuid, sender->PlayerName());
        }
        return;
    }
    (void)pParam;
    // Only the player's own departure is handled here; another member's arrives as a MemberLeft
    // notice. The test for 0 keeps an unset own guid from matching an empty one in the answer.
    if (op == PartyOperationCode::LeaveParty && pGuid == MainPlayer::Guid() && pGuid != 0) {
        leaveParty();
        Line(ChatRoomType::Party, ChatSenderType::NotificationBad, nullptr, "SelfLeaveParty", false);
        if (inLobbyWithPanel()) {
            refreshPartyPage();
            // Relies on the numeric order of the states: WaitingSelf and those after it are broken
            // off, earlier ones are left alone.
            if (static_cast<int32_t>(Preparation().prepareBattleState) >= static_cast<int32_t>(State::WaitingSelf))
                abortPreparation();
        }
    }
}

void FriendsPartyPanel::OnPartyNotification(int32_t pCode, int64_t pGuid, const Value& pParam) {
    const Row p = Elements(pParam);
    const int64_t self = MainPlayer::Guid();
    switch (static_cast<PartyNotificationCode>(pCode)) {
        case PartyNotificationCode::PartyInviteReceived: {
            ChatPlayerRef sender = ChatWindow::AddChatPlayer(TextOf(At(p, 0)), pGuid);
            Invitations::AddInviteMessage(ChatRoomType::Party, ChatMsgType::PartyRequest, sender,
                                          Helper::Localize("PartyInvite_Request"), Now() + Invitations::ReceivedPartyInviteTime);
            break;
        }
        case PartyNotificationCode::LeaderChanged: {
            partyLeaderGuid = pGuid;
            refreshPartyPage();
            GameFriendRef record = FriendsStorage::GetGameFriend(pGuid);
            // The leader changes in any case, but the line is written only when his name is known.
            if (record && record->Inited()) {
                ChatPlayerRef sender = PlayerOf(pGuid, record->playerName);
                ChatWindow::AddMessage(ChatRoomType::Party, ChatSenderType::NotificationGood, sender,
                                       Log::Format(Helper::Localize("NewPartyLeader"), {record->playerName}), false);
            }
            break;
        }
        case PartyNotificationCode::MemberLeft: {
            // Reason 0 is a departure by choice, 1 a removal by the leader, and other values are
            // reported as an offline timeout.
            const int32_t reason = Int(pParam);
            if (pGuid == self) {
                // Not done through leaveParty, because the removal line below still needs
                // partyLeaderGuid to name the leader; it is set to 0 only afterwards.
                partyID = 0;
                partyList.clear();
                if (reason != 0) {
                    Line(ChatRoomType::Party, ChatSenderType::NotificationBad, PlayerOf(partyLeaderGuid, NameOf(partyLeaderGuid)),
                         "PartyLeaderRemoveSelf", false);
                } else {
                    Line(ChatRoomType::Party, ChatSenderType::NotificationBad, nullptr, "SelfLeaveParty", false);
                }
                partyLeaderGuid = 0;
                ChatWindow::OnLeaveParty();
            } else {
                if (GameFriendRef record = FriendsStorage::GetGameFriend(pGuid)) {
                    const char* key = reason == 0   ? "PlayerLeaveParty"
                                      : reason == 1 ? "PartyLeaderRemoveMember"
                                                    : "PartyMemberOfflineTimeout";
                    Line(ChatRoomType::Party, ChatSenderType::NotificationBad, PlayerOf(pGuid, record->playerName), key, true);
                }
                // Counted before the member is taken out: of two, the player alone would remain,
                // so the party is dissolved. With three, one is removed and the party goes on.
                if (partyList.size() == 2) {
                    leaveParty();
                    Line(ChatRoomType::Party, ChatSenderType::NotificationBad, nullptr, "PlatoonDisbanded", false);
                } else {
                    if (pGuid == partyLeaderGuid) partyLeaderGuid = 0;  // until LeaderChanged comes
                    removePartyMember(pGuid);
                }
            }
            refreshPartyPage();
            // A departure makes the collected readiness invalid, so a preparation already under
            // way is broken off.
            if (inLobbyWithPanel() &&
                static_cast<int32_t>(Preparation().prepareBattleState) >= static_cast<int32_t>(State::WaitingSelf)) {
                abortPreparation();
                Line(ChatRoomType::Party, ChatSenderType::NotificationBad, nullptr, "PrepareToFight_RemoveMember", false);
            }
            break;
        }
        case PartyNotificationCode::InviteAnswered: {
            Invitations::RemoveInviteInfo(ChatMsgType::SendPartyRequest, pGuid);
            // An acceptance is announced by MemberJoined, so only a refusal gets a line, and not
            // for a player who is in the party already.
            if (!BoolOf(At(p, 0)) && !IsInParty(pGuid))
                Line(ChatRoomType::Party, ChatSenderType::NotificationBad, PlayerOf(pGuid, TextOf(At(p, 1))),
                     "PlayerRejectPartyInvite", true);
            break;
        }
        case PartyNotificationCode::MemberJoined: {
            GameFriendRef record =
                FriendsStorage::AddGamePlayer(pGuid, TextOf(At(p, 0)), Int(At(p, 2)), Int(At(p, 3)), Int(At(p, 4)));
            ChatPlayerRef sender = ChatWindow::AddChatPlayer(record->playerName, pGuid);
            ChatWindow::AddMessage(ChatRoomType::Party, ChatSenderType::NotificationGood, sender,
                                   Log::Format(Helper::Localize("PlayerJoinParty"), {record->playerName}), false);
            // The announcement above is made even if the list is full. Below the limit a guid is
            // added only once, with tank 0 until MemberTankChanged brings the real one.
            if (partyList.size() >= static_cast<size_t>(maxPartySize)) {
                Log::warning("FriendsPartyPanel.OnPartyNotification - the party is full; guid={0} is not added", pGuid);
            } else if (!findPartyMember(pGuid)) {
                partyList.emplace_back(pGuid, 0, 0);
            }
            Invitations::RemoveInviteInfo(ChatMsgType::SendPartyRequest, pGuid);
            refreshPartyPage();
            break;
        }
        case PartyNotificationCode::BattleReadyCalled: {
            // The leader made the call himself and needs no request to answer it.
            if (!inLobbyWithPanel() || IsPartyLeader()) break;
            // The data is stored before the state changes, so that the hook finds the new battle's
            // values.
            Preparation().Set(pGuid, Int(At(p, 0)), Int(At(p, 2)), Int(At(p, 1)), Int(At(p, 3)));
            if (neighbours().changeBattleReadyState) neighbours().changeBattleReadyState(State::WaitingSelf, false);
            Instance->UpdatePartyMemberReadyState(pGuid);
            Invitations::AddInviteMessage(
                ChatRoomType::Party, ChatMsgType::BattleReadyRequest, PlayerOf(pGuid, ""),
                Helper::Localize("PrepareToFight_1") + " " + Helper::Localize("PrepareToFight_2"), 1.f);
            break;
        }
        case PartyNotificationCode::MemberReadyChanged: {
            if (!inLobbyWithPanel()) break;
            if (BoolOf(At(p, 0))) {
                // Places 2 and 4 are the tank and its level, as laid out by SendBattleReady.
                Preparation().Set(pGuid, Int(At(p, 2)), Int(At(p, 4)), true);
                if (pGuid == self) {
                    // The player's own readiness moves him on to waiting for the others, while
                    // another member's only updates that member's slot.
                    if (neighbours().changeBattleReadyState) neighbours().changeBattleReadyState(State::WaitingOthers, false);
                } else {
                    Instance->UpdatePartyMemberReadyState(pGuid);
                }
                // Tested after the member is recorded, so the last one to get ready starts the
                // search. If that is the player himself, he passes through WaitingOthers first and
                // then SearchBattle.
                if (Preparation().IsAllReady() && neighbours().changeBattleReadyState)
                    neighbours().changeBattleReadyState(State::SearchBattle, false);
            } else if (pGuid != self) {
                // Another member's withdrawal ends the preparation for everyone; the echo of the
                // player's own is ignored.
                abortPreparation();
                Line(ChatRoomType::Party, ChatSenderType::NotificationBad, PlayerOf(pGuid, ""), "FightReadyCanceled", true);
            }
            break;
        }
        case PartyNotificationCode::BattleSearchAborted:
            // The player's own abort comes back with his guid and needs neither a second abort nor
            // a line.
            if (!inLobbyWithPanel() || pGuid == self) break;
            abortPreparation();
            Line(ChatRoomType::Party, ChatSenderType::NotificationBad, PlayerOf(pGuid, ""), "FightSearchAborted", true);
            break;
        case PartyNotificationCode::MemberTankChanged: {
            const Row tank = Elements(pParam);
            // The tank id comes first and its level second; an unchanged pair causes no refresh.
            setPartyMemberTank(pGuid, Int(At(tank, 0)), Int(At(tank, 1)));
            break;
        }
        default: Log::warning("FriendsPartyPanel.OnPartyNotification - unknown behaviour for pNotifCode={0}", pCode); break;
    }
}

void FriendsPartyPanel::OnPartyList(int64_t pPartyId, int64_t pLeaderGuid, const std::vector<int64_t>* pMembers,
                                    const Rows* pTanks) {
    partyID = pPartyId;
    partyLeaderGuid = pLeaderGuid;
    partyList.clear();
    // Joining a party makes the invitations received from others pointless, so they are removed
    // together.
    Invitations::RemoveAllInviteInfo(ChatMsgType::PartyRequest, true);
    const std::vector<int64_t> members = pMembers ? *pMembers : std::vector<int64_t>{};
    // A party holds three players; a longer list keeps its first three, the player among them.
    std::vector<size_t> kept;
    const int64_t self = MainPlayer::Guid();
    // Collects indices, not guids, so that each kept member can still be matched with his tank.
    for (size_t i = 0; i < members.size() && kept.size() < static_cast<size_t>(maxPartySize); ++i) kept.push_back(i);
    if (members.size() > static_cast<size_t>(maxPartySize)) {
        Log::warning("FriendsPartyPanel.OnPartyList - a party of {0} members is cut to {1}", members.size(), maxPartySize);
        auto selfAt = std::find(members.begin(), members.end(), self);
        // If the player stands beyond the cut he takes the last kept place: with members A, B, C
        // and himself fourth, the indices 0, 1, 2 become 0, 1, 3 and C is dropped.
        if (selfAt != members.end() && static_cast<size_t>(selfAt - members.begin()) >= kept.size())
            kept.back() = static_cast<size_t>(selfAt - members.begin());
    }
    for (size_t i : kept) {
        // pTanks runs parallel to the full member list, so it is indexed with the original place;
        // a member without an entry gets tank 0 of level 0.
        const Row tank = pTanks && i < pTanks->size() ? (*pTanks)[i] : Row{};
        partyList.emplace_back(members[i], Int(At(tank, 0)), Int(At(tank, 1)));
        // Players now in the party have accepted, so the invitations sent to them are settled.
        Invitations::RemoveInviteInfo(ChatMsgType::SendPartyRequest, members[i]);
    }
    Line(ChatRoomType::Party, ChatSenderType::NotificationGood, nullptr,
         pLeaderGuid == self ? "PartyCreated" : "SelfJoinParty", false);
    ChatWindow::OnJoinParty();
    if (inLobbyWithPanel()) {
        refreshPartyPage();
        Instance->SwitchFriendPartyPanel(false);
        // A battle being prepared was agreed on by the former members, so a new list cancels it.
        if (Preparation().IsBattlePrepare()) {
            abortPreparation();
            Line(ChatRoomType::Party, ChatSenderType::NotificationBad, nullptr, "PrepareToFight_NewMember", false);
        }
        // Has to follow the filling of partyList, because setPartyMemberTank looks for the
        // player's own entry there. The server is told only if the selected tank differs from the
        // one it listed.
        SetMainPlayerTank();
    }
}
