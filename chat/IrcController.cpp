/*
 * Keeps the chat's IRC connection on a thread of its own and turns what it receives into chat
 * messages on the main thread. The thread alternates between connecting and listening; client
 * events become records in a bounded hand-over, and Update takes them out and passes them to
 * ChatWindow. Joins and sends go the other way, straight to the client under the link lock, once
 * the logged-in flag is set. StopIRC ends the thread within bounded waits, and the shared Link
 * lets a thread that does not end in time run on without the controller.
 */
#include "chat/IrcController.h"

#include <condition_variable>
#include <mutex>

#include "chat/ChatWindow.h"
#include "chat/Transliteration.h"
#include "core/GameMode.h"
#include "core/GlobalSettings.h"
#include "core/HandOver.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "engine/irc/IrcClient.h"
#include "engine/system/Log.h"
#include "net/MainPlayer.h"

using engine::irc::Message;

// Copied into each Link when a controller is created, so a later change reaches the thread only
// with the next controller. StopIRC reads this one directly.
IrcController::Timing IrcController::timing;
// Callbacks into the party and battle code. Each is tested before use, and without the membership
// checks the party and battle lines are dropped.
IrcController::Neighbours IrcController::neighbours;

namespace {

bool isChannel(const std::string& target) {
    // An empty target is no channel; a target without one of these four prefixes is taken as a
    // nick.
    return !target.empty() && std::string_view("#!&+").find(target[0]) != std::string_view::npos;
}

// Line kinds the main thread acts on; the rest are not handed over.
bool usedRawLine(const Message& m) {
    const std::string& c = m.command;
    // Has to cover every command that onRawMessage handles; one added only there would never reach
    // the main thread.
    return c == "PRIVMSG" || c == "QUIT" || c == "TOPIC" || c == "332" || c == "333";
}

}  // namespace

// The state the link thread uses. The controller and its thread share it, so a thread that is
// let go on a stop keeps it alive for as long as it runs.
struct IrcController::Link {
    // The link lock: the IRC client, the pending records and the channel names.
    mutable std::recursive_timed_mutex lock;
    engine::irc::Client client;
    HandOver<ChatLinkEventRecord> handOver{128, 32, maxPendingRecords};
    // The channels asked for, not yet confirmed by the server; joinedOrEmpty makes that
    // distinction.
    std::string commonChannel, partyChannel, battleChannel;

    std::atomic<bool> stop{false};
    std::atomic<bool> loggedIn{false};
    std::atomic<ChatLinkState> state{ChatLinkState::Connecting};

    std::mutex wakeLock;
    std::condition_variable wake;
    // Set by the thread as its last step, so StopIRC can wait for the end with a time limit, which
    // a plain join does not offer.
    bool finished = false;  // under wakeLock
    std::string quitReason;  // under wakeLock

    // Fixed at creation.
    std::string serverText;
    // Empty for a missing or malformed setting, in which case run ends at once without connecting.
    std::optional<engine::irc::ServerAddress> address;
    std::vector<std::string> nicks;
    std::string realname;
    std::string user;
    Timing timing;

    explicit Link(const Timing& t)
        : client(engine::irc::ClientOptions{t.connectTimeoutMs, t.lineIntervalMs, {}}), timing(t) {}

    void put(std::string kind, const Message* m = nullptr, std::string text = {}) {
        ChatLinkEventRecord r;
        r.kind = std::move(kind);
        // Copied, since the record is read on the main thread long after the client's event is
        // gone.
        if (m) r.message = *m;
        r.text = std::move(text);
        handOver.Put(std::move(r));
    }

    // On the link thread, inside Connect and Poll, with the link lock held.
    void onEvent(const engine::irc::Event& e) {
        using K = engine::irc::EventKind;
        switch (e.kind) {
            case K::Connected:
                // A new connection is in no channel yet: the joins after its welcome go out again.
                commonChannel.clear();
                partyChannel.clear();
                battleChannel.clear();
                put("irc_OnConnected");
                break;
            case K::ConnectionError:
                loggedIn = false;
                put("irc_OnConnectionError", nullptr, e.text);
                break;
            case K::Error: put("irc_OnError", &e.message); break;
            case K::Welcome:
                loggedIn = true;
                state = ChatLinkState::LoggedIn;
                // After the welcome: a server answers these only from a logged-in client.
                client.List();
                client.Join(COMMON_CHANNEL);
                // Remembered right away, so that SwitchChannel, called when the main thread
                // handles the registration, finds the channel in place and does not join it twice.
                commonChannel = COMMON_CHANNEL;
                put("irc_OnRegistered", &e.message);
                break;
            case K::NickRefused:
                // Set before the Quit: listenPhase reads it once the connection is gone, and it
                // makes the difference between ending the thread and trying again.
                state = ChatLinkState::Refused;
                put("irc_OnNickRefused", &e.message);
                client.Quit("", 200);
                break;
            case K::Names: put("irc_OnNames"); break;
            case K::Who: put("irc_OnWho", &e.message); break;
            case K::Raw:
                if (usedRawLine(e.message)) put("irc_OnRawMessage", &e.message);
                break;
        }
    }

