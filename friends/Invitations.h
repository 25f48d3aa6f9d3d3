#pragma once
// The bookkeeping of invitations: the received invitation lines still open (party invitations
// and friendship requests, one line per inviter; the one battle-ready call), and the player's own
// invitations waiting for an answer (a party invitation runs out after 35 s, a friendship
// request never). Answers go to the game server as friends and party sub-operations, a refused
// battle call as a fight request of mode -1.
//
// The chat's lines reach it through chat/InviteLine.h (Install connects it). Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chat/ChatPlayer.h"
#include "chat/InviteLine.h"

class Invitations {
public:
    static constexpr float PartyInviteLifetime = 35.f;    // own party invitations, real seconds
    static constexpr float ReceivedPartyInviteTime = 30.f;  // a received one's countdown

    // Answer codes.
    static constexpr int32_t NoAnswer = -1, Refuse = 0, Accept = 1;

    // Connects the chat's invitation lines; called at start-up, once however often.
    static void Install();

    // Posts a received invitation, or, from an ignored sender, refuses it at once unseen.
    static void AddInviteMessage(ChatRoomType pRoom, ChatMsgType pType, const ChatPlayerRef& pSender,
                                 const std::string& pText, float pParam);
    // Whether a received invitation's Accept may be pressed now, and what pressing it does: a
    // friendship within the friends limit and a party invitation are answered (refused while
    // already in a party), a battle call closes and confirms the readiness.
    static bool CanAccept(ChatMsgType pType, const ChatMessageRef& pMessage);
    static void AcceptLine(ChatMsgType pType, const InviteLineRef& pLine);
    // An open line of a received kind.
    static void StoreInviteInfo(ChatMsgType pType, const InviteLineRef& pLine);
    // An own invitation (SendPartyRequest, SendFriendshipRequest) with its expiry (< 0: never).
    static void StoreInviteInfo(ChatMsgType pType, int64_t pPlayerId, float pExpiry);
    // Closes a received line (the given one, or the first whose message is about pPlayer) and,
    // unless pAnswer is -1, sends the answer; or drops an own invitation to pPlayerId.
    static void RemoveInviteInfo(ChatMsgType pType, const InviteLineRef& pLine, const ChatPlayerRef& pPlayer,
                                 int32_t pAnswer, bool pRemove);
    static void RemoveInviteInfo(ChatMsgType pType, int64_t pPlayerId);
    static void RemoveAllInviteInfo(ChatMsgType pType, bool pDisableButtons);
    static bool InviteInfoContains(ChatMsgType pType, int64_t pPlayerId);
    // Runs out at most one own invitation of the kind whose time has passed.
    static void checkSendRequestsTimeout(ChatMsgType pType);
    // Both kinds of own invitations, friendship first; once a frame while the lobby is shown
    // (the friends panel's frame).
    static void Tick();
    // Ignoring a player closes his open friendship request and party invitation, refused.
    static void OnPlayerIgnored(const ChatPlayerRef& pPlayer);
    // The login's reset: everything forgotten, nothing answered.
    static void OnStartInit();

    // For the panel and tests.
    static size_t OpenLines(ChatMsgType pType);
    static const InviteLineRef& BattleReadyLine() { return battleReadyLine; }

private:
    static std::vector<InviteLineRef>* linesOf(ChatMsgType pType);
    static std::map<int64_t, float>* ownOf(ChatMsgType pType);
    static void sendAnswer(ChatMsgType pType, int64_t pSender, bool pAccept, bool pLock);

    static std::vector<InviteLineRef> partyLines;
    static std::vector<InviteLineRef> friendshipLines;
    static InviteLineRef battleReadyLine;
    static std::map<int64_t, float> ownParty;
    static std::map<int64_t, float> ownFriendship;
};
