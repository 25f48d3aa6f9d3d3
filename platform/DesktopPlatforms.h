#pragma once
// What stands behind the social facade and the analytics on this desktop build, made from the
// settings and installed process-wide:
//   - Facebook, through the browser log-in (engine/social/DesktopFacebookSdk), only when
//     "facebook_app_id" and the three https addresses "facebook_login_url",
//     "facebook_token_url" and "facebook_graph_url" are set; its token is kept in the credential
//     store under "facebook_token";
//   - Play Games: not supported on a desktop, so never offered;
//   - analytics: the collector at "analytics_collector_url" (https; none: nothing is sent),
//     "analytics_opt_out" (bool), a random installation id kept as "analytics_install_id", and
//     the queue file analytics-queue.sqlite beside the preferences.
// The funnel events of AnalyticsController go to the same collector. The social facade is
// installed as the login's (LoginPlatformFacade::Install).
#include <memory>
#include <string>

#include "engine/social/Analytics.h"
#include "platform/AnalyticsController.h"

namespace engine {
class World;
}

namespace Orvan::PlatformServices {

// AnalyticsController's app events through the analytics service.
class AnalyticsAppEvents : public AppEventService {
public:
    explicit AnalyticsAppEvents(engine::social::AnalyticsService& service) : service_(service) {}
    bool IsInitialized() const override { return service_.IsInitialized(); }
    void Initialize(std::function<void()> onInitialized) override;
    void LogAppEvent(const std::string& name, const AnalyticsParams& params) override;

private:
    engine::social::AnalyticsService& service_;
};

class DesktopPlatforms {
public:
    // Reads the settings, makes the services and installs them; they follow the world's frame
    // loop. Uninstall (or a second Install) takes everything out again.
    static void Install(engine::World& world);
    static void Uninstall();
    // Whether the settings let Facebook log in on this build.
    static bool FacebookConfigured();
    // The installation id of the analytics events (made on first use).
    static std::string InstallationId();
    // Trusted certificates for the platforms' and the collector's https instead of the system's
    // (tests).
    static std::string HttpCaFile;
};

}  // namespace Orvan::PlatformServices
