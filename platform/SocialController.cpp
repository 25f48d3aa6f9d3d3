/*
 * Runs initialisation, log-in and friends loading for the social networks, which live as
 * components on one object that survives scene changes. Initialisation finds or adds the
 * component, registers it in availableNetworks and then initialises it; log-in and the queries
 * look networks up there, so initialisation has to come first. A Pending joins the network's
 * answer with a timer, so that a silent network still produces an answer. socialNetwork holds the
 * current network for all of these calls, and UpdateState switches it as a side effect of the
 * queries.
 */
#include "platform/SocialController.h"

#include "core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "platform/Facebook.h"
#include "platform/GooglePlayController.h"


namespace Orvan::PlatformServices {

engine::Ptr<SocialController> SocialController::Instance;
engine::Ptr<SocialNetworkBase> SocialController::socialNetwork;
bool SocialController::IsHiddenSocialUsed = false;
// Both limits are in real seconds; zero or less starts no timer, and the call then waits for the
// network without end.
double SocialController::InitTimeout = 30.0;
double SocialController::LoginTimeout = 240.0;

namespace {

SocialFriendsReceiver& FriendsReceiver() {
    static SocialFriendsReceiver receiver;
    return receiver;
}

// One answer per call: the first of the platform's answer and the time-out wins; whatever
// comes after it is dropped.
template <typename R>
struct Pending {
    // Emptied as soon as an answer is given, which also releases what the callback captured.
    std::function<void(AccountSource, const R&)> callback;
    engine::RoutineHandle timeout;
    bool answered = false;

