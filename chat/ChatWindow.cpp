/*
 * Routes chat lines into four room histories and keeps the records of chat players that those
 * lines refer to. One shared record can be registered under nicks, player ids and display names at
 * once, so a change made through one lookup shows through the others and in messages already
 * stored. Chat events arrive through addChatPlayer, which trusts a nick's claimed id only after
 * comparing it with the bound records, while AddChatPlayer and InitChatPlayersList do the binding.
 * Typed text passes the addressing rules in Submit, is posted locally through addMessage and then
 * goes to the chat link. OnStartInit resets the session, after which InitChat has to create a link
 * again and InitChatPlayersList has to set the self player.
 */
#include "chat/ChatWindow.h"

#include <algorithm>
#include <unordered_set>

#include "chat/ChatSettingsWindow.h"
#include "chat/IrcController.h"
#include "core/ClientEvents.h"
#include "core/ConfirmWindow.h"
#include "core/Helper.h"
#include "core/GameMode.h"
#include "core/GlobalSettings.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/SettingsWindow.h"
#include "engine/irc/IrcMessage.h"
#include "engine/ui/Markup.h"
#include "net/MainPlayer.h"

size_t ChatWindow::registryCap = 4096;
// Zero leaves the decision to registryCap alone. When a pass ends with, say, 4800 nicks still
// registered, this becomes 4800 + 1200 = 6000, and the next pass runs only once the count exceeds
// 6000.
size_t ChatWindow::nextEvictionAt = 0;
ChatWindow::LobbyView ChatWindow::lobbyView;
// Null until InitChat runs and again after OnStartInit, so callers test it before each use.
std::unique_ptr<IrcController> ChatWindow::chatController;
// The queues stand in the order of ChatRoomType's values, because addMessage uses the room's
// number as the index.
std::array<FifoQueue<ChatMessageRef>, 4> ChatWindow::chatHistory{
    FifoQueue<ChatMessageRef>(historySlots[0]), FifoQueue<ChatMessageRef>(historySlots[1]),
    FifoQueue<ChatMessageRef>(historySlots[2]), FifoQueue<ChatMessageRef>(historySlots[3])};
// A record may have two nick keys here: the nick built from its name and guid, and the fallback
// nick it is currently using.
std::unordered_map<std::string, ChatPlayerRef> ChatWindow::chatPlayers(registryPresize);
std::unordered_map<int64_t, ChatPlayerRef> ChatWindow::chatGuid2Players(registryPresize);
std::unordered_map<std::string, std::vector<ChatPlayerRef>> ChatWindow::chatName2Players(registryPresize);
ChatPlayerRef ChatWindow::selfChatPlayer;
std::string ChatWindow::selfPlayerNameMask;
// One bit per room, at the position of the room's number.
uint32_t ChatWindow::blinkingFlags = 0;
bool ChatWindow::isShown = true;
bool ChatWindow::maximizeChatWindow = false;
int ChatWindow::curTabIndex = 0;

