#pragma once
// The contracts between the social facade (SocialController) and the platform code, and the bases
// the platform code is built on.
//
// Two layers. A network controller is a component that presents one social platform to the facade
// (ISocialNetwork, ISocialNetworkWithOAuth); both controllers derive from SocialNetworkBase, whose
// default operations reach the user, the log-in and the friends through the engine's active
// social platform (engine/social). An engine platform written here derives from
// SocialPlatformBase, with SocialUserBase for its local user and SocialUserProfileBase for
// profiles. A controller makes its platform the active one in its Initialize.
//
// Results reach callbacks as records derived from ErrorEventArgs. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Helper.h"
#include "engine/render/Image.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/social/SocialPlatform.h"

namespace Orvan::PlatformServices {

using engine::social::UserProfiles;
class ISocialNetwork;

struct ErrorEventArgs {
    ErrorEventArgs() = default;
    ErrorEventArgs(std::string err, int c) : error(std::move(err)), code(c), isSucceeded(false) {}
    virtual ~ErrorEventArgs() = default;
    std::optional<std::string> error;  // none on success
    int code = 0;
    bool isSucceeded = true;
};

struct InitResultEventArgs : ErrorEventArgs {
    InitResultEventArgs() = default;
    InitResultEventArgs(ISocialNetwork* net, std::string err) : ErrorEventArgs(std::move(err), 0), socNet(net) {}
    ISocialNetwork* socNet = nullptr;  // the failing network; valid during the callback only
};

struct LoginResultEventArgs : ErrorEventArgs {
    LoginResultEventArgs() = default;
    explicit LoginResultEventArgs(std::string err) : ErrorEventArgs(std::move(err), 0) {}
};

struct GetAppUsersEventArgs : ErrorEventArgs {
    explicit GetAppUsersEventArgs(UserProfiles list) : friends(std::move(list)) {}
    explicit GetAppUsersEventArgs(std::string err) : ErrorEventArgs(std::move(err), 0) {}
    std::optional<UserProfiles> friends;  // none on failure
};

struct GetProfileEventArgs : ErrorEventArgs {
    GetProfileEventArgs(std::string n, std::string last, std::string url)
        : name(std::move(n)), lastName(std::move(last)), photUrl(std::move(url)) {}
    GetProfileEventArgs(std::string n, std::shared_ptr<engine::render::Image> image)
        : name(std::move(n)), photo(std::move(image)) {}
    explicit GetProfileEventArgs(std::string err) : ErrorEventArgs(std::move(err), 0) {}
    std::string name, lastName, photUrl;
    std::shared_ptr<engine::render::Image> photo;
};

struct MessagePostedEventArgs {
    explicit MessagePostedEventArgs(bool posted) : isPosted(posted) {}
    bool isPosted = false;
};

class ISocialNetwork {
public:
    virtual ~ISocialNetwork() = default;
    virtual void Initialize(std::function<void(const InitResultEventArgs&)> callback) = 0;
    virtual void GetAppUsers(std::function<void(const GetAppUsersEventArgs&)> callback) = 0;
    virtual void ShowInviteBox(const std::string& message, const std::string& title, std::function<void(bool)> callback) = 0;
    virtual void PostMessage(const std::string& message, const std::string& attachmentUrl,
                             std::function<void(const MessagePostedEventArgs&)> callback) = 0;
    virtual bool Initialized() const = 0;
    virtual std::string AccessToken() = 0;
    virtual std::string UserId() const = 0;
    virtual std::string Language() const = 0;
    virtual std::string ReferrerId() const = 0;
    virtual std::string UserName() const = 0;
    virtual std::shared_ptr<engine::render::Image> UserPhoto() const = 0;
    virtual AccountSource Platform() const = 0;
    virtual std::string LastLoginError() const = 0;
    virtual std::string LastInitError() const = 0;
};

class ISocialNetworkWithOAuth : public virtual ISocialNetwork {
public:
    virtual void Login(std::function<void(const LoginResultEventArgs&)> callback) = 0;
    virtual void Logout() = 0;
};

class ISocialNetworkWithAccountBinding : public virtual ISocialNetworkWithOAuth {
public:
    virtual void Bind() = 0;
    virtual bool IsBound() const = 0;
};

class IUserProfile2 : public virtual engine::social::UserProfile {
public:
    virtual std::string userImageUrl() const = 0;
};

class ISocialPlatform2 : public virtual engine::social::SocialPlatform {
public:
    virtual bool IsAuthenticated() const = 0;
    virtual UserProfiles Friends() const = 0;
};

// ---- the controllers' base ----

class SocialNetworkBase : public engine::Component, public virtual ISocialNetworkWithOAuth {
public:
    using ISocialNetwork::Initialize;
    void Login(std::function<void(const LoginResultEventArgs&)> callback) override;
    void GetAppUsers(std::function<void(const GetAppUsersEventArgs&)> callback) override;
    bool Initialized() const override { return isInitilized; }
    std::string LastInitError() const override { return lastInitError; }
    std::string LastLoginError() const override { return lastLoginError; }
    std::string UserName() const override;
    std::shared_ptr<engine::render::Image> UserPhoto() const override;
    std::string UserId() const override;
    std::string Language() const override;

    // "Orvan.PlatformServices.<class>", naming the controller in error texts.
    virtual std::string QualifiedClassName() const = 0;
    // The engine's text form of the component: "<object name> (<qualified class name>)".
    std::string DescriptionText() const;

protected:
    void Start() override { childObj = this; }

