#pragma once
// The engine's social-platform service: one active platform at a time, which answers every
// question about the local user (authenticated, who he is, his friends), logs him in and loads
// achievements. A platform written by the game implements SocialPlatform; an SDK that brings its
// own platform (the Play Games library) makes and activates one itself.
//
// The service does not own the active platform: whoever activates one keeps it alive and
// deactivates it (SetActive(nullptr)) before it goes away. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace engine::social {

enum class UserState { Online, OnlineAndAway, OnlineAndBusy, Offline, Playing };

class UserProfile {
public:
    virtual ~UserProfile() = default;
    virtual std::string userName() const = 0;
    virtual std::string id() const = 0;
    virtual bool isFriend() const = 0;
    virtual UserState state() const = 0;
    // None when the profile has no picture.
    virtual std::shared_ptr<render::Image> image() const = 0;
};
using UserProfiles = std::vector<std::shared_ptr<UserProfile>>;

class LocalUser : public virtual UserProfile {
public:
    virtual bool authenticated() const = 0;
    virtual bool underage() const = 0;
    virtual UserProfiles friends() const = 0;
    virtual void LoadFriends(std::function<void(bool)> callback) = 0;
};

class SocialPlatform {
public:
    virtual ~SocialPlatform() = default;
    virtual LocalUser* localUser() = 0;
    // Logs the user in; the callback gets (success, message). The user may be none.
    virtual void Authenticate(LocalUser* user, std::function<void(bool, std::string)> callback) = 0;
    // The achievements of the local user, as ids; an empty list when there are none.
    virtual void LoadAchievements(std::function<void(std::vector<std::string>)> callback) = 0;
};

SocialPlatform* Active();
void SetActive(SocialPlatform* platform);

}  // namespace engine::social
