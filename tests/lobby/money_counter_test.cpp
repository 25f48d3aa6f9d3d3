// The money counter's counts (speed, bounded time, delay, immediate sets), its currency-flow
// reports in the lobby only, and the player panel's bar.
#include <gtest/gtest.h>

#include "core/SceneManager.h"
#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "lobby/MoneyCounter.h"
#include "lobby/PlayerInfoPanel.h"
#include "platform/TelvoController.h"

namespace {

// The analytics service, keeping the currency flows as (currency, signed amount).
struct Flows final : engine::social::AnalyticsService {
    std::vector<std::pair<std::string, int32_t>> seen;
    void Initialize() override {}
    bool IsInitialized() const override { return true; }
    void AddResourceEvent(engine::social::ResourceFlowType flow, const std::string& currency, float amount,
                          const std::string&, const std::string&) override {
        const auto a = static_cast<int32_t>(amount);
        seen.emplace_back(currency, flow == engine::social::ResourceFlowType::Source ? a : -a);
    }
    void AddDesignEvent(const std::string&) override {}
    void AddProgressionEvent(engine::social::ProgressionStatus, const std::string&, const std::string&) override {}
    void AddAppEvent(const std::string&, const engine::social::AppEventParams&) override {}
};

class Counter : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        engine::GameObject* go = tw.GetWorld().CreateGameObject("silverLbl");
        label = go->AddComponent<engine::ui::Label>();
        counter = go->AddComponent<MoneyCounter>();
        Orvan::Analytics::TelvoController::SetService(&service);
        SceneManager::gameMode = GameMode::Lobby;
    }
    void TearDown() override { Orvan::Analytics::TelvoController::SetService(nullptr); }
    engine::testing::TestWorld tw;
    engine::ui::Label* label = nullptr;
    MoneyCounter* counter = nullptr;
    Flows service;
    std::vector<std::pair<std::string, int32_t>>& flows = service.seen;
};

TEST_F(Counter, CountsAtItsSpeedWithinItsTimeAndReportsEachChangeInTheLobby) {
    counter->SetValue(100, CounterType::Silver, true, -1, -1);
    EXPECT_EQ(label->Text(), "100");  // the first value is shown at once, unreported
    EXPECT_TRUE(flows.empty());

    struct Case {
        int32_t to;
        float speed;
        float seconds;
    };
    // At the default 10 per second a small step takes its time; a big one is bounded by 3 s.
    const Case cases[] = {{120, 10.f, 2.f}, {1120, 1000.f / 3.f, 3.f}, {820, 100.f, 3.f}};
    int32_t from = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        counter->SetValue(c.to, CounterType::Silver, true, -1, -1);
        EXPECT_FLOAT_EQ(counter->CurSpeed(), c.speed);
        EXPECT_FLOAT_EQ(counter->CurProcessTime(), c.seconds);
        ASSERT_FALSE(flows.empty());
        EXPECT_EQ(flows.back(), std::make_pair(std::string("Silver"), c.to - from));
        tw.RunFor(c.seconds / 2);
        EXPECT_NE(label->Text(), std::to_string(c.to));
        tw.RunFor(c.seconds / 2 + 0.05);
        EXPECT_EQ(label->Text(), std::to_string(c.to));
        from = c.to;
    }
    // The same value again: nothing counts and nothing is reported.
    const size_t reported = flows.size();
    counter->SetValue(820, CounterType::Silver, true, -1, -1);
    EXPECT_EQ(flows.size(), reported);
    // Outside the lobby a change is not reported.
    SceneManager::gameMode = GameMode::Battlefield;
    counter->SetValue(900, CounterType::Silver, true, -1, -1);
    EXPECT_EQ(flows.size(), reported);
}

TEST_F(Counter, ImmediateSetsAndADelayedStart) {
    counter->SetValue(500, CounterType::Gold, true, -1, -1);
    counter->SetValue(700, CounterType::Gold, true, 0, -1);  // speed 0: at once
    EXPECT_EQ(label->Text(), "700");
    EXPECT_TRUE(flows.empty());
    // Without a time to count in, a value is set at once rather than counted (no division by 0).
    counter->processTime = 0.f;
    counter->SetValue(9000, CounterType::Gold, true, -1, -1);
    EXPECT_EQ(label->Text(), "9000");
    counter->processTime = 3.f;

    counter->SetValue(9010, CounterType::Gold, true, -1, 1.5f);
    tw.RunFor(1.4);
    EXPECT_EQ(label->Text(), "9000");
    tw.RunFor(1.2);
    EXPECT_EQ(label->Text(), "9010");
}

TEST(PlayerPanelBar, DrawsAValueAgainstItsMaximum) {
    engine::testing::TestWorld tw;
    auto* bar = tw.GetWorld().CreateGameObject("HPProgressBar")->AddComponent<engine::ui::Sprite>();
    auto* text = tw.GetWorld().CreateGameObject("HPVal")->AddComponent<engine::ui::Label>();
    struct Case {
        int32_t value, max;
        float fill;
        const char* shown;
    };
    const Case cases[] = {{0, 0, 0.f, "0/0"}, {150, 100, 1.f, "100/100"}, {-5, 100, 0.f, "0/100"},
                          {30, 120, 0.25f, "30/120"}, {5, -1, 0.f, "0/0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        PlayerInfoPanel::progressUpdate(c.value, c.max, bar, text);
        EXPECT_FLOAT_EQ(bar->FillAmount(), c.fill);
        EXPECT_EQ(text->Text(), c.shown);
    }
}

}  // namespace
