/*
 * Runs one log-in at a time as a chain of steps sharing flow_: logIn checks a held token or opens
 * the browser, onRedirect takes the code, exchange trades it for a token, and fetchUserId adds the
 * user id and keeps the result. The chain ends in finish, which empties flow_ and calls the
 * handler, so a set flow_ means a log-in is running. Poll has to be called regularly, since it
 * drives both the redirect listener and the HTTP client. Init must come before a log-in and also
 * loads the token kept by an earlier run. Graph requests need only token_, not flow_.
 */
#include "engine/social/FacebookSdk.h"

#include <openssl/sha.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/http/Query.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"

namespace engine::social {

namespace {

using Json = nlohmann::json;

// The listener answers 404 to any other path, and RedirectUri appends this one, so the address
// sent to the platform and the one listened on stay the same.
constexpr const char* kRedirectPath = "/callback";

// Wall-clock seconds, the unit of expiresAt. A steady clock would not do, because the expiry is
// stored and compared again in a later run.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Takes what stands between "://" and the next port, path, query or fragment mark. An address
// without "://" gives "", which HttpSettings leaves out of the allowed hosts.
std::string HostOf(const std::string& url) {
    size_t start = url.find("://");
    if (start == std::string::npos) return {};
    start += 3;
    size_t end = url.find_first_of(":/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

http::Settings HttpSettings(const DesktopFacebookSettings& s) {
    http::Settings h;
    h.caFile = s.caFile;
    h.totalTimeout = s.requestTimeout;
    // Connecting gets at most 10 seconds and never more than the whole request: a 20 s request
    // timeout gives 10 s here, a 5 s one gives 5 s.
    h.connectTimeout = std::min(s.requestTimeout, std::chrono::milliseconds(10000));
    for (const auto* url : {&s.authorizeUrl, &s.tokenUrl, &s.graphUrl}) {
        std::string host = HostOf(*url);
        // The three addresses may share a host, which is then listed once.
        if (!host.empty() && std::find(h.allowedHosts.begin(), h.allowedHosts.end(), host) == h.allowedHosts.end())
            h.allowedHosts.push_back(host);
    }
    // With no usable address at all, nothing may be reached.
    if (h.allowedHosts.empty()) h.allowedHosts.push_back("invalid.");
    return h;
}

// Accepts commas and spaces alike, and drops the empty pieces that neighbouring separators leave:
// "a, b" gives "a" and "b".
std::vector<std::string> SplitScope(const std::string& scope) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : scope) {
        if (c == ',' || c == ' ') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last name has no separator after it, so the loop has not stored it yet.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ",") + i;
    return out;
}

// Names are compared exactly. An empty request is covered by any token, so logIn then goes to the
// check of the held token without the browser.
bool Covers(const FacebookAccessToken& token, const std::vector<std::string>& permissions) {
    for (const auto& p : permissions)
        if (std::find(token.permissions.begin(), token.permissions.end(), p) == token.permissions.end()) return false;
    return true;
}

// The message of a Graph or OAuth error answer, without echoing anything else of the body.
std::string ErrorText(const http::Response& r, const char* what) {
    if (r.TransportFailed()) return std::string(what) + " failed: " + http::ErrorName(r.error);
    // With exceptions turned off, a body that is not JSON parses to a discarded value; is_object
    // is false for it and the status text at the end is used.
    Json j = Json::parse(r.body, nullptr, false);
    if (j.is_object()) {
        if (j.contains("error") && j["error"].is_object() && j["error"].contains("message") &&
            j["error"]["message"].is_string())
            return j["error"]["message"].get<std::string>();
        if (j.contains("error_description") && j["error_description"].is_string())
            return j["error_description"].get<std::string>();
    }
    return std::string(what) + " failed (status " + std::to_string(r.status) + ")";
}

}  // namespace

// Turns each three bytes into four characters of six bits. One byte left over gives two characters
// and two bytes give three, with no "=" added, so 32 bytes become 43 characters.
std::string Base64Url(const std::vector<uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, which would wrap around for fewer than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        // Shifts of 18, 12, 6 and 0 pick the groups from the top down: 4D 61 6E holds 19, 22, 5
        // and 46, which gives "TWFu".
        for (int k = 18; k >= 0; k -= 6) out += alphabet[(v >> k) & 63];
    }
    if (i + 1 == bytes.size()) {
        // The missing low bits count as zero: a lone FF gives 63 and 48, so "_w".
        uint32_t v = bytes[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
    } else if (i + 2 == bytes.size()) {
        uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
    }
    return out;
}

// Hashes the characters of the verifier, not the random bytes behind it, because the platform
// receives the verifier as text in the exchange and hashes that text.
std::string PkceChallenge(const std::string& verifier) {
    std::vector<uint8_t> digest(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
    return Base64Url(digest);
}

// http_ is built from settings_, not from the parameter, which has been moved from by then. This
// relies on settings_ being declared before http_.
DesktopFacebookSdk::DesktopFacebookSdk(DesktopFacebookSettings settings, UserAgent userAgent, FacebookTokenStore store)
    : settings_(std::move(settings)),
      userAgent_(std::move(userAgent)),
      store_(std::move(store)),
      http_(HttpSettings(settings_)) {}

// The frame signal and the request handlers both hold this. The client is shut down here in the
// body because flow_ and token_ are declared after http_ and would be destroyed before it.
DesktopFacebookSdk::~DesktopFacebookSdk() {
    Detach();
    http_.Shutdown();
}

// Detaching first keeps a second call from connecting Poll twice. The world is held by plain
// pointer, so it must still exist when Detach runs.
void DesktopFacebookSdk::AttachTo(World& world) {
    Detach();
    world_ = &world;
    worldConnection_ = world.AfterLateUpdate.Connect([this] { Poll(); });
}

void DesktopFacebookSdk::Detach() {
    if (world_) world_->AfterLateUpdate.Disconnect(worldConnection_);
    world_ = nullptr;
}

// An expiry of 0 means unknown and counts as valid; a token whose expiry equals the current second
// is already out. This is a local check, so a token the platform has revoked still passes.
bool DesktopFacebookSdk::IsLoggedIn() const {
    return token_ && !token_->tokenString.empty() && (token_->expiresAt == 0 || token_->expiresAt > Now());
}

// The callback runs on every call, also when the application id is missing, so it does not mean
// success: IsInitialized tells that. A repeated call after a successful start does not load the
// token again.
void DesktopFacebookSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)>, std::string) {
    if (!initialized_) {
        initialized_ = !settings_.appId.empty();
        if (initialized_) loadToken();
        else log::Warning("FacebookSdk - no application id is configured; the platform cannot start");
    }
    if (onInitComplete) onInitComplete();
}