    void moveRecords(int attempts) {
        // A main thread that stops draining leaves the records here, where the bound drops the
        // oldest, instead of growing its own queue without end.
        if (handOver.MainCount() >= maxPendingRecords) return;
        for (int i = 0; i < attempts; ++i) {
            // Only a time-out is tried again, so the call waits at most attempts times
            // handOverWaitMs. Records that were not moved stay for the next call.
            if (handOver.TryMove(std::chrono::milliseconds(timing.handOverWaitMs)) != HandOver<ChatLinkEventRecord>::MoveResult::TimedOut) return;
        }
    }

    bool waitForStop(int ms) {
        std::unique_lock guard(wakeLock);
        // A pause that a stop can cut short: true as soon as stop is set, false when the time has
        // run out.
        return wake.wait_for(guard, std::chrono::milliseconds(ms), [&] { return stop.load(); });
    }

    void run() {
        if (!address) {
            engine::log::Warning("IrcController.ircThread - no chat server, or a malformed one, in the setting '" +
                               std::string(ServerSetting) + "': '" + serverText + "'");
            return;
        }
        for (;;) {
            if (!connectPhase()) return;
            switch (listenPhase()) {
                // Only a stop still needs a farewell to the server; after a refusal the Quit has
                // already gone out.
                case Ended::Stopped: quit(); return;
                case Ended::Refused: return;
                case Ended::Lost: break;
            }
            // A lost connection is made again after the same pause as a failed attempt.
            engine::log::Warning("IrcController.ircThread - the chat connection was lost; the next attempt follows in " +
                                 std::to_string(timing.connectRetryMs / 1000) + " s");
            if (waitForStop(timing.connectRetryMs)) return;
            // Changed only after the pause, so State keeps answering Lost while the thread waits.
            state = ChatLinkState::Connecting;
        }
    }

    // Until connected and the log-in lines are queued (true), or stopped (false).
    bool connectPhase() {
        for (;;) {
            if (stop) return false;
            std::string error;
            bool ok = false;
            {
                std::lock_guard guard(lock);
                ok = client.Connect(*address, &error);
                if (ok) {
                    // Connecting alone is not enough: when the log-in lines cannot be formed, the
                    // attempt counts as failed and is repeated after the pause.
                    ok = client.Login(nicks, realname, 0, user);
                    if (!ok) error = "the log-in lines cannot be formed";
                }
                // Also done after a failure, so that the connection error reaches the main thread
                // before the pause.
                moveRecords(1);
            }
            if (ok) return true;
            // A stop during the attempt makes it fail as well; testing first keeps that out of the
            // error log.
            if (stop) return false;
            engine::log::Error("IrcController.ircThread - cannot connect to the chat server '" + serverText + "': " + error);
            if (waitForStop(timing.connectRetryMs)) return false;
        }
    }

    enum class Ended { Stopped, Lost, Refused };
    Ended listenPhase() {
        while (!stop) {
            {
                // Covers the polling but not the wait below, so that the main thread can get the
                // lock for its sends between two polls.
                std::lock_guard guard(lock);
                client.Poll();
                if (!client.IsConnected()) {
                    loggedIn = false;
                    // More attempts than usual, because the next chance to move records comes only
                    // with a new connection, or not at all after a refusal.
                    moveRecords(3);
                    if (state == ChatLinkState::Refused) {
                        engine::log::Warning("IrcController.ircThread - the chat server refused every nick offered");
                        return Ended::Refused;
                    }
                    state = ChatLinkState::Lost;
                    return Ended::Lost;
                }
                moveRecords(1);
            }
            client.WaitReadable(timing.pollSliceMs);
        }
        return Ended::Stopped;
    }

