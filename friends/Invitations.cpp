/*
 * Tracks the invitations shown in the chat and turns what the player does with them into answers
 * for the server. Install connects the chat's hooks to these static methods: a printed line is
 * stored, and a pressed button leads through AcceptLine or straight to RemoveInviteInfo, which
 * closes the line and sends the answer if there is one. Invitations the player sent himself are
 * kept apart, as player ids with expiry times that Tick checks. linesOf and ownOf pick the
 * container for a message type, and a null from them steers the other methods to their next
 * branch.
 */
#include "friends/Invitations.h"

#include <algorithm>

#include "chat/ChatMessageLine.h"
#include "chat/ChatWindow.h"
#include "core/ConfirmWindow.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "engine/scene/Time.h"
#include "friends/FriendsPartyPanel.h"
#include "friends/FriendsStorage.h"
#include "net/ClientManager.h"

std::vector<InviteLineRef> Invitations::partyLines;
std::vector<InviteLineRef> Invitations::friendshipLines;
InviteLineRef Invitations::battleReadyLine;
// Player id to expiry time. The expiry is compared with Now(), so whoever stores one must compute
// it from the same real-time clock.
std::map<int64_t, float> Invitations::ownParty;
std::map<int64_t, float> Invitations::ownFriendship;

namespace {

using Value = engine::peer::Value;

float Now() { return static_cast<float>(engine::Time::RealTime()); }

// Tested before a type picks its container. Without it RemoveAllInviteInfo would pass over an
// unknown type without a warning.
bool KnownKind(ChatMsgType t) {
    const int32_t k = static_cast<int32_t>(t);
    return k >= 1 && k <= 5;
}

// Gives 0 when the line, its message or the sender is missing, so lines without a sender count as
// coming from one and the same inviter.
int64_t SenderOf(const InviteLineRef& line) {
    ChatMessageRef m = line ? line->Message() : nullptr;
    return m && m->SenderPlayer ? m->SenderPlayer->Guid() : 0;
}

}  // namespace

void Invitations::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    InviteLineSeam::printed = [](ChatMsgType type, const InviteLineRef& line) { StoreInviteInfo(type, line); };
    InviteLineSeam::answered = [](ChatMsgType type, const InviteLineRef& line, int32_t answer) {
        RemoveInviteInfo(type, line, nullptr, answer, true);
    };
    InviteLineSeam::canAccept = [](ChatMsgType type, const ChatMessageRef& m) { return CanAccept(type, m); };
    InviteLineSeam::accepted = [](ChatMsgType type, const InviteLineRef& line) { AcceptLine(type, line); };
    InviteLineSeam::ignored = [](const ChatPlayerRef& player) { OnPlayerIgnored(player); };
    ChatMessageLine::Neighbours& n = ChatMessageLine::neighbours;
    n.isFriend = [](int64_t id) { return FriendsPartyPanel::IsFriend(id); };
    n.isInParty = [](int64_t id) { return FriendsPartyPanel::IsInParty(id); };
    n.canAdd2Party = [](int64_t id) { return FriendsPartyPanel::CanAdd2Party(id, false); };
    // A player without a stored friend record counts as free; with one, being in a party or in
    // combat rules him out.
    n.isFreeForParty = [](int64_t id) {
        const GameFriendRef f = FriendsStorage::GetGameFriend(id);
        return !f || !(f->CheckPlayerState(PlayerState::InParty) || f->CheckPlayerState(PlayerState::InCombat));
    };
    n.inviteFriend = [](const ChatPlayerRef& p) { FriendsPartyPanel::OnInviteFriend(p); };
    n.inviteParty = [](const ChatPlayerRef& p) { FriendsPartyPanel::OnInviteParty(p); };
    n.showProfile = [](int64_t id) {
        if (FriendsPartyPanel::neighbours().showProfile) FriendsPartyPanel::neighbours().showProfile(id);
    };
    // The false makes this a mere forgetting: the old lines are neither closed nor refused. The
    // player's own invitations are not tied to lines and keep waiting.
    InviteLineSeam::historyReprinted = [] {
        RemoveAllInviteInfo(ChatMsgType::FriendshipRequest, false);
        RemoveAllInviteInfo(ChatMsgType::PartyRequest, false);
        RemoveAllInviteInfo(ChatMsgType::BattleReadyRequest, false);
    };
}

std::vector<InviteLineRef>* Invitations::linesOf(ChatMsgType pType) {
    if (pType == ChatMsgType::PartyRequest) return &partyLines;
    if (pType == ChatMsgType::FriendshipRequest) return &friendshipLines;
    return nullptr;
}