// Read and publish permissions take the same path; the platform sees only the list of names.
void DesktopFacebookSdk::LogInWithReadPermissions(std::vector<std::string> permissions, LoginHandler handler) {
    logIn(std::move(permissions), std::move(handler));
}
void DesktopFacebookSdk::LogInWithPublishPermissions(std::vector<std::string> permissions, LoginHandler handler) {
    logIn(std::move(permissions), std::move(handler));
}

// Without a handler nothing starts. The two refusals below call the new handler directly instead
// of finish, which would end the log-in already running and answer its handler.
void DesktopFacebookSdk::logIn(std::vector<std::string> permissions, LoginHandler handler) {
    if (!handler) return;
    if (!initialized_) {
        handler({false, "the platform is not started", std::nullopt});
        return;
    }
    if (flow_) {
        handler({false, "a log-in is already in progress", std::nullopt});
        return;
    }
    // Must be set before any request goes out, since the answer handlers return at once when flow_
    // is empty.
    flow_ = std::make_unique<Flow>();
    flow_->handler = std::move(handler);
    flow_->permissions = std::move(permissions);
    // A held token that covers the permissions is checked with the platform instead of asking
    // the player again; a refused one is forgotten and the browser asked.
    if (IsLoggedIn() && Covers(*token_, flow_->permissions)) {
        fetchUserId(*token_, true);
        return;
    }
    startBrowserFlow();
}

