#pragma once
// Facebook behind the social facade. FacebookController is the network controller the facade
// calls; FacebookPlatform is the engine platform it installs as the active one, which does the
// work through the Facebook SDK (engine/social/FacebookSdk): log-in with read permissions, the
// user's profile, the friends who play the game, permission checks and a feed post.
//
// The SDK is installed process-wide (FacebookPlatform::SetSdk); without one the platform cannot
// start and every log-in fails.
//
// Friends are loaded page by page, at most MaxFriendPages pages; a page that does not read is a
// failure, and answers of an earlier load never feed a later one. Main thread only.
#include <string>
#include <vector>

#include "engine/social/FacebookSdk.h"
#include "platform/SocialNetwork.h"

namespace Orvan::PlatformServices {

class FacebookPlatform;

class FacebookUser : public SocialUserBase<FacebookPlatform> {
public:
    FacebookUser();
    explicit FacebookUser(FacebookPlatform* p) : SocialUserBase(p) {}
};

class FacebookUserProfile : public SocialUserProfileBase {
public:
    FacebookUserProfile(std::string name, std::string userId, std::string imageUrl)
        : SocialUserProfileBase(std::move(name), std::move(userId), std::move(imageUrl)) {}
};

// They only complete the platform's types; nothing of them is implemented.
class FacebookAchievement {};
class FacebookLeaderboard {};

class FacebookPlatform : public SocialPlatformBase<FacebookUser, FacebookAchievement, FacebookLeaderboard> {
public:
    ENGINE_TYPE_NAME(FacebookPlatform)

    static void SetSdk(engine::social::FacebookSdk* sdk);
    static engine::social::FacebookSdk* Sdk();
    static FacebookPlatform* Instance();

    static constexpr int MaxFriendPages = 50;
    static inline const std::vector<std::string> ReadPermissions{"public_profile", "user_friends"};
    static constexpr const char* ProfilePath = "/me?fields=first_name,last_name,picture.width(200).height(200)";
    static constexpr const char* FriendsPath =
        "/me/friends?fields=id,installed,first_name,last_name,picture.width(120).height(120)&limit=10";

    std::string AccessToken() const;
    bool IsAuthenticated() const override;
    void SetIsAuthenticated(bool value);
    void Logout();
    void Authenticate(engine::social::LocalUser* user, std::function<void(bool, std::string)> callback) override;
    void LoadFriends(engine::social::LocalUser* user, std::function<void(bool)> callback) override;
    void PostMessage(const std::string& message, const std::string& attachmentUrl, std::function<void(bool)> callback);

    // The local user (tests read what the log-in filled in).
    FacebookUser& User() { return *user; }
    int Offset() const { return offset; }

protected:
    std::unique_ptr<FacebookUser> makeUser() override { return std::make_unique<FacebookUser>(this); }

private:
    void login(std::function<void(bool, std::string)> callback);
    void getProfile(std::function<void(bool, std::string)> callback);
    void checkPermissions(const std::vector<std::string>& permissions, std::function<void(bool, std::string)> done,
                          bool read);
    bool checkFriendsPermission() const;
    void onGetAppUsers(unsigned load, int page, const std::string& error, const std::string& raw);
    void endLoad(bool ok);

    int offset = 10;
    std::function<void(bool)> delayedCallback;
    unsigned loadNumber = 0;  // the friends load started last
};

class FacebookController : public SocialNetworkBase {
public:
    ENGINE_TYPE_NAME(FacebookController)
    std::string QualifiedClassName() const override { return "Orvan.PlatformServices.FacebookController"; }

    void Initialize(std::function<void(const InitResultEventArgs&)> callback) override {
        SocialNetworkBase::Initialize<FacebookPlatform>(std::move(callback));
    }
    AccountSource Platform() const override { return AccountSource::Facebook; }
    std::string AccessToken() override;
    std::string ReferrerId() const override { return {}; }
    void Logout() override;
    void ShowInviteBox(const std::string&, const std::string&, std::function<void(bool)>) override {}
    void PostMessage(const std::string& message, const std::string& attachmentUrl,
                     std::function<void(const MessagePostedEventArgs&)> callback) override;
};

}  // namespace Orvan::PlatformServices
