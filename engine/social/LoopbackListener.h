#pragma once
// LoopbackListener: the redirect target of a browser log-in. It listens on 127.0.0.1 on a port the
// system picks, is polled from the frame loop (never blocks), and reads plain HTTP/1.x GET
// requests of at most 8 KiB. A request on any path but the expected one is answered 404 and the
// listener keeps waiting; the first request on the expected path is handed to the caller, who
// answers it with Respond, after which the listener is closed. Closing (or the destructor) drops
// every connection.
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

    // Accepts and reads what is ready. Returns the request on the expected path once it is
    // complete; later calls return nothing until Respond.
    std::optional<Received> Poll();
    // Answers the request Poll returned with a small HTML page and closes the listener.
    void Respond(int status, const std::string& message);
    void Close();

private:
    struct Connection {
        int fd = -1;
        std::string buffer;
    };
    void drop(Connection& c);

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