// Needs a flow_ in place. It is reached from logIn and again from fetchUserId when a kept token
// was refused, so the player's permissions and handler carry over.
void DesktopFacebookSdk::startBrowserFlow() {
    Flow& f = *flow_;
    // f refers into flow_, which finish destroys, so every branch that calls finish returns
    // without touching f again.
    f.state = Random::RandomHex(16);
    // 32 bytes give a verifier of 43 characters, the shortest that PKCE allows.
    std::vector<uint8_t> verifierBytes = Random::RandomBytes(32);
    if (f.state.empty() || verifierBytes.size() != 32) {
        finish({false, "no random source for the log-in", std::nullopt});
        return;
    }
    f.verifier = Base64Url(verifierBytes);
    // Opened before the address is built, because the port is known only once the socket is bound
    // and it is part of redirect_uri.
    if (!f.listener.Open(kRedirectPath)) {
        finish({false, "cannot receive the log-in redirect", std::nullopt});
        return;
    }
    // Only the hash of the verifier goes through the browser. The verifier itself stays in the
    // flow until exchange, so a code picked up on the way cannot be traded without it.
    const std::string url = http::WithQuery(settings_.authorizeUrl, {{"client_id", settings_.appId},
                                                                    {"redirect_uri", f.listener.RedirectUri()},
                                                                    {"response_type", "code"},
                                                                    {"scope", Join(f.permissions)},
                                                                    {"state", f.state},
                                                                    {"code_challenge", PkceChallenge(f.verifier)},
                                                                    {"code_challenge_method", "S256"}});
    // Set before the browser opens and measured on the steady clock, so a change of the system
    // time does not move it.
    f.deadline = std::chrono::steady_clock::now() + settings_.loginTimeout;
    if (!userAgent_ || !userAgent_(url)) {
        finish({false, "no browser to log in with", std::nullopt});
        return;
    }
}

// The deadline covers only the wait for the redirect. Once the listener is closed, the exchange
// and the profile request are bound by the request timeout instead.
void DesktopFacebookSdk::Poll() {
    if (flow_ && flow_->listener.IsOpen()) {
        // onRedirect may end the log-in and empty flow_, and its handler may even start another
        // one, so flow_ is tested afresh afterwards.
        if (auto received = flow_->listener.Poll()) onRedirect(*received);
        // Checked whatever arrived: a stream of forged redirects must not hold the log-in open.
        if (flow_ && flow_->listener.IsOpen() && std::chrono::steady_clock::now() >= flow_->deadline) {
            flow_->listener.Close();
            finish({false, "the log-in timed out", std::nullopt});
        }
    }
    http_.Poll();
}

// The state is judged before error and code, so a foreign redirect can neither cancel nor fail the
// log-in. From there on each branch calls Respond, which also closes the listener.
void DesktopFacebookSdk::onRedirect(const LoopbackListener::Received& received) {
    Flow& f = *flow_;
    auto state = QueryValue(received.query, "state");
    auto code = QueryValue(received.query, "code");
    auto error = QueryValue(received.query, "error");
    // The state is compared whole and exactly. A redirect without it, or with another, did not
    // come from this log-in (any local process or web page can reach the listener): it is
    // refused and the genuine one is still awaited until the deadline.
    if (!state || *state != f.state) {
        f.listener.Reject("The log-in could not be checked. Please try again from the game.");
        if (!f.refusedRedirect)
            log::Warning("FacebookSdk - a log-in redirect that does not belong to this log-in was refused");
        f.refusedRedirect = true;
        return;
    }
    if (error) {
        f.listener.Respond(200, "The log-in was not completed. You can close this window.");
        // The player's refusal is a cancel with an empty error text, so a handler has to look at
        // cancelled before taking an empty error for success.
        if (*error == "access_denied") finish({true, "", std::nullopt});
        else finish({false, "the platform refused the log-in: " + *error, std::nullopt});
        return;
    }
    if (!code || code->empty()) {
        f.listener.Respond(400, "The log-in answer was incomplete. Please try again from the game.");
        finish({false, "the log-in answer carried no code", std::nullopt});
        return;
    }
    f.listener.Respond(200, "You are logged in. You can close this window and return to the game.");
    exchange(*code);
}