    void quit() {
        std::string reason;
        {
            // Held just for the copy and released before the link lock is taken, so the two are
            // not held together here.
            std::lock_guard guard(wakeLock);
            reason = quitReason;
        }
        std::unique_lock guard(lock, std::defer_lock);
        // If the lock stays busy beyond the limit, the farewell is dropped. The client gets half
        // of the limit: 500 ms of 1000, for example.
        if (guard.try_lock_until(std::chrono::system_clock::now() + std::chrono::milliseconds(timing.stopWaitMs))) {
            client.Quit(reason, timing.stopWaitMs / 2);
        }
    }
};

IrcController::IrcController(const std::string& pPlayerName) : link(std::make_shared<Link>(timing)) {
    link->serverText = GlobalSettings::GetString(ServerSetting, "");
    link->address = engine::irc::ParseServerAddress(link->serverText);
    // The previous controller is stopped before the player list is set up anew, so two links do
    // not run under one player.
    if (ChatWindow::chatController) ChatWindow::chatController->StopIRC("Reconnect");
    ChatWindow::InitChatPlayersList(pPlayerName);
    // Valid only after InitChatPlayersList above, which sets up the player's own record.
    const ChatPlayerRef& self = ChatWindow::selfChatPlayer;
    selfGuid = self->Guid();
    const std::string nick = self->ChatNick();
    // The fallbacks for a nick already in use: "Tank|42", then "Tank|42_" and "Tank|42__". NickFor
    // leaves room for the two extra characters.
    link->nicks = {nick, nick + "_", nick + "__"};
    link->realname = engine::irc::CleanText(self->PlayerName()) + ChatPlayer::chatNameSeparator;
    link->user = std::to_string(MainPlayer::Guid());
    // A raw pointer on purpose: the client belongs to the Link, so a shared pointer stored in its
    // handler would keep the Link alive forever.
    link->client.SetHandler([raw = link.get()](const engine::irc::Event& e) { raw->onEvent(e); });
    // Started last, because the thread reads the nicks, the address and the names above without a
    // lock. Its own shared pointer keeps the Link alive after a detach.
    ircThread = std::thread([shared = link] {
        // An exception that left the thread's function would end the whole program, so it is
        // logged here and the steps below still run.
        try {
            shared->run();
        } catch (const std::exception& e) {
            engine::log::Error(std::string("IrcController.ircThread exception '") + e.what() + "'");
        } catch (...) {
            engine::log::Error("IrcController.ircThread - unknown failure");
        }
        shared->loggedIn = false;
        ChatLinkState s = shared->state.load();
        // Lost and Refused are kept, so that State can still tell why the link ended.
        if (s != ChatLinkState::Lost && s != ChatLinkState::Refused) shared->state = ChatLinkState::Stopped;
        {
            std::lock_guard guard(shared->wakeLock);
            shared->finished = true;
        }
        shared->wake.notify_all();
    });
}

IrcController::~IrcController() {
    StopIRC("");
}

void IrcController::StopIRC(const std::string& message) {
    // Nothing to do once the thread has been joined or let go, so the destructor may follow an
    // earlier stop.
    if (!ircThread.joinable()) return;
    {
        std::lock_guard guard(link->wakeLock);
        link->quitReason = message;
        // Set under wakeLock, so that a thread about to wait either sees the flag or gets the
        // notification below.
        link->stop = true;
    }
    // Cleared at once, so sends and accessors return early instead of waiting for a lock the
    // thread may hold.
    link->loggedIn = false;
    link->wake.notify_all();
    auto finished = [&](int ms) {
        std::unique_lock guard(link->wakeLock);
        return link->wake.wait_for(guard, std::chrono::milliseconds(ms), [&] { return link->finished; });
    };
    // The first wait allows for an orderly Quit; with the second one the caller is held for about
    // twice stopWaitMs at most.
    if (!finished(timing.stopWaitMs)) {
        // Inside a connect or a blocked write: cut the socket and give it one more bound.
        link->client.Interrupt();
        if (!finished(timing.stopWaitMs)) {
            Log::error("IrcController.StopIRC - the link thread did not end in time; it is let go");
            ircThread.detach();
            link->state = ChatLinkState::Stopped;
            return;
        }
    }
    // The thread has already reported its end, so this returns almost at once.
    ircThread.join();
    // Replaces Lost or Refused as well: after a requested stop the state is Stopped whatever came
    // before.
    link->state = ChatLinkState::Stopped;
}

