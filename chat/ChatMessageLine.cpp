#include "chat/ChatMessageLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "chat/ChatWindow.h"
#include "core/GlobalSettings.h"
#include "core/TextThemeController.h"
#include "engine/ui/Markup.h"

namespace {

const std::string& theme(TextColorTheme t) { return TextThemeController::GetColorThemeHexStr(t); }

// "[colour]text[-]", or the text alone without a colour.
std::string colored(const std::string& color, const std::string& text) {
    if (color.empty()) return text;
    return "[" + color + "]" + text + "[-]";
}

std::string trimLeft(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first);
}

void replaceAll(std::string& s, const std::string& what, const std::string& with) {
    if (what.empty()) return;
    for (size_t pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + with.size())) {
        s.replace(pos, what.size(), with);
    }
}

bool formattingOn() { return GlobalSettings::GetBool("ChatAddFormatting", true); }

}  // namespace

std::string ChatMessageLine::PlayerColor(int64_t guid) {
    // The remainder keeps the guid's sign, and the divisions cut toward zero.
    const int64_t c = guid % 1000;
    auto channel = [](int64_t digit) { return static_cast<int>(std::clamp<int64_t>(digit * 13 + 80, 0, 255)); };
    char out[8];
    std::snprintf(out, sizeof out, "%02X%02X%02X", channel(c % 10), channel((c / 10) % 10), channel(c / 100));
    return out;
}

std::string ChatMessageLine::SenderColor(ChatSenderType kind, int64_t guid) {
    switch (kind) {
        case ChatSenderType::SelfPlayer: return theme(TextColorTheme::PurpleText);
        case ChatSenderType::Player:
            return guid == ChatPlayer::unknownPlayerGuid ? theme(TextColorTheme::DarkBlueText) : PlayerColor(guid);
        case ChatSenderType::Announcement: return theme(TextColorTheme::GreenText);
        case ChatSenderType::Server: return theme(TextColorTheme::DarkRedText);
        case ChatSenderType::Support: return theme(TextColorTheme::LightYellow);
        case ChatSenderType::Administrator: return theme(TextColorTheme::LightBlueText);
        case ChatSenderType::Invite: return theme(TextColorTheme::OrangeText3);
        case ChatSenderType::NotificationGood: return theme(TextColorTheme::GreenText);
        case ChatSenderType::NotificationBad: return theme(TextColorTheme::DarkRedText3);
        case ChatSenderType::ServerNotification: return std::string();
    }
    return std::string();
}

std::string ChatMessageLine::MessageColor(ChatSenderType kind, ChatRoomType room) {
    switch (kind) {
        case ChatSenderType::SelfPlayer: return theme(TextColorTheme::Violet);
        case ChatSenderType::Player:
            switch (room) {
                case ChatRoomType::Party: return theme(TextColorTheme::OrangeText2);
                case ChatRoomType::Private: return theme(TextColorTheme::LightBlueText2);
                default: return theme(TextColorTheme::YellowDark2);
            }
        case ChatSenderType::Announcement: return theme(TextColorTheme::LightGreenText3);
        case ChatSenderType::Server: return theme(TextColorTheme::LightRed);
        case ChatSenderType::Support: return theme(TextColorTheme::Gold);
        case ChatSenderType::Administrator: return theme(TextColorTheme::LightYellow);
        case ChatSenderType::Invite: return theme(TextColorTheme::OrangeText2);
        case ChatSenderType::NotificationGood: return theme(TextColorTheme::LightGreenText3);
        case ChatSenderType::NotificationBad: return theme(TextColorTheme::RedText2);
        case ChatSenderType::ServerNotification: return std::string();
    }
    return std::string();
}

std::string ChatMessageLine::PrepareText(ChatRoomType room, const ChatMessage& message) {
    const std::string& mask = ChatWindow::selfPlayerNameMask;
    const ChatSenderType kind = message.SenderType;
    std::string t = trimLeft(message.Message);
    if (room == ChatRoomType::Private && kind != ChatSenderType::SelfPlayer && !mask.empty() && t.starts_with(mask)) {
        replaceAll(t, mask, "");
        t = trimLeft(t);
    }
    // What players send is theirs to style only while the setting lets them; the special
    // senders' lines come from trusted senders and keep theirs.
    const bool fromPlayer = kind == ChatSenderType::Player || kind == ChatSenderType::Administrator;
    if (fromPlayer && !formattingOn()) t = engine::ui::EscapeMarkup(engine::ui::StripMarkup(t));
    const bool marksOwnName = kind == ChatSenderType::Player || kind == ChatSenderType::Support ||
                              kind == ChatSenderType::Administrator;
    if (marksOwnName && !ChatPlayer::IsNullOrEmpty(ChatWindow::selfChatPlayer) && !mask.empty()) {
        const std::string shownMask = fromPlayer && !formattingOn() ? engine::ui::EscapeMarkup(mask) : mask;
        replaceAll(t, shownMask,
                   "'" + colored(theme(TextColorTheme::PurpleText),
                                 engine::ui::EscapeMarkup(ChatWindow::selfChatPlayer->PlayerName())) +
                       "'");
    }
    return t;
}

std::string ChatMessageLine::ComposeText(ChatRoomType room, const ChatMessage& message) {
    const ChatPlayerRef& sender = message.SenderPlayer;
    const bool hasSender = !ChatPlayer::IsNullOrEmpty(sender);
    const std::string s = SenderColor(message.SenderType, hasSender ? sender->Guid() : ChatPlayer::unknownPlayerGuid);
    const std::string m = MessageColor(message.SenderType, room);
    const std::string t = PrepareText(room, message);
    if (message.MsgType == ChatMsgType::CombatResults) return colored(theme(TextColorTheme::LightYellow), t);
    const std::string stamp = engine::ui::EscapeMarkup(message.TimeStamp());
    if (message.PrintSenderName && hasSender) {
        return colored(s, stamp + engine::ui::EscapeMarkup(sender->PlayerName())) + " " + colored(m, t);
    }
    return colored(s, stamp) + colored(m, t);
}
