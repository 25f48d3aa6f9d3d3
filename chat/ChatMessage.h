#pragma once
// ChatMessage: one chat line as the chat model stores it.
#include <any>
#include <chrono>
#include <memory>
#include <string>

#include "chat/ChatPlayer.h"
#include "chat/ChatTypes.h"

class ChatMessage;
using ChatMessageRef = std::shared_ptr<ChatMessage>;

class ChatMessage {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    ChatMsgType MsgType = ChatMsgType::Simple;
    // By kind: the expiry or open flag (float) of invitations, the results record of combat
    // results, nothing otherwise.
    std::any MsgTypeParam;
    ChatSenderType SenderType = ChatSenderType::Player;
    ChatPlayerRef SenderPlayer;
    // The player the line is about; the sender when none is given.
    ChatPlayerRef LinkedPlayer;
    std::string Message;
    TimePoint Time;
    bool PrintSenderName = true;

    ChatMessage() { init(nullptr); }
    ChatMessage(ChatSenderType pSenderType, ChatPlayerRef pSender, std::string pMessage, bool pPrintSenderName = true,
                ChatPlayerRef pLinkedPlayer = nullptr);
    ChatMessage(ChatSenderType pSenderType, ChatPlayerRef pSender, std::string pMessage, ChatMsgType pMsgType,
                std::any pMsgTypeParam, bool pPrintSenderName = true, ChatPlayerRef pLinkedPlayer = nullptr);

    // From a sender's nick: the registered player of the nick, or a new one registered online.
    static ChatMessageRef FromNick(const std::string& pSenderNick, std::string pMessage);
    static ChatMessageRef FromNick(ChatSenderType pSenderType, const std::string& pSenderNick, std::string pMessage,
                                   bool pPrintSenderName = true, ChatPlayerRef pLinkedPlayer = nullptr);

    // "[hh:mm:ss] " on the 12-hour clock, local time.
    std::string TimeStamp() const;

private:
    void init(ChatPlayerRef pLinkedPlayer);
};
