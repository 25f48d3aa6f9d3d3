/*
 * Receives a browser's redirect on a small HTTP server that never blocks: Open binds a port on
 * this machine, and repeated Poll calls accept connections, collect their bytes and return the
 * query of the first GET for the expected path. That request then waits in answering_, and Poll
 * returns nothing more until the caller answers it. Reject answers it and keeps listening, while
 * Respond answers it and closes everything. connections_ owns the accepted sockets; answering_
 * only repeats the number of one of them.
 */
#include "engine/social/LoopbackListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engine/system/Log.h"

namespace engine::social {

namespace {

// Checked after each read of up to 2048 bytes, so a buffer can reach 10240 bytes before reading
// stops.
constexpr size_t kMaxRequest = 8192;
// Room in the kernel's queue for a burst of connections between two polls; past MaxConnections
// they are sorted out by the eviction of the oldest.
constexpr int kBacklog = 32;

// Adds the flag to those already set. Without it, accept would hold up the frame whenever no
// connection is waiting.
void SetNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed connection
// into an error return; otherwise SIGPIPE could end the process.
void SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && (errno == EINTR)) continue;
            return;  // the browser went away or its buffer is full: the page is a courtesy
        }
        sent += static_cast<size_t>(n);
    }
}

// A status other than 200 or 404 gets the reason "Bad Request". The message goes into the HTML
// unescaped, so it has to be text that needs no escaping.
std::string Page(int status, const std::string& message) {
    const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
    std::string body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Hex Tanks</title></head><body><p>" +
                       message + "</p></body></html>";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Decodes "+" to a space and %XX to a byte: "a%20b+c" gives "a b c". A "%" without two hex digits
// after it is kept as it stands, so "50%" stays "50%".
std::string QueryDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Returns the first match, so "a=1&a=2" gives "1" for a. A name without "=" gives an empty string,
// while an absent name gives nullopt.
std::optional<std::string> QueryValue(const std::string& query, const std::string& name) {
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string part = query.substr(start, end - start);
        size_t eq = part.find('=');
        // Decoding comes after the split, so an encoded "&" or "=" inside a value does not cut it
        // short.
        std::string key = QueryDecode(part.substr(0, eq));
        if (key == name) return eq == std::string::npos ? std::string() : QueryDecode(part.substr(eq + 1));
        start = end + 1;
    }
    return std::nullopt;
}

LoopbackListener::~LoopbackListener() { Close(); }

// Can be called again, as it closes the earlier socket first. listenFd_ is set only after every
// step has worked, so a failure leaves the listener closed.
bool LoopbackListener::Open(std::string expectedPath) {
    Close();
    path_ = std::move(expectedPath);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        log::Warning("LoopbackListener - no socket for the log-in redirect");
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one; getsockname below reads back which it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, kBacklog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        log::Warning("LoopbackListener - cannot listen on the loopback address for the log-in redirect");
        return false;
    }
    SetNonBlocking(fd);
    listenFd_ = fd;
    port_ = ntohs(addr.sin_port);
    return true;
}

// Uses the numeric address because the socket is IPv4 only, and "localhost" may resolve to IPv6.
// Still valid after Close, which leaves the port and path alone.
std::string LoopbackListener::RedirectUri() const {
    return "http://127.0.0.1:" + std::to_string(port_) + path_;
}

// Only marks the entry with -1, so it can be called while looping over connections_; the erase_if
// calls remove marked entries afterwards.
void LoopbackListener::drop(Connection& c) {
    if (c.fd >= 0) ::close(c.fd);
    c.fd = -1;
}

// Takes in everything that is waiting, until accept4 reports that nothing is left or fails.
void LoopbackListener::accept(Clock::time_point now) {
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (connections_.size() >= MaxConnections) {
            // Refusing the newcomer would let a few idle connections shut the browser out;
            // the one that has waited longest gives way instead.
            auto oldest = std::min_element(connections_.begin(), connections_.end(),
                                           [](const Connection& a, const Connection& b) { return a.accepted < b.accepted; });
            drop(*oldest);
            connections_.erase(oldest);
        }
        connections_.push_back({fd, {}, now});
    }
}