    // Makes the T platform on this controller's object the engine's active one; cannot fail.
    template <typename T>
    void Initialize(std::function<void(const InitResultEventArgs&)> callback);

    ISocialNetwork* childObj = nullptr;
    bool isInitilized = false;
    std::string lastInitError;
    std::string lastLoginError;
};

// ---- engine platforms ----

class PlatformBase : public engine::Component {
public:
    // Nothing when the active platform already is a T or no object is given; otherwise the
    // object's T (added when missing) becomes the active platform.
    template <typename T>
    static void Initialize(engine::GameObject* go) {
        if (!go || dynamic_cast<T*>(engine::social::Active())) return;
        T* platform = go->GetComponent<T>();
        if (!platform) platform = go->AddComponent<T>();
        engine::social::SetActive(platform);
    }

protected:
    // A platform that goes away stops being the active one.
    void OnDestroy() override;
};

class SocialUserProfileBase : public virtual IUserProfile2 {
public:
    SocialUserProfileBase() = default;
    SocialUserProfileBase(std::string name, std::string userId, std::string imageUrl) {
        setUserName(std::move(name));
        setId(std::move(userId));
        setUserImageUrl(std::move(imageUrl));
    }
    std::string id() const override { return id_; }
    virtual void setId(std::string v) { id_ = std::move(v); }
    std::shared_ptr<engine::render::Image> image() const override { return image_; }
    virtual void setImage(std::shared_ptr<engine::render::Image> v) { image_ = std::move(v); }
    std::string userName() const override { return userName_; }
    virtual void setUserName(std::string v) { userName_ = std::move(v); }
    std::string userImageUrl() const override { return userImageUrl_; }
    virtual void setUserImageUrl(std::string v) { userImageUrl_ = std::move(v); }
    bool isFriend() const override { return true; }
    engine::social::UserState state() const override { return engine::social::UserState::Online; }

private:
    std::string id_, userName_, userImageUrl_;
    std::shared_ptr<engine::render::Image> image_;
};

// TPlatform offers IsAuthenticated, Friends and LoadFriends(user, callback).
template <typename TPlatform>
class SocialUserBase : public SocialUserProfileBase, public engine::social::LocalUser {
public:
    SocialUserBase() = default;
    explicit SocialUserBase(TPlatform* p) : platform(p) {}
    bool authenticated() const override { return platform && platform->IsAuthenticated(); }
    bool underage() const override { return false; }
    UserProfiles friends() const override { return platform ? platform->Friends() : UserProfiles{}; }
    void LoadFriends(std::function<void(bool)> callback) override {
        if (platform) platform->LoadFriends(this, std::move(callback));
        else if (callback) callback(false);
    }
    void Authenticate(std::function<void(bool, std::string)> callback) {
        if (platform) platform->Authenticate(this, std::move(callback));
        else if (callback) callback(false, "no platform");
    }
    TPlatform* platform = nullptr;
};

template <typename TUser, typename TAchievement, typename TLeaderboard>
class SocialPlatformBase : public PlatformBase, public virtual ISocialPlatform2 {
public:
    engine::social::LocalUser* localUser() override { return user.get(); }
    UserProfiles Friends() const override { return friendsAppUsers ? *friendsAppUsers : UserProfiles{}; }
    // The text form; a platform replaces it with its own log-in.
    void Authenticate(engine::social::LocalUser*, std::function<void(bool, std::string)> callback) override {
        if (callback) callback(false, "Authenticate is not implemented on this platform");
    }
    void Authenticate(engine::social::LocalUser* u, std::function<void(bool)> callback) {
        Authenticate(u, [callback](bool ok, std::string) {
            if (callback) callback(ok);
        });
    }
    virtual void LoadFriends(engine::social::LocalUser*, std::function<void(bool)> callback) {
        if (callback) callback(false);
    }
    void LoadAchievements(std::function<void(std::vector<std::string>)> callback) override {
        if (callback) callback({});
    }
    std::unique_ptr<TAchievement> CreateAchievement() { return std::make_unique<TAchievement>(); }
    std::unique_ptr<TLeaderboard> CreateLeaderboard() { return std::make_unique<TLeaderboard>(); }
    bool GetLoading(const TLeaderboard&) const { return false; }
    void LoadUsers(const std::vector<std::string>&, std::function<void(UserProfiles)> callback) {
        if (callback) callback({});
    }
    void ReportProgress(const std::string&, double, std::function<void(bool)> callback) {
        if (callback) callback(false);
    }
    void ReportScore(int64_t, const std::string&, std::function<void(bool)> callback) {
        if (callback) callback(false);
    }
    void ShowAchievementsUI() {}
    void ShowLeaderboardUI() {}

    static inline engine::Ptr<SocialPlatformBase> instance;

protected:
    void Awake() override {
        instance = this;
        user = makeUser();
    }
    virtual std::unique_ptr<TUser> makeUser() { return std::make_unique<TUser>(); }

    std::unique_ptr<TUser> user;
    std::optional<UserProfiles> friendsAppUsers;  // none before the first load
};

template <typename T>
void SocialNetworkBase::Initialize(std::function<void(const InitResultEventArgs&)> callback) {
    PlatformBase::Initialize<T>(GetGameObject());
    isInitilized = true;
    if (callback) callback(InitResultEventArgs());
}

}  // namespace Orvan::PlatformServices