namespace {

bool inLobby() { return SceneManager::gameMode == GameMode::Lobby; }

// The name part a bound player's nick has: his nick-safe name as cut to fit his guid.
std::string nickNamePart(const ChatPlayer& player, int64_t guid) {
    // The name is taken from the finished nick because NickFor may shorten it to make room for the
    // guid; comparing the full name would then miss the player's own nick. The cut is at the last
    // separator.
    const std::string nick = IrcController::NickFor(player.Name(), guid);
    return nick.substr(0, nick.rfind(ChatPlayer::chatNameSeparator));
}

// The display name a realname carries: the text before its first '|' (all of it when there is
// no bar or the bar comes first), made safe to show.
std::string realnameDisplay(const std::string& realname) {
    // "Bob|x" has its bar at 3 and gives "Bob"; "|x" has it at 0 and is kept whole, so that the
    // bar never leaves an empty name.
    const size_t bar = realname.find(ChatPlayer::chatNameSeparator);
    const std::string part = bar == std::string::npos || bar == 0 ? realname : realname.substr(0, bar);
    return engine::irc::CleanText(part);
}

// Only the bytes A to Z change, independent of the locale. UTF-8 sequences pass through untouched,
// so letters beyond ASCII still compare by case.
std::string foldAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Whether a realname's display name would pass its record off as someone it is not: a player
// the game server or the own identity stands behind, or one of the special senders.
bool impersonates(const std::string& displayName, const ChatPlayerRef& player) {
    // Folded once here and compared with folded candidates below, so "sUpPoRt" is caught as well
    // as "SUPPORT".
    const std::string folded = foldAscii(displayName);
    for (ChatSenderType special : {ChatSenderType::Announcement, ChatSenderType::Server, ChatSenderType::Support,
                                   ChatSenderType::Administrator}) {
        // A temporary record of the special type supplies the name to compare, so the check
        // follows whatever name such a record shows.
        ChatPlayer label;
        label.PlayerType(special);
        if (foldAscii(label.PlayerName()) == folded) return true;
    }
    for (const char* nick : {"SERVER", "SUPPORT", "Announcement", "Admin", "Administrator"}) {
        if (foldAscii(nick) == folded) return true;
    }
    // Both the display name and the nick's name are compared, since a player may be known to
    // others by either. The record being named is skipped: it cannot impersonate itself.
    for (const auto& [guid, bound] : ChatWindow::chatGuid2Players) {
        if (bound == player) continue;
        if (foldAscii(bound->StoredPlayerName()) == folded || foldAscii(bound->Name()) == folded) return true;
    }
    return false;
}

}  // namespace

// ---- chat link ----

void ChatWindow::InitChat(const std::string& pPlayerName, bool pReconnect) {
    // Without pReconnect a second call keeps the running link. With it, the new controller is
    // constructed before the assignment destroys the old one, so both exist for a moment.
    if (chatController && !pReconnect) return;
    chatController = std::make_unique<IrcController>(pPlayerName);
}

void ChatWindow::InstallHooks() {
    MainPlayer::startChat = [](const std::string& name) {
        if (!IsInited()) InitChat(name, false);
    };
    // Connected once however often this runs.
    static bool connected = false;
    if (!connected) {
        connected = true;
        ClientEvents::chatTick.Connect(&ChatWindow::UpdateChat);
        // The handlers look at chatController on each event rather than capturing it, because
        // OnStartInit destroys the controller and InitChat replaces it while the connections stay.
        ClientEvents::chatStop.Connect([](const std::string& reason) {
            if (chatController) chatController->StopIRC(reason);
        });
        ClientEvents::battleLeft.Connect([] {
            if (chatController) chatController->LeaveBattleChannel();
        });
    }
    // A plain assignment, so it needs no guard against running twice.
    SettingsWindow::switchChatChannel = [] {
        if (chatController) chatController->SwitchChannel();
    };
}

bool ChatWindow::IsInited() { return chatController != nullptr; }

bool ChatWindow::IsConnected() { return chatController && chatController->IsConnected(); }

void ChatWindow::UpdateChat() {
    if (chatController) chatController->Update();
}

void ChatWindow::OnJoinParty() {
    if (!chatController) return;
    // The hook may not be installed; the party id is then passed as 0, the value Submit also reads
    // as having no party.
    const auto& partyId = IrcController::neighbours.partyId;
    chatController->JoinPartyChannel(partyId ? partyId() : 0);
}

void ChatWindow::OnLeaveParty() {
    if (chatController) chatController->LeavePartyChannel();
}

