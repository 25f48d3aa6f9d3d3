#pragma once
// AnalyticsController: the funnel events of a new player's first steps (the login screens, the
// tutorial, the first lobby and battle), sent fire-and-forget as app events to the installed
// app-event service.
//
// An event's name is its enumeration's short name, "_" and the member's name
// (EmailLoginScreen_Show). Its parameters always carry the member's name mapped to "fired".
// An event marked first-time is sent at most once per installation: a stored bool named after
// the event remembers that it went out, and is set at once, even while the event still waits
// for the service to initialise. Events that find the service down start one initialisation
// between them and go out in order once it completes.
//
// This build's service is the analytics collector (platform/DesktopPlatforms); until one is
// installed (SetAppEventService) events are dropped after their first-time flags are stored.
// Whatever the service throws is logged and ends here: a screen never fails for an event.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// A parameter value: a text or an integer (enumeration values are passed as their member names).
using AnalyticsValue = std::variant<std::string, int64_t>;
using AnalyticsParams = std::map<std::string, AnalyticsValue>;

// Where app events go. Initialise's callback runs on the main thread once the service is up.
class AppEventService {
public:
    virtual ~AppEventService() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize(std::function<void()> onInitialized) = 0;
    virtual void LogAppEvent(const std::string& name, const AnalyticsParams& params) = 0;
};

class AnalyticsController {
public:
    enum class EmailLoginScreen : int32_t {
        Show = 0,
        CreateAccountBtn = 1,
        ForgotPasswordBtn = 2,
        EmailLoginBtn = 3,
        GuestLoginBtn = 4,
        FBLoginBtn = 5,
        VKLoginBtn = 6,
        SteamLoginBtn = 7,
        AppleLoginBtn = 8,
        GoogleLoginBtn = 9,
        MicrosoftLoginBtn = 10,
        KongregateLoginBtn = 11,
    };
    enum class CreateEmailAccountScreen : int32_t { Show = 0, CreateSucceeded = 1, CreateFailed = 2 };
    enum class PlatformLoginScreen : int32_t { Show = 0, BackBtn = 1, LoginSucceeded = 2, LoginFailed = 3 };
    enum class ConfirmAccountScreen : int32_t {
        Show = 0,
        CreateSucceeded = 1,
        CreateFailed = 2,
        LoginSucceeded = 3,
        LoginFailed = 4,
    };
    enum class Tutorial : int32_t { Start = 0, Completed = 1, Aborted = 2, Canceled = 3 };
    enum class Lobby : int32_t { Show = 0 };
    enum class Battlefield : int32_t { Show = 0 };

    // The short type name and the member name of a funnel value ("" for a value without a member).
    static std::string_view GroupName(EmailLoginScreen) { return "EmailLoginScreen"; }
    static std::string_view GroupName(CreateEmailAccountScreen) { return "CreateEmailAccountScreen"; }
    static std::string_view GroupName(PlatformLoginScreen) { return "PlatformLoginScreen"; }
    static std::string_view GroupName(ConfirmAccountScreen) { return "ConfirmAccountScreen"; }
    static std::string_view GroupName(Tutorial) { return "Tutorial"; }
    static std::string_view GroupName(Lobby) { return "Lobby"; }
    static std::string_view GroupName(Battlefield) { return "Battlefield"; }
    static std::string_view MemberName(EmailLoginScreen e);
    static std::string_view MemberName(CreateEmailAccountScreen e);
    static std::string_view MemberName(PlatformLoginScreen e);
    static std::string_view MemberName(ConfirmAccountScreen e);
    static std::string_view MemberName(Tutorial e);
    static std::string_view MemberName(Lobby e);
    static std::string_view MemberName(Battlefield e);

    template <typename E>
    static std::string EventName(E eventType) {
        return std::string(GroupName(eventType)) + "_" + std::string(MemberName(eventType));
    }

    template <typename E>
    static void OnEvent(E eventType, bool isFirstTime, std::optional<AnalyticsParams> customParams = std::nullopt) {
        Send(EventName(eventType), std::string(MemberName(eventType)), isFirstTime, std::move(customParams));
    }

    // The service app events go to; null drops them (the default on this build).
    static void SetAppEventService(AppEventService* service);

private:
    static void Send(const std::string& name, const std::string& member, bool isFirstTime,
                     std::optional<AnalyticsParams> params);
};
