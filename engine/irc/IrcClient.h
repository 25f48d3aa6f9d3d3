#pragma once
// An IRC client on the engine's sockets, polled by the caller's thread.
//
// The caller connects (a blocking call bounded by a time-out, which Interrupt ends early), logs
// in, and then calls Poll regularly. Poll reads what the socket holds up to a bound, answers PING
// at once, keeps the member lists of the joined channels in step (in the server's CASEMAPPING),
// rejoins a channel it is kicked from, raises the events of every complete line on the calling
// thread, and writes at most one queued line when the pacing interval has passed since the last.
//
// The server is outside input: a received line over the protocol's 512 bytes is dropped whole
// (also one that never ends), and the bytes waiting to be written are capped; past the cap the
// connection is dropped as lost.
//
// Threads: not thread-safe; the owner serialises every call under its own lock. Interrupt is
// the exception: any thread may call it, to end a connect in progress or wake a blocked wait.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/irc/IrcMessage.h"

namespace engine::peer {
class Stream;
}

namespace engine::irc {

using Clock = std::chrono::steady_clock;

inline constexpr uint16_t kDefaultPort = 6667;

struct ServerAddress {
    std::string host;
    uint16_t port = kDefaultPort;
    bool tls = false;
};

// "tls://host:port" (TLS), "tcp://host:port" (plain), "host:port" or a bare "host" (plain, on
// 6667 without a port); IPv6 hosts in brackets. Nothing for an empty or malformed address.
std::optional<ServerAddress> ParseServerAddress(std::string_view text);

struct ClientOptions {
    int connectTimeoutMs = 10000;  // TCP and TLS handshakes together
    int lineIntervalMs = 200;      // pacing of written lines (PONG excepted)
    std::string caFile;            // for TLS; empty: the system's trusted certificates
    // Bytes taken from the socket in one Poll; the rest waits for the next.
    size_t maxReadPerPoll = 64 * 1024;
    // Bytes waiting to be written (queued lines and the line being written, PONG included)
    // past which the connection counts as lost: a server that stops reading must not make the
    // client hold what it keeps asking for.
    size_t maxSendBacklog = 256 * 1024;
};

enum class EventKind {
    Connected,        // the TCP (and TLS) connection is made
    ConnectionError,  // a read or write failed or the server closed; the client is disconnected
    Error,            // the server sent ERROR
    Welcome,          // 001: logged in under CurrentNick()
    NickRefused,      // 432, or 433 for the last offered nick: the log-in cannot go on
    Names,            // 353
    Who,              // 352: WhoNick / WhoRealname
    Raw,              // every received line, before any of the above
};

struct Event {
    EventKind kind = EventKind::Raw;
    Message message;   // the line (all but Connected and ConnectionError)
    std::string text;  // ConnectionError: why
};

class Client {
public:
    using Handler = std::function<void(const Event&)>;

    explicit Client(ClientOptions options = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void SetHandler(Handler handler) { handler_ = std::move(handler); }

    // Connects; raises Connected on success. Fails with *error on resolution, connection, TLS or
    // time-out failures, and when Interrupt was called.
    bool Connect(const ServerAddress& address, std::string* error);

    // Queues NICK with the first nick and USER (user, mode, "*", realname). A nick refused as
    // taken before the welcome moves on to the next of the list; past the last, or for a nick
    // the server calls erroneous, the client raises NickRefused and writes nothing more.
    // Returns false when a line cannot be formed (a nick or user with a space, CR, LF, NUL).
    bool Login(std::vector<std::string> nicks, const std::string& realname, int userMode, const std::string& user);

    // Each queues one line; false when not connected or the line cannot be formed.
    bool Join(const std::string& channel);
    bool Part(const std::string& channel);
    bool List();
    bool Who(const std::string& mask);
    bool Mode(const std::string& target, const std::string& modes = "");
    // PRIVMSG, at high priority; the text is cleaned (CleanText) and split on UTF-8 boundaries
    // so that no relayed line exceeds 512 bytes.
    bool Privmsg(const std::string& target, const std::string& text);
    bool Raw(const std::string& command, const std::vector<std::string>& middle,
             const std::optional<std::string>& trailing);

    // Writes QUIT after what is queued, ignoring the pacing, waits up to timeoutMs for the bytes
    // to leave, then closes.
    void Quit(const std::string& reason, int timeoutMs);
    void Disconnect();

    // Reads and handles every complete line, then writes what the pacing allows.
    void Poll(Clock::time_point now = Clock::now());
    // Waits up to ms for something to read (outside the owner's lock is fine: only the polling
    // thread opens and closes the stream).
    void WaitReadable(int ms) const;
    // Any thread.
    void Interrupt();
    bool Interrupted() const { return interrupted_.load(); }

    bool IsConnected() const { return stream_ != nullptr; }
    bool IsRegistered() const { return registered_; }
    bool IsNickRefused() const { return nickRefused_; }
    const std::string& CurrentNick() const { return nick_; }
    // NICKLEN from the server's 005 reply, 0 until announced.
    size_t NickLength() const { return nickLength_; }
    bool IsJoined(const std::string& channel) const;
    // The server's case mapping (rfc1459 until its 005 names another) and names compared in it.
    CaseMapping Mapping() const { return mapping_; }
    std::string Fold(std::string_view name) const { return FoldCase(name, mapping_); }
    bool SameName(std::string_view a, std::string_view b) const { return Fold(a) == Fold(b); }
    // Members of a joined channel (folded nicks), empty for others.
    std::set<std::string> Members(const std::string& channel) const;
    size_t QueuedLines() const { return high_.size() + normal_.size(); }
    // Bytes waiting to be written, queued lines included.
    size_t Backlog() const { return out_.size() + queuedBytes_; }

    // The realname of a WHO row (its trailing text after the hop count).
    static std::string WhoRealname(const Message& row);
    static const std::string& WhoNick(const Message& row) { return row.Param(5); }

private:
    bool queue(std::optional<std::string> line, bool high);
    // Appends to the bytes being written; false (and the connection lost) past the cap.
    bool writeNow(const std::string& line);
    bool overBacklog();
    void setMapping(CaseMapping mapping);
    void handleLine(const Message& m);
    void raise(EventKind kind, const Message& m);
    void lost(const std::string& why);
    bool flush();
    void closeStream();
    void addMember(const std::string& channel, const std::string& nick);
    bool isSelf(const std::string& nick) const;

    ClientOptions options_;
    Handler handler_;
    std::unique_ptr<engine::peer::Stream> stream_;
    mutable std::mutex fdLock_;  // the descriptor against Interrupt
    int fd_ = -1;
    std::atomic<bool> interrupted_{false};

    std::string in_;
    bool skippingLongLine_ = false;
    std::string out_;  // bytes being written
    std::deque<std::string> high_, normal_;
    size_t queuedBytes_ = 0;  // bytes of high_ and normal_
    Clock::time_point lastWrite_{};

    std::vector<std::string> nicks_;
    size_t nickIndex_ = 0;
    std::string nick_;
    bool registered_ = false;
    bool nickRefused_ = false;
    size_t nickLength_ = 0;
    CaseMapping mapping_ = CaseMapping::Rfc1459;
    std::map<std::string, std::set<std::string>> channels_;  // folded channel -> folded nicks
};

}  // namespace engine::irc