bool IrcController::IsConnected() const { return link->loggedIn.load(); }

ChatLinkState IrcController::State() const { return link->state.load(); }

// The accessors test the logged-in flag first, like the sends: during a connect attempt the
// link thread holds the lock for as long as the attempt takes.
std::string IrcController::joinedOrEmpty(const std::string& channel) const {
    if (!IsConnected()) return std::string();
    std::lock_guard guard(link->lock);
    // A channel that was asked for but not yet confirmed gives an empty name, which the senders
    // take as nowhere to send.
    return !channel.empty() && link->client.IsJoined(channel) ? channel : std::string();
}

std::string IrcController::CommonChannel() const {
    if (!IsConnected()) return std::string();
    // Needed although joinedOrEmpty locks too: the argument is a reference to a Link field, which
    // the thread may clear at any time. The same holds for the two accessors below.
    std::lock_guard guard(link->lock);
    return joinedOrEmpty(link->commonChannel);
}
std::string IrcController::PartyChannel() const {
    if (!IsConnected()) return std::string();
    std::lock_guard guard(link->lock);
    return joinedOrEmpty(link->partyChannel);
}
std::string IrcController::BattleChannel() const {
    if (!IsConnected()) return std::string();
    std::lock_guard guard(link->lock);
    return joinedOrEmpty(link->battleChannel);
}

// Needs no lock, since the nicks do not change after the thread has started.
const std::vector<std::string>& IrcController::LoginNicks() const { return link->nicks; }

std::string IrcController::CurrentNick() const {
    if (!IsConnected()) return std::string();
    std::lock_guard guard(link->lock);
    // May be one of the fallback nicks rather than the first one offered; empty until the server
    // has registered the client.
    return link->client.IsRegistered() ? link->client.CurrentNick() : std::string();
}

void IrcController::SwitchChannel() {
    if (!IsConnected()) return;
    if (!ChatPlayer::IsNullOrEmpty(ChatWindow::selfChatPlayer)) {
        // The quotes match the form in which ChatWindow writes an addressee into the input, as in
        // 'Bob'.
        ChatWindow::selfPlayerNameMask = "'" + ChatWindow::selfChatPlayer->PlayerName() + "'";
    }
    std::lock_guard guard(link->lock);
    if (!link->client.IsConnected()) return;
    std::string& common = link->commonChannel;
    // Right after a welcome the common channel is already remembered, so neither branch runs and
    // no second join goes out.
    if (common.empty()) {
        link->client.Join(COMMON_CHANNEL);
    } else if (common != COMMON_CHANNEL) {
        if (link->client.IsJoined(common)) link->client.Part(common);
        link->client.Join(COMMON_CHANNEL);
    }
    common = COMMON_CHANNEL;
}

namespace {

void switchTo(engine::irc::Client& client, std::string& remembered, const std::string& channel) {
    // From "#Party_7" to "#Party_9" the first is left if it was joined and the second is joined.
    // The same name again sends nothing, so repeated calls do no harm.
    if (remembered.empty()) {
        client.Join(channel);
    } else if (remembered != channel) {
        if (client.IsJoined(remembered)) client.Part(remembered);
        client.Join(channel);
    }
    remembered = channel;
}

void leave(engine::irc::Client& client, std::string& remembered) {
    // The name is forgotten even when the join was never confirmed, so a later switchTo to the
    // same channel sends a new join.
    if (!remembered.empty() && client.IsJoined(remembered)) client.Part(remembered);
    remembered.clear();
}

}  // namespace

void IrcController::JoinPartyChannel(int64_t pPartyId) {
    if (!IsConnected()) return;
    std::lock_guard guard(link->lock);
    // Party ids start above 0, while the battle channel further down accepts an id of 0 too.
    if (!link->client.IsConnected() || pPartyId <= 0) return;
    switchTo(link->client, link->partyChannel, "#Party_" + std::to_string(pPartyId));
}

void IrcController::LeavePartyChannel() {
    if (!IsConnected()) return;
    std::lock_guard guard(link->lock);
    if (!link->client.IsConnected()) return;
    leave(link->client, link->partyChannel);
}

