// Funnel events: their names, the "fired" parameter, the once-per-installation flag and events that
// wait for the app-event service to come up.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GlobalSettings.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"
#include "platform/AnalyticsController.h"
#include "platform/TelvoController.h"

namespace {

// An app-event service that records instead of sending. Initialize only stores its callback, so a
// test decides when start-up completes: it sets initialized itself and then calls the stored
// callback, which does not change the flag.
struct RecordingService : AppEventService {
    bool initialized = true;
    std::vector<std::function<void()>> pendingInits;
    std::vector<std::pair<std::string, AnalyticsParams>> logged;
    bool IsInitialized() const override { return initialized; }
    void Initialize(std::function<void()> done) override { pendingInits.push_back(std::move(done)); }
    void LogAppEvent(const std::string& name, const AnalyticsParams& params) override { logged.emplace_back(name, params); }
};

class Analytics : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        // First-time flags live in the preference store, so a fresh one in memory lets each test
        // start with no event marked as sent.
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        AnalyticsController::SetAppEventService(&service);
    }
    // The service is a member of the fixture, so the controller must drop its pointer before the
    // fixture is destroyed.
    void TearDown() override { AnalyticsController::SetAppEventService(nullptr); }
    RecordingService service;
};

using AC = AnalyticsController;

// The name is the enum's own name, an underscore and the member's name. The first-time flag is
// stored under the same text, so renaming either part would also make a first-time event go out
// again.
TEST_F(Analytics, NamesJoinTheGroupAndTheMember) {
    EXPECT_EQ(AC::EventName(AC::EmailLoginScreen::FBLoginBtn), "EmailLoginScreen_FBLoginBtn");
    EXPECT_EQ(AC::EventName(AC::EmailLoginScreen::KongregateLoginBtn), "EmailLoginScreen_KongregateLoginBtn");
    EXPECT_EQ(AC::EventName(AC::ConfirmAccountScreen::LoginFailed), "ConfirmAccountScreen_LoginFailed");
    EXPECT_EQ(AC::EventName(AC::PlatformLoginScreen::BackBtn), "PlatformLoginScreen_BackBtn");
    EXPECT_EQ(AC::EventName(AC::CreateEmailAccountScreen::CreateFailed), "CreateEmailAccountScreen_CreateFailed");
    EXPECT_EQ(AC::EventName(AC::Tutorial::Canceled), "Tutorial_Canceled");
    EXPECT_EQ(AC::EventName(AC::Battlefield::Show), "Battlefield_Show");
}

TEST_F(Analytics, AFirstTimeEventGoesOutOncePerInstallationAndOthersEveryTime) {
    AC::OnEvent(AC::Lobby::Show, true);
    AC::OnEvent(AC::Lobby::Show, true);
    ASSERT_EQ(service.logged.size(), 1u);
    EXPECT_EQ(service.logged[0].first, "Lobby_Show");
    // The added parameter is keyed by the member alone, "Show", not by the full event name.
    EXPECT_EQ(service.logged[0].second, (AnalyticsParams{{"Show", std::string("fired")}}));
    EXPECT_TRUE(GlobalSettings::GetBool("Lobby_Show", false));

    AnalyticsParams params{{"LoginType", std::string("Guest")}, {"ErrorCode", int64_t{3}}};
    AC::OnEvent(AC::PlatformLoginScreen::LoginFailed, false, params);
    AC::OnEvent(AC::PlatformLoginScreen::LoginFailed, false, params);
    ASSERT_EQ(service.logged.size(), 3u);
    // The caller's parameters are kept and the "fired" entry is added to them. Index 2 is the
    // second LoginFailed, which shows that a repeat carries the same set.
    params["LoginFailed"] = std::string("fired");
    EXPECT_EQ(service.logged[2].second, params);
    // An event not marked as first-time leaves no key behind, not even one set to false.
    EXPECT_FALSE(engine::prefs::PreferenceStore::Current().HasKey("PlatformLoginScreen_LoginFailed"));
}

TEST_F(Analytics, EventsWaitingForTheServiceShareOneInitialisationAndGoOutInOrder) {
    service.initialized = false;
    AC::OnEvent(AC::EmailLoginScreen::Show, true);
    AC::OnEvent(AC::Tutorial::Start, true);
    AC::OnEvent(AC::Lobby::Show, false);
    // Three events are waiting, yet only the first asked the service to start.
    ASSERT_EQ(service.pendingInits.size(), 1u);
    EXPECT_TRUE(service.logged.empty());
    // The flags are stored at once, so a restart before the service comes up sends nothing again.
    EXPECT_TRUE(GlobalSettings::GetBool("EmailLoginScreen_Show", false));
    EXPECT_TRUE(GlobalSettings::GetBool("Tutorial_Start", false));
    // The flag is raised before the callback runs, so the held events find a service that reports
    // itself ready.
    service.initialized = true;
    service.pendingInits[0]();
    ASSERT_EQ(service.logged.size(), 3u);
    EXPECT_EQ(service.logged[0].first, "EmailLoginScreen_Show");
    EXPECT_EQ(service.logged[1].first, "Tutorial_Start");
    EXPECT_EQ(service.logged[2].first, "Lobby_Show");
    // Once up, the service is not initialised again.
    AC::OnEvent(AC::Battlefield::Show, false);
    EXPECT_EQ(service.pendingInits.size(), 1u);
    EXPECT_EQ(service.logged.size(), 4u);
}

