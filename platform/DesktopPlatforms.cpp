/*
 * Builds the desktop's Facebook log-in, analytics collector and log-in facade from the stored
 * settings and hands them to the controllers that use them. Install creates the objects and passes
 * raw pointers on, while one static record keeps the ownership. Uninstall takes those pointers
 * back before it destroys the objects, and Install begins with it, so installing twice replaces
 * the first set. Facebook is optional, but the collector is created even when it has no address to
 * send to.
 */
#include "platform/DesktopPlatforms.h"

#include "core/GlobalSettings.h"
#include "engine/prefs/CredentialStore.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/World.h"
#include "engine/social/FacebookSdk.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "platform/Facebook.h"
#include "platform/SocialController.h"
#include "platform/TelvoController.h"

namespace Orvan::PlatformServices {

namespace {

// The one key under which the log-in token is looked up, stored and removed in the credential
// store.
constexpr const char* kTokenKey = "facebook_token";

// Owns everything Install creates. The controllers hold bare pointers into it, and appEvents
// refers to the analytics object, so none of these may be replaced singly without renewing those
// links.
struct Installed {
    std::unique_ptr<engine::social::DesktopFacebookSdk> facebook;
    std::unique_ptr<engine::social::CollectorAnalytics> analytics;
    std::unique_ptr<AnalyticsAppEvents> appEvents;
    std::unique_ptr<SocialLoginFacade> facade;
};
Installed& State() {
    static Installed installed;
    return installed;
}

bool IsHttps(const std::string& url) { return url.rfind("https://", 0) == 0 && url.size() > 8; }

std::string Setting(const char* key) { return GlobalSettings::GetString(key, ""); }

}  // namespace

// The callback runs before this returns, so AnalyticsController sends its waiting events from
// inside its own call to Initialize.
void AnalyticsAppEvents::Initialize(std::function<void()> onInitialized) {
    service_.Initialize();
    if (onInitialized) onInitialized();
}

void AnalyticsAppEvents::LogAppEvent(const std::string& name, const AnalyticsParams& params) {
    engine::social::AppEventParams converted;
    for (const auto& [k, v] : params) {
        // A parameter holds either a text or a 64-bit integer, so whatever is not a string can be
        // fetched as int64_t.
        if (const auto* s = std::get_if<std::string>(&v)) converted[k] = *s;
        else converted[k] = std::get<int64_t>(v);
    }
    service_.AddAppEvent(name, converted);
}

// Install reads this while filling both the Facebook and the collector settings, so it has to be
// set before Install is called.
std::string DesktopPlatforms::HttpCaFile;

// All four settings are needed. One missing value or a single address that is not https turns
// Facebook log-in off as a whole.
bool DesktopPlatforms::FacebookConfigured() {
    return !Setting("facebook_app_id").empty() && IsHttps(Setting("facebook_login_url")) &&
           IsHttps(Setting("facebook_token_url")) && IsHttps(Setting("facebook_graph_url"));
}

std::string DesktopPlatforms::InstallationId() {
    std::string id = Setting("analytics_install_id");
    // The id is made on the first request and stored, so later calls return the same one for as
    // long as the setting is kept.
    if (id.empty()) {
        id = engine::Random::NewUuid();
        GlobalSettings::SetString("analytics_install_id", id);
    }
    return id;
}

void DesktopPlatforms::Install(engine::World& world) {
    // Must come first: the assignments below destroy the earlier objects, and the controllers
    // would otherwise still point at them.
    Uninstall();
    Installed& s = State();
    if (FacebookConfigured()) {
        engine::social::DesktopFacebookSettings fb;
        fb.appId = Setting("facebook_app_id");
        fb.authorizeUrl = Setting("facebook_login_url");
        fb.tokenUrl = Setting("facebook_token_url");
        fb.graphUrl = Setting("facebook_graph_url");
        fb.caFile = HttpCaFile;
        engine::social::FacebookTokenStore store{
            [] {
                auto found = engine::prefs::CredentialStore::Current().Lookup(kTokenKey);
                // Any status but Ok is reported as an empty token, so a failed lookup looks the
                // same as having no stored log-in.
                return found.status == engine::prefs::CredentialStatus::Ok ? found.secret : std::string();
            },
            [](const std::string& value) { engine::prefs::CredentialStore::Current().Store(kTokenKey, value); },
            [] { engine::prefs::CredentialStore::Current().Remove(kTokenKey); }};
        s.facebook = std::make_unique<engine::social::DesktopFacebookSdk>(
            fb, [](const std::string& url) { return engine::Application::OpenURL(url); }, std::move(store));
        s.facebook->AttachTo(world);
        FacebookPlatform::SetSdk(s.facebook.get());
    } else {
        engine::log::Info("Social platforms - Facebook log-in is not configured on this build");
    }

    engine::social::CollectorSettings an;
    an.collectorUrl = Setting("analytics_collector_url");
    if (!an.collectorUrl.empty() && !IsHttps(an.collectorUrl)) {
        engine::log::Warning("Analytics - the collector address is not https; nothing is sent");
        // Clearing the address makes the case equal to having none, so the block below is skipped
        // and neither an installation id nor a queue path is set.
        an.collectorUrl.clear();
    }
    an.caFile = HttpCaFile;
    an.optOut = GlobalSettings::GetBool("analytics_opt_out", false);
    if (!an.collectorUrl.empty() && !an.optOut) {
        // Asked for only when there is an address and no opt-out, because the call creates and
        // stores an id if none exists yet.
        an.installationId = InstallationId();
        const auto& prefsPath = engine::prefs::PreferenceStore::Current().Path();
        // The queue file lies beside the preference file. Without a preference path queuePath
        // keeps its default.
        if (!prefsPath.empty()) an.queuePath = (prefsPath.parent_path() / "analytics-queue.sqlite").string();
    }
    s.analytics = std::make_unique<engine::social::CollectorAnalytics>(an);
    s.analytics->AttachTo(world);
    // The adapter is built on a reference to the collector, so the collector must exist first and
    // outlive it.
    s.appEvents = std::make_unique<AnalyticsAppEvents>(*s.analytics);
    Orvan::Analytics::TelvoController::SetService(s.analytics.get());
    AnalyticsController::SetAppEventService(s.appEvents.get());

    s.facade = std::make_unique<SocialLoginFacade>();
    LoginPlatformFacade::Install(s.facade.get());
}

void DesktopPlatforms::Uninstall() {
    Installed& s = State();
    // Each controller is given null only if its object was installed here, so a call with nothing
    // installed leaves a service set by other code in place.
    if (s.facade) LoginPlatformFacade::Install(nullptr);
    if (s.appEvents) AnalyticsController::SetAppEventService(nullptr);
    if (s.analytics) Orvan::Analytics::TelvoController::SetService(nullptr);
    if (s.facebook) FacebookPlatform::SetSdk(nullptr);
    // Destroys the objects, which is why it comes after the pointers to them have been withdrawn.
    // The record is left empty and ready for the next Install.
    s = Installed{};
}

}  // namespace Orvan::PlatformServices
