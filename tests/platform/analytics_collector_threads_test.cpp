// Usage events reaching a local collector over HTTPS: the worked events of the currency flows,
// tutorial steps and chat commands, the funnel events, batches kept while the collector is away
// and across a restart and delivered once, the queue's cap, the opt-out, and no collector.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>

#include "engine/social/Analytics.h"
#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"
#include "engine/prefs/PreferenceStore.h"
#include "platform/DesktopPlatforms.h"
#include "platform/TelvoController.h"
#include "tests/fixtures/LocalHttpsServer.h"

namespace {

using engine::http::testing::LocalHttpsServer;
using engine::social::CollectorAnalytics;
using Json = nlohmann::json;
using Orvan::Analytics::TelvoController;
using Orvan::Analytics::Utils;
namespace fs = std::filesystem;

// Stands a local HTTPS collector against a real CollectorAnalytics inside a test world. Make
// installs the service in TelvoController, the Track calls queue events on it, Drain runs frames
// until they are delivered, and Events returns what the server accepted. The controller and the
// item queue in Utils are process-wide, so SetUp and TearDown both clean up after the tests around
// them.
class Collector : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        std::random_device rd;
        // The random suffix gives each test its own queue file, so events kept by one test do not
        // turn up in another.
        dir = fs::temp_directory_path() / ("analytics_" + std::to_string(rd()));
        fs::create_directories(dir);
        server.SetHandler([this](const LocalHttpsServer::ReceivedRequest& r) -> LocalHttpsServer::Reply {
            // A refused batch returns before it is recorded, so batches holds accepted bodies
            // only. The atomic flag and the mutex let this handler run on a thread other than the
            // test's.
            if (!up) return {503, {}, "down"};
            std::lock_guard lock(mutex);
            // With exceptions turned off, a body that is not JSON becomes a discarded value
            // instead of throwing out of the handler.
            batches.push_back(Json::parse(r.body, nullptr, false));
            contentTypes.push_back(r.Header("Content-Type"));
            return {200, {}, "{}"};
        });
        tw = std::make_unique<engine::testing::TestWorld>();
        Utils::purchaseData().clear();
    }
    void TearDown() override {
        // The controller holds a plain pointer to the service, so it lets go first. The service
        // goes before the world it is attached to, and the directory last, once nothing uses the
        // queue file. The error_code overload keeps a failed removal from throwing.
        TelvoController::SetService(nullptr);
        service.reset();
        tw.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Each call within a test names the same queue file, which is how a second Make stands for a
    // restart. The retry waits of 20 to 80 ms keep the outage tests short.
    engine::social::CollectorSettings Settings() {
        engine::social::CollectorSettings s;
        s.collectorUrl = server.Url("/collect");
        s.caFile = server.CaFile();
        s.installationId = "install-7";
        s.queuePath = (dir / "queue.sqlite").string();
        s.firstRetry = std::chrono::milliseconds(20);
        s.maxRetry = std::chrono::milliseconds(80);
        return s;
    }
    void Make(engine::social::CollectorSettings s) {
        TelvoController::SetService(nullptr);
        // The old service is destroyed before the new one is built. Assigning over it would
        // construct the new one first, with two services on one queue file.
        service.reset();
        service = std::make_unique<CollectorAnalytics>(std::move(s));
        service->AttachTo(tw->GetWorld());
        TelvoController::SetService(service.get());
        tw->GetWorld().CreateGameObject("host")->AddComponent<Host>()->StartRoutine(TelvoController::OnStartInit());
    }
    // An empty component, needed only as something to start the start-up routine on.
    struct Host : engine::Component {};
    // Every event the collector accepted, in order.
    std::vector<Json> Events() {
        std::lock_guard lock(mutex);
        std::vector<Json> out;
        // Flattening the batches keeps the tests independent of how the service splits events
        // between requests.
        for (const auto& b : batches)
            for (const auto& e : b["events"]) out.push_back(e);
        return out;
    }
    // Waits for both conditions because the server records a batch before its reply is back at the
    // service, so the events can be visible here while still queued. More than n events also ends
    // the wait, so callers check the exact count afterwards to catch duplicates. Returns false
    // after 20 seconds.
    bool Drain(size_t n) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            tw->RunFrames(1);
            if (Events().size() >= n && service->Queued() == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    fs::path dir;
    LocalHttpsServer server;
    std::atomic<bool> up{true};
    std::mutex mutex;
    std::vector<Json> batches;
    std::vector<std::string> contentTypes;
    std::unique_ptr<engine::testing::TestWorld> tw;
    std::unique_ptr<CollectorAnalytics> service;
};

TEST_F(Collector, TheWorkedEventsArriveAsSent) {
    Make(Settings());
    TelvoController::TrackCurrencyFlow(CounterType::Gold, -30);
    // The item is held for the next currency flow only: the 500 silver goes out as Tank 12, while
    // the flow after it falls back to the currency's name and "no-item-id".
    Utils::SetCurrencyFlowDetails(ShopItemType::Tank, 12);
    TelvoController::TrackCurrencyFlow(CounterType::Silver, 500);
    TelvoController::TrackCurrencyFlow(CounterType::Silver, 0);
    TelvoController::TrackTutorial(0);
    TelvoController::TrackTutorial(7);
    TelvoController::TrackTutorial(98);
    TelvoController::TrackTutorial(1234);
    TelvoController::TrackChatCommandsUsage("BattleChatCommand_3");
    TelvoController::TrackProgression(4, "T-34");
    TelvoController::TrackRewardedVideoSequence(-1);
    // The funnel events go to the same collector, a first-time one once.
    engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
    Orvan::PlatformServices::AnalyticsAppEvents appEvents(*service);
    AnalyticsController::SetAppEventService(&appEvents);
    AnalyticsController::OnEvent(AnalyticsController::Lobby::Show, true);
    AnalyticsController::OnEvent(AnalyticsController::Lobby::Show, true);
    // appEvents is a local, so the controller must drop its pointer before the test body ends.
    AnalyticsController::SetAppEventService(nullptr);
    // Eleven events: three currency flows, four tutorial steps, and one each of chat command,
    // progression, video and app event. The second Lobby::Show adds none.
    ASSERT_TRUE(Drain(11));
    const auto e = Events();
    ASSERT_EQ(e.size(), 11u);
    struct Resource {
        const char *flow, *currency;
        double amount;
        const char *itemType, *itemId;
    };
    // The sign moves into the flow and the amount is never negative: -30 becomes a Sink of 30.
    // Zero counts as a Sink too.
    const Resource resources[] = {{"Sink", "Gold", 30, "Gold", "no-item-id"},
                                  {"Source", "Silver", 500, "Tank", "12"},
                                  {"Sink", "Silver", 0, "Silver", "no-item-id"}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i]["kind"], "resource");
        EXPECT_EQ(e[i]["flow"], resources[i].flow);
        EXPECT_EQ(e[i]["currency"], resources[i].currency);
        EXPECT_EQ(e[i]["amount"].get<double>(), resources[i].amount);
        EXPECT_EQ(e[i]["item_type"], resources[i].itemType);
        EXPECT_EQ(e[i]["item_id"], resources[i].itemId);
    }
    EXPECT_TRUE(Utils::purchaseData().empty());
    // Step 0 is sent without a number; the other steps are appended without padding.
    const char* designs[] = {"tutorial:step_", "tutorial:step_7", "tutorial:step_98", "tutorial:step_1234",
                             "chat:command:BattleChatCommand_3"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(e[3 + i]["event"], designs[i]);
    EXPECT_EQ(e[8]["kind"], "progression");
    EXPECT_EQ(e[8]["status"], "Complete");
    EXPECT_EQ(e[8]["progression01"], "T-34");
    EXPECT_EQ(e[8]["progression02"], "4");
    EXPECT_EQ(e[9]["event"], "advertisement:step_1");  // the sequence was reset to 0 at start-up
    EXPECT_EQ(e[10]["kind"], "app");
    EXPECT_EQ(e[10]["name"], "Lobby_Show");
    EXPECT_EQ(e[10]["params"]["Show"], "fired");
    // Each event has its own id; a batch names the installation and nothing else of the player.
    std::set<std::string> ids;
    for (const auto& ev : e) ids.insert(ev["event_id"].get<std::string>());
    EXPECT_EQ(ids.size(), e.size());
    std::lock_guard lock(mutex);
    for (const auto& b : batches) {
        EXPECT_EQ(b["installation_id"], "install-7");
        // Two fields are the installation and the events array, so a third field added to the
        // batch fails here.
        EXPECT_EQ(b.size(), 2u);
    }
    EXPECT_EQ(contentTypes.front(), "application/json");
}

