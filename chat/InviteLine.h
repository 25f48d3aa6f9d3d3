#pragma once
// The seam between the chat's invitation lines and the invitation bookkeeping, which lives on the
// friends floor (friends/Invitations). An invitation line (a party invitation, a friendship
// request, the leader's call to battle) is a chat line with two buttons; the line tells the
// bookkeeping when it is printed and when the player (or its countdown) answers, through the
// functions the friends floor installs here. Without them a line is only a line.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "chat/ChatMessage.h"
#include "chat/ChatTypes.h"

// A printed invitation line as the bookkeeping sees it. The chat's line component makes one and
// keeps it while it lives; Close on a line whose component is gone does nothing.
class InviteLine {
public:
    virtual ~InviteLine() = default;
    // The invitation the line shows (its sender is the inviter).
    virtual ChatMessageRef Message() const = 0;
    // Closes the line: both buttons disabled, the countdown stopped.
    virtual void Close() = 0;
};
using InviteLineRef = std::shared_ptr<InviteLine>;

struct InviteLineSeam {
    // A received invitation's line was printed (kind: PartyRequest, FriendshipRequest or
    // BattleReadyRequest).
    static inline std::function<void(ChatMsgType, const InviteLineRef&)> printed;
    // The line's buttons or countdown answered: -1 closes without telling the server, 0 refuses,
    // 1 accepts.
    static inline std::function<void(ChatMsgType, const InviteLineRef&, int32_t answer)> answered;
    // Whether the line's Accept may be pressed now (the friends and party rules for the sender,
    // or for a battle call whether the selected tank can fight). Without an answer it may.
    static inline std::function<bool(ChatMsgType, const ChatMessageRef&)> canAccept;
    // Accept was pressed. The friends floor decides the answer: a friendship past the friends
    // limit stays open with a dialog, a party invitation while already in a party is refused, a
    // battle call closes unanswered and confirms the readiness.
    static inline std::function<void(ChatMsgType, const InviteLineRef&)> accepted;
    // Ignoring a player closes his open friendship request and party invitation, refused.
    static inline std::function<void(const ChatPlayerRef&)> ignored;
    // The lobby window printed its history again: the lines it drops register again as they print.
    static inline std::function<void()> historyReprinted;
};
