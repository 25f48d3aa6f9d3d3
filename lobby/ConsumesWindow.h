#pragma once
// ConsumesWindow: the combat kit window of the selected hangar tank, and the keeper of the
// process-wide consumables catalogue (template records by id, the list on sale) that every
// scene reads.
//
// The catalogue is static state made on first use and never cleared: it survives scene changes
// and a new log-in, and the server's later events overwrite what it holds.
//
// Main thread only.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/WindowBase.h"
#include "engine/peer/Value.h"
#include "lobby/ConsumeInfo.h"

class ConsumesWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(ConsumesWindow)
    using Row = engine::peer::Row;
    using Rows = std::vector<Row>;

    // The number of kit slots of a tank.
    static constexpr int consumesKitSize = 3;

    // ---- The catalogue ----
    // The record of a template id, made on first use; null for an id of 0 or less.
    static ConsumeInfoRef GetConsumeInfo(int32_t pTemplId);
    static bool ExistConsumeInfo(int32_t pTemplId);
    // Rewards, gifts and the kit put units into stock through this; it refreshes nothing.
    static void AddConsumeToStock(int32_t pTemplateId, int32_t pCount);

    static const std::unordered_map<int32_t, ConsumeInfoRef>& ConsumesInfo() { return consumesInfo(); }
    // Absent until the first shop list arrives.
    static const std::optional<std::vector<ConsumeInfoRef>>& ShopConsumesInfo() { return shopConsumesInfo; }

private:
    static std::unordered_map<int32_t, ConsumeInfoRef>& consumesInfo();
    static std::optional<std::vector<ConsumeInfoRef>> shopConsumesInfo;
};
