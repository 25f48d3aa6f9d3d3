#pragma once
// The analytics service's events: the flow of the two currencies in the lobby (with the shop item
// that caused it), tutorial steps, quick chat commands, progression and advertisement steps.
// Events go to the installed analytics service (SetService); with none they are dropped.
// Utils keeps the shop items of recent purchases and sales waiting for the currency flows they
// cause, at most MaxQueuedItems of them (the oldest give way). Main thread only.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "engine/scene/Routine.h"
#include "engine/social/Analytics.h"

enum class CounterType : int32_t { None = 0, Silver = 1, Gold = 2 };
enum class ShopItemType : int32_t {
    None = 0,
    Tank = 1,
    Consume = 2,
    Premium = 3,
    TankLevel = 4,
    BuySilver = 5,
    TankFromCombat = 6,
    TankOffer = 7,
};
std::string CounterTypeName(CounterType type);
std::string ShopItemTypeName(ShopItemType type);

namespace Orvan::Analytics {

class Utils {
public:
    struct CurrencyFlowDetails {
        ShopItemType itemType = ShopItemType::None;
        int32_t id = 0;
    };
    static constexpr size_t MaxQueuedItems = 64;
    static void SetCurrencyFlowDetails(ShopItemType itemType, int32_t id);
    static std::optional<CurrencyFlowDetails> GetFirstItem();
    static std::deque<CurrencyFlowDetails>& purchaseData();
};

class TelvoController {
public:
    static int32_t stepId;
    static void SetService(engine::social::AnalyticsService* service);
    static engine::social::AnalyticsService* Service();

    // Starts the analytics service once: stepId 0, the scene object "AnalyticsController", then
    // the service's initialisation. Runs through in its first step.
    static engine::Routine OnStartInit();
    static void TrackCurrencyFlow(CounterType currency, int64_t amount);
    static void TrackTutorial(int stepId);
    static void TrackChatCommandsUsage(const std::string& commandId);
    static void TrackProgression(int level, const std::string& tankName);
    static void TrackRewardedVideoSequence(int stepId);
    static void EndSession() {}
    // "{prefix}{n}" with n printed without leading zeros and nothing for 0.
    static std::string StepText(const std::string& prefix, int n);
};

}  // namespace Orvan::Analytics