// One pass: drop the connections that waited too long, accept new ones, then read each until a
// matching request is found. Connections after that one are left unread.
std::optional<LoopbackListener::Received> LoopbackListener::Poll(Clock::time_point now) {
    if (listenFd_ < 0 || answering_ >= 0) return std::nullopt;
    // Counted from acceptance, not from the last byte, so sending slowly does not buy more time.
    for (auto& c : connections_)
        if (now - c.accepted >= IdleTimeout) drop(c);
    std::erase_if(connections_, [](const Connection& c) { return c.fd < 0; });
    accept(now);
    std::optional<Received> found;
    for (auto& c : connections_) {
        if (found) break;
        char chunk[2048];
        for (;;) {
            // A negative result normally means that nothing more has arrived yet; the buffer is
            // kept and the next poll continues it.
            ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                c.buffer.append(chunk, static_cast<size_t>(n));
                if (c.buffer.size() > kMaxRequest) break;
                continue;
            }
            if (n == 0) c.buffer += '\0';  // closed before a whole request: dropped below
            break;
        }
        // Looked for before the closed mark, so a client that sent a whole request and then shut
        // its sending side still gets its answer.
        size_t headerEnd = c.buffer.find("\r\n\r\n");
        if (headerEnd == std::string::npos) {
            if (c.buffer.size() > kMaxRequest || c.buffer.find('\0') != std::string::npos) {
                if (c.buffer.size() > kMaxRequest) SendAll(c.fd, Page(400, "Request too large."));
                drop(c);
            }
            continue;
        }
        // "GET <target> HTTP/1.x"
        std::string line = c.buffer.substr(0, c.buffer.find("\r\n"));
        size_t sp1 = line.find(' ');
        size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
        const std::string version = sp2 == std::string::npos ? std::string() : line.substr(sp2 + 1);
        // For "GET /cb?a=1 HTTP/1.1" the spaces are at 3 and 11, giving the target "/cb?a=1". A
        // further space ends up in version and fails the comparison.
        if (sp1 == 0 || sp2 == std::string::npos || sp2 == sp1 + 1 || (version != "HTTP/1.0" && version != "HTTP/1.1")) {
            SendAll(c.fd, Page(400, "Bad request."));
            drop(c);
            continue;
        }
        std::string method = line.substr(0, sp1);
        std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t q = target.find('?');
        std::string path = target.substr(0, q);
        // Browsers also ask for things such as an icon; those get a 404 and the wait goes on.
        if (method != "GET" || path != path_) {
            SendAll(c.fd, Page(404, "Not found."));
            drop(c);
            continue;
        }
        found = Received{q == std::string::npos ? std::string() : target.substr(q + 1)};
        // The socket stays open in connections_ so that Respond or Reject can still write to it.
        answering_ = c.fd;
    }
    std::erase_if(connections_, [](const Connection& c) { return c.fd < 0; });
    return found;
}

// Ends the whole listener, even when no request is waiting for an answer.
void LoopbackListener::Respond(int status, const std::string& message) {
    if (answering_ >= 0) SendAll(answering_, Page(status, message));
    Close();
}

// Closes only the answered connection. Clearing answering_ is what lets Poll go on looking for the
// genuine redirect.
void LoopbackListener::Reject(const std::string& message) {
    if (answering_ < 0) return;
    for (auto& c : connections_) {
        if (c.fd != answering_) continue;
        SendAll(c.fd, Page(400, message));
        drop(c);
    }
    std::erase_if(connections_, [](const Connection& c) { return c.fd < 0; });
    answering_ = -1;
}

// Can be called repeatedly. The socket in answering_ is closed through connections_, so it is only
// reset here and not closed a second time.
void LoopbackListener::Close() {
    for (auto& c : connections_) drop(c);
    connections_.clear();
    answering_ = -1;
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

}  // namespace engine::social