void ChatWindow::OnStartInit() {
    isShown = GlobalSettings::GetBool("ShowChatWindow", true);
    maximizeChatWindow = false;
    curTabIndex = static_cast<int>(ChatRoomType::Common);
    blinkingFlags = 0;
    selfChatPlayer = nullptr;
    selfPlayerNameMask.clear();
    // The link is told to stop, with its reason, while the controller still exists; the reset then
    // makes IsInited false, so that startChat can create a new one.
    if (chatController) {
        chatController->StopIRC("Reconnect");
        chatController.reset();
    }
    // The Common history and the player registries are kept across the reset; only these three
    // rooms start empty.
    chatHistory[static_cast<size_t>(ChatRoomType::Party)].Clear();
    chatHistory[static_cast<size_t>(ChatRoomType::Private)].Clear();
    chatHistory[static_cast<size_t>(ChatRoomType::Notifications)].Clear();
}

// ---- players ----

void ChatWindow::InitChatPlayersList(const std::string& pSelfPlayerName) {
    ChatSettingsWindow::LoadIgnoredPlayesrList();
    // Presence from an earlier session no longer counts. Records come back online as chat events
    // name them again.
    for (auto& [nick, player] : chatPlayers) player->Online(false);
    const int64_t guid = MainPlayer::Guid();
    const std::string displayName = engine::irc::CleanText(pSelfPlayerName);
    // The nick is built from the preprocessed name, while the cleaned name is kept apart as the
    // display name set below.
    const std::string nick = IrcController::NickFor(IrcController::PreprocessName(displayName), guid);
    // The own identity binds its guid; no chat event rebinds it.
    ChatPlayerRef self;
    // An existing record under this nick is reused, so that messages and lists already holding it
    // refer to the self player.
    if (auto it = chatPlayers.find(nick); it != chatPlayers.end()) self = it->second;
    else self = std::make_shared<ChatPlayer>(nick, true);
    // Parse comes first, and type, guid and display name are set after it, so that nothing derived
    // from the nick replaces them.
    self->Parse(nick);
    self->PlayerType(ChatSenderType::Player);
    self->Bind(guid > 0 ? guid : ChatPlayer::unknownPlayerGuid);
    self->Online(true);
    self->PlayerName(displayName);
    chatPlayers[nick] = self;
    // Without a valid id the self player is reachable by nick and name only, and the guid registry
    // gets no entry for it.
    if (guid > 0) chatGuid2Players[guid] = self;
    SetChatPlayerByName(self->PlayerName(), self, false);
    selfChatPlayer = self;
}

void ChatWindow::OnPlayerStatusChanged(bool pOnline, const std::string& pChatNick, const std::string& pRealname) {
    // An offline status for a nick not seen before also creates a record, since addChatPlayer
    // registers whatever it does not find.
    addChatPlayer(pChatNick, pOnline, pRealname);
}

ChatPlayerRef ChatWindow::GetChatPlayer(const std::string& pChatNick, bool pCreate, bool pOnline) {
    // pOnline matters only when a record is created; one that is found keeps its present status.
    if (auto it = chatPlayers.find(pChatNick); it != chatPlayers.end()) return it->second;
    if (pCreate) return addChatPlayer(pChatNick, pOnline, "");
    return ChatPlayer::EmptyPlayer();
}

ChatPlayerRef ChatWindow::GetChatPlayer(int64_t pPlayerId, const std::string& pPlayerName) {
    // A bound record wins over the name passed in, which does not update it. Otherwise the call
    // binds the id through AddChatPlayer, so the name and id must come from the game server and
    // not from a chat nick.
    if (auto it = chatGuid2Players.find(pPlayerId); it != chatGuid2Players.end()) return it->second;
    if (pPlayerName.empty()) return ChatPlayer::EmptyPlayer();
    return AddChatPlayer(pPlayerName, pPlayerId);
}

