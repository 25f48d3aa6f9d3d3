/*
 * Opens TCP connections, optionally secures them with TLS, and wraps each in a Stream whose reads
 * and writes don't wait. An address is parsed into host and port, ConnectTcp turns that into a
 * non-blocking descriptor, and a handshake function turns the descriptor into a Stream. The
 * connect and handshake waits are cut into short polls, so that a stop flag and one absolute
 * deadline are checked between them. Ownership of the descriptor moves along this path: a failing
 * step closes it, and a finished Stream closes it in its destructor. The TLS code also depends on
 * OpenSSL's per-thread error queue, which must hold no leftovers when a result is classified.
 */
#include "engine/peer/Transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

namespace engine::peer {

namespace {

constexpr int kSliceMs = 20;  // longest single wait, so that a stop request is seen promptly

// Gives the next poll time-out: 50 ms before the deadline it is 20, 7 ms before it is 7, and past
// the deadline it is 0, never negative, because poll() takes a negative time-out as "wait
// forever".
int SliceUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, kSliceMs));
}

// True also when poll() reports only an error or hang-up, so the caller must try the real
// operation to learn the outcome. A time-out and an interrupted poll both give false, and the
// waiting loops then check their stop flag and deadline again.
bool WaitFd(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, ms);
    return r > 0;
}

// Expects IPv6 without brackets, which is the form ParseAddress returns.
bool IsIpLiteral(const std::string& host) {
    in_addr a4;
    in6_addr a6;
    return inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}

}  // namespace

// Splits "host:port" without resolving anything. "[::1]:4530" has its closing bracket at index 4,
// so the host is the 3 characters from index 1, "::1", and the port starts at index 6.
std::optional<HostPort> ParseAddress(const std::string& address) {
    std::string host;
    std::string port;
    if (!address.empty() && address.front() == '[') {
        size_t close = address.find(']');
        if (close == std::string::npos || close + 1 >= address.size() || address[close + 1] != ':') {
            return std::nullopt;
        }
        host = address.substr(1, close - 1);
        port = address.substr(close + 2);
        if (host.find(':') == std::string::npos) return std::nullopt;  // brackets are for IPv6 only
    } else {
        size_t colon = address.rfind(':');
        if (colon == std::string::npos) return std::nullopt;
        host = address.substr(0, colon);
        port = address.substr(colon + 1);
        if (host.find(':') != std::string::npos) return std::nullopt;  // bare IPv6 needs brackets
    }
    // Five digits at most keep the value below at 99999 or less, so it can't overflow before the
    // range check.
    if (host.empty() || port.empty() || port.size() > 5) return std::nullopt;
    for (char c : host) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '[' || c == ']' || c == '/') return std::nullopt;
    }
    unsigned value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    return HostPort{host, static_cast<uint16_t>(value)};
}

// Judges the text alone and does no name lookup, so apart from "localhost" in any letter case a
// host name is never loopback, whatever it resolves to.
bool IsLoopbackHost(const std::string& host) {
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "localhost") return true;
    in_addr a4;
    if (inet_pton(AF_INET, host.c_str(), &a4) == 1) return (ntohl(a4.s_addr) >> 24) == 127;
    in6_addr a6;
    if (inet_pton(AF_INET6, host.c_str(), &a6) == 1) return IN6_IS_ADDR_LOOPBACK(&a6);
    return false;
}

// An empty result means plain TCP may be used; otherwise the string is the reason for refusing it.
std::optional<std::string> PlainTextRefusal(const std::string& host, bool allowPlainTextToRemote) {
    if (allowPlainTextToRemote || IsLoopbackHost(host)) return std::nullopt;
    return "plain TCP to " + host +
           " refused: without TLS only loopback addresses are allowed (set allowPlainTextToRemote to override)";
}

