/*
 * Runs web requests on one worker thread and hands their results back on the thread that owns the
 * client. Send checks the address, gives the request an id, files its callback under that id and
 * passes a Transfer to the worker through a locked queue. The worker drives libcurl, whose
 * callbacks fill the Transfer's response, and puts finished responses in a second locked queue
 * that Poll empties. The callback table stays with the owning thread and decides what is
 * delivered: a response whose id is no longer in it is dropped. Stopping must join the worker
 * before the libcurl transfer set is freed.
 */
#include "engine/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/scene/World.h"
#include "engine/system/Log.h"

#ifndef HEXTANKS_VERSION
#define HEXTANKS_VERSION "0"
#endif

namespace engine::http {

namespace {

// Shared by every client in the process, because libcurl's global set-up is per process and not
// per client.
std::once_flag g_curlInit;

void InitCurl() {
    // A failure is logged but still uses up the flag, so later clients do not try again.
    std::call_once(g_curlInit, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) log::Error("HTTP: libcurl failed to initialise");
    });
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Brings a host to one comparable form: "[::1]" and "::1" both give "::1", and letters become
// lower case.
std::string StripBrackets(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return Lower(host);
}

// The parts of an address as libcurl's own parser reads them, so that the checks here see the
// same host the transfer will connect to.
struct UrlParts {
    bool valid = false;
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
};

// Copies the part out and frees libcurl's own buffer. A part the address lacks, such as a port,
// comes back as an empty string, the same as a failure.
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

UrlParts ParseUrl(std::string_view address) {
    UrlParts parts;
    CURLU* url = curl_url();
    if (url == nullptr) return parts;
    std::string text(address);
    // The flag lets schemes libcurl cannot transfer parse as well, so that Send can answer
    // SchemeRefused for them and not InvalidUrl. No flag asks for a guessed scheme, so an address
    // without one stays invalid.
    if (curl_url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        parts.scheme = Lower(UrlPart(url, CURLUPART_SCHEME));
        parts.host = UrlPart(url, CURLUPART_HOST);
        parts.port = UrlPart(url, CURLUPART_PORT);
        parts.path = UrlPart(url, CURLUPART_PATH);
        parts.valid = !parts.scheme.empty() && !parts.host.empty();
    }
    curl_url_cleanup(url);
    return parts;
}

const char* MethodName(Method method) { return method == Method::Post ? "POST" : "GET"; }

// Folds libcurl's many codes into the few reasons a caller can act on; a code not listed becomes
// Transport. A write error also lands there, which is why Complete looks at tooLarge before
// calling this.
Error MapCurlError(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return Error::None;
        case CURLE_OPERATION_TIMEDOUT:
            return Error::Timeout;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return Error::Connect;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_ISSUER_ERROR:
            return Error::Certificate;
        case CURLE_FILESIZE_EXCEEDED:
            return Error::TooLarge;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return Error::SchemeRefused;
        case CURLE_URL_MALFORMAT:
            return Error::InvalidUrl;
        default:
            return Error::Transport;
    }
}

// One transfer, owned by the worker thread from start to end.
struct Transfer {
    RequestId id = 0;
    Request request;
    CURL* easy = nullptr;
    // libcurl keeps only a pointer to this list, so it has to live as long as the handle.
    curl_slist* headerList = nullptr;
    Response response;
    // Copied from the settings, because OnBody is given nothing but the Transfer.
    size_t limit = 0;
    // Set by OnBody, so that Complete can tell an abort over the size from any other write error.
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes first, since it still points at the header list. It must already be out
        // of the transfer set by now; Run removes it before it destroys a Transfer.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

// Called by libcurl for each piece of the body as it arrives. The size is tested before appending,
// so the body never passes the limit: with a limit of 1000 and 900 bytes held, a piece of 100 is
// kept and a piece of 101 ends the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (transfer->response.body.size() + bytes > transfer->limit) {
        transfer->tooLarge = true;
        return 0;  // aborts the transfer
    }
    transfer->response.body.append(data, bytes);
    return bytes;
}