ChatPlayerRef ChatWindow::addChatPlayer(const std::string& pChatNick, bool pOnline, const std::string& pRealname) {
    ChatPlayerRef player;
    bool renamed = false;
    if (auto it = chatPlayers.find(pChatNick); it != chatPlayers.end()) {
        player = it->second;
        player->Online(pOnline);
        // A bound player seen again under the very nick the game server's record gives him
        // leaves the fallback he had: that fallback names nobody from now on.
        if (player->Guid() > 0 && player != selfChatPlayer && player->ChatNick() != pChatNick &&
            IrcController::NickFor(player->Name(), player->Guid()) == pChatNick) {
            // The old key is read from the record itself, so it has to be erased before Parse
            // gives the record its new nick. The display name is likewise saved before Parse and
            // put back after it.
            chatPlayers.erase(player->ChatNick());
            const std::string displayName = player->StoredPlayerName();
            player->Parse(pChatNick);
            player->PlayerType(ChatSenderType::Player);
            player->PlayerName(displayName);
        }
    } else {
        ChatPlayerRef seen = std::make_shared<ChatPlayer>(pChatNick, pOnline);
        // A nick alone never makes a special sender; the link decides that from the sender.
        seen->PlayerType(ChatSenderType::Player);
        // Read before seen can be swapped for the ignore entry, which has no guid and would lose
        // the claim.
        const int64_t claimed = seen->Guid();
        // An ignore entry without guid waits unregistered for its nick: this is it.
        if (ChatPlayerRef ignored = ChatSettingsWindow::IgnoredWithoutGuid(pChatNick)) {
            seen = ignored;
            seen->Online(pOnline);
        }
        player = seen;
        if (claimed != ChatPlayer::unknownPlayerGuid) {
            // Suppose guid 7 is bound to Bob. A new nick claiming 7 with the name part "Eve" gets
            // an unverified record. One with the name part "Bob" becomes Bob's record if he is
            // offline, but is unverified while he is online under another nick. A claim on the
            // self player's guid is unverified whatever its name part.
            auto bound = chatGuid2Players.find(claimed);
            const bool isSelf = bound != chatGuid2Players.end() && bound->second == selfChatPlayer;
            // While the bound player is online under his own nick, another nick with his name
            // part is someone else taking the fallback.
            const bool presentElsewhere = bound != chatGuid2Players.end() &&
                                          bound->second->CheckFlag(ChatPlayerFlags::Online) &&
                                          bound->second->ChatNick() != pChatNick;
            if (bound != chatGuid2Players.end() && !isSelf && !presentElsewhere &&
                nickNamePart(*bound->second, claimed) == seen->Name()) {
                // The bound player under another nick (a fallback "_"): he keeps his record.
                player = bound->second;
                // His previous fallback, if any, names nobody now; his own nick stays his.
                if (player->ChatNick() != IrcController::NickFor(player->Name(), player->Guid())) {
                    // Keeping the key of his own nick lets a later event under that nick find this
                    // same record and take the branch above that drops the fallback.
                    chatPlayers.erase(player->ChatNick());
                }
                const std::string displayName = player->StoredPlayerName();
                player->Parse(pChatNick);
                player->PlayerType(ChatSenderType::Player);
                player->PlayerName(displayName);
                player->Online(pOnline);
                renamed = true;
            } else {
                // The claimed guid is remembered apart from the real one, so that AddChatPlayer
                // can adopt this record if the game server later confirms the claim.
                seen->MarkUnverified(claimed);
                // Shown by its whole nick, never as the player whose name part it borrows.
                seen->PlayerName(pChatNick);
            }
        }
        chatPlayers[pChatNick] = player;
        SetChatPlayerByName(player->PlayerName(), player, false);
    }
    // A realname names only a record no game-server record or own identity stands behind, and
    // never as a bound player or a special sender.
    if (!pRealname.empty() && player->Guid() == ChatPlayer::unknownPlayerGuid) {
        // Names from a realname are a courtesy for records without a guid. A refused or empty one
        // leaves the name the record already has.
        const std::string displayName = realnameDisplay(pRealname);
        if (!displayName.empty() && !impersonates(displayName, player)) {
            player->PlayerName(displayName);
            // This adds an entry under the new name; the one under the earlier name stays, so
            // either finds the record.
            SetChatPlayerByName(player->PlayerName(), player, false);
        }
    }
    // Announced only now, when the registries already lead to the record under its new nick, so a
    // listener can look it up.
    if (renamed && IrcController::neighbours.playerChangeName) {
        IrcController::neighbours.playerChangeName(player->Guid(), player->PlayerName());
    }
    // The local reference protects the record just handled: with one nick entry and one name entry
    // the registries hold it twice while its use count is three, so the pass does not take it for
    // unreferenced.
    if (chatPlayers.size() > std::max(registryCap, nextEvictionAt)) evictUnreferenced();
    return player;
}

