#include "platform/AnalyticsController.h"

#include "core/GlobalSettings.h"
#include "engine/system/Log.h"

namespace {

AppEventService*& Service() {
    static AppEventService* service = nullptr;
    return service;
}

template <size_t N>
std::string_view Pick(const std::string_view (&names)[N], int32_t value) {
    return value >= 0 && static_cast<size_t>(value) < N ? names[value] : std::string_view();
}

}  // namespace

std::string_view AnalyticsController::MemberName(EmailLoginScreen e) {
    static const std::string_view names[] = {"Show",          "CreateAccountBtn", "ForgotPasswordBtn", "EmailLoginBtn",
                                             "GuestLoginBtn", "FBLoginBtn",       "VKLoginBtn",        "SteamLoginBtn",
                                             "AppleLoginBtn", "GoogleLoginBtn",   "MicrosoftLoginBtn", "KongregateLoginBtn"};
    return Pick(names, static_cast<int32_t>(e));
}
std::string_view AnalyticsController::MemberName(CreateEmailAccountScreen e) {
    static const std::string_view names[] = {"Show", "CreateSucceeded", "CreateFailed"};
    return Pick(names, static_cast<int32_t>(e));
}
std::string_view AnalyticsController::MemberName(PlatformLoginScreen e) {
    static const std::string_view names[] = {"Show", "BackBtn", "LoginSucceeded", "LoginFailed"};
    return Pick(names, static_cast<int32_t>(e));
}
std::string_view AnalyticsController::MemberName(ConfirmAccountScreen e) {
    static const std::string_view names[] = {"Show", "CreateSucceeded", "CreateFailed", "LoginSucceeded", "LoginFailed"};
    return Pick(names, static_cast<int32_t>(e));
}
std::string_view AnalyticsController::MemberName(Tutorial e) {
    static const std::string_view names[] = {"Start", "Completed", "Aborted", "Canceled"};
    return Pick(names, static_cast<int32_t>(e));
}
std::string_view AnalyticsController::MemberName(Lobby e) {
    static const std::string_view names[] = {"Show"};
    return Pick(names, static_cast<int32_t>(e));
}
std::string_view AnalyticsController::MemberName(Battlefield e) {
    static const std::string_view names[] = {"Show"};
    return Pick(names, static_cast<int32_t>(e));
}

void AnalyticsController::SetAppEventService(AppEventService* service) { Service() = service; }

void AnalyticsController::Send(const std::string& name, const std::string& member, bool isFirstTime,
                               std::optional<AnalyticsParams> customParams) {
    if (isFirstTime && GlobalSettings::GetBool(name, false)) return;
    AnalyticsParams params = customParams ? std::move(*customParams) : AnalyticsParams{};
    params[member] = std::string("fired");
    if (AppEventService* service = Service()) {
        if (service->IsInitialized()) {
            service->LogAppEvent(name, params);
        } else {
            // Each event that finds the service down starts an initialisation of its own and goes
            // out when that one completes, if the same service is still installed then.
            service->Initialize([service, name, params] {
                if (Service() == service) service->LogAppEvent(name, params);
            });
        }
    } else {
        static bool told = false;
        if (!told) {
            told = true;
            engine::log::Info("AnalyticsController - no app-event service on this build; funnel events are not sent");
        }
    }
    if (isFirstTime) GlobalSettings::SetBool(name, true);
}