// Returns a connected, still non-blocking descriptor that the caller owns, or -1 with the error
// and failure kind set. The failure kind starts as Network, so only a stop and success need to
// change it.
int ConnectTcp(const HostPort& target, const std::atomic<bool>& stop, Clock::time_point deadline,
               std::string* error, ConnectFailure* failure) {
    *failure = ConnectFailure::Network;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string port = std::to_string(target.port);
    int rc = ::getaddrinfo(target.host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
        *error = "cannot resolve " + target.host + ": " + gai_strerror(rc);
        return -1;
    }
    std::string lastError = "no address for " + target.host;
    int result = -1;
    // Tries the resolved addresses in order until one connects. All share the one deadline, and if
    // none succeeds the error of the last one tried is reported.
    for (addrinfo* ai = found; ai && result < 0; ai = ai->ai_next) {
        int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            lastError = std::string("socket: ") + std::strerror(errno);
            continue;
        }
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            result = fd;
            break;
        }
        // EINPROGRESS is the normal answer of a non-blocking connect; any other error rules out
        // this address only.
        if (errno != EINPROGRESS) {
            lastError = "connect to " + target.host + ":" + port + ": " + std::strerror(errno);
            ::close(fd);
            continue;
        }
        bool done = false;
        while (!done) {
            if (stop.load()) {
                ::close(fd);
                ::freeaddrinfo(found);
                *failure = ConnectFailure::Stopped;
                *error = "connect stopped";
                return -1;
            }
            if (Clock::now() >= deadline) {
                lastError = "connect to " + target.host + ":" + port + " timed out";
                ::close(fd);
                // Leaves only the waiting loop; result is still -1, so the outer loop goes on to
                // the next address.
                break;
            }
            if (!WaitFd(fd, POLLOUT, SliceUntil(deadline))) continue;
            // Becoming writable only says that the connect has finished. SO_ERROR tells whether it
            // succeeded.
            int soError = 0;
            socklen_t len = sizeof soError;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
            if (soError == 0) {
                result = fd;
            } else {
                lastError = "connect to " + target.host + ":" + port + ": " + std::strerror(soError);
                ::close(fd);
            }
            done = true;
        }
    }
    ::freeaddrinfo(found);
    if (result < 0) {
        *error = lastError;
        return -1;
    }
    // Turns off Nagle's algorithm, which could hold back a small write until earlier data is
    // acknowledged.
    int one = 1;
    ::setsockopt(result, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    *failure = ConnectFailure::None;
    return result;
}

// Takes ownership of both arguments. A null ssl makes this a plain TCP stream.
Stream::Stream(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}

// The order matters: the close notify needs an open descriptor, and SSL_free() does not close a
// descriptor set with SSL_set_fd(), so that is done here. Clearing the error queue keeps a failed
// shutdown from affecting the next TLS call on this thread.
Stream::~Stream() {
    if (ssl_) {
        if (fd_ >= 0) SSL_shutdown(ssl_);  // one non-blocking try at a close notify
        SSL_free(ssl_);
    }
    if (fd_ >= 0) ::close(fd_);
    ERR_clear_error();
}

// A zero linger time makes close() drop unsent data and reset the connection. The SSL object stays
// until the destructor, which skips the close notify because fd_ is -1; Read and Write return
// Closed from now on.
void Stream::Abort() {
    if (fd_ < 0) return;
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd_);
    fd_ = -1;
}

// Never waits. cap must be above zero, since a plain recv() of zero bytes returns 0 and would be
// taken for the end of the connection.
Stream::Io Stream::Read(uint8_t* buffer, size_t cap, size_t* got, std::string* error) {
    *got = 0;
    if (fd_ < 0) return Io::Closed;
    if (!ssl_) {
        ssize_t n = ::recv(fd_, buffer, cap, MSG_DONTWAIT);
        if (n > 0) {
            *got = static_cast<size_t>(n);
            return Io::Ok;
        }
        if (n == 0) return Io::Closed;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Io::WouldBlock;
        *error = std::string("receive: ") + std::strerror(errno);
        return Io::Error;
    }
    size_t n = 0;
    if (SSL_read_ex(ssl_, buffer, cap, &n) == 1) {
        *got = n;
        return Io::Ok;
    }
    int e = SSL_get_error(ssl_, 0);
    // A TLS read may need to write and a TLS write may need to read, so both conditions mean "try
    // again later" in either direction.
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return Io::WouldBlock;
    if (e == SSL_ERROR_ZERO_RETURN) return Io::Closed;
    if (e == SSL_ERROR_SYSCALL && errno == 0) return Io::Closed;
    *error = "TLS receive: " + (e == SSL_ERROR_SYSCALL ? std::string(std::strerror(errno)) : TakeOpenSslErrors());
    return Io::Error;
}