// Trades the code for a token. The token is not put in token_ here; it travels as an argument
// until the profile request has confirmed it.
void DesktopFacebookSdk::exchange(const std::string& code) {
    http::Request request;
    request.method = http::Method::Post;
    request.url = settings_.tokenUrl;
    // The listener is already closed, but it keeps its port and path, so RedirectUri still gives
    // the address sent to the browser. The platform compares the two.
    request.body = http::BuildQuery({{"grant_type", "authorization_code"},
                                     {"code", code},
                                     {"redirect_uri", flow_->listener.RedirectUri()},
                                     {"client_id", settings_.appId},
                                     {"code_verifier", flow_->verifier}});
    // The verifier and code are spent: a second exchange of either is never made.
    flow_->verifier.clear();
    // The answer comes after this method has returned, and the flow may be gone by then.
    http_.Send(std::move(request), [this](const http::Response& r) {
        if (!flow_) return;
        if (!r.Succeeded()) {
            finish({false, ErrorText(r, "the code exchange"), std::nullopt});
            return;
        }
        Json j = Json::parse(r.body, nullptr, false);
        if (!j.is_object() || !j.contains("access_token") || !j["access_token"].is_string() ||
            j["access_token"].get<std::string>().empty()) {
            finish({false, "the code exchange answered malformed data", std::nullopt});
            return;
        }
        FacebookAccessToken token;
        token.tokenString = j["access_token"].get<std::string>();
        // A missing, zero or negative lifetime leaves expiresAt at 0, unknown. A lifetime of 3600
        // received at second 1000 gives 4600.
        if (j.contains("expires_in") && j["expires_in"].is_number_integer() && j["expires_in"].get<int64_t>() > 0)
            token.expiresAt = Now() + j["expires_in"].get<int64_t>();
        // An answer without a scope granted what was asked, as OAuth 2.0 token answers mean it.
        token.permissions = j.contains("scope") && j["scope"].is_string() ? SplitScope(j["scope"].get<std::string>())
                                                                          : flow_->permissions;
        fetchUserId(std::move(token), false);
    });
}

// Asks for the user id, which also proves that the token works. verifyingStored marks a token from
// an earlier log-in, whose refusal leads to the browser instead of an error.
void DesktopFacebookSdk::fetchUserId(FacebookAccessToken token, bool verifyingStored) {
    http::Request request;
    request.url = graphAddress("/me?fields=id");
    request.headers = {{"Authorization", "Bearer " + token.tokenString}};
    // The token is captured by copy, and mutable lets the handler fill in its user id.
    http_.Send(std::move(request), [this, token, verifyingStored](const http::Response& r) mutable {
        if (!flow_) return;
        // Only a 400 or 401 answer discards the kept token. A lost connection or a server error
        // ends this log-in with an error but leaves the token for the next attempt.
        if (verifyingStored && !r.TransportFailed() && (r.status == 400 || r.status == 401)) {
            // The platform no longer accepts the kept token: forget it and ask the player.
            token_.reset();
            saveToken();
            startBrowserFlow();
            return;
        }
        if (!r.Succeeded()) {
            finish({false, ErrorText(r, "the profile request"), std::nullopt});
            return;
        }
        Json j = Json::parse(r.body, nullptr, false);
        if (!j.is_object() || !j.contains("id") || !j["id"].is_string() || j["id"].get<std::string>().empty()) {
            finish({false, "the profile request answered malformed data", std::nullopt});
            return;
        }
        token.userId = j["id"].get<std::string>();
        // Held and stored before finish, so the handler can already make Graph requests.
        token_ = token;
        saveToken();
        finish({false, "", token_});
    });
}

