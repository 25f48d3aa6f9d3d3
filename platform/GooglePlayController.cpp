/*
 * Starts the Play Games library for the social facade and supplies server auth codes as access
 * tokens. Initialize has to succeed before Logout signs anyone out, and AccessToken needs an
 * authenticated active user. GetAdditionalAccessToken fetches a fresh code into authCode, from
 * where the next AccessToken call takes it and empties the field.
 */
#include "platform/GooglePlayController.h"

#include "core/Log.h"
#include "core/SceneManager.h"
#include "net/ClientManager.h"

namespace Orvan::PlatformServices {

namespace {

engine::social::PlayGamesLibrary*& LibrarySlot() {
    static engine::social::PlayGamesLibrary* library = nullptr;
    return library;
}

bool ActiveUserAuthenticated() {
    engine::social::SocialPlatform* p = engine::social::Active();
    return p && p->localUser() && p->localUser()->authenticated();
}

}  // namespace

void GooglePlayController::SetLibrary(engine::social::PlayGamesLibrary* library) { LibrarySlot() = library; }

// Falls back to a static unsupported library, so callers get a usable reference even when none is
// installed.
engine::social::PlayGamesLibrary& GooglePlayController::Library() {
    static engine::social::UnsupportedPlayGames unsupported;
    return LibrarySlot() ? *LibrarySlot() : unsupported;
}

void GooglePlayController::Initialize(std::function<void(const InitResultEventArgs&)> callback) {
    auto& library = Library();
    if (!library.IsSupported()) {
        isInitilized = false;
        lastInitError = "Google Play is not supported";
        if (callback) callback(InitResultEventArgs(this, lastInitError));
        return;
    }
    // Repeated calls are expected, as SocialController::UpdateState initialises again before its
    // queries. With a user already authenticated, the library is not configured and activated
    // anew.
    if (!ActiveUserAuthenticated()) {
        engine::social::PlayGamesClientConfiguration config;
        config.requestServerAuthCode = true;
        config.forceRefresh = false;
        library.InitializeInstance(config);
        library.Activate();
    }
    isInitilized = true;
    lastInitError.clear();
    if (callback) callback(InitResultEventArgs());
}

std::string GooglePlayController::AccessToken() {
    if (!ActiveUserAuthenticated()) {
        Log::error("GooglePlayController.AccessToken: unexpected unauthenticated user state");
        return {};
    }
    // A code left by GetAdditionalAccessToken goes out first; the library is asked only when none
    // is held. With "abc" held, this call returns "abc" and the next one asks the library.
    if (authCode.empty()) authCode = Library().GetServerAuthCode();
    if (authCode.empty()) Log::error("GooglePlayController.AccessToken: auth code is empty");
    // A server auth code is spent by the server that receives it: hand it out once.
    return std::exchange(authCode, std::string());
}

void GooglePlayController::GetAdditionalAccessToken(std::function<void(const LoginResultEventArgs&)> callback) {
    if (!callback) {
        Log::error("GooglePlayController.GetAdditionalAccessToken - a callback is required");
        return;
    }
    engine::Ptr<GooglePlayController> self(this);
    Library().GetAnotherServerAuthCode(true, [self, callback](const std::string& code) {
        GooglePlayController* me = self.Get();
        if (code.empty()) {
            if (me) me->lastLoginError = "auth code is null";
            callback(LoginResultEventArgs("auth code is null"));
            return;
        }
        // Stored before the callback runs, so the callback can read the code through AccessToken.
        // If the controller is gone, the callback is still answered but the code is not kept.
        if (me) {
            me->lastLoginError.clear();
            me->authCode = code;
        }
        callback(LoginResultEventArgs());
    });
}

void GooglePlayController::Logout() {
    if (isInitilized) Library().SignOut();
}

void GooglePlayController::OnApplicationPause(bool paused) {
    if (paused) return;
    // Resuming changes the scene only when a library instance exists and the game server is not
    // connected.
    if (!Library().Instance()) return;
    if (ClientManager::Connected()) return;
    SceneManager::LoadLevel("login", SceneManager::gameMode);
}

}  // namespace Orvan::PlatformServices
