#pragma once
// Sockets for the peer (and for the loopback test server): address parsing, the
// plain-text policy, an interruptible TCP connect, the TLS client handshake with
// certificate and host verification, and a non-blocking byte stream over either.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace engine::peer {

struct HostPort {
    std::string host;  // without brackets for IPv6
    uint16_t port = 0;
};

// "host:port", "1.2.3.4:port" or "[::1]:port". Empty for anything else (no port, port 0,
// port over 65535, empty host, spaces).
std::optional<HostPort> ParseAddress(const std::string& address);

// 127.0.0.0/8, ::1 and "localhost" (any letter case).
bool IsLoopbackHost(const std::string& host);

// Whether plain TCP may be used towards host: only to loopback unless explicitly allowed.
// Returns the reason of the refusal, or nothing when allowed.
std::optional<std::string> PlainTextRefusal(const std::string& host, bool allowPlainTextToRemote);

// Why an attempt to connect failed.
enum class ConnectFailure { None, Network, Security, Stopped };

using Clock = std::chrono::steady_clock;

// Connects a non-blocking TCP socket. Waits in short slices so that `stop` ends the wait
// promptly; gives up at the deadline. Returns the descriptor or -1 with *error set.
int ConnectTcp(const HostPort& target, const std::atomic<bool>& stop, Clock::time_point deadline,
               std::string* error, ConnectFailure* failure);

// A connected, non-blocking byte stream, plain or TLS. Owns the descriptor and the SSL.
class Stream {
public:
    enum class Io { Ok, WouldBlock, Closed, Error };

    Stream(int fd, SSL* ssl);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Reads what is available, at most cap bytes.
    Io Read(uint8_t* buffer, size_t cap, size_t* got, std::string* error);
    // Writes as much as the socket takes now.
    Io Write(const uint8_t* data, size_t size, size_t* written, std::string* error);
    // Waits (up to the slice) until the stream can be read or written.
    bool WaitReadable(int sliceMs) const;
    bool WaitWritable(int sliceMs) const;
    bool IsTls() const { return ssl_ != nullptr; }
    int Fd() const { return fd_; }
    // Closes without a TLS close notify: the other side sees the connection cut.
    void Abort();

private:
    int fd_;
    SSL* ssl_;
};

// The client side of TLS over a connected socket: verifies the server certificate against
// the CA file (or the system's store when caFile is empty) and checks that it names host
// (as a DNS name, or as an IP address when host is one). On success the Stream owns fd.
// On failure fd is closed.
std::unique_ptr<Stream> TlsClientHandshake(int fd, const std::string& host, const std::string& caFile,
                                           const std::atomic<bool>& stop, Clock::time_point deadline,
                                           std::string* error, ConnectFailure* failure);

// The server side of TLS over an accepted socket with a ready context (used by test servers).
std::unique_ptr<Stream> TlsServerHandshake(int fd, SSL_CTX* context, const std::atomic<bool>& stop,
                                           Clock::time_point deadline, std::string* error);

// TLS writes go through write(2), which raises SIGPIPE on a connection the other side
// has reset; the process ignores that signal once any stream user calls this.
void IgnoreSigPipe();

// The text of the last OpenSSL errors of this thread, emptied.
std::string TakeOpenSslErrors();

}  // namespace engine::peer
