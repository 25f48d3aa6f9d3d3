#pragma once
// The Play Games client library as the game calls it. It brings its own social platform, which
// it makes on demand and activates as the engine's active one. Handlers run on the main thread.
//
// The platform has no desktop counterpart: UnsupportedPlayGames is the library of this build and
// reports the platform as not supported, so nothing else of it is ever called.
#include <functional>
#include <string>

#include "engine/social/SocialPlatform.h"

namespace engine::social {

struct PlayGamesClientConfiguration {
    bool requestServerAuthCode = false;
    bool forceRefresh = false;
};

class PlayGamesLibrary {
public:
    virtual ~PlayGamesLibrary() = default;
    virtual bool IsSupported() const = 0;
    virtual void InitializeInstance(const PlayGamesClientConfiguration& configuration) = 0;
    virtual void Activate() = 0;  // makes the library's platform the engine's active one
    // The library's platform, made on demand; none when the library cannot make one.
    virtual SocialPlatform* Instance() = 0;
    virtual std::string GetServerAuthCode() = 0;
    virtual void GetAnotherServerAuthCode(bool reauthenticateIfNeeded, std::function<void(const std::string&)> handler) = 0;
    virtual void SignOut() = 0;
    virtual std::string GetUserImageUrl() = 0;
};

class UnsupportedPlayGames : public PlayGamesLibrary {
public:
    bool IsSupported() const override { return false; }
    void InitializeInstance(const PlayGamesClientConfiguration&) override {}
    void Activate() override {}
    SocialPlatform* Instance() override { return nullptr; }
    std::string GetServerAuthCode() override { return {}; }
    void GetAnotherServerAuthCode(bool, std::function<void(const std::string&)> handler) override {
        if (handler) handler({});
    }
    void SignOut() override {}
    std::string GetUserImageUrl() override { return {}; }
};

}  // namespace engine::social
