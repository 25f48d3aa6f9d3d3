#pragma once
// HttpClient: HTTP(S) requests run by libcurl on a worker thread; their completions are
// delivered on the main thread, inside the frame loop.
//
// Threads. A client belongs to the thread that made it (the main thread). Send, Cancel, Poll and
// Shutdown are called there; the worker thread only runs the transfers. Completion callbacks run
// only inside Poll on the owning thread: either the frame loop calls Poll through AttachTo(world)
// (World::AfterLateUpdate, once per frame), or the owner calls Poll itself. A transfer that
// finished between two frames waits for the next one.
//
// What is refused before anything is sent (the completion says why, in the next Poll):
//   - an address that does not parse or has no host (InvalidUrl);
//   - in https-only mode (the default) any scheme but https, otherwise any but http and https
//     (SchemeRefused);
//   - a host not in Settings::allowedHosts when that list is not empty (HostRefused).
// Redirects are never followed, so a request cannot leave the allowed hosts; a 3xx answer is
// delivered like any other status.
//
// Certificates are always verified (peer and host name), against the system's store or
// Settings::caFile. A body larger than Settings::maxResponseBytes aborts the transfer
// (TooLarge); the connect and total time-outs abort it with Timeout.
//
// Logging: a failed request is logged as a warning with its scheme, host and path only: queries
// (which may carry an account's address), headers, bodies and user info never reach the log.
//
// Cancel and shutdown: a cancelled request's callback is never called; Shutdown (and the
// destructor) aborts every transfer, joins the worker and drops every callback uncalled.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/Signal.h"

namespace engine {
class World;
}

namespace engine::http {

enum class Method { Get, Post };

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
    Method method = Method::Get;
    std::string url;
    Headers headers;  // extra request headers, sent as given
    std::string body;  // sent with Post only
    std::string contentType = "application/x-www-form-urlencoded";  // Post only
};

// Why a request produced no HTTP answer. An answer with an error status (404, 500, ...) is not
// an Error: it arrives with Error::None and its status.
enum class Error {
    None,
    InvalidUrl,
    SchemeRefused,
    HostRefused,
    Connect,      // the host could not be resolved or reached
    Certificate,  // the TLS handshake or the certificate check failed
    Timeout,
    TooLarge,     // the body went past the size limit
    Transport,    // any other failure on the way
};
const char* ErrorName(Error error);

struct Response {
    Error error = Error::None;
    std::string errorText;  // the transport's description of the failure; "" on success
    int status = 0;         // the HTTP status; 0 when no answer arrived
    Headers headers;        // the answer's headers in arrival order, names as sent
    std::string body;

    // The first header of that name (compared without case), if any.
    std::optional<std::string> Header(std::string_view name) const;
    bool TransportFailed() const { return error != Error::None; }
    bool Succeeded() const { return error == Error::None && status >= 200 && status < 300; }
};

struct Settings {
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds totalTimeout{30000};
    size_t maxResponseBytes = 1 << 20;
    bool httpsOnly = true;
    // Host names or addresses the client may reach, compared without case and without the port;
    // empty: any host.
    std::vector<std::string> allowedHosts;
    // A PEM file of trusted certificates used instead of the system's store; empty: the system's.
    std::string caFile;
    std::string userAgent;  // empty: "hextanks/<version>"
};

using RequestId = uint64_t;  // 0 is never a request
using Callback = std::function<void(const Response&)>;

// The part of an address that may be logged: scheme://host[:port]/path, without user info,
// query or fragment. "(invalid address)" when it does not parse.
std::string LoggableUrl(std::string_view url);

class Client {
public:
    explicit Client(Settings settings = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    const Settings& GetSettings() const;

    // Starts a request; the callback gets its completion in a later Poll. After Shutdown the
    // request is dropped and 0 is returned.
    RequestId Send(Request request, Callback callback);
    RequestId Get(std::string url, Callback callback);

    // The callback of the request will not be called; a running transfer is aborted. False when
    // the request is unknown or already delivered.
    bool Cancel(RequestId id);

    // Delivers the completions that are ready, in the order the transfers finished. Only on the
    // owning thread; a call from another thread is logged as an error and delivers nothing.
    void Poll();

    // Connects Poll to the world's AfterLateUpdate (one world at a time; a second call moves the
    // connection). The world must outlive the attachment: Detach, Shutdown or destroy the client
    // before the world.
    void AttachTo(World& world);
    void Detach();

    // Aborts everything, stops the worker and detaches. Later Sends are dropped.
    void Shutdown();

    // Requests sent whose callbacks have not been called or cancelled.
    size_t Pending() const;
    // Completions the worker has finished that the next Poll will deliver.
    size_t Ready() const;

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace engine::http