TEST_F(Collector, EventsSentWhileTheCollectorIsAwayAreKeptAcrossARestartAndDeliveredOnce) {
    up = false;
    Make(Settings());
    for (int i = 1; i <= 5; ++i) TelvoController::TrackTutorial(i);
    // Refused, then tried again after its wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The second request can only be a retry, since the collector refuses everything at this
    // point.
    while (server.RequestCount() < 2 && std::chrono::steady_clock::now() < end) {
        tw->RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(server.RequestCount(), 2u);
    EXPECT_EQ(service->Queued(), 5u);
    // A restart before the collector is back: the queue file still holds them.
    Make(Settings());
    EXPECT_EQ(service->Queued(), 5u);
    TelvoController::TrackTutorial(6);
    up = true;
    ASSERT_TRUE(Drain(6));
    // Extra frames give a repeated delivery the chance to arrive before the exact count is
    // checked.
    tw->RunFrames(10);
    const auto e = Events();
    ASSERT_EQ(e.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(e[i]["event"], "tutorial:step_" + std::to_string(i + 1));
}

// Tank names, item ids and parameters come from the server and need not be valid UTF-8: the
// events still go out, each invalid sequence replaced by U+FFFD, and the caller never sees the
// encoder fail.
TEST_F(Collector, TextsThatAreNotUtf8AreSentWithReplacementCharacters) {
    Make(Settings());
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_NO_THROW(TelvoController::TrackProgression(3, "T-34\xff"));
    EXPECT_NO_THROW(TelvoController::TrackChatCommandsUsage("cmd\xc3"));
    // The literal is split because a hex escape takes every hex digit that follows, so the 7 would
    // be read as part of it. The two bytes before it are an overlong form, and each is replaced
    // separately.
    EXPECT_NO_THROW(service->AddResourceEvent(engine::social::ResourceFlowType::Sink, "Gold", 5, "Tank", "\xc0\xaf" "7"));
    // Covers an encoded surrogate, where three bytes give three replacements, a bad byte in a
    // parameter's key, and a three-byte sequence cut short, which gives a single replacement.
    EXPECT_NO_THROW(service->AddAppEvent("Shop\xed\xa0\x80", {{"item\xfe", std::string("ok\xe2\x82")}}));
    TelvoController::TrackTutorial(1);  // and the queue goes on as before
    ASSERT_TRUE(Drain(5));
    const auto e = Events();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0]["progression01"], "T-34" + fffd);
    EXPECT_EQ(e[1]["event"], "chat:command:cmd" + fffd);
    EXPECT_EQ(e[2]["item_id"], fffd + fffd + "7");
    EXPECT_EQ(e[3]["name"], "Shop" + fffd + fffd + fffd);
    EXPECT_EQ(e[3]["params"]["item" + fffd], "ok" + fffd);
    EXPECT_EQ(e[4]["event"], "tutorial:step_1");
}

TEST_F(Collector, TheQueueIsCappedOptingOutEmptiesItAndNoCollectorSendsNothing) {
    up = false;
    auto s = Settings();
    // Five events against a cap of three leave steps 3, 4 and 5.
    s.maxQueued = 3;
    Make(s);
    for (int i = 1; i <= 5; ++i) TelvoController::TrackTutorial(i);
    EXPECT_EQ(service->Queued(), 3u);
    up = true;
    ASSERT_TRUE(Drain(3));
    const auto e = Events();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]["event"], "tutorial:step_3");  // the oldest gave way

    service->SetOptOut(true);
    TelvoController::TrackTutorial(9);
    EXPECT_EQ(service->Queued(), 0u);
    tw->RunFrames(5);

    auto none = Settings();
    none.collectorUrl.clear();
    Make(none);
    TelvoController::TrackTutorial(10);
    tw->RunFrames(5);
    EXPECT_EQ(service->Queued(), 0u);
    EXPECT_FALSE(service->Sends());
    // Still the three from before: neither step 9, sent after the opt-out, nor step 10, sent
    // without a collector address, arrived.
    EXPECT_EQ(Events().size(), 3u);
}

}  // namespace