    // Returns whether this answer was the one delivered, so that the caller can skip follow-up
    // work for a late one.
    bool Answer(AccountSource source, const R& result) {
        if (answered) return false;
        answered = true;
        // Marked as answered and moved out before the call, so a callback that leads back here
        // cannot be run twice.
        auto cb = std::move(callback);
        callback = nullptr;
        if (timeout)
            if (SocialController* host = SocialController::Instance.Get()) host->StopRoutine(timeout);
        if (cb) cb(source, result);
        return true;
    }
};

// The arguments are taken by value because the coroutine keeps them in its frame while it waits;
// references could dangle by then. It takes the callback itself instead of calling Answer, which
// would stop the routine it is running in.
template <typename R>
engine::Routine TimeOut(std::shared_ptr<Pending<R>> pending, double seconds, AccountSource source, std::string what) {
    co_await engine::WaitRealSeconds{seconds};
    if (pending->answered) co_return;
    pending->answered = true;
    auto cb = std::move(pending->callback);
    pending->callback = nullptr;
    Log::error("Orvan.PlatformServices.SocialController - {0} of {1} timed out", what, AccountSourceMemberName(source));
    // The initialisation result takes a network as its first argument, here null, while the other
    // results take only the error text; the choice has to be made at compile time.
    if constexpr (std::is_same_v<R, InitResultEventArgs>) {
        if (cb) cb(source, InitResultEventArgs(nullptr, what + " timed out"));
    } else {
        if (cb) cb(source, R(what + " timed out"));
    }
}

// Creates the shared state before the network is called, so that an immediate answer finds it
// ready. Without a host object no timer runs and only the network can answer.
template <typename R>
std::shared_ptr<Pending<R>> Expect(std::function<void(AccountSource, const R&)> callback, double seconds,
                                   AccountSource source, const char* what) {
    auto pending = std::make_shared<Pending<R>>();
    pending->callback = std::move(callback);
    if (SocialController* host = SocialController::Instance.Get(); host && seconds > 0)
        pending->timeout = host->StartRoutine(TimeOut<R>(pending, seconds, source, what));
    return pending;
}

engine::Routine AfterThisFrame(std::function<void()> then) {
    co_await engine::NextFrame{};
    then();
}

}  // namespace

std::map<AccountSource, engine::Ptr<SocialNetworkBase>>& SocialController::availableNetworks() {
    static std::map<AccountSource, engine::Ptr<SocialNetworkBase>> networks;
    return networks;
}

// The registered networks are components of an earlier object, so the list starts empty with a new
// one.
void SocialController::Awake() {
    Instance = this;
    availableNetworks().clear();
    GetGameObject()->GetWorld().DontDestroyOnLoad(GetGameObject());
}

void SocialController::ResetProcessState() {
    Instance = nullptr;
    socialNetwork = nullptr;
    availableNetworks().clear();
    IsHiddenSocialUsed = false;
    FriendsReceiver() = nullptr;
}

void SocialController::SetFriendsReceiver(SocialFriendsReceiver receiver) { FriendsReceiver() = std::move(receiver); }

// Looks only at what is installed, not at whether the network was initialised or a user is logged
// in.
bool SocialController::CanServe(AccountSource source) {
    switch (source) {
        case AccountSource::Facebook: return FacebookPlatform::Sdk() != nullptr;
        case AccountSource::Google: return GooglePlayController::Library().IsSupported();
        default: return false;
    }
}

// Reuses an object of that name or its component before creating either, so repeated calls do not
// add a second controller. Null is returned only when there is no current world.
SocialController* SocialController::ensureObject() {
    if (SocialController* c = Instance.Get()) return c;
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    engine::GameObject* go = world->Find("SocialController");
    if (!go) go = world->CreateGameObject("SocialController");
    SocialController* c = go->GetComponent<SocialController>();
    if (!c) c = go->AddComponent<SocialController>();
    Instance = c;
    return c;
}

SocialNetworkBase* SocialController::getSocialNetwork(AccountSource source) {
    auto& networks = availableNetworks();
    auto it = networks.find(source);
    return it == networks.end() ? nullptr : it->second.Get();
}

void SocialController::OnStartInit(AccountSource source, InitCallback callback) {
    if (!callback) {
        Log::error("Orvan.PlatformServices.SocialController.OnStartInit - a callback is required; {0} is not initialised",
                   AccountSourceMemberName(source));
        return;
    }
    // Sources such as Email or Guest are refused at once, before an object or a timer is created
    // for them.
    if (source != AccountSource::Facebook && source != AccountSource::Google) {
        callback(source, InitResultEventArgs(nullptr, "no social network for " + AccountSourceMemberName(source)));
        return;
    }
    if (!ensureObject()) {
        callback(source, InitResultEventArgs(nullptr, "no scene to host the social platforms"));
        return;
    }
    auto pending = Expect<InitResultEventArgs>(std::move(callback), InitTimeout, source, "the initialisation");
    auto answer = [pending](AccountSource s, const InitResultEventArgs& r) { pending->Answer(s, r); };
    if (source == AccountSource::Facebook) initSequence<FacebookController>(answer);
    else initSequence<GooglePlayController>(answer);
}

// Needs a live Instance, which OnStartInit ensures beforehand. socialNetwork has to be set before
// continueInit, which takes the network from there and not from an argument.
template <typename T>
void SocialController::initSequence(std::function<void(AccountSource, const InitResultEventArgs&)> answer) {
    SocialController* host = Instance.Get();
    engine::GameObject* go = host->GetGameObject();
    if (T* existing = go->GetComponent<T>()) {
        socialNetwork = existing;
        continueInit(std::move(answer));
        return;
    }
    socialNetwork = go->AddComponent<T>();
    // A newly added component is initialised one frame later, an existing one within this call, so
    // the answer can come before or after OnStartInit returns.
    host->StartRoutine(AfterThisFrame([answer] { continueInit(answer); }));
}

void SocialController::continueInit(std::function<void(AccountSource, const InitResultEventArgs&)> answer) {
    SocialNetworkBase* net = socialNetwork.Get();
    if (!net) return;  // gone with its object; the time-out answers
    // Registered before it is initialised, so a network whose initialisation fails can still be
    // found: IsNetworkAvailable is then true while IsLoggedIn checks Initialized separately.
    availableNetworks()[net->Platform()] = net;
    if (net->Initialized()) {
        answer(net->Platform(), InitResultEventArgs());
        return;
    }
    net->Initialize([answer](const InitResultEventArgs& r) {
        SocialNetworkBase* cur = socialNetwork.Get();
        if (!cur) return;
        if (r.isSucceeded) {
            answer(cur->Platform(), InitResultEventArgs());
            return;
        }
        Log::error(cur->QualifiedClassName() + ".Initialize: failed {0}", r.error.value_or(""));
        answer(cur->Platform(), InitResultEventArgs(cur, r.error.value_or("")));
    });
}

void SocialController::login(AccountSource source, LoginCallback callback) {
    if (!callback) {
        Log::error("Orvan.PlatformServices.SocialController.login - a callback is required; {0} is not logged in",
                   AccountSourceMemberName(source));
        return;
    }
    // The cast of a null pointer gives null, so one test covers both an unregistered network and
    // one without a log-in.
    auto* oauth = dynamic_cast<ISocialNetworkWithOAuth*>(getSocialNetwork(source));
    if (!oauth) {
        Log::error("Social network is not initialized");
        callback(source, LoginResultEventArgs("Social network is not initialized"));
        return;
    }
    auto pending = Expect<LoginResultEventArgs>(std::move(callback), LoginTimeout, source, "the log-in");
    auto handler = [pending, source](const LoginResultEventArgs& p) {
        if (!p.isSucceeded)
            Log::error("Orvan.PlatformServices.SocialController.login: OAuth login error {0}", p.error.value_or(""));
        // Answer runs first so that failures reach the caller too. A success that arrives after
        // the time-out gets false here and loads neither achievements nor friends.
        if (!pending->Answer(source, p) || !p.isSucceeded) return;
        if (engine::social::SocialPlatform* platform = engine::social::Active())
            platform->LoadAchievements([](std::vector<std::string>) {});
        GetFriends(source);
    };
    // This check also makes the source's network the current one through UpdateState, which
    // GetNewAccessToken relies on when it casts socialNetwork.
    if (IsLoggedIn(source)) {
        // Already logged in: Google needs a fresh server auth code; any other platform's
        // held log-in stands.
        if (source == AccountSource::Google) GetNewAccessToken(handler);
        else handler(LoginResultEventArgs());
        return;
    }
    oauth->Login(handler);
}

void SocialController::GetNewAccessToken(std::function<void(const LoginResultEventArgs&)> handler) {
    auto* google = dynamic_cast<GooglePlayController*>(socialNetwork.Get());
    if (!google) {
        handler(LoginResultEventArgs("Wrong platform or no Google Play available"));
        return;
    }
    google->GetAdditionalAccessToken(std::move(handler));
}

// Makes the source's network current and initialises it again without waiting for an answer. For
// an unregistered source the current network becomes null, and LastInitError and LastLoginError
// then return "".
void SocialController::UpdateState(AccountSource source) {
    SocialNetworkBase* net = getSocialNetwork(source);
    socialNetwork = net;
    if (net) net->Initialize(nullptr);
}

std::string SocialController::GetUserId(AccountSource source) {
    UpdateState(source);
    SocialNetworkBase* net = getSocialNetwork(source);
    return net ? net->UserId() : std::string();
}

std::string SocialController::GetAccessToken(AccountSource source) {
    UpdateState(source);
    SocialNetworkBase* net = getSocialNetwork(source);
    // For Google this read uses up the held auth code, so a second call does not return the same
    // one from the controller.
    return net ? net->AccessToken() : std::string();
}

std::string SocialController::GetUserRealName(AccountSource source) {
    // Returns before UpdateState, so asking for these sources leaves the current network as it
    // was.
    if (source == AccountSource::Email || source == AccountSource::Guest) return {};
    UpdateState(source);
    SocialNetworkBase* net = getSocialNetwork(source);
    return net && IsLoggedIn(source) ? net->UserName() : std::string();
}

// The user name serves as the sign of a log-in: a network that is initialised but has an empty
// name counts as logged out.
bool SocialController::IsLoggedIn(AccountSource source) {
    UpdateState(source);
    SocialNetworkBase* net = getSocialNetwork(source);
    return net && net->Initialized() && !net->UserName().empty();
}

void SocialController::Logout(AccountSource source) {
    UpdateState(source);
    if (auto* oauth = dynamic_cast<ISocialNetworkWithOAuth*>(getSocialNetwork(source))) oauth->Logout();
}

bool SocialController::IsNetworkAvailable(AccountSource source) {
    UpdateState(source);
    return getSocialNetwork(source) != nullptr;
}

// Reports on the current network, which is the one last initialised or last queried through
// UpdateState, not on a chosen source.
std::string SocialController::LastInitError() {
    SocialNetworkBase* net = socialNetwork.Get();
    return net ? net->LastInitError() : std::string();
}

std::string SocialController::LastLoginError() {
    SocialNetworkBase* net = socialNetwork.Get();
    return net ? net->LastLoginError() : std::string();
}

void SocialController::GetFriends(AccountSource source) {
    SocialNetworkBase* net = getSocialNetwork(source);
    if (!net) return;
    const AccountSource platform = net->Platform();
    UpdateState(platform);
    if (!IsLoggedIn(platform)) return;
    net->GetAppUsers([platform](const GetAppUsersEventArgs& p) {
        if (!p.isSucceeded || !p.friends) {
            Log::error("OnGetAppUsers: Exception loading friends data");
            return;
        }
        // Keyed by profile id, so when an id occurs twice the later entry replaces the earlier
        // one.
        std::map<std::string, SocialFriend> friends;
        for (const auto& profile : *p.friends) {
            // One null profile abandons the whole list, and the receiver is not called with a
            // partial one.
            if (!profile) {
                Log::error("OnGetAppUsers: Exception loading friends data");
                return;
            }
            auto* withUrl = dynamic_cast<const IUserProfile2*>(profile.get());
            // The picture address is optional: a profile that does not implement IUserProfile2 is
            // passed on with "".
            friends[profile->id()] = SocialFriend{platform, profile, withUrl ? withUrl->userImageUrl() : std::string()};
        }
        if (FriendsReceiver()) FriendsReceiver()(platform, friends);
    });
}

void SocialLoginFacade::StartInit(AccountSource source, InitAnswer answer) {
    // The wrapper is never empty, so the initialisation runs even when answer is empty, where a
    // direct OnStartInit call without a callback would be refused. StartLogin works the same way.
    SocialController::OnStartInit(source, [answer = std::move(answer)](AccountSource s, const InitResultEventArgs& r) {
        if (answer) answer(s, std::make_pair(r.isSucceeded, r.error.value_or("")));
    });
}

void SocialLoginFacade::StartLogin(AccountSource source, LoginAnswer answer) {
    SocialController::login(source, [answer = std::move(answer)](AccountSource s, const LoginResultEventArgs& r) {
        if (answer) answer(s, std::make_pair(r.isSucceeded, r.error.value_or("")));
    });
}

}  // namespace Orvan::PlatformServices