void IrcController::JoinBattleChannel(int64_t pBattleId, int32_t pTeamIndex) {
    if (!IsConnected()) return;
    std::lock_guard guard(link->lock);
    if (!link->client.IsConnected() || pBattleId < 0) return;
    // Each team has a channel of its own: battle 15 and team 2 give "#Battle_15_2".
    switchTo(link->client, link->battleChannel,
             "#Battle_" + std::to_string(pBattleId) + "_" + std::to_string(pTeamIndex));
}

void IrcController::LeaveBattleChannel() {
    if (!IsConnected()) return;
    std::lock_guard guard(link->lock);
    if (!link->client.IsConnected()) return;
    leave(link->client, link->battleChannel);
}

void IrcController::SendPartyMessage(const std::string& message) {
    if (!IsConnected()) return;
    std::lock_guard guard(link->lock);
    // Without a confirmed party channel the message is dropped silently; the caller gets no sign
    // of it. Battle messages behave the same.
    const std::string channel = joinedOrEmpty(link->partyChannel);
    if (!channel.empty()) link->client.Privmsg(channel, message);
}

void IrcController::SendBattleMessage(const std::string& message) {
    if (!IsConnected()) return;
    std::lock_guard guard(link->lock);
    const std::string channel = joinedOrEmpty(link->battleChannel);
    if (!channel.empty()) link->client.Privmsg(channel, message);
}

void IrcController::SendMessage(const std::string& channel, const std::string& message) {
    if (!IsConnected()) return;
    std::lock_guard guard(link->lock);
    // Asks for a connection and a name only; whether the channel was joined is up to the caller.
    if (!link->client.IsConnected() || channel.empty()) return;
    link->client.Privmsg(channel, message);
}

void IrcController::SendMessage(const std::string& message) {
    if (!IsConnected()) return;
    std::lock_guard guard(link->lock);
    const std::string channel = joinedOrEmpty(link->commonChannel);
    if (!channel.empty()) SendMessage(channel, message);
}

// ---- main thread: the handed-over records ----

void IrcController::Update() {
    for (const ChatLinkEventRecord& record : link->handOver.TakeAll()) {
        // One try for each record, so that a failure in one does not lose the records taken out
        // with it.
        try {
            dispatch(record);
        } catch (const std::exception& e) {
            Log::error("IrcController.packetsQueueProcessing kind={0} exception '{1}'", record.kind, e.what());
        }
    }
}

void IrcController::dispatch(const ChatLinkEventRecord& record) {
    const std::string& kind = record.kind;
    if (kind == "irc_OnConnectionError") {
        Log::error("IrcController.packetsQueueProcessing irc_OnConnectionError: Connection Error! {0}", record.text);
    } else if (kind == "irc_OnError") {
        Log::error("IrcController.packetsQueueProcessing irc_OnError: {0}", engine::irc::CleanText(record.message.Last()));
    } else if (kind == "irc_OnAutoConnectError") {
        Log::error("IrcController.packetsQueueProcessing irc_OnAutoConnectError: Auto Connect Error! '{0}'", record.text);
    } else if (kind == "irc_OnNickRefused") {
        Log::warning("IrcController.packetsQueueProcessing irc_OnNickRefused: the chat server refused the nick ({0} {1})",
                     record.message.command, engine::irc::CleanText(record.message.Last()));
    } else if (kind == "irc_OnWho") {
        const std::string& nick = engine::irc::Client::WhoNick(record.message);
        if (nick.empty()) return;
        const ChatPlayerRef player = ChatWindow::GetChatPlayer(nick, false, false);
        // The player's own entry is skipped, by record and by nick, because the nick in use may be
        // a fallback that leads to no known record.
        if (player == ChatWindow::selfChatPlayer || sameName(nick, CurrentNick())) return;
        ChatWindow::OnPlayerStatusChanged(true, nick, engine::irc::CleanText(engine::irc::Client::WhoRealname(record.message)));
    } else if (kind == "irc_OnRegistered") {
        SwitchChannel();
        // A new connection has forgotten its channels, so battle and party are joined again after
        // each registration, not just the first.
        if (SceneManager::gameMode == GameMode::Battlefield && neighbours.joinBattleChannel) neighbours.joinBattleChannel();
        if (neighbours.isInParty && neighbours.isInParty()) ChatWindow::OnJoinParty();
    } else if (kind == "irc_OnRawMessage") {
        onRawMessage(record.message);
    }
}

