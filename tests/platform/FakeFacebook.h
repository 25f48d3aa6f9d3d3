#pragma once
// The platform's side of a browser log-in, for tests: a local HTTPS server that serves the log-in
// page (answering with a redirect to the game's loopback address), the code exchange (checking
// the PKCE verifier against the challenge and spending each code once) and the Graph paths the
// game reads (profile, friends pages, permissions). A headless browser stands in for the system
// browser: it requests the log-in page and follows its redirect to the loopback listener, on a
// thread of its own.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/social/FacebookSdk.h"
#include "engine/social/LoopbackListener.h"
#include "tests/fixtures/LocalHttpsServer.h"

namespace fbtest {

using engine::http::testing::LocalHttpsServer;

enum class Mode {
    Grant,         // the player agrees
    Deny,          // the player refuses: error=access_denied
    WrongState,    // the redirect carries another state
    NoRedirect,    // the page never redirects
    ReplayCode,    // the redirect carries a code that was exchanged before
    Exchange500,   // the exchange answers 500
    ExchangeJunk,  // the exchange answers 200 with text that is not JSON
    ProfileError,  // the profile request answers a Graph error
};

inline std::string S256(const std::string& verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    unsigned char b64[64] = {};
    EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
    std::string out(reinterpret_cast<char*>(b64));
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!out.empty() && out.back() == '=') out.pop_back();
    return out;
}

inline std::map<std::string, std::string> ParseForm(const std::string& text) {
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        const size_t eq = part.find('=');
        out[engine::social::QueryDecode(part.substr(0, eq))] =
            eq == std::string::npos ? "" : engine::social::QueryDecode(part.substr(eq + 1));
        start = end + 1;
    }
    return out;
}

class FakeFacebook {
public:
    static constexpr const char* kAppId = "hextanks-test-app";
    static constexpr const char* kUserId = "fb-1001";

    FakeFacebook() {
        server.SetHandler([this](const LocalHttpsServer::ReceivedRequest& r) { return handle(r); });
    }

    std::string LoginUrl() const { return server.Url("/dialog/oauth"); }
    std::string TokenUrl() const { return server.Url("/oauth/access_token"); }
    std::string GraphUrl() const { return server.Url("/graph"); }

    // Friends pages: each page lists (id, installed) pairs; every page but the last says "next".
    void SetFriendPages(std::vector<std::vector<std::pair<std::string, bool>>> pages) {
        std::lock_guard lock(mutex);
        friendPages = std::move(pages);
    }

    std::atomic<Mode> mode{Mode::Grant};
    std::atomic<bool> endlessFriends{false};

    // What the platform saw.
    std::map<std::string, std::string> LastAuthorize() {
        std::lock_guard lock(mutex);
        return lastAuthorize;
    }
    std::map<std::string, std::string> LastExchange() {
        std::lock_guard lock(mutex);
        return lastExchange;
    }
    int Exchanges() const { return exchanges; }
    int ExchangesAccepted() const { return accepted; }
    int IdChecks() const { return idChecks; }
    std::vector<std::string> FriendOffsets() {
        std::lock_guard lock(mutex);
        return friendOffsets;
    }
    std::string IssuedToken() {
        std::lock_guard lock(mutex);
        return token;
    }
    std::string IssuedCode() {
        std::lock_guard lock(mutex);
        return lastCode;
    }

    LocalHttpsServer server;

private:
    LocalHttpsServer::Reply json(int status, const std::string& body) {
        return {status, {{"Content-Type", "application/json"}}, body};
    }

