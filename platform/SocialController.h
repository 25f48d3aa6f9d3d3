#pragma once
// SocialController: the one entry point through which the client reaches the social platforms.
// The login scene initialises a platform, logs in with it and reads the user's id, name and token
// for the game server; the binding window reads id and token; lobby, profile, missions and combat
// results report achievements here. Every operation is static and runs on the main thread.
//
// Behind it each platform is one network controller (FacebookController, GooglePlayController)
// on the persistent object "SocialController", registered by its AccountSource. Other sources
// have no controller: their queries answer empty text.
//
// Callbacks. Every initialisation and log-in answers its callback exactly once: with the
// platform's success or failure, at once with a failure when the source has no controller, or
// with a time-out failure when the platform does not answer in time (InitTimeout, LoginTimeout,
// real seconds); an answer that comes after that is dropped. A call without a callback is
// refused (logged, nothing started). A log-in while the user is already logged in succeeds at
// once (Google first fetches a new server auth code).
//
// After a successful log-in the platform's friends who play are fetched and handed to the
// friends receiver (SetFriendsReceiver) keyed by platform user id.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/Helper.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "core/LoginPlatformFacade.h"
#include "platform/SocialNetwork.h"

namespace Orvan::PlatformServices {

enum class Achievements : int32_t {
    Win10Times = 0,
    EmailBound = 1,
    MaxDamage = 2,
    Get100Likes = 3,
    Get80PercentLikes = 4,
    Own10Tanks = 5,
    MaxTankLevel = 6,
    DailyRewards = 7,
    EasyTasksCompleted = 8,
    HardTasksCompleted = 9,
};

// A platform friend who plays the game, as handed to the friends model.
struct SocialFriend {
    AccountSource source = AccountSource::Max;
    std::shared_ptr<engine::social::UserProfile> profile;
    std::string imageUrl;
};
using SocialFriendsReceiver = std::function<void(AccountSource, const std::map<std::string, SocialFriend>&)>;

class SocialController : public engine::Component {
public:
    ENGINE_TYPE_NAME(SocialController)

    using InitCallback = std::function<void(AccountSource, const InitResultEventArgs&)>;
    using LoginCallback = std::function<void(AccountSource, const LoginResultEventArgs&)>;

    static engine::Ptr<SocialController> Instance;
    static std::map<AccountSource, engine::Ptr<SocialNetworkBase>>& availableNetworks();
    static engine::Ptr<SocialNetworkBase> socialNetwork;  // the network selected last
    static bool IsHiddenSocialUsed;
    static double InitTimeout;
    static double LoginTimeout;

    static void OnStartInit(AccountSource source, InitCallback callback);
    static void login(AccountSource source, LoginCallback callback);
    static std::string GetUserId(AccountSource source);
    static std::string GetAccessToken(AccountSource source);
    static std::string GetUserRealName(AccountSource source);
    static bool IsLoggedIn(AccountSource source);
    static void Logout(AccountSource source);
    static bool IsNetworkAvailable(AccountSource source);
    static std::string LastInitError();
    static std::string LastLoginError();
    // No platform takes achievements yet: a report goes only to the observer, which tests set.
    static void SendAchievementData(Achievements a) { SendAchievementData(a, -1); }
    static void SendAchievementData(Achievements a, int progress) {
        if (achievementObserver) achievementObserver(a, progress);
    }
    static inline std::function<void(Achievements, int)> achievementObserver;
    static void RequestStoreReview() {}

    // Whether this build can serve the source at all (the login offers only those).
    static bool CanServe(AccountSource source);
    static void SetFriendsReceiver(SocialFriendsReceiver receiver);
    // The registry entry of a source, or none.
    static SocialNetworkBase* getSocialNetwork(AccountSource source);
    static void ResetProcessState();  // tests

protected:
    void Awake() override;

private:
    static void UpdateState(AccountSource source);
    static void GetFriends(AccountSource source);
    static void GetNewAccessToken(std::function<void(const LoginResultEventArgs&)> handler);
    template <typename T>
    static void initSequence(std::function<void(AccountSource, const InitResultEventArgs&)> answer);
    static void continueInit(std::function<void(AccountSource, const InitResultEventArgs&)> answer);
    static SocialController* ensureObject();
};

// The login's view of the social platforms, installed as the login's facade.
class SocialLoginFacade : public LoginPlatformFacade {
public:
    bool CanServe(AccountSource source) const override { return SocialController::CanServe(source); }
    void StartInit(AccountSource source, InitAnswer answer) override;
    void StartLogin(AccountSource source, LoginAnswer answer) override;
    std::string UserId(AccountSource source) const override { return SocialController::GetUserId(source); }
    std::string AccessToken(AccountSource source) const override { return SocialController::GetAccessToken(source); }
    std::string UserRealName(AccountSource source) const override { return SocialController::GetUserRealName(source); }
};

}  // namespace Orvan::PlatformServices
