/*
 * Hands out one shared record per template id from a map built on first use, and derives a
 * record's icon name and sort order. Get adds missing records with nothing but their id set, so
 * callers must expect undescribed ones.
 */
#include "core/ConsumeInfo.h"

#include <array>

namespace {
// Icon number n sits at index n - 1: number 1 gives "icon_200_2bullets", number 16
// "speed_premium".
constexpr std::array<const char*, 16> kIcons = {
    "icon_200_2bullets",     "icon_200_speed",         "icon_200_tool_small", "icon_200_tool_box",
    "icon_200_tool_big",     "icon_200_tool_super",    "icon_200_bullet_small", "icon_200_bullet",
    "icon_200_bullet_cool",  "icon_200_bullet_super_cool", "icon_200_periscope", "icon_200_radar_range",
    "icon_200_shooting_range", "icon_200_armor",       "radar_range_premium", "speed_premium",
};
}  // namespace

std::unordered_map<int32_t, ConsumeInfoRef>& ConsumeInfo::Catalogue() {
    static std::unordered_map<int32_t, ConsumeInfoRef> catalogue = [] {
        std::unordered_map<int32_t, ConsumeInfoRef> made;
        made.reserve(16);
        return made;
    }();
    return catalogue;
}

ConsumeInfoRef ConsumeInfo::Get(int32_t templateId) {
    if (templateId <= 0) return nullptr;
    // Indexing inserts an empty pointer for a new id and the next line fills it through the
    // reference, so after Get the id also passes Exists.
    ConsumeInfoRef& info = Catalogue()[templateId];
    if (!info) info = std::make_shared<ConsumeInfo>(templateId);
    return info;
}

bool ConsumeInfo::Exists(int32_t templateId) { return Catalogue().contains(templateId); }

std::string ConsumeInfo::GetConsumeIconName(int32_t id) {
    if (id < 1 || id > static_cast<int32_t>(kIcons.size())) return "icon_200_armor";
    return kIcons[static_cast<size_t>(id - 1)];
}

// A requested model (-2) falls outside 1..16 and so shows the armour icon until its description
// arrives.
std::string ConsumeInfo::ConsumeIconName() const {
    if (modelId != ModelUnknown) return GetConsumeIconName(modelId);
    return templateId < 15 ? GetConsumeIconName(templateId) : std::string();
}

int ConsumeInfo::CompareConsume(const ConsumeInfo* left, const ConsumeInfo* right) {
    if (left == right) return 0;
    if (!left) return -1;
    if (!right) return 1;
    if (left->consumeType != right->consumeType) return left->consumeType < right->consumeType ? -1 : 1;
    if (left->templateId != right->templateId) return left->templateId < right->templateId ? -1 : 1;
    return 0;
}