// Called by libcurl once for each header line. It has to return the full byte count even for lines
// it ignores, because any other number aborts the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new status line (after an interim 1xx answer): only the final answer's headers count.
        transfer->response.headers.clear();
        return bytes;
    }
    auto colon = line.find(':');
    // The blank line that ends the headers has no colon and is passed over here. Splitting at the
    // first colon keeps later ones in the value: "Host: a:80" gives "a:80".
    if (colon == std::string_view::npos || colon == 0) return bytes;
    std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    transfer->response.headers.emplace_back(std::string(name), std::string(value));
    return bytes;
}

}  // namespace

const char* ErrorName(Error error) {
    switch (error) {
        case Error::None: return "None";
        case Error::InvalidUrl: return "InvalidUrl";
        case Error::SchemeRefused: return "SchemeRefused";
        case Error::HostRefused: return "HostRefused";
        case Error::Connect: return "Connect";
        case Error::Certificate: return "Certificate";
        case Error::Timeout: return "Timeout";
        case Error::TooLarge: return "TooLarge";
        case Error::Transport: return "Transport";
    }
    // Reached only for a value outside the enum, as each enumerator returns above.
    return "Unknown";
}

// Returns a copy. When a header is repeated, as Set-Cookie may be, the others can be read only
// from headers.
std::optional<std::string> Response::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsNoCase(key, name)) return value;
    }
    return std::nullopt;
}

// Builds the text from the parsed parts and does not cut pieces out of the original, so a part not
// named here cannot slip through. The port appears only when the address spells it out.
std::string LoggableUrl(std::string_view url) {
    UrlParts parts = ParseUrl(url);
    if (!parts.valid) return "(invalid address)";
    std::string out = parts.scheme + "://" + parts.host;
    if (!parts.port.empty()) out += ":" + parts.port;
    out += parts.path.empty() ? "/" : parts.path;
    return out;
}

// The state is split by thread: the callback table and attachment belong to the owner, the queues
// are shared under the mutex, and the running transfers are local to Run.
struct Client::Worker {
    // Complete once the constructor ends and only read after that, so both threads use it without
    // the lock.
    Settings settings;
    std::thread::id owner = std::this_thread::get_id();

    // Main thread only.
    std::unordered_map<RequestId, Callback> callbacks;
    // Starts at 1 because Send returns 0 for a dropped request.
    RequestId nextId = 1;
    World* world = nullptr;
    Connection worldConnection;
    bool shutDown = false;

    // Shared with the worker thread, under the lock.
    mutable std::mutex mutex;
    // Ownership passes through here: Send puts a Transfer in, and Run takes it out before touching
    // libcurl with it.
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<RequestId> cancels;
    std::deque<std::pair<RequestId, Response>> done;
    bool stop = false;

    // Made before the thread starts and freed after it is joined. While the thread runs, the owner
    // only calls curl_multi_wakeup on it, which libcurl allows from another thread.
    CURLM* multi = nullptr;
    bool started = false;  // main thread only
    std::thread thread;

    explicit Worker(Settings s) : settings(std::move(s)) {
        if (settings.userAgent.empty()) settings.userAgent = std::string("hextanks/") + HEXTANKS_VERSION;
    }

    // Main thread, at the first request: libcurl and the thread are set up only when there is
    // something to send, so a client made at start costs the start nothing.
    void Start() {
        if (started) return;
        // Set before the work, so a failed set-up is not repeated; multi then stays null and Send
        // refuses each request that passes its checks.
        started = true;
        InitCurl();
        multi = curl_multi_init();
        if (multi == nullptr) {
            log::Error("HTTP: libcurl could not make a transfer set; every request will fail");
            return;
        }
        thread = std::thread([this] { Run(); });
    }

    ~Worker() { Stop(); }