ChatPlayerRef ChatWindow::AddChatPlayer(const std::string& pPlayerName, int64_t pPlayerId) {
    // Ids of zero or below name nobody and must not be bound, or unrelated players would share one
    // record.
    if (pPlayerId <= 0) return ChatPlayer::EmptyPlayer();
    const std::string displayName = engine::irc::CleanText(pPlayerName);
    ChatPlayerRef player;
    if (auto it = chatGuid2Players.find(pPlayerId); it != chatGuid2Players.end()) {
        player = it->second;
        // A known player keeps his record and nick here; only the display name follows the game
        // server.
        player->PlayerName(displayName);
    } else {
        player = std::make_shared<ChatPlayer>(displayName, pPlayerId);
        // A record seen in chat under this very nick, waiting for its claim to be backed, is
        // this player: holders of it see him from now on.
        if (auto seen = chatPlayers.find(player->ChatNick()); seen != chatPlayers.end() && seen->second->Unverified() &&
                                                              seen->second->ClaimedGuid() == pPlayerId) {
            ChatPlayerRef adopted = seen->second;
            // The assignment below overwrites the whole record in place, which is how existing
            // holders come to see the bound player. Presence and the ignore mark were learned in
            // chat, so they are saved first and restored afterwards.
            const bool online = adopted->CheckFlag(ChatPlayerFlags::Online);
            const bool ignored = adopted->Ignored();
            *adopted = *player;
            adopted->Online(online);
            adopted->Ignored(ignored);
            player = adopted;
        }
        chatGuid2Players[pPlayerId] = player;
        chatPlayers[player->ChatNick()] = player;
    }
    // Records without a guid that a realname gave this name go back to their nick's name, so
    // that the name resolves to the player the game server names.
    if (auto named = chatName2Players.find(player->StoredPlayerName()); named != chatName2Players.end()) {
        // Collected first, because the second loop erases from the list walked here and can insert
        // new names, which may rehash the map and invalidate the iterator.
        std::vector<ChatPlayerRef> lenders;
        for (const ChatPlayerRef& p : named->second) {
            // A record whose nick itself has this name is left alone, as it has no other name to
            // go back to. One with the nick name "x9" that a realname shows as "Bob" becomes "x9"
            // again when the server names Bob.
            if (p != player && p->Guid() == ChatPlayer::unknownPlayerGuid && p->StoredPlayerName() != p->Name()) {
                lenders.push_back(p);
            }
        }
        for (const ChatPlayerRef& p : lenders) {
            std::erase(chatName2Players[player->StoredPlayerName()], p);
            p->PlayerName(p->Name());
            SetChatPlayerByName(p->PlayerName(), p, false);
        }
    }
    SetChatPlayerByName(player->PlayerName(), player, false);
    return player;
}

