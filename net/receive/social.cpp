// Incoming messages of one area: friends, party and chat.
#include "net/receive/ReceiveSupport.h"

#include "core/DebugConsole.h"

using namespace receive;

// ---- friends, party and chat ----

void PacketsReceiver::OnFriendsList(const std::vector<int64_t>* list) {
    observe("OnFriendsList", list);
    notHandled("OnFriendsList");
}
void PacketsReceiver::OnFriendsInfo(const Rows* info) {
    observe("OnFriendsInfo", info);
    notHandled("OnFriendsInfo");
}
void PacketsReceiver::OnPartyList(int64_t partyId, int64_t leaderGuid, const std::vector<int64_t>* members,
                                  const Rows* tanks) {
    observe("OnPartyList", partyId, leaderGuid, members, tanks);
    notHandled("OnPartyList");
}
void PacketsReceiver::OnPlayersInfo(const Rows* info) {
    observe("OnPlayersInfo", info);
    notHandled("OnPlayersInfo");
}
void PacketsReceiver::OnFriendPartyUpdate(int64_t guid, ObjectProperty prop, const Value& value) {
    observe("OnFriendPartyUpdate", guid, prop, value);
    notHandled("OnFriendPartyUpdate");
}
void PacketsReceiver::OnFriendsOperationResult(int32_t code, int32_t opCode, const Value& param) {
    observe("OnFriendsOperationResult", code, opCode, param);
    notHandled("OnFriendsOperationResult");
}
void PacketsReceiver::OnPartyOperationResult(int32_t code, int32_t opCode, int64_t guid, const Value& param) {
    observe("OnPartyOperationResult", code, opCode, guid, param);
    notHandled("OnPartyOperationResult");
}
void PacketsReceiver::OnFriendsNotification(int32_t code, int64_t guid, const Value& param) {
    observe("OnFriendsNotification", code, guid, param);
    notHandled("OnFriendsNotification");
}
void PacketsReceiver::OnPartyNotification(int32_t code, int64_t guid, const Value& param) {
    observe("OnPartyNotification", code, guid, param);
    notHandled("OnPartyNotification");
}

void PacketsReceiver::OnChatMessage(int64_t guid, const std::string& msg) {
    observe("OnChatMessage", guid, msg);
    if (guid != 0) return;  // players' chat goes through the chat link, not the game server
    if (DebugConsole* console = DebugConsole::Instance.Get()) console->OnReceiveChatMsg(msg);
}
