#pragma once
// The social-platform service as the login needs it: whether a platform serves an account
// source, its initialisation and log-in, and the platform's identity of the player. platform/
// implements it and installs it; login/ asks the installed one, and a source that needs a
// platform is offered only while one is installed that serves it. Each start calls its answer
// once, on the main thread. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/Helper.h"

class LoginPlatformFacade {
public:
    // Whether the step succeeded and, when not, why; an initialisation answers nothing at all
    // when no social network serves the source.
    using InitAnswer = std::function<void(AccountSource, std::optional<std::pair<bool, std::string>>)>;
    using LoginAnswer = std::function<void(AccountSource, std::pair<bool, std::string>)>;

    virtual ~LoginPlatformFacade() = default;
    virtual bool CanServe(AccountSource source) const = 0;
    virtual void StartInit(AccountSource source, InitAnswer answer) = 0;
    virtual void StartLogin(AccountSource source, LoginAnswer answer) = 0;
    virtual std::string UserId(AccountSource source) const = 0;
    virtual std::string AccessToken(AccountSource source) const = 0;
    virtual std::string UserRealName(AccountSource source) const = 0;

    // The installed facade; none: no platform service.
    static LoginPlatformFacade* Installed() { return installed; }
    static void Install(LoginPlatformFacade* facade) { installed = facade; }

private:
    static inline LoginPlatformFacade* installed = nullptr;
};