// Moves the flow out before calling the handler, so that the handler can start a new log-in
// without being told that one is in progress. The old flow lives until the handler returns.
void DesktopFacebookSdk::finish(FacebookLoginResult result) {
    if (!flow_) return;
    auto flow = std::move(flow_);
    flow->listener.Close();
    if (flow->handler) flow->handler(result);
}

// Forgets the token in memory and in the store; no request goes to the platform.
void DesktopFacebookSdk::LogOut() {
    token_.reset();
    saveToken();
}

// Joins with exactly one slash: a base ending in "//" and the path "me" still give "/me" after the
// base.
std::string DesktopFacebookSdk::graphAddress(const std::string& path) const {
    std::string base = settings_.graphUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + (path.starts_with("/") ? "" : "/") + path;
}

// Without a valid token the handler is called before this returns, otherwise later from Poll. On
// failure it gets the error text and an empty body.
void DesktopFacebookSdk::GraphGet(const std::string& path,
                                  std::function<void(const std::string&, const std::string&)> handler) {
    if (!handler) return;
    if (!IsLoggedIn()) {
        handler("not logged in", "");
        return;
    }
    http::Request request;
    request.url = graphAddress(path);
    request.headers = {{"Authorization", "Bearer " + token_->tokenString}};
    // Captures the handler but not this, so a log-out after sending does not affect the answer.
    http_.Send(std::move(request), [handler](const http::Response& r) {
        if (!r.Succeeded()) handler(ErrorText(r, "the Graph request"), "");
        else handler("", r.body);
    });
}

void DesktopFacebookSdk::FeedShare(const FacebookFeedShare&, std::function<void(const std::string&)> handler) {
    // The game does not post for the player on this build.
    if (handler) handler("feed posts are not available on this build");
}

// An expired token is withheld although token_ still holds it.
std::optional<FacebookAccessToken> DesktopFacebookSdk::CurrentAccessToken() const {
    if (!IsLoggedIn()) return std::nullopt;
    return token_;
}

// Makes the store match token_: with no token the kept one is removed. Whoever changes token_
// calls this afterwards.
void DesktopFacebookSdk::saveToken() {
    if (!token_ || token_->tokenString.empty()) {
        if (store_.remove) store_.remove();
        return;
    }
    if (!store_.save) return;
    // loadToken reads these same four keys, so a renamed key would lose the value kept by an
    // earlier run.
    Json j = {{"token", token_->tokenString},
              {"user", token_->userId},
              {"permissions", token_->permissions},
              {"expires", token_->expiresAt}};
    store_.save(j.dump());
}

// Restores the kept token without asking the platform; that check waits for the next logIn. Text
// that does not parse or has no token is ignored, while other missing fields keep their defaults.
void DesktopFacebookSdk::loadToken() {
    if (!store_.load) return;
    const std::string kept = store_.load();
    if (kept.empty()) return;
    Json j = Json::parse(kept, nullptr, false);
    if (!j.is_object() || !j.contains("token") || !j["token"].is_string()) return;
    FacebookAccessToken t;
    t.tokenString = j["token"].get<std::string>();
    if (j.contains("user") && j["user"].is_string()) t.userId = j["user"].get<std::string>();
    if (j.contains("expires") && j["expires"].is_number_integer()) t.expiresAt = j["expires"].get<int64_t>();
    if (j.contains("permissions") && j["permissions"].is_array())
        for (const auto& p : j["permissions"])
            if (p.is_string()) t.permissions.push_back(p.get<std::string>());
    token_ = t;
    // A token that expired between runs is also deleted from the store, so it is not loaded again.
    if (!IsLoggedIn()) {
        token_.reset();
        saveToken();
    }
}

}  // namespace engine::social