std::map<int64_t, float>* Invitations::ownOf(ChatMsgType pType) {
    if (pType == ChatMsgType::SendPartyRequest) return &ownParty;
    if (pType == ChatMsgType::SendFriendshipRequest) return &ownFriendship;
    return nullptr;
}

// Whatever is not a party request goes out as a friendship answer, so callers must pass one of
// these two kinds. RemoveInviteInfo ensures it through linesOf, AddInviteMessage by its own test.
// The party answer carries a bare flag beside the sender, while the friendship answer packs both
// into one row.
void Invitations::sendAnswer(ChatMsgType pType, int64_t pSender, bool pAccept, bool pLock) {
    if (pType == ChatMsgType::PartyRequest) {
        FriendsPartyPanel::SendPartyOperation(PartyOperationCode::AnswerPartyInvite, pSender, Value::Bool(pAccept), pLock);
    } else {
        FriendsPartyPanel::SendFriendsOperation(FriendsOperationCode::AnswerFriendship,
                                                Value::MakeRow({Value::Int64(pSender), Value::Bool(pAccept)}), pLock);
    }
}

bool Invitations::CanAccept(ChatMsgType pType, const ChatMessageRef& pMessage) {
    const int64_t sender = pMessage && pMessage->SenderPlayer ? pMessage->SenderPlayer->Guid() : 0;
    switch (pType) {
        case ChatMsgType::FriendshipRequest: return FriendsPartyPanel::CanAdd2Friend(sender, true);
        case ChatMsgType::PartyRequest: return FriendsPartyPanel::CanAdd2Party(sender, true);
        case ChatMsgType::BattleReadyRequest: {
            // The selected tank can fight: there is one and it is not in a battle.
            const auto& tank = FriendsPartyPanel::neighbours().selectedTank;
            const auto chosen = tank ? tank() : std::nullopt;
            return chosen && chosen->first != 0;
        }
        default: return false;
    }
}

void Invitations::AcceptLine(ChatMsgType pType, const InviteLineRef& pLine) {
    switch (pType) {
        case ChatMsgType::FriendshipRequest:
            // At the limit the line stays open and nothing is sent, so the request can still be
            // answered later.
            if (FriendsPartyPanel::FriendsCount() < FriendsPartyPanel::FriendsLimit) {
                RemoveInviteInfo(pType, pLine, nullptr, Accept, true);
            } else {
                ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "AddFriend_Title", "AddFriend_LimitReached", nullptr);
            }
            break;
        case ChatMsgType::PartyRequest:
            // Already in a party: the invitation is refused.
            RemoveInviteInfo(pType, pLine, nullptr, FriendsPartyPanel::IsInParty() ? Refuse : Accept, true);
            break;
        case ChatMsgType::BattleReadyRequest: {
            // NoAnswer matters here: any other code would send the fight request of mode -1. The
            // line goes first, so it is gone even when the checks below send nothing.
            RemoveInviteInfo(pType, pLine, nullptr, NoAnswer, true);
            // Accepting the call is the member's confirmation of his readiness with the tank
            // he has chosen, as the play button gives it.
            PrepareForBattleInfo& prep = PrepareForBattleInfo::current;
            // The preparation may have ended or moved on since the line was printed; in any state
            // but WaitingSelf no readiness is sent.
            if (prep.prepareBattleState != PrepareForBattleState::WaitingSelf) break;
            const auto& tank = FriendsPartyPanel::neighbours().selectedTank;
            const auto chosen = tank ? tank() : std::nullopt;
            if (chosen && chosen->first != 0)
                FriendsPartyPanel::SendBattleReady(prep.mode, chosen->first, prep.scene, chosen->second);
            break;
        }
        default: break;
    }
}

void Invitations::AddInviteMessage(ChatRoomType pRoom, ChatMsgType pType, const ChatPlayerRef& pSender,
                                   const std::string& pText, float pParam) {
    if (ChatPlayer::IsNullOrEmpty(pSender) || !pSender->Ignored()) {
        ChatWindow::AddMessage(pRoom, ChatSenderType::Invite, pType, pSender ? pSender : ChatPlayer::EmptyPlayer(), pText,
                               pParam, true);
        return;
    }
    // An ignored sender is refused unseen. The player waits for nothing here, so the controls
    // stay free: a flood of such invitations cannot lock them.
    if (pType == ChatMsgType::FriendshipRequest || pType == ChatMsgType::PartyRequest)
        sendAnswer(pType, pSender->Guid(), false, false);
}