// May accept only part of the data, so the caller must advance by *written and offer the rest
// again. WouldBlock means nothing was taken.
Stream::Io Stream::Write(const uint8_t* data, size_t size, size_t* written, std::string* error) {
    *written = 0;
    if (fd_ < 0) return Io::Closed;
    if (size == 0) return Io::Ok;
    if (!ssl_) {
        ssize_t n = ::send(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0) {
            *written = static_cast<size_t>(n);
            return Io::Ok;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Io::WouldBlock;
        *error = std::string("send: ") + std::strerror(errno);
        return errno == EPIPE ? Io::Closed : Io::Error;
    }
    size_t n = 0;
    if (SSL_write_ex(ssl_, data, size, &n) == 1) {
        *written = n;
        return Io::Ok;
    }
    int e = SSL_get_error(ssl_, 0);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return Io::WouldBlock;
    if (e == SSL_ERROR_ZERO_RETURN) return Io::Closed;
    *error = "TLS send: " + (e == SSL_ERROR_SYSCALL ? std::string(std::strerror(errno)) : TakeOpenSslErrors());
    return Io::Error;
}

bool Stream::WaitReadable(int sliceMs) const {
    // OpenSSL may already hold decrypted bytes that poll() can't see; without this check they
    // could sit unread until more data reached the socket.
    if (ssl_ && SSL_pending(ssl_) > 0) return true;
    return fd_ >= 0 && WaitFd(fd_, POLLIN, sliceMs);
}

bool Stream::WaitWritable(int sliceMs) const { return fd_ >= 0 && WaitFd(fd_, POLLOUT, sliceMs); }

// Plain sends pass MSG_NOSIGNAL, but OpenSSL writes to the socket itself without it, so a
// connection closed by the other side could end the process by signal. The setting applies to the
// whole process.
void IgnoreSigPipe() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

// Empties this thread's queue, oldest error first, joining the entries with "; ".
std::string TakeOpenSslErrors() {
    std::string out;
    while (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        if (!out.empty()) out += "; ";
        out += buf;
    }
    return out.empty() ? "unknown TLS error" : out;
}

namespace {

// Drives SSL_connect or SSL_accept on a non-blocking socket until done, stopped or late.
bool DriveHandshake(SSL* ssl, int fd, bool client, const std::atomic<bool>& stop, Clock::time_point deadline,
                    std::string* error, bool* stopped) {
    *stopped = false;
    while (true) {
        // SSL_get_error() also looks at the error queue, so a stale entry could make a plain "want
        // read" look like a fatal error.
        ERR_clear_error();
        int r = client ? SSL_connect(ssl) : SSL_accept(ssl);
        if (r == 1) return true;
        int e = SSL_get_error(ssl, r);
        short events = 0;
        if (e == SSL_ERROR_WANT_READ) {
            events = POLLIN;
        } else if (e == SSL_ERROR_WANT_WRITE) {
            events = POLLOUT;
        } else {
            // Checked first because a rejected certificate also shows up as a general handshake
            // failure, which would hide the actual reason.
            if (client && SSL_get_verify_result(ssl) != X509_V_OK) {
                *error = std::string("TLS certificate verification failed: ") +
                         X509_verify_cert_error_string(SSL_get_verify_result(ssl));
            } else if (e == SSL_ERROR_SYSCALL || e == SSL_ERROR_ZERO_RETURN) {
                *error = "TLS handshake failed: connection closed by the other side";
            } else {
                *error = "TLS handshake failed: " + TakeOpenSslErrors();
            }
            ERR_clear_error();
            return false;
        }
        // Waits for the direction OpenSSL asked for; leaving this loop calls the handshake
        // function again, which resumes where it stopped.
        while (true) {
            if (stop.load()) {
                *stopped = true;
                *error = "TLS handshake stopped";
                return false;
            }
            if (Clock::now() >= deadline) {
                *error = "TLS handshake timed out";
                return false;
            }
            if (WaitFd(fd, events, SliceUntil(deadline))) break;
        }
    }
}

}  // namespace

// Owns fd from the call on: every failure path closes it, so the caller must not. The failure kind
// stays Security unless the handshake was stopped.
std::unique_ptr<Stream> TlsClientHandshake(int fd, const std::string& host, const std::string& caFile,
                                           const std::atomic<bool>& stop, Clock::time_point deadline,
                                           std::string* error, ConnectFailure* failure) {
    *failure = ConnectFailure::Security;
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) {
        *error = "TLS context: " + TakeOpenSslErrors();
        ::close(fd);
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // Makes the handshake fail when the certificate doesn't verify; without it a client would
    // carry on regardless.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    // A server that closes the socket without a close notify is then reported by Read as Closed,
    // not as an error.
    SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // A given CA file is used instead of the system's store, not in addition to it.
    int loaded = caFile.empty() ? SSL_CTX_set_default_verify_paths(ctx)
                                : SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr);
    if (loaded != 1) {
        *error = "cannot load the trusted certificates" + (caFile.empty() ? std::string() : " from " + caFile) +
                 ": " + TakeOpenSslErrors();
        SSL_CTX_free(ctx);
        ::close(fd);
        return nullptr;
    }
    SSL* ssl = SSL_new(ctx);
    SSL_CTX_free(ctx);  // the SSL keeps its own reference
    if (!ssl) {
        *error = "TLS session: " + TakeOpenSslErrors();
        ::close(fd);
        return nullptr;
    }
    SSL_set_fd(ssl, fd);
    // Partial writes let Write report progress before all data is sent. The moving buffer mode
    // allows a retry from another address, as when the caller's buffer has grown and been
    // reallocated; OpenSSL would otherwise reject that retry.
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    bool hostSet;
    // An IP address is matched against the certificate's IP entries, and no server name is sent
    // because that extension carries only DNS names. For a host name, the first call sets the name
    // to verify and the second the name sent to the server.
    if (IsIpLiteral(host)) {
        hostSet = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
    } else {
        hostSet = SSL_set1_host(ssl, host.c_str()) == 1 && SSL_set_tlsext_host_name(ssl, host.c_str()) == 1;
    }
    if (!hostSet) {
        *error = "cannot set the expected TLS host name " + host;
        SSL_free(ssl);
        ::close(fd);
        return nullptr;
    }
    bool stopped = false;
    if (!DriveHandshake(ssl, fd, true, stop, deadline, error, &stopped)) {
        if (stopped) *failure = ConnectFailure::Stopped;
        SSL_free(ssl);
        ::close(fd);
        return nullptr;
    }
    *failure = ConnectFailure::None;
    return std::make_unique<Stream>(fd, ssl);
}

// Takes over fd just as the client side does, but only borrows the context, as SSL_new() takes its
// own reference. With no failure kind to return, a stop differs from other failures only in the
// error text.
std::unique_ptr<Stream> TlsServerHandshake(int fd, SSL_CTX* context, const std::atomic<bool>& stop,
                                           Clock::time_point deadline, std::string* error) {
    SSL* ssl = SSL_new(context);
    if (!ssl) {
        *error = "TLS session: " + TakeOpenSslErrors();
        ::close(fd);
        return nullptr;
    }
    SSL_set_fd(ssl, fd);
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    bool stopped = false;
    if (!DriveHandshake(ssl, fd, false, stop, deadline, error, &stopped)) {
        SSL_free(ssl);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<Stream>(fd, ssl);
}

}  // namespace engine::peer
