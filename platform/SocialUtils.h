#pragma once
// Small pieces around the social platforms: identifier formats of platform achievements and
// statistics, a development-build dump of a platform's JSON answer (token fields removed), a
// list joiner and two settings; DummyUserProfile, a profile with an id only (test friends); and
// two placeholder components for platforms that are not wired on this build.
#include <sstream>
#include <string>

#include "engine/scene/Component.h"
#include "platform/SocialNetwork.h"

namespace Orvan::PlatformServices {

class SocialUtils {
public:
    // The game's web link page (setting "fb_app_link"), the link of a feed post.
    static std::string fbAppLink();
    // The company name used as a feed post's link caption (setting "company_name").
    static std::string CompanyName();
    static inline const std::string steamLeaderBoardName = "Ironfold Friends";

    // "a" and i with at least three digits, zero-filled.
    static std::string GetAchievementName(int i);
    static std::string GetAchievementId(int i) { return GetAchievementName(i); }
    static std::string GetStatName(int i);

    // Development builds only: every entry of a JSON map or list to the information log, nested
    // maps and lists after their own line; token and code values are written as "(removed)".
    // Nothing for text that is not a map or a list.
    static void LogJSON(const std::string& text);
    // Whether LogJSON writes anything on this build.
    static bool DumpsJson();

    template <typename Range>
    static std::string ArrayToCommaSeparatedString(const Range& items) {
        std::string out;
        for (const auto& item : items) {
            std::ostringstream s;
            s << item;
            if (!out.empty()) out += ",";
            out += s.str();
        }
        return out;
    }
};

class DummyUserProfile : public virtual engine::social::UserProfile {
public:
    explicit DummyUserProfile(std::string id) : uid(std::move(id)) {}
    std::string userName() const override { return "DummyUserProfile"; }
    std::string id() const override { return uid; }
    std::shared_ptr<engine::render::Image> image() const override { return nullptr; }
    bool isFriend() const override { return true; }
    engine::social::UserState state() const override { return engine::social::UserState::Online; }
    std::string uid;
};

class FirebaseController : public engine::Component {
public:
    ENGINE_TYPE_NAME(FirebaseController)
    static inline engine::Ptr<FirebaseController> Instance;
    void InitializeFirebase() {}
    void ShowInviteBox(std::function<void(bool)> callback) {
        if (callback) callback(true);
    }

protected:
    void Awake() override { Instance = this; }
};

class SteamworksUtility : public engine::Component {
public:
    ENGINE_TYPE_NAME(SteamworksUtility)
    // Made on first use on an object "SteamCoroutineRunner" that survives scene loads.
    static SteamworksUtility* Instance();
    static inline engine::Ptr<SteamworksUtility> instance;

protected:
    void Awake() override;
};

}  // namespace Orvan::PlatformServices
