#pragma once
// ChatMessageLine: the text of one line of the lobby chat window's room lists, in the interface's
// colour markup ("[rrggbb]...[-]"). The line's window part (buttons, menu, clicks) is built on
// this; the text itself depends only on the room, the message and the chat settings, so it is
// composed here apart from any widget.
//
// Names and texts come from other players or the chat server: a name is always escaped, a text
// keeps its markup only for the trusted senders and, while the formatting setting is on, for
// players (with it off their markup is stripped); nothing a player sends can close the line's own
// colours early or restyle the name in front of it.
#include <cstdint>
#include <string>

#include "chat/ChatMessage.h"
#include "chat/ChatTypes.h"

class ChatMessageLine {
public:
    // The label text of a message printed into a room.
    static std::string ComposeText(ChatRoomType room, const ChatMessage& message);

    // Six upper-case hex digits of a player's name colour, from his guid: the last three decimal
    // digits (with the guid's sign) give red, green and blue in steps of 13 from 80.
    static std::string PlayerColor(int64_t guid);
    // The colours of a sender kind; both empty for a kind without colours.
    static std::string SenderColor(ChatSenderType kind, int64_t guid);
    static std::string MessageColor(ChatSenderType kind, ChatRoomType room);

    // The text of a message as a line shows it: leading blanks dropped, the own name mask at the
    // start of another's Private line taken out, markup stripped, escaped or kept by sender kind
    // and setting, the own name coloured where the mask stands.
    static std::string PrepareText(ChatRoomType room, const ChatMessage& message);
};
