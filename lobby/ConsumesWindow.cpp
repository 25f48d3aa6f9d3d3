#include "lobby/ConsumesWindow.h"

std::optional<std::vector<ConsumeInfoRef>> ConsumesWindow::shopConsumesInfo;

std::unordered_map<int32_t, ConsumeInfoRef>& ConsumesWindow::consumesInfo() {
    static std::unordered_map<int32_t, ConsumeInfoRef> catalogue = [] {
        std::unordered_map<int32_t, ConsumeInfoRef> made;
        made.reserve(16);
        return made;
    }();
    return catalogue;
}

ConsumeInfoRef ConsumesWindow::GetConsumeInfo(int32_t pTemplId) {
    if (pTemplId <= 0) return nullptr;
    ConsumeInfoRef& info = consumesInfo()[pTemplId];
    if (!info) info = std::make_shared<ConsumeInfo>(pTemplId);
    return info;
}

bool ConsumesWindow::ExistConsumeInfo(int32_t pTemplId) { return consumesInfo().contains(pTemplId); }

void ConsumesWindow::AddConsumeToStock(int32_t pTemplateId, int32_t pCount) {
    if (ConsumeInfoRef info = GetConsumeInfo(pTemplateId)) info->inStockCount += pCount;
}