void Invitations::StoreInviteInfo(ChatMsgType pType, const InviteLineRef& pLine) {
    if (!KnownKind(pType) || !pLine) {
        Log::warning("ChatWindow.StoreInviteInfo - unknown behaviour for pChatMsgType={0} pParam1={1} pParam2={2}",
                     static_cast<int32_t>(pType), pLine ? "line" : "null", "null");
        return;
    }
    if (std::vector<InviteLineRef>* lines = linesOf(pType)) {
        // One line per inviter: an older one from him closes without an answer.
        const int64_t sender = SenderOf(pLine);
        // The line itself is left out of the search, so storing it twice neither closes it nor
        // adds it again. Clearing on each store keeps one line per sender, which is why the first
        // match is enough.
        auto older = std::find_if(lines->begin(), lines->end(),
                                  [&](const InviteLineRef& l) { return l != pLine && SenderOf(l) == sender; });
        // An answer names only the sender, not the particular invitation, so one sent for the old
        // line could be taken for the new one.
        if (older != lines->end()) RemoveInviteInfo(pType, *older, nullptr, NoAnswer, true);
        if (std::find(lines->begin(), lines->end(), pLine) == lines->end()) lines->push_back(pLine);
    } else if (pType == ChatMsgType::BattleReadyRequest) {
        // A newer call closes the earlier one without a fight request.
        if (battleReadyLine && battleReadyLine != pLine) battleReadyLine->Close();
        battleReadyLine = pLine;
    } else {
        Log::warning("ChatWindow.StoreInviteInfo - unknown behaviour for pChatMsgType={0} pParam1={1} pParam2={2}",
                     static_cast<int32_t>(pType), "line", "null");
    }
}

void Invitations::StoreInviteInfo(ChatMsgType pType, int64_t pPlayerId, float pExpiry) {
    std::map<int64_t, float>* own = ownOf(pType);
    if (!own) {
        Log::warning("ChatWindow.StoreInviteInfo - unknown behaviour for pChatMsgType={0} pParam1={1} pParam2={2}",
                     static_cast<int32_t>(pType), pPlayerId, pExpiry);
        return;
    }
    (*own)[pPlayerId] = pExpiry;
}

// The common way out for received lines. For the kinds with a list it settles on one line, closes
// it, takes it off the list if asked and then answers its sender. For the battle call pLine,
// pPlayer and pRemove are not looked at, as there is just the one line, and any code but NoAnswer
// sends the same fight request.
void Invitations::RemoveInviteInfo(ChatMsgType pType, const InviteLineRef& pLine, const ChatPlayerRef& pPlayer,
                                   int32_t pAnswer, bool pRemove) {
    if (!KnownKind(pType)) {
        Log::warning("ChatWindow.RemoveInviteInfo - unknown behaviour for pChatMsgType={0} pParam={1}",
                     static_cast<int32_t>(pType), pLine ? "line" : "null");
        return;
    }
    if (std::vector<InviteLineRef>* lines = linesOf(pType)) {
        // A copy, not the reference: StoreInviteInfo passes an element of the very list that is
        // erased from below, and the sender is read after that erase.
        InviteLineRef line = pLine;
        // A line found by player takes precedence over pLine. With no match pLine stands, and if
        // that is null too the call ends without effect.
        if (pPlayer) {
            auto it = std::find_if(lines->begin(), lines->end(), [&](const InviteLineRef& l) {
                ChatMessageRef m = l->Message();
                return m && m->LinkedPlayer == pPlayer;
            });
            if (it != lines->end()) line = *it;
        }
        if (!line) return;
        line->Close();
        if (pRemove) lines->erase(std::remove(lines->begin(), lines->end(), line), lines->end());
        if (pAnswer != NoAnswer) sendAnswer(pType, SenderOf(line), pAnswer != Refuse, true);
        return;
    }
    if (pType == ChatMsgType::BattleReadyRequest) {
        if (!battleReadyLine) return;
        // The field is emptied before Close, so code that runs while the line closes already finds
        // no battle call open.
        InviteLineRef line = std::move(battleReadyLine);
        battleReadyLine.reset();
        line->Close();
        if (pAnswer != NoAnswer) ClientManager::SendFightRequest(-1, 0, 0);
        return;
    }
    // An own invitation: the line parameter does not apply.
    Log::warning("ChatWindow.RemoveInviteInfo - unknown behaviour for pChatMsgType={0} pParam={1}",
                 static_cast<int32_t>(pType), "line");
}

