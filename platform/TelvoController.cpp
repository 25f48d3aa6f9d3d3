/*
 * Translates game events into calls on one analytics service; while none is set, events are
 * dropped silently. Currency events draw on a queue: SetCurrencyFlowDetails pushes a purchase's
 * item first, and the next TrackCurrencyFlow pops it to label the balance change. The queue, the
 * service pointer and stepId are process-wide and have no locking, so calls belong on one thread.
 */
#include "platform/TelvoController.h"

#include <cstdlib>

#include "engine/scene/World.h"

std::string CounterTypeName(CounterType type) {
    switch (type) {
        case CounterType::None: return "None";
        case CounterType::Silver: return "Silver";
        case CounterType::Gold: return "Gold";
    }
    return std::to_string(static_cast<int32_t>(type));
}

// The enum's number indexes the table, so the order here must follow ShopItemType. 1 gives Tank; 8
// or -1 falls outside and gives the number as text.
std::string ShopItemTypeName(ShopItemType type) {
    static const char* names[] = {"None",      "Tank",      "Consume",        "Premium",
                                  "TankLevel", "BuySilver", "TankFromCombat", "TankOffer"};
    const auto i = static_cast<int32_t>(type);
    return i >= 0 && i < 8 ? names[i] : std::to_string(i);
}

namespace Orvan::Analytics {

int32_t TelvoController::stepId = 0;

namespace {
// Returns a reference to the pointer, so setter and getter share one slot; the service is not
// owned here.
engine::social::AnalyticsService*& ServiceSlot() {
    static engine::social::AnalyticsService* service = nullptr;
    return service;
}
}  // namespace

std::deque<Utils::CurrencyFlowDetails>& Utils::purchaseData() {
    static std::deque<CurrencyFlowDetails> queue;
    return queue;
}

void Utils::SetCurrencyFlowDetails(ShopItemType itemType, int32_t id) {
    auto& q = purchaseData();
    // Purchases whose balance change is never counted would otherwise pile up for the process.
    if (q.size() >= MaxQueuedItems) q.pop_front();
    q.push_back({itemType, id});
}

std::optional<Utils::CurrencyFlowDetails> Utils::GetFirstItem() {
    auto& q = purchaseData();
    if (q.empty()) return std::nullopt;
    auto first = q.front();
    q.pop_front();
    return first;
}

void TelvoController::SetService(engine::social::AnalyticsService* service) { ServiceSlot() = service; }
engine::social::AnalyticsService* TelvoController::Service() { return ServiceSlot(); }

engine::Routine TelvoController::OnStartInit() {
    stepId = 0;
    // Looked up by name first, so a repeated start does not add a second object.
    if (engine::World* world = engine::World::Current(); world && !world->Find("AnalyticsController"))
        world->DontDestroyOnLoad(world->CreateGameObject("AnalyticsController"));
    if (auto* s = Service()) s->Initialize();
    co_return;
}

void TelvoController::TrackCurrencyFlow(CounterType currency, int64_t amount) {
    const auto flow = amount > 0 ? engine::social::ResourceFlowType::Source : engine::social::ResourceFlowType::Sink;
    const float value = static_cast<float>(std::llabs(amount));
    const std::string currencyText = CounterTypeName(currency);
    std::string itemType = currencyText;
    std::string itemId = "no-item-id";
    // The oldest entry is consumed even when no service is set. With Tank and id 12 queued, -500
    // Silver is sent as a Sink of 500 with item Tank and 12; with an empty queue the item is
    // Silver and no-item-id.
    if (auto item = Utils::GetFirstItem()) {
        itemType = ShopItemTypeName(item->itemType);
        itemId = std::to_string(item->id);
    }
    if (auto* s = Service()) s->AddResourceEvent(flow, currencyText, value, itemType, itemId);
}

// Step 0 yields the bare prefix: 0 gives tutorial:step_ and 3 gives tutorial:step_3.
std::string TelvoController::StepText(const std::string& prefix, int n) {
    return n == 0 ? prefix : prefix + std::to_string(n);
}

void TelvoController::TrackTutorial(int step) {
    if (auto* s = Service()) s->AddDesignEvent(StepText("tutorial:step_", step));
}

void TelvoController::TrackChatCommandsUsage(const std::string& commandId) {
    if (auto* s = Service()) s->AddDesignEvent("chat:command:" + commandId);
}

void TelvoController::TrackProgression(int level, const std::string& tankName) {
    if (auto* s = Service())
        s->AddProgressionEvent(engine::social::ProgressionStatus::Complete, tankName, std::to_string(level));
}

void TelvoController::TrackRewardedVideoSequence(int step) {
    // -1 asks for the step after the last one, so after 4 it sends 5; other values set the count
    // directly.
    stepId = step == -1 ? stepId + 1 : step;
    if (auto* s = Service()) s->AddDesignEvent(StepText("advertisement:step_", stepId));
}

}  // namespace Orvan::Analytics
