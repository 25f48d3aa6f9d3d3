#pragma once
// Google Play Games behind the social facade: the network controller for the source Google. It
// initialises the Play Games library (engine/social/PlayGames) and activates the library's own
// platform, so that the inherited log-in, user and friends operations reach Play Games. The token
// for the game server is a server auth code; a code is single-use, so each one is handed out once
// and the next read asks the library for a new one.
//
// The library is installed process-wide (SetLibrary); this build's library reports the platform
// as not supported. Main thread only.
#include "engine/social/PlayGames.h"
#include "platform/SocialNetwork.h"

namespace Orvan::PlatformServices {

class GooglePlayController : public SocialNetworkBase {
public:
    ENGINE_TYPE_NAME(GooglePlayController)
    std::string QualifiedClassName() const override { return "Orvan.PlatformServices.GooglePlayController"; }

    // Null goes back to this build's library (not supported).
    static void SetLibrary(engine::social::PlayGamesLibrary* library);
    static engine::social::PlayGamesLibrary& Library();

    void Initialize(std::function<void(const InitResultEventArgs&)> callback) override;
    AccountSource Platform() const override { return AccountSource::Google; }
    std::string AccessToken() override;
    void GetAdditionalAccessToken(std::function<void(const LoginResultEventArgs&)> callback);
    std::string ReferrerId() const override { return {}; }
    std::string UserPhotoUrl() { return Library().GetUserImageUrl(); }
    void Logout() override;
    void ShowInviteBox(const std::string&, const std::string&, std::function<void(bool)> callback) override {
        if (callback) callback(true);
    }
    void PostMessage(const std::string&, const std::string&, std::function<void(const MessagePostedEventArgs&)>) override {}

    // The application was paused (true) or resumed (false): resumed without a game-server link,
    // the player goes back to the login scene.
    void OnApplicationPause(bool paused);

private:
    std::string authCode;
};

}  // namespace Orvan::PlatformServices
