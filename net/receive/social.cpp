// Incoming messages of one area: friends, party and chat. The friends and party messages go to
// the friends model in every scene: it keeps the state and asks the lobby's panel to redraw.
#include "net/receive/ReceiveSupport.h"

#include "core/DebugConsole.h"
#include "friends/FriendsPartyPanel.h"

using namespace receive;

// ---- friends, party and chat ----

void PacketsReceiver::OnFriendsList(const std::vector<int64_t>* list) {
    observe("OnFriendsList", list);
    FriendsPartyPanel::OnFriendsList(list);
}
void PacketsReceiver::OnFriendsInfo(const Rows* info) {
    observe("OnFriendsInfo", info);
    FriendsPartyPanel::OnFriendsInfo(info);
}
void PacketsReceiver::OnPartyList(int64_t partyId, int64_t leaderGuid, const std::vector<int64_t>* members,
                                  const Rows* tanks) {
    observe("OnPartyList", partyId, leaderGuid, members, tanks);
    FriendsPartyPanel::OnPartyList(partyId, leaderGuid, members, tanks);
}
void PacketsReceiver::OnPlayersInfo(const Rows* info) {
    observe("OnPlayersInfo", info);
    FriendsPartyPanel::OnPlayersInfo(info);
}
void PacketsReceiver::OnFriendPartyUpdate(int64_t guid, ObjectProperty prop, const Value& value) {
    observe("OnFriendPartyUpdate", guid, prop, value);
    FriendsPartyPanel::OnFriendPartyUpdate(guid, prop, value);
}
void PacketsReceiver::OnFriendsOperationResult(int32_t code, int32_t opCode, const Value& param) {
    observe("OnFriendsOperationResult", code, opCode, param);
    FriendsPartyPanel::OnFriendsOperationResult(code, opCode, param);
}
void PacketsReceiver::OnPartyOperationResult(int32_t code, int32_t opCode, int64_t guid, const Value& param) {
    observe("OnPartyOperationResult", code, opCode, guid, param);
    FriendsPartyPanel::OnPartyOperationResult(code, opCode, guid, param);
}
void PacketsReceiver::OnFriendsNotification(int32_t code, int64_t guid, const Value& param) {
    observe("OnFriendsNotification", code, guid, param);
    FriendsPartyPanel::OnFriendsNotification(code, guid, param);
}
void PacketsReceiver::OnPartyNotification(int32_t code, int64_t guid, const Value& param) {
    observe("OnPartyNotification", code, guid, param);
    FriendsPartyPanel::OnPartyNotification(code, guid, param);
}

void PacketsReceiver::OnChatMessage(int64_t guid, const std::string& msg) {
    observe("OnChatMessage", guid, msg);
    if (guid != 0) return;  // players' chat goes through the chat link, not the game server
    if (DebugConsole* console = DebugConsole::Instance.Get()) console->OnReceiveChatMsg(msg);
}