ChatPlayerRef ChatWindow::AddIgnoredChatPlayer(const std::string& pChatInfo) {
    ChatPlayerRef entry = std::make_shared<ChatPlayer>();
    entry->ParseIgnore(pChatInfo, true);
    ChatPlayerRef player = entry;
    // The nick is tried first, then the guid, so that an entry for a known player marks his
    // existing record. An entry with neither match nor guid enters no registry: the caller has to
    // keep the returned record for the mark to last.
    if (auto it = chatPlayers.find(entry->ChatNick()); it != chatPlayers.end()) {
        player = it->second;
    } else if (entry->Guid() != ChatPlayer::unknownPlayerGuid) {
        if (auto bound = chatGuid2Players.find(entry->Guid()); bound != chatGuid2Players.end()) {
            player = bound->second;
        } else {
            chatGuid2Players[entry->Guid()] = entry;
            chatPlayers[entry->ChatNick()] = entry;
            SetChatPlayerByName(entry->PlayerName(), entry, false);
        }
    }
    player->Ignored(true);
    return player;
}

ChatPlayerRef ChatWindow::GetChatPlayerByName(const std::string& pPlayerName) {
    if (pPlayerName.empty()) return ChatPlayer::EmptyPlayer();
    // The match is exact, case included. When several records share the name, the first in the
    // list is taken.
    auto it = chatName2Players.find(pPlayerName);
    if (it == chatName2Players.end() || it->second.empty()) return ChatPlayer::EmptyPlayer();
    return it->second.front();
}

void ChatWindow::SetChatPlayerByName(const std::string& pPlayerName, const ChatPlayerRef& pPlayer, bool pSetFirst) {
    // Placeholders stay out of the lists, so a non-empty list yields a real record.
    if (ChatPlayer::IsNullOrEmpty(pPlayer)) return;
    std::vector<ChatPlayerRef>& players = chatName2Players[pPlayerName];
    auto found = std::find(players.begin(), players.end(), pPlayer);
    if (found == players.end()) {
        if (pSetFirst) players.insert(players.begin(), pPlayer);
        else players.push_back(pPlayer);
    } else if (pSetFirst) {
        // The record trades places with the first instead of shifting the rest: C moved to the
        // front of A, B, C gives C, B, A.
        std::iter_swap(players.begin(), found);
    }
}

std::string ChatWindow::getAddresseeName(const std::string& pMessage) {
    if (pMessage.empty() || pMessage[0] != '\'') return std::string();
    // In "'Bob' hi" the closing quote is at 4, so three characters from 1 give "Bob". For "''" it
    // is at 1, below 2, and the result is empty, as it is when no closing quote follows.
    const size_t next = pMessage.find('\'', 1);
    if (next == std::string::npos || next < 2) return std::string();
    return pMessage.substr(1, next - 1);
}

void ChatWindow::evictUnreferenced() {
    // How often each record is held by the registries themselves.
    std::unordered_map<const ChatPlayer*, long> held;
    // The loops go by reference because a copied pointer would raise the use count and make the
    // record look held from outside.
    for (const auto& [nick, p] : chatPlayers) ++held[p.get()];
    for (const auto& [guid, p] : chatGuid2Players) ++held[p.get()];
    for (const auto& [name, list] : chatName2Players) {
        for (const ChatPlayerRef& p : list) ++held[p.get()];
    }
    // Every offline record goes, then online ones down to three quarters of the cap (a flood of
    // senders must not grow the registries; the margin keeps passes rare), never one that a
    // message, the ignore list, the own identity or anyone else holds.
    const size_t target = registryCap - registryCap / 4;
    // Gathered before anything is erased, since erasing during the walk would disturb both the
    // iteration and the counts in held.
    std::unordered_set<const ChatPlayer*> evict;
    size_t remaining = chatPlayers.size();
    // Offline records come first, without regard to the target. Online ones follow only while more
    // than the target remain: 4096 - 1024 = 3072 for the default cap.
    for (bool online : {false, true}) {
        for (const auto& [nick, p] : chatPlayers) {
            if (online && remaining <= target) break;
            if (p == selfChatPlayer || p->Ignored() || p->CheckFlag(ChatPlayerFlags::Online) != online) continue;
            // Equal counts mean that no reference exists outside the registries. A record with two
            // nick keys is inserted, and so counted down, only once.
            if (p.use_count() == held[p.get()] && evict.insert(p.get()).second) --remaining;
        }
    }
    if (!evict.empty()) {
        // A record dies with its last registry entry, so from here on the collected addresses are
        // only compared, not dereferenced. All three registries must be swept, or a name or id
        // would still lead to a player whose nick is gone.
        std::erase_if(chatPlayers, [&](const auto& e) { return evict.count(e.second.get()) > 0; });
        std::erase_if(chatGuid2Players, [&](const auto& e) { return evict.count(e.second.get()) > 0; });
        for (auto it = chatName2Players.begin(); it != chatName2Players.end();) {
            std::erase_if(it->second, [&](const ChatPlayerRef& p) { return evict.count(p.get()) > 0; });
            it = it->second.empty() ? chatName2Players.erase(it) : std::next(it);
        }
    }
    // Only held records can keep the registries over the cap; then the next pass waits for a
    // quarter more, so that passes stay rare however many are held.
    nextEvictionAt = chatPlayers.size() > registryCap ? chatPlayers.size() + chatPlayers.size() / 4 : 0;
}