void Invitations::RemoveInviteInfo(ChatMsgType pType, int64_t pPlayerId) {
    if (std::map<int64_t, float>* own = ownOf(pType)) {
        own->erase(pPlayerId);
        return;
    }
    Log::warning("ChatWindow.RemoveInviteInfo - unknown behaviour for pChatMsgType={0} pParam={1}",
                 static_cast<int32_t>(pType), pPlayerId);
}

// With pDisableButtons the listed lines are closed and refused, while the battle line is closed
// but sends no fight request. Without it they are only forgotten. Own invitations are cleared
// either way.
void Invitations::RemoveAllInviteInfo(ChatMsgType pType, bool pDisableButtons) {
    if (!KnownKind(pType)) {
        Log::warning("ChatWindow.RemoveAllInviteInfo - unknown behaviour for pChatMsgType={0} pDisableButtons={1}",
                     static_cast<int32_t>(pType), pDisableButtons ? "True" : "False");
        return;
    }
    if (std::vector<InviteLineRef>* lines = linesOf(pType)) {
        if (pDisableButtons) {
            // Walks a copy, so a change to the list while a line closes or an answer goes out
            // cannot invalidate the loop.
            const std::vector<InviteLineRef> open = *lines;
            for (const InviteLineRef& l : open) RemoveInviteInfo(pType, l, nullptr, Refuse, false);
        }
        lines->clear();
    } else if (pType == ChatMsgType::BattleReadyRequest) {
        if (battleReadyLine && pDisableButtons) battleReadyLine->Close();
        battleReadyLine.reset();
    } else if (std::map<int64_t, float>* own = ownOf(pType)) {
        own->clear();
    }
}

// For a battle call the id is not looked at. A received party or friendship request logs the
// warning and gives false even with a line open.
bool Invitations::InviteInfoContains(ChatMsgType pType, int64_t pPlayerId) {
    if (std::map<int64_t, float>* own = ownOf(pType)) return own->count(pPlayerId) != 0;
    if (pType == ChatMsgType::BattleReadyRequest) return battleReadyLine != nullptr;
    Log::warning("ChatWindow.InviteInfoContains - unknown behaviour for pChatMsgType={0} pParam={1}",
                 static_cast<int32_t>(pType), pPlayerId);
    return false;
}

// An expiry of 135 is still waiting when the clock reads 135 and goes at the first check after
// that. If several have passed, the lowest player id goes first and the others wait for later
// calls. A friendship request is dropped without a message.
void Invitations::checkSendRequestsTimeout(ChatMsgType pType) {
    std::map<int64_t, float>* own = ownOf(pType);
    if (!own || own->empty()) return;
    const float now = Now();
    auto it = std::find_if(own->begin(), own->end(), [&](const auto& e) { return e.second >= 0.f && e.second < now; });
    if (it == own->end()) return;
    const int64_t id = it->first;
    own->erase(it);
    if (pType != ChatMsgType::SendPartyRequest) return;
    // The rejection is not announced when the invited player is in the party by now, or while a
    // battle is being prepared.
    if (PrepareForBattleInfo::current.IsBattlePrepare() || FriendsPartyPanel::IsInParty(id)) return;
    ChatPlayerRef player = ChatWindow::GetChatPlayer(id, "");
    ChatWindow::AddMessage(ChatRoomType::Party, ChatSenderType::NotificationBad, player,
                           Log::Format(Helper::Localize("PlayerRejectPartyInvite"), {player->PlayerName()}), false);
}

void Invitations::Tick() {
    checkSendRequestsTimeout(ChatMsgType::SendFriendshipRequest);
    checkSendRequestsTimeout(ChatMsgType::SendPartyRequest);
}

// Passing no line makes RemoveInviteInfo search by player, so nothing is sent for a kind in which
// he has no open invitation.
void Invitations::OnPlayerIgnored(const ChatPlayerRef& pPlayer) {
    if (ChatPlayer::IsNullOrEmpty(pPlayer)) return;
    RemoveInviteInfo(ChatMsgType::FriendshipRequest, nullptr, pPlayer, Refuse, true);
    RemoveInviteInfo(ChatMsgType::PartyRequest, nullptr, pPlayer, Refuse, true);
}

void Invitations::OnStartInit() {
    partyLines.clear();
    friendshipLines.clear();
    battleReadyLine.reset();
    ownParty.clear();
    ownFriendship.clear();
}

size_t Invitations::OpenLines(ChatMsgType pType) {
    if (std::vector<InviteLineRef>* lines = linesOf(pType)) return lines->size();
    if (pType == ChatMsgType::BattleReadyRequest) return battleReadyLine ? 1 : 0;
    return 0;
}
