#pragma once
// The Facebook SDK as the game calls it: start-up, log-in with permissions, log-out, Graph API
// requests, the current access token and a feed share. All handlers run on the main thread.
//
// DesktopFacebookSdk serves it on a desktop without the vendor's SDK: the log-in is the OAuth 2.0
// authorization-code flow with PKCE (S256) in the system browser with a loopback redirect, and
// Graph requests go over engine/http with the token in an Authorization header, never in an
// address.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/http/HttpClient.h"
#include "engine/scene/Signal.h"
#include "engine/social/LoopbackListener.h"

namespace engine {
class World;
}

namespace engine::social {

struct FacebookAccessToken {
    std::string tokenString;
    std::string userId;
    std::vector<std::string> permissions;  // granted
    int64_t expiresAt = 0;                 // seconds since the epoch; 0 when unknown
};

struct FacebookLoginResult {
    bool cancelled = false;
    std::string error;  // "" on success and on cancel
    std::optional<FacebookAccessToken> accessToken;
};

struct FacebookFeedShare {
    std::string toId, link, linkName, linkCaption, linkDescription, picture, mediaSource;
};

class FacebookSdk {
public:
    virtual ~FacebookSdk() = default;
    virtual bool IsInitialized() const = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideApplication,
                      std::string authResponse) = 0;
    virtual void LogInWithReadPermissions(std::vector<std::string> permissions,
                                          std::function<void(const FacebookLoginResult&)> handler) = 0;
    virtual void LogInWithPublishPermissions(std::vector<std::string> permissions,
                                             std::function<void(const FacebookLoginResult&)> handler) = 0;
    virtual void LogOut() = 0;
    // GET of a Graph path ("/me?fields=..." or "me/permissions"); the handler gets (error text,
    // raw answer), the error empty on success.
    virtual void GraphGet(const std::string& path, std::function<void(const std::string&, const std::string&)> handler) = 0;
    virtual void FeedShare(const FacebookFeedShare& share, std::function<void(const std::string&)> handler) = 0;
    virtual std::optional<FacebookAccessToken> CurrentAccessToken() const = 0;
};

struct DesktopFacebookSettings {
    std::string appId;         // the application (client) id; the SDK is unusable without one
    std::string authorizeUrl;  // the platform's log-in page, https
    std::string tokenUrl;      // the code exchange, https
    std::string graphUrl;      // the Graph API's base address, https
    std::string caFile;        // trusted certificates instead of the system's (tests)
    std::chrono::milliseconds loginTimeout{std::chrono::minutes(3)};
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(20)};
};

// Where the access token is kept between runs (the credential store): load answers "" when none
// is kept, save is given a token to keep (never ""), remove deletes the kept one (log-out, a
// token the platform refused or that expired). Without a store the token lives in memory only.
struct FacebookTokenStore {
    std::function<std::string()> load;
    std::function<void(const std::string&)> save;
    std::function<void()> remove;
};

// Opens an address in the user's browser; false when there is none.
using UserAgent = std::function<bool(const std::string& url)>;

class DesktopFacebookSdk : public FacebookSdk {
public:
    DesktopFacebookSdk(DesktopFacebookSettings settings, UserAgent userAgent, FacebookTokenStore store = {});
    ~DesktopFacebookSdk() override;

    // Polls the redirect listener and the HTTP client in the world's frame loop.
    void AttachTo(World& world);
    void Detach();

    bool IsInitialized() const override { return initialized_; }
    bool IsLoggedIn() const override;
    void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideApplication,
              std::string authResponse) override;
    void LogInWithReadPermissions(std::vector<std::string> permissions,
                                  std::function<void(const FacebookLoginResult&)> handler) override;
    void LogInWithPublishPermissions(std::vector<std::string> permissions,
                                     std::function<void(const FacebookLoginResult&)> handler) override;
    void LogOut() override;
    void GraphGet(const std::string& path, std::function<void(const std::string&, const std::string&)> handler) override;
    void FeedShare(const FacebookFeedShare& share, std::function<void(const std::string&)> handler) override;
    std::optional<FacebookAccessToken> CurrentAccessToken() const override;

    void Poll();

private:
    using LoginHandler = std::function<void(const FacebookLoginResult&)>;
    void logIn(std::vector<std::string> permissions, LoginHandler handler);
    void startBrowserFlow();
    void onRedirect(const LoopbackListener::Received& received);
    void exchange(const std::string& code);
    void fetchUserId(FacebookAccessToken token, bool verifyingStored);
    void finish(FacebookLoginResult result);
    void saveToken();
    void loadToken();
    std::string graphAddress(const std::string& path) const;

    DesktopFacebookSettings settings_;
    UserAgent userAgent_;
    FacebookTokenStore store_;
    http::Client http_;
    World* world_ = nullptr;
    Connection worldConnection_{};
    bool initialized_ = false;
    std::optional<FacebookAccessToken> token_;

    // The log-in in progress.
    struct Flow {
        LoginHandler handler;
        std::vector<std::string> permissions;
        std::string state;
        std::string verifier;
        std::chrono::steady_clock::time_point deadline;
        LoopbackListener listener;
        bool refusedRedirect = false;  // one warning per log-in, however many arrive
    };
    std::unique_ptr<Flow> flow_;
};

// PKCE helpers: base64url without padding, and the S256 challenge of a verifier.
std::string Base64Url(const std::vector<uint8_t>& bytes);
std::string PkceChallenge(const std::string& verifier);

}  // namespace engine::social