// ---- messages ----

void ChatWindow::AddMessage(ChatRoomType pRoom, ChatSenderType pSenderType, const ChatPlayerRef& pSender,
                            const std::string& pMessage, bool pPrintSenderName) {
    addMessage(pRoom, std::make_shared<ChatMessage>(pSenderType, pSender, pMessage, pPrintSenderName));
}

void ChatWindow::AddMessage(ChatRoomType pRoom, ChatSenderType pSenderType, ChatMsgType pMsgType,
                            const ChatPlayerRef& pSender, const std::string& pMessage, std::any pParam,
                            bool pPrintSenderName) {
    addMessage(pRoom, std::make_shared<ChatMessage>(pSenderType, pSender, pMessage, pMsgType, std::move(pParam),
                                                    pPrintSenderName));
}

void ChatWindow::OnMessage(ChatRoomType pRoom, const ChatMessageRef& pMessage) { addMessage(pRoom, pMessage); }

void ChatWindow::PostServerNotice(const std::string& pText) {
    // Two separate messages without a sender, so the ignore check does not apply. Only the Common
    // one marks its room unread.
    AddMessage(ChatRoomType::Common, ChatSenderType::Server, nullptr, pText, true);
    AddMessage(ChatRoomType::Notifications, ChatSenderType::Server, nullptr, pText, true);
}

void ChatWindow::addMessage(ChatRoomType pRoom, const ChatMessageRef& pMessage) {
    const auto room = static_cast<size_t>(pRoom);
    // A negative room turns into a huge unsigned number, so one comparison refuses both ends of
    // the range, Max included.
    if (room >= chatHistory.size() || !pMessage || pMessage->Message.empty()) return;
    const ChatPlayerRef& sender = pMessage->SenderPlayer;
    // Good and bad notices in the party room are shown even when they concern an ignored player.
    const bool partyNotice = pRoom == ChatRoomType::Party && (pMessage->SenderType == ChatSenderType::NotificationGood ||
                                                              pMessage->SenderType == ChatSenderType::NotificationBad);
    if (!ChatPlayer::IsNullOrEmpty(sender) && sender->Ignored() && !partyNotice) return;
    FifoQueue<ChatMessageRef>& history = chatHistory[room];
    // At 401 entries one is dropped and the new one brings it back to 401, where the Common
    // history settles. The other rooms rely on the ring's own size.
    if (pRoom == ChatRoomType::Common && history.Size() > commonHistoryLimit) history.Pop();
    history.Push(pMessage);
    // Outside the lobby the message is only stored, and the history is where it can be read later.
    if (inLobby() && lobbyView.printMessage) lobbyView.printMessage(pRoom, pMessage);
    if (pRoom != ChatRoomType::Notifications && pMessage->SenderType != ChatSenderType::Announcement) {
        // Private is room 2, so its mark is 1 << 2 = 4. The bit is set outside the lobby too; only
        // the refresh of the view waits.
        blinkingFlags |= 1u << room;
        if (inLobby() && lobbyView.updateBlinking) lobbyView.updateBlinking();
    }
}

