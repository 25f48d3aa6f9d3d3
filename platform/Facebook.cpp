/*
 * Carries log-in, profile, friends and feed posts from the social facade to the installed Facebook
 * SDK as chains of asynchronous calls. A log-in runs from Authenticate, through the SDK's start if
 * needed, to login and getProfile, and succeeds only once the profile has been read. LoadFriends
 * asks for the first page; onGetAppUsers then requests the following pages itself until endLoad
 * hands over the result. The SDK pointer is shared process-wide and can change between a request
 * and its answer, as can the platform's lifetime, so the answers check both before using them.
 */
#include "platform/Facebook.h"

#include <nlohmann/json.hpp>

#include "core/Helper.h"
#include "core/Log.h"
#include "platform/SocialUtils.h"

namespace Orvan::PlatformServices {

namespace {

using Json = nlohmann::json;

// Returned by reference so that SetSdk writes the same slot Sdk reads. Nothing here owns or
// deletes the SDK: whoever installs it keeps it alive until another pointer, or null, is set.
engine::social::FacebookSdk*& SdkSlot() {
    static engine::social::FacebookSdk* sdk = nullptr;
    return sdk;
}

// "picture" -> "data" -> "url", or "" when a level is missing or of another kind.
std::string getPictureUrl(const Json& profile) {
    // The contains test has to precede the lookup: operator[] on a const nlohmann value with a
    // missing key is undefined behaviour, not an empty result.
    if (!profile.is_object() || !profile.contains("picture")) return {};
    const Json& picture = profile["picture"];
    if (!picture.is_object() || !picture.contains("data") || !picture["data"].is_object()) return {};
    const Json& data = picture["data"];
    if (!data.contains("url") || !data["url"].is_string()) return {};
    return data["url"].get<std::string>();
}

// A missing key, a null or a number gives "" where get would throw. A friend with first name "Ann"
// and no last name is therefore listed as "Ann " instead of failing the whole page.
std::string TextOr(const Json& map, const char* key) {
    return map.contains(key) && map[key].is_string() ? map[key].get<std::string>() : std::string();
}

}  // namespace

// Binds to the platform active at construction, which may be null; makeUser passes its platform
// explicitly instead.
FacebookUser::FacebookUser() : SocialUserBase(FacebookPlatform::Instance()) {}

void FacebookPlatform::SetSdk(engine::social::FacebookSdk* sdk) { SdkSlot() = sdk; }
engine::social::FacebookSdk* FacebookPlatform::Sdk() { return SdkSlot(); }
// Null when no platform is active or when the active one is not Facebook, so callers have to test
// the result.
FacebookPlatform* FacebookPlatform::Instance() { return dynamic_cast<FacebookPlatform*>(instance.Get()); }

std::string FacebookPlatform::AccessToken() const {
    auto* sdk = Sdk();
    auto token = sdk ? sdk->CurrentAccessToken() : std::nullopt;
    return token ? token->tokenString : std::string();
}

bool FacebookPlatform::IsAuthenticated() const { return Sdk() && Sdk()->IsLoggedIn(); }

void FacebookPlatform::SetIsAuthenticated(bool value) {
    // Only false has an effect, because a log-in needs the asynchronous Authenticate.
    // IsInitialized is tested first so that an SDK that has not started is not asked for its
    // log-in state.
    if (!value && Sdk() && Sdk()->IsInitialized() && Sdk()->IsLoggedIn()) Sdk()->LogOut();
}

void FacebookPlatform::Logout() {
    if (Sdk()) Sdk()->LogOut();
}

// The user argument is ignored: the log-in fills in the platform's own user. A missing SDK is
// answered at once, inside this call, so the callback may run before Authenticate returns.
void FacebookPlatform::Authenticate(engine::social::LocalUser*, std::function<void(bool, std::string)> callback) {
    auto* sdk = Sdk();
    if (!sdk) {
        if (callback) callback(false, "");
        return;
    }
    if (sdk->IsInitialized()) {
        login(std::move(callback));
        return;
    }
    // The start may finish after the platform is gone or the SDK was taken out, so both are looked
    // up again in the answer; login itself uses the SDK without a null check.
    engine::Ptr<FacebookPlatform> self(this);
    sdk->Init(
        [self, callback]() {
            FacebookPlatform* me = self.Get();
            if (me && Sdk() && Sdk()->IsInitialized()) me->login(callback);
            else if (callback) callback(false, "");
        },
        [](bool) {}, "");
}

void FacebookPlatform::login(std::function<void(bool, std::string)> callback) {
    engine::Ptr<FacebookPlatform> self(this);
    Sdk()->LogInWithReadPermissions(ReadPermissions, [self, callback](const engine::social::FacebookLoginResult& r) {
        FacebookPlatform* me = self.Get();
        // Cancelling is tested before the error and token checks, so that the caller gets
        // "Cancelled" and not "no access token".
        if (r.cancelled) {
            if (callback) callback(false, "Cancelled");
            return;
        }
        if (!r.error.empty() || !r.accessToken || !me) {
            if (callback) callback(false, r.error.empty() ? std::string("no access token") : r.error);
            return;
        }
        // The id comes from the token and is set before the profile request, so it stays set even
        // when reading the profile then fails.
        me->user->setId(r.accessToken->userId);
        me->getProfile(callback);
    });
}

void FacebookPlatform::getProfile(std::function<void(bool, std::string)> callback) {
    engine::Ptr<FacebookPlatform> self(this);
    Sdk()->GraphGet(ProfilePath, [self, callback](const std::string& error, const std::string& raw) {
        FacebookPlatform* me = self.Get();
        if (!error.empty() || !me) {
            Log::error("FacebookController: error getting user profile");
            if (callback) callback(false, error);
            return;
        }
        SocialUtils::LogJSON(raw);
        // With exceptions switched off, unreadable text parses to a discarded value. That is not
        // an object, so the check below catches it together with valid JSON of the wrong kind,
        // such as a list.
        Json j = Json::parse(raw, nullptr, false);
        if (!j.is_object()) {
            Log::error("FacebookController: the user profile does not read");
            if (callback) callback(false, "the user profile does not read");
            return;
        }
        if (j.contains("first_name") && j["first_name"].is_string()) me->user->setUserName(j["first_name"].get<std::string>());
        // Appended to the name set just above, so the order matters: "Ann" and then "Lee" give
        // "Ann Lee".
        if (j.contains("last_name") && j["last_name"].is_string())
            me->user->setUserName(me->user->userName() + " " + j["last_name"].get<std::string>());
        me->user->setUserImageUrl(getPictureUrl(j));
        if (callback) callback(true, "");
    });
}

// Looks at the permissions held in the current token and makes no request, unlike
// checkPermissions, which asks the server.
bool FacebookPlatform::checkFriendsPermission() const {
    auto token = Sdk() ? Sdk()->CurrentAccessToken() : std::nullopt;
    if (token)
        for (const auto& p : token->permissions)
            if (p == "user_friends") return true;
    Log::warning("FacebookController: no friends permission given");
    return false;
}

void FacebookPlatform::LoadFriends(engine::social::LocalUser*, std::function<void(bool)> callback) {
    if (!Sdk() || !Sdk()->IsInitialized()) {
        if (callback) callback(false);
        return;
    }
    // Without the permission the load succeeds with an empty list, so a player who declined to
    // share friends does not see an error.
    if (!checkFriendsPermission()) {
        friendsAppUsers = UserProfiles{};
        if (callback) callback(true);
        return;
    }
    // A new load replaces the one in progress: its callback is answered (false) and its later
    // pages are dropped, so the two never mix.
    if (delayedCallback) {
        auto previous = std::move(delayedCallback);
        delayedCallback = nullptr;
        previous(false);
    }
    // Each request carries the number of its load. If load 2 starts while a page of load 1 is on
    // its way, that page arrives with 1, differs from loadNumber and is dropped.
    const unsigned load = ++loadNumber;
    delayedCallback = std::move(callback);
    // The first request has no offset and covers entries 0 to 9, so the second page starts at 10,
    // matching limit=10 in FriendsPath. The two numbers have to change together.
    offset = 10;
    friendsAppUsers = UserProfiles{};
    engine::Ptr<FacebookPlatform> self(this);
    Sdk()->GraphGet(FriendsPath, [self, load](const std::string& error, const std::string& raw) {
        if (FacebookPlatform* me = self.Get()) me->onGetAppUsers(load, 1, error, raw);
    });
}

// The member is emptied before the call, so a callback that starts a new load finds no load in
// progress and its own callback is not cleared afterwards.
void FacebookPlatform::endLoad(bool ok) {
    auto cb = std::move(delayedCallback);
    delayedCallback = nullptr;
    if (cb) cb(ok);
}

void FacebookPlatform::onGetAppUsers(unsigned load, int page, const std::string& error, const std::string& raw) {
    if (load != loadNumber) return;  // an answer of a load that was replaced
    if (!error.empty()) {
        Log::error("FacebookController.onGetAppUsers: error getting friends: " + error);
        endLoad(false);
        return;
    }
    Json j = Json::parse(raw, nullptr, false);
    // An answer that does not read as a page is a failure, not an empty list.
    if (!j.is_object() || !j.contains("data")) {
        Log::error("FacebookController.onGetAppUsers: the friends page does not read");
        endLoad(false);
        return;
    }
    // An empty page ends the load successfully before "paging" is read, so it may lack that key.
    if (j["data"].is_array() && j["data"].empty()) {
        endLoad(true);
        return;
    }
    try {
        const Json& data = j.at("data");
        if (!data.is_array()) throw std::runtime_error("\"data\" is not a list");
        // Friends are collected apart and appended only after the page and its "paging" have been
        // read. An exception on the way then leaves the list as the earlier pages built it.
        UserProfiles gathered;
        for (const Json& entry : data) {
            // Null and {} entries are skipped, but any other entry without a text "id" and a
            // boolean "installed" throws and fails the load.
            if (entry.is_null() || (entry.is_object() && entry.empty())) continue;
            const std::string id = entry.at("id").get<std::string>();
            const bool installed = entry.at("installed").get<bool>();
            if (!installed) continue;
            const std::string name = TextOr(entry, "first_name") + " " + TextOr(entry, "last_name");
            gathered.push_back(std::make_shared<FacebookUserProfile>(name, id, getPictureUrl(entry)));
        }
        const Json& paging = j.at("paging");
        const bool more = paging.is_object() && paging.contains("next");
        friendsAppUsers->insert(friendsAppUsers->end(), gathered.begin(), gathered.end());
        if (!more) {
            endLoad(true);
            return;
        }
        // Page 50 is still added to the list, but if it announces a next page the load ends as
        // failed instead of requesting page 51.
        if (page >= MaxFriendPages) {
            Log::error("FacebookController.onGetAppUsers: the friends list goes on past {0} pages; the load stops",
                       MaxFriendPages);
            endLoad(false);
            return;
        }
        // The link in "next" serves only as a sign that more follows; the path is built here. The
        // answer to page 1 requests offset=10, the answer to page 2 offset=20.
        const std::string path = std::string(FriendsPath) + "&offset=" + std::to_string(offset);
        offset += 10;
        engine::Ptr<FacebookPlatform> self(this);
        Sdk()->GraphGet(path, [self, load, page](const std::string& err, const std::string& body) {
            if (FacebookPlatform* me = self.Get()) me->onGetAppUsers(load, page + 1, err, body);
        });
    } catch (const std::exception& e) {
        Log::error("FacebookController.onGetAppUsers: a friends page does not read: " + std::string(e.what()));
        endLoad(false);
    }
}

// Asks the server what is granted and starts a log-in for the missing permissions only. The SDK
// must be set and done must not be empty, since neither is tested before use.
void FacebookPlatform::checkPermissions(const std::vector<std::string>& permissions,
                                        std::function<void(bool, std::string)> done, bool read) {
    engine::Ptr<FacebookPlatform> self(this);
    Sdk()->GraphGet("me/permissions", [self, permissions, done, read](const std::string& error, const std::string& raw) {
        if (!error.empty()) {
            done(false, error);
            return;
        }
        Json j = Json::parse(raw, nullptr, false);
        if (!j.is_object()) {
            done(false, "Error: requesting permissions\n" + raw);
            return;
        }
        std::vector<std::string> granted;
        if (j.contains("data") && j["data"].is_array())
            for (const Json& e : j["data"])
                if (e.is_object() && TextOr(e, "status") == "granted") granted.push_back(TextOr(e, "permission"));
        std::vector<std::string> missing;
        for (const auto& p : permissions)
            if (std::find(granted.begin(), granted.end(), p) == granted.end()) missing.push_back(p);
        if (missing.empty() || !self.Get() || !Sdk()) {
            done(missing.empty(), missing.empty() ? std::string() : std::string("no platform"));
            return;
        }
        auto onLogin = [done](const engine::social::FacebookLoginResult& r) {
            if (r.error.empty() && !r.cancelled) done(true, "");
            else done(false, r.cancelled ? std::string("Cancelled") : r.error);
        };
        if (read) Sdk()->LogInWithReadPermissions(missing, onLogin);
        else Sdk()->LogInWithPublishPermissions(missing, onLogin);
    });
}

void FacebookPlatform::PostMessage(const std::string& message, const std::string& attachmentUrl,
                                   std::function<void(bool)> callback) {
    if (!Sdk()) {
        if (callback) callback(false);
        return;
    }
    checkPermissions(
        {"publish_actions"},
        [message, attachmentUrl, callback](bool ok, std::string error) {
            if (!ok || !error.empty()) {
                Log::error(error);
                if (callback) callback(false);
                return;
            }
            // The permission check may have taken a log-in dialog's time, so the SDK is tested
            // again before posting.
            if (!Sdk()) {
                if (callback) callback(false);
                return;
            }
            engine::social::FacebookFeedShare share;
            share.link = SocialUtils::fbAppLink();
            share.linkName = Helper::Localize("SocGameTitle");
            share.linkCaption = SocialUtils::CompanyName();
            share.linkDescription = message;
            share.picture = attachmentUrl;
            Sdk()->FeedShare(share, [callback](const std::string& err) {
                if (!err.empty()) Log::error("PostMessage: " + err);
                if (callback) callback(err.empty());
            });
        },
        false);
}

std::string FacebookController::AccessToken() {
    FacebookPlatform* p = FacebookPlatform::Instance();
    return p ? p->AccessToken() : std::string();
}

void FacebookController::Logout() {
    if (FacebookPlatform* p = FacebookPlatform::Instance()) p->Logout();
}

void FacebookController::PostMessage(const std::string& message, const std::string& attachmentUrl,
                                     std::function<void(const MessagePostedEventArgs&)> callback) {
    // Nothing is posted without a callback, whereas FacebookPlatform::PostMessage accepts an empty
    // one.
    if (!callback) {
        Log::error("FacebookController.PostMessage - a callback is required");
        return;
    }
    FacebookPlatform* p = FacebookPlatform::Instance();
    if (!p) {
        callback(MessagePostedEventArgs(false));
        return;
    }
    p->PostMessage(message, attachmentUrl, [callback](bool b) { callback(MessagePostedEventArgs(b)); });
}

}  // namespace Orvan::PlatformServices