    LocalHttpsServer::Reply handle(const LocalHttpsServer::ReceivedRequest& r) {
        const size_t q = r.target.find('?');
        const std::string path = r.target.substr(0, q);
        const std::string query = q == std::string::npos ? "" : r.target.substr(q + 1);
        std::lock_guard lock(mutex);
        if (path == "/dialog/oauth") return authorize(ParseForm(query));
        if (path == "/oauth/access_token") return exchange(ParseForm(r.body));
        if (r.Header("Authorization") != "Bearer " + token || token.empty())
            return json(401, R"({"error":{"message":"Invalid OAuth access token"}})");
        if (path == "/graph/me" && query == "fields=id") {
            ++idChecks;
            return json(200, std::string(R"({"id":")") + kUserId + R"("})");
        }
        if (path == "/graph/me" && query.rfind("fields=first_name,last_name,picture", 0) == 0) {
            if (mode == Mode::ProfileError) return json(400, R"({"error":{"message":"Graph says no"}})");
            return json(200, R"({"first_name":"Sam","last_name":"Tanker","picture":{"data":{"url":"https://pics.example/sam.png"}}})");
        }
        if (path == "/graph/me/friends") return friends(ParseForm(query));
        return json(404, R"({"error":{"message":"unknown path"}})");
    }

    LocalHttpsServer::Reply authorize(const std::map<std::string, std::string>& p) {
        lastAuthorize = p;
        const auto at = [&](const char* k) { return p.count(k) ? p.at(k) : std::string(); };
        if (mode == Mode::NoRedirect) return {200, {}, "<html>log in here</html>"};
        std::string redirect = at("redirect_uri") + "?";
        if (mode == Mode::Deny) {
            redirect += "error=access_denied&state=" + at("state");
        } else {
            std::string code = mode == Mode::ReplayCode && !lastCode.empty() ? lastCode : "code-" + std::to_string(++codes);
            if (mode != Mode::ReplayCode || lastCode.empty()) {
                challenges[code] = at("code_challenge");
                redirects[code] = at("redirect_uri");
            }
            lastCode = code;
            redirect += "code=" + code + "&state=" + (mode == Mode::WrongState ? std::string("0123") : at("state"));
        }
        return {302, {{"Location", redirect}}, ""};
    }

    LocalHttpsServer::Reply exchange(const std::map<std::string, std::string>& p) {
        ++exchanges;
        lastExchange = p;
        const auto at = [&](const char* k) { return p.count(k) ? p.at(k) : std::string(); };
        if (mode == Mode::Exchange500) return json(500, R"({"error":"server_error"})");
        if (mode == Mode::ExchangeJunk) return {200, {}, "<html>not json</html>"};
        const std::string code = at("code");
        const bool known = challenges.count(code) && !spent.count(code);
        if (!known || at("grant_type") != "authorization_code" || at("client_id") != kAppId ||
            at("redirect_uri") != redirects[code] || S256(at("code_verifier")) != challenges[code])
            return json(400, R"({"error":"invalid_grant","error_description":"the code is not valid"})");
        spent.insert(code);
        ++accepted;
        token = "TOKEN-" + std::to_string(accepted) + "-s3cr3t";
        return json(200, R"({"access_token":")" + token + R"(","token_type":"bearer","expires_in":3600,"scope":"public_profile,user_friends"})");
    }

    LocalHttpsServer::Reply friends(const std::map<std::string, std::string>& p) {
        const std::string offset = p.count("offset") ? p.at("offset") : "";
        friendOffsets.push_back(offset);
        if (endlessFriends)
            return json(200, R"({"data":[{"id":"x","installed":false}],"paging":{"next":"more"}})");
        const size_t page = offset.empty() ? 0 : static_cast<size_t>(std::stoi(offset) / 10);
        std::string body = R"({"data":[)";
        if (page < friendPages.size()) {
            bool first = true;
            for (const auto& [id, installed] : friendPages[page]) {
                body += std::string(first ? "" : ",") + R"({"id":")" + id + R"(","installed":)" +
                        (installed ? "true" : "false") + R"(,"first_name":"F)" + id + R"(","last_name":"L"})";
                first = false;
            }
        }
        body += R"(],"paging":{"cursors":{})";
        if (page + 1 < friendPages.size()) body += R"(,"next":"https://graph/next")";
        body += "}}";
        return json(200, body);
    }

    std::mutex mutex;
    std::map<std::string, std::string> lastAuthorize, lastExchange;
    std::map<std::string, std::string> challenges, redirects;
    std::set<std::string> spent;
    std::string lastCode, token;
    int codes = 0;
    std::atomic<int> exchanges{0}, accepted{0}, idChecks{0};
    std::vector<std::string> friendOffsets;
    std::vector<std::vector<std::pair<std::string, bool>>> friendPages;
};

// The credential store's item of the token, as the SDK's token hooks see it. Saving an empty
// token is counted: the item is to be removed instead.
struct FakeCredentialStore {
    std::optional<std::string> item;
    int emptySaves = 0;

    engine::social::FacebookTokenStore Hooks() {
        return {[this] { return item.value_or(""); },
                [this](const std::string& v) {
                    if (v.empty()) ++emptySaves;
                    item = v;
                },
                [this] { item.reset(); }};
    }
};

// Requests the log-in page and follows its redirect (only a redirect to the loopback address),
// each open on its own thread. Join before the fake platform goes away.
//
// Before it follows the genuine redirect it can play the attacker on the same machine: forged
// redirects to the listener (another state, no state, a request that is not HTTP), whose answers'
// status codes it records, and connections it opens and leaves silent until the genuine
// redirect has been answered.
class HeadlessBrowser {
public:
    explicit HeadlessBrowser(std::string caFile) : caFile_(std::move(caFile)) {}
    ~HeadlessBrowser() { Join(); }

    std::atomic<bool> forgeFirst{false};
    // Instead of following the redirect: forged redirects, eight waiting at any time, until the
    // listener is gone.
    std::atomic<bool> forgeForever{false};
    std::atomic<int> idleFirst{0};
    std::vector<int> ForgedStatuses() {
        std::lock_guard lock(mutex_);
        return forged_;
    }

    bool Open(const std::string& url) {
        ++opened;
        threads_.emplace_back([this, url] { visit(url); });
        return true;
    }
    void Join() {
        stop_ = true;
        for (auto& t : threads_)
            if (t.joinable()) t.join();
        threads_.clear();
        stop_ = false;
    }
    std::atomic<int> opened{0};
    std::atomic<long> lastLoopbackStatus{0};

private:
    static size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

    void visit(const std::string& url) {
        CURL* c = curl_easy_init();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile_.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        std::string location;
        if (curl_easy_perform(c) == CURLE_OK) {
            char* loc = nullptr;
            if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &loc) == CURLE_OK && loc) location = loc;
        }
        curl_easy_cleanup(c);
        if (location.rfind("http://127.0.0.1:", 0) != 0) return;
        const auto port = static_cast<uint16_t>(std::stoi(location.substr(17)));
        if (forgeFirst) {
            for (const char* forged : {"GET /callback?code=forged&state=0123 HTTP/1.1\r\n\r\n",
                                       "GET /callback?code=forged HTTP/1.1\r\n\r\n", "HELLO\r\n\r\n"}) {
                const int status = RawStatus(port, forged);
                std::lock_guard lock(mutex_);
                forged_.push_back(status);
            }
        }
        if (forgeForever) {
            Flood(port);
            return;
        }
        std::vector<int> idle;
        for (int i = 0; i < idleFirst; ++i) idle.push_back(Connect(port));
        CURL* l = curl_easy_init();
        curl_easy_setopt(l, CURLOPT_URL, location.c_str());
        curl_easy_setopt(l, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(l, CURLOPT_TIMEOUT, 20L);
        curl_easy_setopt(l, CURLOPT_NOSIGNAL, 1L);
        if (curl_easy_perform(l) == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(l, CURLINFO_RESPONSE_CODE, &status);
            lastLoopbackStatus = status;
        }
        curl_easy_cleanup(l);
        for (int fd : idle)
            if (fd >= 0) ::close(fd);
    }

    static int Connect(uint16_t port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    void Flood(uint16_t port) {
        const std::string forged = "GET /callback?code=forged&state=0123 HTTP/1.1\r\n\r\n";
        std::vector<pollfd> waiting;
        const auto end = [&] {
            for (const auto& w : waiting) ::close(w.fd);
        };
        for (;;) {
            if (stop_) return end();  // the test is over
            while (waiting.size() < 8) {
                const int fd = Connect(port);
                if (fd < 0) return end();  // nobody listens any more
                ::send(fd, forged.data(), forged.size(), MSG_NOSIGNAL);
                waiting.push_back({fd, POLLIN, 0});
            }
            // Answered (or dropped) requests make room for new ones.
            if (::poll(waiting.data(), waiting.size(), 100) < 0) continue;
            std::erase_if(waiting, [](const pollfd& w) {
                if (w.revents == 0) return false;
                ::close(w.fd);
                return true;
            });
        }
    }
    // The status code of the listener's answer to a raw request; 0 when none came.
    static int RawStatus(uint16_t port, const std::string& request) {
        const int fd = Connect(port);
        if (fd < 0) return 0;
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::string answer;
        char buf[1024];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<size_t>(n));
        ::close(fd);
        return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
    }

    std::string caFile_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<int> forged_;
};

}  // namespace fbtest
