#pragma once
// IrcController: the client's one link to the chat server, with a thread of its own.
//
// The link thread connects, logs in (NICK, USER with the fallback nicks) and then polls the IRC
// client; the client's events become ChatLinkEventRecords in the hand-over's pending queue
// (under the link lock) and move to the main thread's queue whenever the hand-over lock is had
// within 100 ms. Once per frame the main thread takes them all (ChatWindow::UpdateChat) and
// dispatches them outside the hand-over lock. Joins, parts and sends are main-thread calls that
// take the link lock.
//
// States: Connecting (attempts 300 s apart), LoggedIn (the server's welcome came), Lost (the
// connection ended; the thread is over), Refused (the server refused every nick offered),
// Stopped (StopIRC, or a failure on the link thread, which is logged). A link is never
// re-established; the next one replaces it.
//
// Stopping never kills the thread: StopIRC sets the stop flag and wakes the thread, which
// writes QUIT and ends; after a bounded wait the socket is shut down, and a thread that still
// has not ended is let go holding the shared state it uses, so it never outlives that state.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chat/ChatMessage.h"
#include "engine/irc/IrcMessage.h"

enum class ChatLinkState { Connecting, LoggedIn, Lost, Refused, Stopped };

// One event of the IRC client, handed from the link thread to the main thread.
struct ChatLinkEventRecord {
    std::string kind;  // "irc_OnConnected", "irc_OnRawMessage", ...
    engine::irc::Message message;
    std::string text;
};

class IrcController {
public:
    static constexpr const char* COMMON_CHANNEL = "#Vazad_Adad";
    static constexpr int port = 6667;

    // Stored settings: the chat server ("tls://host:port", "tcp://host:port", "host:port" or
    // "host"; no built-in server), the sender masks ("nick!user@host" with wildcards) trusted to
    // speak as special senders and to set announcements (none by default), and the nick length
    // the nicks are cut to, fallbacks included.
    static constexpr const char* ServerSetting = "ChatServer";
    static constexpr const char* TrustedSendersSetting = "ChatTrustedSenders";
    static constexpr const char* NickLengthSetting = "ChatNickLength";
    static constexpr int defaultNickLength = 30;
    // Records waiting on the link thread past which the oldest are dropped.
    static constexpr size_t maxPendingRecords = 4096;

    struct Timing {
        int connectRetryMs = 300000;
        int pollSliceMs = 50;
        int handOverWaitMs = 100;
        int stopWaitMs = 1000;
        int lineIntervalMs = 200;
        int connectTimeoutMs = 10000;
    };
    // Read when a link is made.
    static Timing timing;

    // What the link asks of its neighbours on the main thread; an empty one is skipped (and an
    // empty membership test admits no one).
    struct Neighbours {
        std::function<void()> joinBattleChannel;  // the current battle's join, in a battle
        std::function<bool()> isInParty;
        std::function<int64_t()> partyId;
        std::function<bool(int64_t guid)> isPartyMember;
        std::function<bool(int64_t guid)> isTeamMate;
        std::function<void(const ChatMessageRef&)> battleMessage;  // the battle chat panel
        std::function<void(int64_t guid, const std::string& name)> playerChangeName;
    };
    static Neighbours neighbours;

    explicit IrcController(const std::string& pPlayerName);
    ~IrcController();
    IrcController(const IrcController&) = delete;
    IrcController& operator=(const IrcController&) = delete;

    void StopIRC(const std::string& message);
    // Logged in: the welcome came and the connection stands.
    bool IsConnected() const;
    ChatLinkState State() const;

    void SwitchChannel();
    void JoinPartyChannel(int64_t pPartyId);
    void LeavePartyChannel();
    void SendPartyMessage(const std::string& message);
    void JoinBattleChannel(int64_t pBattleId, int32_t pTeamIndex);
    void LeaveBattleChannel();
    void SendBattleMessage(const std::string& message);
    void SendMessage(const std::string& channel, const std::string& message);
    void SendMessage(const std::string& message);
    void Update();

    // The channels of each kind the server confirmed the link has joined; empty when none.
    std::string CommonChannel() const;
    std::string PartyChannel() const;
    std::string BattleChannel() const;
    // The nicks offered at log-in, the realname and user name sent.
    const std::vector<std::string>& LoginNicks() const;
    // The nick the server accepted, empty before the welcome.
    std::string CurrentNick() const;

    static std::string PreprocessName(const std::string& name);
    // A player's nick: the nick-safe name, cut so that the nick with its fallback "__" fits the
    // nick length, then '|' and the guid.
    static std::string NickFor(const std::string& safeName, int64_t guid);
    // Whether a received line comes from the server itself or from a trusted sender mask.
    static bool IsTrustedSender(const engine::irc::Message& message,
                                engine::irc::CaseMapping mapping = engine::irc::CaseMapping::Rfc1459);
    // Whether the setter a topic reply names ("nick!user@host", a bare nick or a server name)
    // is the server or a trusted sender; anything that does not read as one of these is not.
    static bool IsTrustedSetter(const std::string& setter,
                                engine::irc::CaseMapping mapping = engine::irc::CaseMapping::Rfc1459);

private:
    struct Link;
    void dispatch(const ChatLinkEventRecord& record);
    void onRawMessage(const engine::irc::Message& m);
    void onPrivmsg(const engine::irc::Message& m);
    std::string joinedOrEmpty(const std::string& channel) const;
    // Names compared in the server's case mapping.
    bool sameName(const std::string& a, const std::string& b) const;
    engine::irc::CaseMapping mapping() const;

    std::shared_ptr<Link> link;
    std::thread ircThread;
    int64_t selfGuid = -1;
    std::string pendingTopic;  // the common channel's topic until its setter is known
};
