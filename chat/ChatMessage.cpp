/*
 * Builds chat messages as shared records that carry their creation time, sender and text. The
 * constructors fill the fields and then run init, which stamps the time and settles the linked
 * player. The FromNick factories first turn a nick into a player through the chat window and then
 * use the constructor without a kind, so their messages stay Simple and have an empty parameter.
 */
#include "chat/ChatMessage.h"

#include <cstdio>
#include <ctime>

#include "chat/ChatWindow.h"

ChatMessage::ChatMessage(ChatSenderType pSenderType, ChatPlayerRef pSender, std::string pMessage, bool pPrintSenderName,
                         ChatPlayerRef pLinkedPlayer)
    : SenderType(pSenderType),
      SenderPlayer(std::move(pSender)),
      Message(std::move(pMessage)),
      PrintSenderName(pPrintSenderName) {
    init(std::move(pLinkedPlayer));
}

ChatMessage::ChatMessage(ChatSenderType pSenderType, ChatPlayerRef pSender, std::string pMessage, ChatMsgType pMsgType,
                         std::any pMsgTypeParam, bool pPrintSenderName, ChatPlayerRef pLinkedPlayer)
    : MsgType(pMsgType),
      MsgTypeParam(std::move(pMsgTypeParam)),
      SenderType(pSenderType),
      SenderPlayer(std::move(pSender)),
      Message(std::move(pMessage)),
      PrintSenderName(pPrintSenderName) {
    init(std::move(pLinkedPlayer));
}

ChatMessageRef ChatMessage::FromNick(const std::string& pSenderNick, std::string pMessage) {
    ChatPlayerRef sender = ChatWindow::GetChatPlayer(pSenderNick, true, true);
    // The kind follows the player the nick resolved to; the other overload takes it from the
    // caller instead.
    const ChatSenderType type = sender->PlayerType();
    return std::make_shared<ChatMessage>(type, sender, std::move(pMessage));
}

ChatMessageRef ChatMessage::FromNick(ChatSenderType pSenderType, const std::string& pSenderNick, std::string pMessage,
                                     bool pPrintSenderName, ChatPlayerRef pLinkedPlayer) {
    ChatPlayerRef sender = ChatWindow::GetChatPlayer(pSenderNick, true, true);
    return std::make_shared<ChatMessage>(pSenderType, sender, std::move(pMessage), pPrintSenderName,
                                         std::move(pLinkedPlayer));
}

void ChatMessage::init(ChatPlayerRef pLinkedPlayer) {
    Time = std::chrono::system_clock::now();
    // The initialiser list has already set SenderPlayer when this runs. With neither a linked
    // player nor a sender the link stays null.
    LinkedPlayer = pLinkedPlayer ? std::move(pLinkedPlayer) : SenderPlayer;
}

std::string ChatMessage::TimeStamp() const {
    const std::time_t t = std::chrono::system_clock::to_time_t(Time);
    std::tm local{};
    localtime_r(&t, &local);
    // Hours 0 and 12 both leave 0 and are shown as 12, so 00:05:09 prints 12:05:09 and 13:05:09
    // prints 01:05:09.
    int hour = local.tm_hour % 12;
    if (hour == 0) hour = 12;
    char buf[16];
    std::snprintf(buf, sizeof buf, "[%02d:%02d:%02d] ", hour, local.tm_min, local.tm_sec);
    return buf;
}