    // Both Shutdown and the destructor get here, so a second call must find nothing to do: the
    // thread is no longer joinable and multi is null.
    void Stop() {
        if (thread.joinable()) {
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            // Without this the join could wait out the worker's poll, up to a second.
            curl_multi_wakeup(multi);
            thread.join();
        }
        if (multi) {
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
    }

    void Wake() {
        // The set is null when Start could not make it, and cancelling a request refused for that
        // reason still comes through here.
        if (multi) curl_multi_wakeup(multi);
    }

    // Called from both threads, by Run for transfers and by Refuse for requests that never became
    // one.
    void Finish(RequestId id, Response response) {
        std::lock_guard lock(mutex);
        done.emplace_back(id, std::move(response));
    }

    // Worker thread: sets a transfer up; false when libcurl refused it (the reason is in response).
    bool Prepare(Transfer& t) {
        t.easy = curl_easy_init();
        if (t.easy == nullptr) {
            t.response.error = Error::Transport;
            t.response.errorText = "libcurl could not make a transfer";
            return false;
        }
        // libcurl is held to the same schemes that Send checks.
        const char* protocols = settings.httpsOnly ? "https" : "http,https";
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for its time-outs, which does not suit a process with
        // several threads. Numeric options are read as long, hence the L on the constants.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
        // This time covers the whole transfer, connecting included.
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.totalTimeout.count()));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!settings.caFile.empty()) {
            curl_easy_setopt(e, CURLOPT_CAINFO, settings.caFile.c_str());
            // Clears the default certificate directory, which would otherwise be consulted
            // alongside the file.
            curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
        }
        // Stops an answer early when it announces too great a length; OnBody catches those that
        // announce none.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxResponseBytes));
        curl_easy_setopt(e, CURLOPT_USERAGENT, settings.userAgent.c_str());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        // Lets Run get from a finished handle back to its Transfer. This pointer and the ones
        // above stay good when the unique_ptr is moved, because the Transfer itself does not move.
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        for (const auto& [name, value] : t.request.headers) {
            std::string line = name + ": " + value;
            // The list copies the text, so the local string may go.
            t.headerList = curl_slist_append(t.headerList, line.c_str());
        }
        if (t.request.method == Method::Post) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // The size must be set before the body is copied; otherwise libcurl would measure it
            // as a C string and stop at the first zero byte.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t.request.body.c_str());
            std::string type = "Content-Type: " + t.request.contentType;
            t.headerList = curl_slist_append(t.headerList, type.c_str());
        }
        if (t.headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            t.response.error = Error::Transport;
            t.response.errorText = "libcurl refused the transfer";
            return false;
        }
        return true;
    }

    void Complete(Transfer& t, CURLcode code) {
        Response& r = t.response;
        // libcurl writes a long through the pointer, so an int here would be overrun where long is
        // wider.
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = static_cast<int>(status);
        // An abort from OnBody reaches libcurl as a plain write error, so the flag is needed to
        // report it as TooLarge.
        r.error = (code == CURLE_WRITE_ERROR && t.tooLarge) ? Error::TooLarge : MapCurlError(code);
        if (r.error != Error::None) {
            // libcurl does not always fill the buffer; the general text for the code stands in
            // then.
            r.errorText = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
            if (r.error == Error::TooLarge) {
                r.errorText = "the answer is larger than " + std::to_string(settings.maxResponseBytes) + " bytes";
            }
            // A failed request hands over no partial answer. The status is kept, so a 200 whose
            // body grew too large still shows 200.
            r.body.clear();
            r.headers.clear();
            log::Warning(std::string("HTTP ") + MethodName(t.request.method) + " " + LoggableUrl(t.request.url) +
                         " failed: " + ErrorName(r.error) + " (" + r.errorText + ")");
        }
    }

    // Each pass takes over new work and cancellations, lets libcurl move the transfers on,
    // collects those that ended and then sleeps until something happens.
    void Run() {
        // Owns the transfers in progress. Only this thread sees it, so it needs no lock.
        std::map<RequestId, std::unique_ptr<Transfer>> running;
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> newTransfers;
            std::vector<RequestId> newCancels;
            {
                // The lock covers only the swaps, so the owner never waits on network work.
                std::lock_guard lock(mutex);
                if (stop) break;
                newTransfers.swap(incoming);
                newCancels.swap(cancels);
            }
            for (RequestId id : newCancels) {
                if (auto it = running.find(id); it != running.end()) {
                    curl_multi_remove_handle(multi, it->second->easy);
                    running.erase(it);
                }
            }
            for (auto& t : newTransfers) {
                // A request sent and cancelled between two passes arrives in both lists, and is
                // dropped here before it reaches libcurl.
                if (std::find(newCancels.begin(), newCancels.end(), t->id) != newCancels.end()) continue;
                if (!Prepare(*t)) {
                    log::Warning(std::string("HTTP ") + MethodName(t->request.method) + " " +
                                 LoggableUrl(t->request.url) + " failed: " + t->response.errorText);
                    Finish(t->id, std::move(t->response));
                    continue;
                }
                RequestId id = t->id;
                running.emplace(id, std::move(t));
            }
            int active = 0;
            curl_multi_perform(multi, &active);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
                // The result is read before the handle is removed, because the message does not
                // survive the removal.
                CURLcode code = message->data.result;
                curl_multi_remove_handle(multi, message->easy_handle);
                if (t == nullptr) continue;
                Complete(*t, code);
                RequestId id = t->id;
                Finish(id, std::move(t->response));
                // Destroys the Transfer and its handle, so the id was copied out first.
                running.erase(id);
            }
            // Sleeps until a socket is ready, a wake-up comes or a second passes. A wake-up sent
            // just before this call is not lost: it makes the call return at once.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // The handles must leave the set before running destroys them and before Stop frees the
        // set.
        for (auto& [id, t] : running) curl_multi_remove_handle(multi, t->easy);
    }

    // Main thread: a request refused before it reaches the worker.
    void Refuse(RequestId id, const Request& request, Error error, std::string text) {
        log::Warning(std::string("HTTP ") + MethodName(request.method) + " " + LoggableUrl(request.url) +
                     " refused: " + ErrorName(error) + " (" + text + ")");
        Response response;
        response.error = error;
        response.errorText = std::move(text);
        // Queued like any other completion, so the callback does not run inside the caller's own
        // Send.
        Finish(id, std::move(response));
    }
};