// A service that fails does not take the screen that sent the event down with it.
TEST_F(Analytics, AFailingServiceNeverReachesTheCaller) {
    // Throws before handing on to the base, so a failed call leaves nothing in pendingInits or
    // logged.
    struct Failing : RecordingService {
        bool failLog = false, failInit = false;
        void Initialize(std::function<void()> done) override {
            if (failInit) throw std::runtime_error("cannot start");
            RecordingService::Initialize(std::move(done));
        }
        void LogAppEvent(const std::string& name, const AnalyticsParams& params) override {
            if (failLog) throw std::runtime_error("cannot log");
            RecordingService::LogAppEvent(name, params);
        }
    };
    struct Case {
        const char* name;
        bool initialized, failLog, failInit;
    };
    // The rows place the failure at three points: in the direct log call, in Initialize itself,
    // and in the log calls made from the start-up callback for events that were held.
    for (const Case& c : {Case{"logging", true, true, false}, Case{"starting", false, false, true},
                          Case{"logging once started", false, true, false}}) {
        SCOPED_TRACE(c.name);
        Failing failing;
        failing.initialized = c.initialized;
        failing.failLog = c.failLog;
        failing.failInit = c.failInit;
        AnalyticsController::SetAppEventService(&failing);
        engine::testing::LogCapture log;
        EXPECT_NO_THROW(AC::OnEvent(AC::Tutorial::Start, false));
        EXPECT_NO_THROW(AC::OnEvent(AC::Tutorial::Completed, true));
        // Only the last row gets here with a stored callback: the first never needs to start the
        // service, and in the second Initialize throws before storing one.
        if (!failing.pendingInits.empty()) {
            failing.initialized = true;
            EXPECT_NO_THROW(failing.pendingInits[0]());
        }
        EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "the app-event service failed"));
        // The first-time flag is set even though the event was lost, so a failing service does not
        // cause a later resend.
        EXPECT_TRUE(GlobalSettings::GetBool("Tutorial_Completed", false));
        // The failure stays with that service: a working one installed next gets its events.
        AnalyticsController::SetAppEventService(&service);
        AC::OnEvent(AC::Lobby::Show, false);
        ASSERT_FALSE(service.logged.empty());
        // The recording service is shared by the rows and its list keeps growing, so only the last
        // entry belongs to this one.
        EXPECT_EQ(service.logged.back().first, "Lobby_Show");
        // Without a new store the next row would find Tutorial_Completed already set: its
        // first-time event would be skipped and the flag check would prove nothing.
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
    }
}

// The flag is used up although nobody received the event, so a service installed later does not
// get it either.
TEST_F(Analytics, WithoutAServiceEventsAreDroppedButStillMarkedSent) {
    AnalyticsController::SetAppEventService(nullptr);
    AC::OnEvent(AC::Battlefield::Show, true);
    EXPECT_TRUE(GlobalSettings::GetBool("Battlefield_Show", false));
    AnalyticsController::SetAppEventService(&service);
    AC::OnEvent(AC::Battlefield::Show, true);
    EXPECT_TRUE(service.logged.empty());
}

}  // namespace

namespace {

TEST(CurrencyFlowItems, WaitInOrderAndTheOldestGiveWayPastTheCap) {
    using Orvan::Analytics::Utils;
    // The item list is process-wide, so it is emptied here and again at the end to keep other
    // tests from seeing these items.
    Utils::purchaseData().clear();
    EXPECT_FALSE(Utils::GetFirstItem().has_value());
    // Two more than the cap are added, ids 1 to cap + 2. Ids 1 and 2 are pushed out, which makes 3
    // the first one left.
    for (int32_t id = 1; id <= static_cast<int32_t>(Utils::MaxQueuedItems) + 2; ++id)
        Utils::SetCurrencyFlowDetails(ShopItemType::Consume, id);
    EXPECT_EQ(Utils::purchaseData().size(), Utils::MaxQueuedItems);
    auto first = Utils::GetFirstItem();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->id, 3);
    EXPECT_EQ(first->itemType, ShopItemType::Consume);
    // GetFirstItem removes what it returns, so the second call yields the next id.
    EXPECT_EQ(Utils::GetFirstItem()->id, 4);
    Utils::purchaseData().clear();
}

}  // namespace
