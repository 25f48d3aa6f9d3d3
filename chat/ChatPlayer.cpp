/*
 * Turns IRC nicks, game-server names and stored ignore entries into chat participant records, and
 * answers how a participant is shown and whether he is online. A nick goes through Parse and an
 * ignore entry through ParseIgnore; both leave the number to ReadGuid and fall back to the unknown
 * guid when it does not read. MarkUnverified and Bind move a record between a merely claimed guid
 * and a bound one. Online combines the record's own flag with one optional source shared by the
 * records.
 */
#include "chat/ChatPlayer.h"

#include <charconv>

#include "chat/EmptyChatPlayer.h"
#include "chat/IrcController.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"

namespace {

// Built on first use, so installing the source does not depend on the order in which globals are
// initialised. Until then the function is empty, which Online checks for.
ChatPlayer::FriendOnlineSource& friendOnlineSource() {
    static ChatPlayer::FriendOnlineSource source;
    return source;
}

const char* trueFalse(bool v) { return v ? "True" : "False"; }

}  // namespace

void ChatPlayer::SetFriendOnlineSource(FriendOnlineSource source) { friendOnlineSource() = std::move(source); }

ChatPlayer::ChatPlayer(const std::string& pPlayerName, int64_t pGuid)
    : chatNick(IrcController::NickFor(IrcController::PreprocessName(pPlayerName), pGuid)),
      name(IrcController::PreprocessName(pPlayerName)),
      playerName(pPlayerName),
      guid(pGuid) {}

// Parse leaves the display name alone, so it is copied from the parsed name here. Inside a
// constructor the virtual calls run this class's own versions.
ChatPlayer::ChatPlayer(const std::string& pChatNick, bool pOnline) {
    Parse(pChatNick);
    playerName = name;
    Online(pOnline);
}

const ChatPlayerRef& ChatPlayer::EmptyPlayer() {
    static const ChatPlayerRef empty = std::make_shared<EmptyChatPlayer>();
    return empty;
}

bool ChatPlayer::IsNullOrEmpty(const ChatPlayerRef& pChatPlayer) { return IsNullOrEmpty(pChatPlayer.get()); }

// Compares addresses: only the one shared instance counts as empty, not another object with blank
// fields.
bool ChatPlayer::IsNullOrEmpty(const ChatPlayer* pChatPlayer) {
    return pChatPlayer == nullptr || pChatPlayer == EmptyPlayer().get();
}

std::optional<int64_t> ChatPlayer::ReadGuid(std::string_view text) {
    while (!text.empty() && text.back() == chatNameTrimChars) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // from_chars would accept a minus sign; the digit check keeps "-1", the unknown guid, from
    // being read as a real one.
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

ChatSenderType ChatPlayer::SenderTypeOfNick(const std::string& nick) {
    if (nick == "SUPPORT") return ChatSenderType::Support;
    if (nick == "Announcement") return ChatSenderType::Announcement;
    if (nick == "SERVER" || nick.empty()) return ChatSenderType::Server;
    if (nick == "Admin" || nick == "Administrator") return ChatSenderType::Administrator;
    return ChatSenderType::Player;
}

void ChatPlayer::Parse(const std::string& pChatNick) {
    chatNick = pChatNick;
    guid = unknownPlayerGuid;
    playerType = SenderTypeOfNick(pChatNick);
    if (pChatNick.empty()) {
        name.clear();
        return;
    }
    // The last separator counts: "a|b|12" gives name "a|b" and guid 12. With the only bar in
    // front, as in "|12", the whole nick becomes the name.
    const size_t bar = pChatNick.rfind(chatNameSeparator);
    if (bar == std::string::npos || bar == 0) {
        name = pChatNick;
        return;
    }
    name = pChatNick.substr(0, bar);
    if (bar + 1 == pChatNick.size()) return;
    if (auto read = ReadGuid(std::string_view(pChatNick).substr(bar + 1))) guid = *read;
}

void ChatPlayer::ParseIgnore(const std::string& pChatInfo, bool pSetIgnoreFlag) {
    // Clears Online and Unverified along with Ignored.
    flags = 0;
    if (pChatInfo.empty()) {
        name.clear();
        playerName.clear();
        chatNick.clear();
        guid = unknownPlayerGuid;
        return;
    }
    // Here the first two separators count, so the shown name may hold more of them: "Bob|12|B|ob"
    // gives name "Bob", guid 12 and shown name "B|ob".
    const size_t first = pChatInfo.find(chatNameSeparator);
    if (first == std::string::npos) {
        name = playerName = chatNick = pChatInfo;
        guid = unknownPlayerGuid;
    } else {
        const size_t second = pChatInfo.find(chatNameSeparator, first + 1);
        name = pChatInfo.substr(0, first);
        const std::string guidPart =
            pChatInfo.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        playerName = second == std::string::npos ? name : pChatInfo.substr(second + 1);
        if (auto read = ReadGuid(guidPart)) {
            guid = *read;
            // Rebuilt from the number, so "Bob|007_" gets the nick "Bob|7".
            chatNick = name + chatNameSeparator + std::to_string(guid);
        } else {
            guid = unknownPlayerGuid;
            chatNick = name;
        }
    }
    if (pSetIgnoreFlag) Ignored(true);
}

std::string ChatPlayer::PlayerName() const {
    switch (playerType) {
        case ChatSenderType::Announcement: return Helper::Localize("ChatPlayer_Announcement");
        case ChatSenderType::Server: return Helper::Localize("ChatPlayer_Server");
        case ChatSenderType::Support: return Helper::Localize("ChatPlayer_Support");
        case ChatSenderType::Administrator: return Helper::Localize("ChatPlayer_Administrator");
        default: break;
    }
    return GlobalSettings::GetBool("ChatUseNickTranslit", false) ? name : playerName;
}

bool ChatPlayer::Online() const {
    // Clearing the flag does not force a player offline: with a known guid the friends source may
    // still report him online.
    if (CheckFlag(ChatPlayerFlags::Online)) return true;
    if (guid == unknownPlayerGuid) return false;
    if (!friendOnlineSource()) return false;
    return friendOnlineSource()(guid).value_or(false);
}

bool ChatPlayer::CheckFlag(ChatPlayerFlags flag) const {
    const auto bits = static_cast<uint32_t>(flag);
    return (flags & bits) == bits;
}

void ChatPlayer::setFlag(ChatPlayerFlags flag, bool on) {
    const auto bits = static_cast<uint32_t>(flag);
    flags = on ? (flags | bits) : (flags & ~bits);
}

// With the guid unknown, Online no longer asks the friends source about an identity the nick only
// claims.
void ChatPlayer::MarkUnverified(int64_t pClaimedGuid) {
    claimedGuid = pClaimedGuid;
    guid = unknownPlayerGuid;
    setFlag(ChatPlayerFlags::Unverified, true);
}

void ChatPlayer::Bind(int64_t pGuid) {
    guid = pGuid;
    claimedGuid = unknownPlayerGuid;
    setFlag(ChatPlayerFlags::Unverified, false);
}

std::string ChatPlayer::NameIdString() const {
    if (Guid() == unknownPlayerGuid) return PlayerName();
    return "'" + PlayerName() + "' (id: " + std::to_string(Guid()) + ")";
}

std::string ChatPlayer::ToString() const {
    return "ChatName='" + chatNick + "' Name='" + name + "' PlayerName='" + playerName + "' Guid=" +
           std::to_string(guid) + " Online=" + trueFalse(Online()) + " Ignored=" + trueFalse(Ignored());
}
