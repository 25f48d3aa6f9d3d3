#pragma once
// LoopbackListener: the redirect target of a browser log-in. It listens on 127.0.0.1 on a port the
// system picks, is polled from the frame loop (never blocks), and reads plain HTTP/1.x GET
// requests of at most 8 KiB. Any local process (or a web page that guesses the port) can connect,
// so nothing that arrives may end the wait on its own:
//   - a request that is not HTTP/1.x, or too large, is answered 400; one on any path or method
//     but GET of the expected path is answered 404; the listener keeps waiting;
//   - a request on the expected path is handed to the caller, who either accepts it (Respond,
//     after which the listener is closed) or refuses it (Reject: 400, and the listener keeps
//     waiting for the genuine one);
//   - at most MaxConnections are held; a connection that has not delivered a whole request
//     within IdleTimeout of being accepted is closed, and when a new one arrives while every
//     slot is taken, the oldest is closed to make room, so idle connections cannot shut the
//     browser out.
// Closing (or the destructor) drops every connection.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::social {

class LoopbackListener {
public:
    struct Received {
        std::string query;  // the raw query after '?', "" when none
    };

    using Clock = std::chrono::steady_clock;
    static constexpr size_t MaxConnections = 8;
    static constexpr std::chrono::milliseconds IdleTimeout{std::chrono::seconds(10)};

    LoopbackListener() = default;
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Starts listening; false (and a logged warning) when no socket could be bound.
    bool Open(std::string expectedPath);
    bool IsOpen() const { return listenFd_ >= 0; }
    uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port><expected path>".
    std::string RedirectUri() const;

    // Accepts and reads what is ready, and closes connections that have waited too long (now is
    // the time against which IdleTimeout is measured). Returns the request on the expected path
    // once it is complete; later calls return nothing until Respond or Reject.
    std::optional<Received> Poll() { return Poll(Clock::now()); }
    std::optional<Received> Poll(Clock::time_point now);
    // Answers the request Poll returned with a small HTML page and closes the listener.
    void Respond(int status, const std::string& message);
    // Answers the request Poll returned 400 with a small HTML page and keeps listening.
    void Reject(const std::string& message);
    // Connections held (accepted, no whole request yet, or awaiting Respond/Reject).
    size_t Connections() const { return connections_.size(); }
    void Close();

private:
    struct Connection {
        int fd = -1;
        std::string buffer;
        Clock::time_point accepted;
    };
    void drop(Connection& c);
    void accept(Clock::time_point now);

    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::string path_;
    std::vector<Connection> connections_;
    int answering_ = -1;  // fd of the request handed out, awaiting Respond
};

// Decodes %XX and '+' of a query component; a malformed escape is kept as it stands.
std::string QueryDecode(const std::string& text);
// The decoded value of the first parameter of that name in a raw query, if present.
std::optional<std::string> QueryValue(const std::string& query, const std::string& name);

}  // namespace engine::social