bool IrcController::IsTrustedSender(const Message& message, engine::irc::CaseMapping mapping) {
    if (message.FromServer()) return true;
    for (const std::string& mask : *GlobalSettings::GetList(TrustedSendersSetting)) {
        // One matching mask is enough. The mapping comes from the server, since it decides which
        // letters count as the same in a nick.
        if (engine::irc::MaskMatches(mask, message.prefix, mapping)) return true;
    }
    return false;
}

bool IrcController::IsTrustedSetter(const std::string& setter, engine::irc::CaseMapping mapping) {
    // A space or line break would split the value into further fields in the line built from it
    // below.
    if (setter.empty() || setter.find_first_of(" \r\n") != std::string::npos) return false;
    if (setter.find('!') != std::string::npos) {
        // The full form: trusted only when it reads as a sender and matches like one.
        auto parsed = engine::irc::ParseLine(":" + setter + " TOPIC");
        return parsed && !parsed->FromServer() && IsTrustedSender(*parsed, mapping);
    }
    // A host without a user part is neither a full form nor a bare nick, so it is turned down.
    if (setter.find('@') != std::string::npos) return false;
    // A server name (a nick holds no '.'), as servers give themselves.
    if (setter.find('.') != std::string::npos) return true;
    // A bare nick, as some servers give it: it says nothing of user and host, so only a mask
    // that leaves both open trusts it.
    auto allStars = [](std::string_view v) { return !v.empty() && v.find_first_not_of('*') == std::string_view::npos; };
    for (const std::string& mask : *GlobalSettings::GetList(TrustedSendersSetting)) {
        const size_t bang = mask.find('!');
        if (bang == std::string::npos) continue;
        const std::string_view rest = std::string_view(mask).substr(bang + 1);
        const size_t at = rest.find('@');
        // "admin!*@*" goes on to the match, while "admin!*@example" is passed over, since a bare
        // nick cannot show its host. An empty part does not count as stars.
        if (at == std::string_view::npos || !allStars(rest.substr(0, at)) || !allStars(rest.substr(at + 1))) continue;
        // The filler user and host complete the form that MaskMatches expects; their values do not
        // matter, as the mask holds only stars there.
        if (engine::irc::MaskMatches(mask, setter + "!u@h", mapping)) return true;
    }
    return false;
}

bool IrcController::sameName(const std::string& a, const std::string& b) const {
    std::lock_guard guard(link->lock);
    // Nicks and channels are compared by the server's case rules, so a plain == would miss names
    // that differ only in case.
    return link->client.SameName(a, b);
}

engine::irc::CaseMapping IrcController::mapping() const {
    std::lock_guard guard(link->lock);
    return link->client.Mapping();
}

void IrcController::onRawMessage(const Message& m) {
    const std::string& c = m.command;
    if (c == "QUIT") {
        if (!m.nick.empty()) ChatWindow::OnPlayerStatusChanged(false, m.nick, "");
        return;
    }
    // An announcement is the common channel's topic, set by the server or a trusted sender.
    auto announce = [](const std::string& topic) {
        const std::string text = engine::irc::CleanText(topic);
        // A topic that was cleared, or that holds nothing but formatting, announces nothing.
        if (text.empty()) return;
        ChatWindow::OnMessage(ChatRoomType::Common,
                              ChatMessage::FromNick(ChatSenderType::Announcement, "SERVER", text, false));
    };
    if (c == "TOPIC") {
        if (sameName(m.Param(0), COMMON_CHANNEL) && IsTrustedSender(m, mapping())) announce(m.Last());
        return;
    }
    if (c == "332") {
        // The topic on joining; who set it follows in 333.
        if (sameName(m.Param(1), COMMON_CHANNEL)) pendingTopic = m.Last();
        return;
    }
    if (c == "333") {
        // Without a topic kept from 332 there is nothing to announce.
        if (!sameName(m.Param(1), COMMON_CHANNEL) || pendingTopic.empty()) return;
        if (IsTrustedSetter(m.Param(2), mapping())) announce(pendingTopic);
        // Cleared whether it was announced or not, so that a later 333 cannot bring the same topic
        // up again.
        pendingTopic.clear();
        return;
    }
    if (c == "PRIVMSG") onPrivmsg(m);
}