Client::Client(Settings settings) : worker_(std::make_unique<Worker>(std::move(settings))) {}

Client::~Client() { Shutdown(); }

const Settings& Client::GetSettings() const { return worker_->settings; }

RequestId Client::Get(std::string url, Callback callback) {
    Request request;
    request.url = std::move(url);
    return Send(std::move(request), std::move(callback));
}

RequestId Client::Send(Request request, Callback callback) {
    Worker& w = *worker_;
    if (w.shutDown) {
        log::Warning("HTTP: a request after shutdown was dropped: " + LoggableUrl(request.url));
        return 0;
    }
    RequestId id = w.nextId++;
    // Filed before the checks, because a refusal also needs its callback to be found in Poll.
    w.callbacks.emplace(id, std::move(callback));
    // Runs before the address is parsed, so that libcurl's global set-up comes before its use
    // here.
    w.Start();

    UrlParts parts = ParseUrl(request.url);
    if (!parts.valid) {
        w.Refuse(id, request, Error::InvalidUrl, "the address does not parse or has no host");
        return id;
    }
    bool schemeAllowed = parts.scheme == "https" || (!w.settings.httpsOnly && parts.scheme == "http");
    if (!schemeAllowed) {
        w.Refuse(id, request, Error::SchemeRefused,
                 "scheme '" + parts.scheme + "' is not allowed" + (w.settings.httpsOnly ? " (https only)" : ""));
        return id;
    }
    if (!w.settings.allowedHosts.empty()) {
        // Both sides pass through StripBrackets, so "::1" in the list matches an address that
        // writes "[::1]".
        std::string host = StripBrackets(parts.host);
        bool allowed = std::any_of(w.settings.allowedHosts.begin(), w.settings.allowedHosts.end(),
                                   [&](const std::string& h) { return StripBrackets(h) == host; });
        if (!allowed) {
            w.Refuse(id, request, Error::HostRefused, "host '" + parts.host + "' is not allowed");
            return id;
        }
    }
    if (w.multi == nullptr) {
        w.Refuse(id, request, Error::Transport, "the HTTP client has no worker");
        return id;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->request = std::move(request);
    transfer->limit = w.settings.maxResponseBytes;
    {
        std::lock_guard lock(w.mutex);
        w.incoming.push_back(std::move(transfer));
    }
    // Sent after the lock is released, so the woken worker does not have to wait for it.
    w.Wake();
    return id;
}

bool Client::Cancel(RequestId id) {
    Worker& w = *worker_;
    // Removing the callback is what guarantees silence; the worker is told only to save the
    // transfer. A response already waiting in done still counts as cancelled, and Poll skips it.
    if (w.callbacks.erase(id) == 0) return false;
    {
        std::lock_guard lock(w.mutex);
        w.cancels.push_back(id);
    }
    w.Wake();
    return true;
}

void Client::Poll() {
    Worker& w = *worker_;
    if (std::this_thread::get_id() != w.owner) {
        log::Error("HTTP: Poll called off the thread that owns the client; nothing delivered");
        return;
    }
    std::deque<std::pair<RequestId, Response>> ready;
    {
        std::lock_guard lock(w.mutex);
        // Takes the whole queue at once, so callbacks run without the lock. A request refused
        // during a callback goes into the fresh queue and waits for the next Poll.
        ready.swap(w.done);
    }
    for (auto& [id, response] : ready) {
        auto it = w.callbacks.find(id);
        if (it == w.callbacks.end()) continue;  // cancelled, or dropped by a shutdown in a callback
        Callback callback = std::move(it->second);
        // Removed before the call: the callback may send or cancel requests, which changes this
        // table, and its own request no longer counts as pending.
        w.callbacks.erase(it);
        if (!callback) continue;
        // One throwing callback must not keep the remaining completions from being delivered.
        try {
            callback(response);
        } catch (const std::exception& e) {
            log::Error(std::string("HTTP: a completion callback threw: ") + e.what());
        } catch (...) {
            log::Error("HTTP: a completion callback threw");
        }
    }
}

void Client::AttachTo(World& world) {
    Detach();
    worker_->world = &world;
    // The connection holds this client's address, so it has to be undone before the client goes;
    // the destructor does that through Shutdown.
    worker_->worldConnection = world.AfterLateUpdate.Connect([this] { Poll(); });
}

void Client::Detach() {
    Worker& w = *worker_;
    // Does nothing when no world is attached, so AttachTo and Shutdown can call it freely.
    if (w.world) w.world->AfterLateUpdate.Disconnect(w.worldConnection);
    w.world = nullptr;
    w.worldConnection = {};
}

void Client::Shutdown() {
    Worker& w = *worker_;
    Detach();
    w.shutDown = true;
    // Joins the worker before the queues are cleared, so nothing can be added to them afterwards.
    // Clearing the callbacks also silences the rest of a Poll that is under way when a callback
    // calls Shutdown.
    w.Stop();
    w.callbacks.clear();
    std::lock_guard lock(w.mutex);
    w.incoming.clear();
    w.done.clear();
}

size_t Client::Pending() const { return worker_->callbacks.size(); }

size_t Client::Ready() const {
    const Worker& w = *worker_;
    std::lock_guard lock(w.mutex);
    // Leaves out responses whose request was cancelled after finishing. The callback table is read
    // here too, and the lock does not cover it, so this belongs on the owning thread.
    return static_cast<size_t>(std::count_if(w.done.begin(), w.done.end(),
                                             [&](const auto& entry) { return w.callbacks.count(entry.first) > 0; }));
}

}  // namespace engine::http
