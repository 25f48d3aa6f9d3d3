#pragma once
// Stand-ins for the login's tests: a platform service that serves the sources it is given and
// answers every initialisation and log-in at once (or never, with answer = false), as configured;
// an app-event service that is always up and records the funnel events.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "login/Login.h"
#include "platform/AnalyticsController.h"

namespace logintest {

struct StandInPlatforms : LoginPlatformFacade {
    std::set<AccountSource> served;
    bool answer = true;
    bool initOk = true;
    bool loginOk = true;
    int inits = 0;
    int logins = 0;
    bool CanServe(AccountSource s) const override { return served.count(s) > 0; }
    void StartInit(AccountSource s, InitAnswer done) override {
        ++inits;
        if (answer) done(s, std::make_pair(initOk, std::string("no service")));
    }
    void StartLogin(AccountSource s, LoginAnswer done) override {
        ++logins;
        if (answer) done(s, std::make_pair(loginOk, std::string("refused")));
    }
    std::string UserId(AccountSource) const override { return "fb-user-7"; }
    std::string AccessToken(AccountSource) const override { return "fb-token-7"; }
    std::string UserRealName(AccountSource) const override { return "Sam Tanker"; }
};

struct RecordedAppEvents : AppEventService {
    std::vector<std::pair<std::string, AnalyticsParams>> logged;
    bool IsInitialized() const override { return true; }
    void Initialize(std::function<void()> done) override { done(); }
    void LogAppEvent(const std::string& name, const AnalyticsParams& params) override {
        logged.emplace_back(name, params);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : logged) names.push_back(e.first);
        return names;
    }
};

}  // namespace logintest