// ---- sending ----

namespace {

std::string trimmed(const std::string& s) {
    // Text of nothing but blanks has no first character to keep and comes back empty, which Submit
    // reports as Nothing.
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

}  // namespace

ChatWindow::SubmitResult ChatWindow::Submit(ChatRoomType pTab, const std::string& pInput) {
    const std::string message = trimmed(pInput);
    if (message.empty()) return SubmitResult::Nothing;
    const std::string addressee = getAddresseeName(message);
    // This refusal also guarantees that linked is set by the time the Private case below
    // dereferences it.
    if (pTab == ChatRoomType::Private && addressee.empty()) return SubmitResult::NoAddressee;
    if (pTab == ChatRoomType::Party) {
        const auto& partyId = IrcController::neighbours.partyId;
        if (!partyId || partyId() == 0) return SubmitResult::NoParty;
    }
    ChatPlayerRef linked;
    if (!addressee.empty()) {
        // Without text after the name there is nothing to send, and this is decided before the
        // addressee is looked up.
        if (message == "'" + addressee + "'") return SubmitResult::OnlyAddressee;
        linked = GetChatPlayerByName(addressee);
        if (ChatPlayer::IsNullOrEmpty(linked)) return SubmitResult::WrongAddressee;
        // The addressee rules hold in whichever tab the text begins with a quoted name, not just
        // in Private.
        if (!linked->Online()) return SubmitResult::AddresseeOffline;
    }
    // Posted after all the refusals, so a refused text leaves no line behind. It is posted before
    // sending and also without a link, so Sent does not mean that the text was delivered.
    addMessage(pTab, std::make_shared<ChatMessage>(ChatSenderType::SelfPlayer, selfChatPlayer, message, true, linked));
    if (chatController) {
        switch (pTab) {
            case ChatRoomType::Private: chatController->SendMessage(linked->ChatNick(), message); break;
            case ChatRoomType::Party: chatController->SendPartyMessage(message); break;
            case ChatRoomType::Common: chatController->SendMessage(message); break;
            // Text from the Notifications tab is only posted locally.
            default: break;
        }
    }
    return SubmitResult::Sent;
}

void ChatWindow::ShowSubmitRefusal(SubmitResult pResult, const std::string& pInput) {
    const char* key = nullptr;
    switch (pResult) {
        case SubmitResult::NoAddressee: key = "ChatPrivat_NoAddresseeNick"; break;
        case SubmitResult::NoParty: key = "ChatPrivat_NoParty"; break;
        case SubmitResult::WrongAddressee: key = "ChatPrivat_WrongAddresseeNick"; break;
        case SubmitResult::AddresseeOffline: {
            // The name is the player's own typing: escaped, so it shows as typed.
            std::string text = Helper::Localize("ChatPrivat_AddresseeNickOffline");
            // Trimmed again as in Submit, so the same name is found. The colour tags are added
            // outside the escaped part, so they take effect while brackets in the name do not.
            const std::string name =
                "[affa00]'" + engine::ui::EscapeMarkup(getAddresseeName(trimmed(pInput))) + "'[-]";
            // Replaces the three characters of the first placeholder; a text without one is shown
            // unchanged.
            if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, name);
            ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, Helper::Localize("Chat"), text, nullptr,
                                             WindowShowFlags::None, 11);
            return;
        }
        // Returning here for the remaining results means that key is set whenever the last call is
        // reached.
        default: return;
    }
    ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "Chat", key, nullptr);
}