void IrcController::onPrivmsg(const Message& m) {
    const std::string& target = m.Param(0);
    const std::string& raw = m.Last();
    if (m.params.size() < 2 || raw.empty() || raw[0] == '\x01') return;  // CTCP, actions included
    const std::string text = engine::irc::CleanText(raw);
    const bool trusted = IsTrustedSender(m, mapping());
    ChatMessageRef message;
    // Three cases: a line from the server itself has no player behind it; an accepted sender with
    // a special nick keeps that nick's type; everyone else goes through the general form without a
    // preset type.
    if (m.FromServer()) {
        message = std::make_shared<ChatMessage>(ChatSenderType::Server, ChatPlayer::EmptyPlayer(), text);
    } else if (trusted && ChatPlayer::SenderTypeOfNick(m.nick) != ChatSenderType::Player) {
        message = ChatMessage::FromNick(ChatPlayer::SenderTypeOfNick(m.nick), m.nick, text);
    } else {
        message = ChatMessage::FromNick(m.nick, text);
    }
    const ChatPlayerRef& sender = message->SenderPlayer;
    // Party and battle lines count only from a record bound to a guid (by the game server or the
    // own identity) speaking under the nick that record holds now.
    const bool vouched = !ChatPlayer::IsNullOrEmpty(sender) && sender->Guid() > 0 && !sender->Unverified() &&
                         ChatWindow::GetChatPlayer(sender->Guid(), "") == sender && sameName(m.nick, sender->ChatNick());
    // The -1 fails the guid tests for party and battle below. Common and private messages are
    // shown without this proof.
    const int64_t guid = vouched ? sender->Guid() : -1;
    if (isChannel(target)) {
        if (target.find("Party") != std::string::npos) {
            // The name only tells the kind of channel; the line must also come from the one joined
            // now, so late lines from a former party are dropped.
            if (!sameName(target, PartyChannel())) return;
            if (guid <= 0 || !neighbours.isPartyMember || !neighbours.isPartyMember(guid)) return;
            ChatWindow::OnMessage(ChatRoomType::Party, message);
        } else if (target.find("Battle") != std::string::npos) {
            if (!sameName(target, BattleChannel())) return;
            if (guid <= 0 || !neighbours.isTeamMate || !neighbours.isTeamMate(guid)) return;
            // Battle lines go to the battle's own callback and not into a room of the lobby
            // window.
            if (neighbours.battleMessage) neighbours.battleMessage(message);
        } else {
            ChatWindow::OnMessage(ChatRoomType::Common, message);
        }
        return;
    }
    // Compared with the nick in use, which may be a fallback; a line addressed to anyone else is
    // ignored.
    if (sameName(target, CurrentNick())) ChatWindow::OnMessage(ChatRoomType::Private, message);
}

// ---- names ----

std::string IrcController::PreprocessName(const std::string& name) {
    std::string s = name;
    // A leading '-' turns every '-' into '_', while in other names the filter below drops it. If
    // Front leaves ASCII alone, "-Tank-1.5" becomes "_Tank_1_5" and "Tank-1" becomes "Tank1".
    if (!s.empty() && s[0] == '-') {
        for (char& c : s) {
            if (c == '-') c = '_';
        }
    }
    for (char& c : s) {
        if (c == '.') c = '_';
    }
    if (!s.empty() && s[0] >= '0' && s[0] <= '9') s.insert(s.begin(), '_');
    const std::string transliterated = Transliteration::Front(s);
    std::string out;
    out.reserve(transliterated.size());
    // Only what every server takes in a nick: ASCII letters, digits and '_'.
    for (char c : transliterated) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') out.push_back(c);
    }
    // Tested a second time because dropping characters can bring a digit to the front: "$7up"
    // becomes "7up" and then "_7up". The result is empty when no character is left.
    if (!out.empty() && out[0] >= '0' && out[0] <= '9') out.insert(out.begin(), '_');
    return out;
}

std::string IrcController::NickFor(const std::string& safeName, int64_t guid) {
    const std::string id = std::to_string(guid);
    const int nickLength = GlobalSettings::GetInt(NickLengthSetting, defaultNickLength);
    // Room for '|', the guid and the longest fallback "__".
    const long room = static_cast<long>(nickLength) - 3 - static_cast<long>(id.size());
    std::string name = safeName;
    // The sign is tested first, since a negative value cast to size_t would become huge. Only the
    // name is shortened, never the guid, which has to stay whole to identify the player.
    if (room >= 0 && name.size() > static_cast<size_t>(room)) name.resize(static_cast<size_t>(room));
    return name + ChatPlayer::chatNameSeparator + id;
}
