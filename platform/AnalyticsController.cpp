/*
 * Sends named funnel events to whichever app-event service is installed, or holds them back until
 * that service is ready. An event passes from the typed enumerations through the name tables to
 * Send, which checks the stored first-time flag, then logs, queues or drops the event. The service
 * pointer, the waiting list and the initialisation flag are shared state in function-level statics
 * and have no locking. SetAppEventService keeps the three consistent when the service changes.
 * Calls into the service go through Guarded, so its exceptions stop here.
 */
#include "platform/AnalyticsController.h"

#include "core/GlobalSettings.h"
#include "engine/system/Log.h"

#include <exception>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Returns a reference to the pointer so that SetAppEventService can assign through it. The service
// is not owned: whoever installs it must set null or another service before destroying it.
AppEventService*& Service() {
    static AppEventService* service = nullptr;
    return service;
}

// Events in order of arrival, each with its final parameters, held until the installed service has
// initialised.
std::vector<std::pair<std::string, AnalyticsParams>>& Waiting() {
    static std::vector<std::pair<std::string, AnalyticsParams>> waiting;
    return waiting;
}
// True from the start of an initialisation until its callback runs, it fails to start, or the
// service is replaced.
bool& InitInFlight() {
    static bool inFlight = false;
    return inFlight;
}

// A funnel event never costs the screen that sends it: whatever the service throws is logged and
// ends here (answering false).
template <typename F>
bool Guarded(F&& f) noexcept {
    // The function is noexcept, so the catch-all below matters: an exception that got out would
    // end the program. A service that throws and one that answers false look the same to the
    // caller.
    try {
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            return true;
        } else {
            return f();
        }
    } catch (const std::exception& e) {
        engine::log::Warning(std::string("AnalyticsController - the app-event service failed: ") + e.what());
    } catch (...) {
        engine::log::Warning("AnalyticsController - the app-event service failed");
    }
    return false;
}

template <size_t N>
std::string_view Pick(const std::string_view (&names)[N], int32_t value) {
    // A value outside the table yields an empty name, and the event name then ends in "_".
    return value >= 0 && static_cast<size_t>(value) < N ? names[value] : std::string_view();
}

}  // namespace

std::string_view AnalyticsController::MemberName(EmailLoginScreen e) {
    // The position in the table is the enumeration's value, so the order must follow the header:
    // SteamLoginBtn is 7 and stands eighth. The same holds for each table below.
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

void AnalyticsController::SetAppEventService(AppEventService* service) {
    // Installing the same service again keeps its waiting events. A different one, or null,
    // discards them and lowers the flag, so that the new service gets an initialisation of its
    // own.
    if (Service() != service) {
        Waiting().clear();
        InitInFlight() = false;
    }
    Service() = service;
}

void AnalyticsController::Send(const std::string& name, const std::string& member, bool isFirstTime,
                               std::optional<AnalyticsParams> customParams) {
    if (isFirstTime && GlobalSettings::GetBool(name, false)) return;
    AnalyticsParams params = customParams ? std::move(*customParams) : AnalyticsParams{};
    // Written after the caller's parameters are taken over, so a custom parameter with the
    // member's name is overwritten.
    params[member] = std::string("fired");
    if (AppEventService* service = Service()) {
        // A service that throws here counts as not initialised, and the event joins the waiting
        // list.
        if (Guarded([&] { return service->IsInitialized(); })) {
            Guarded([&] { service->LogAppEvent(name, params); });
        } else {
            // Events that find the service down wait for one initialisation, however many of
            // them there are, and go out in order when it completes, if the same service is
            // still installed then.
            Waiting().emplace_back(name, params);
            if (!InitInFlight()) {
                // Both the queueing and this flag must come before Initialize, because a service
                // may run the callback inside that call, as AnalyticsAppEvents does. Raised
                // afterwards, the flag would stay set and no later initialisation would start.
                InitInFlight() = true;
                const bool started = Guarded([&] {
                    service->Initialize([service] {
                        if (Service() != service) return;  // replaced meanwhile: its events went with it
                        InitInFlight() = false;
                        // The list is moved out before anything is sent, so an event added during
                        // the loop goes into a fresh list and cannot disturb the iteration.
                        auto waiting = std::move(Waiting());
                        Waiting().clear();
                        // Each event is guarded by itself, so one that fails does not stop those
                        // behind it.
                        for (const auto& event : waiting) Guarded([&] { service->LogAppEvent(event.first, event.second); });
                    });
                    // True means only that Initialize returned without throwing. Completion is
                    // reported by the callback alone.
                    return true;
                });
                if (!started) {
                    // A service that cannot start takes the waiting events with it.
                    InitInFlight() = false;
                    Waiting().clear();
                }
            }
        }
    } else {
        static bool told = false;
        if (!told) {
            told = true;
            engine::log::Info("AnalyticsController - no app-event service on this build; funnel events are not sent");
        }
    }
    // Reached on every path, whether the event was sent, queued, dropped or failed, so a
    // first-time event is not tried again.
    if (isFirstTime) GlobalSettings::SetBool(name, true);
}
