/*
 * Expands a compact table into one template per skill level and answers questions about levels by
 * arithmetic on the id. The list is built on the first call that needs it and does not change
 * afterwards; the id map holds pointers into it, so a template found through the map stays valid
 * as long as the list. Moving between the levels of a skill means changing the tens of the id, and
 * a failed lookup marks where the skill ends.
 */
#include "lobby/SkillsLibrary.h"

#include <cmath>
#include <unordered_map>

#include "core/Helper.h"
#include "engine/ui/Localization.h"

namespace {

struct SkillRow {
    int32_t tree, skill, icon;
    bool isFloat;
    std::vector<int32_t> values;  // by level
};

// By tree, then skill; the float values are all whole numbers.
const SkillRow kSkills[] = {
    {0, 1, 1, true, {10, 15, 20, 25, 30}},   {0, 2, 7, true, {5, 7, 9, 12, 15}},     {0, 3, 9, false, {5, 7, 9, 12, 15}},
    {0, 4, 3, false, {1, 2}},                {0, 5, 4, false, {1}},                  {1, 1, 14, false, {1, 2, 3, 4, 5}},
    {1, 2, 8, false, {10, 9, 8, 7, 5}},      {1, 3, 16, false, {7, 12, 17, 25, 40}}, {1, 4, 6, false, {1, 2}},
    {1, 5, 5, false, {1}},                   {2, 1, 17, true, {5, 8, 12, 16, 20}},   {2, 2, 10, false, {10, 9, 8, 7, 5}},
    {2, 3, 11, false, {5, 10, 15, 20, 25}},  {2, 4, 12, false, {8, 15}},             {2, 5, 13, false, {2}},
    {3, 1, 18, true, {20, 40, 60, 80, 100}}, {3, 2, 19, false, {1, 2, 3, 4, 5}},     {3, 3, 2, false, {2, 4, 6, 8, 12}},
    {3, 4, 15, false, {5, 10}},              {3, 5, 20, false, {1}},
};

const std::unordered_map<int32_t, const SkillTemplate*>& templates() {
    static const std::unordered_map<int32_t, const SkillTemplate*> map = [] {
        std::unordered_map<int32_t, const SkillTemplate*> m;
        for (const SkillTemplate& t : SkillsLibrary::SkillTemplatesLibrary()) m[t.Id] = &t;
        return m;
    }();
    return map;
}

std::string LocalizedOrEmpty(const std::string& key) {
    return engine::ui::Localization::Exists(key) ? Helper::Localize(key) : std::string();
}

}  // namespace

const std::vector<SkillTemplate>& SkillsLibrary::SkillTemplatesLibrary() {
    static const std::vector<SkillTemplate> library = [] {
        std::vector<SkillTemplate> all;
        for (const SkillRow& row : kSkills)
            for (size_t level = 0; level < row.values.size(); ++level) {
                SkillTemplate t;
                // The level index counts from 0: tree 3, index 4, skill 2 gives 342, which is
                // level 5.
                t.Id = row.tree * 100 + static_cast<int32_t>(level) * 10 + row.skill;
                t.IconId = row.icon;
                if (row.isFloat) t.Param = static_cast<float>(row.values[level]);
                else t.Param = row.values[level];
                all.push_back(t);
            }
        return all;
    }();
    return library;
}

const SkillTemplate* SkillsLibrary::FindSkillTemplate(int32_t templateId) {
    auto it = templates().find(templateId);
    return it == templates().end() ? nullptr : it->second;
}

// The tens digit is the level index: 342 leaves 42, and 42 / 10 + 1 is 5. A negated id, a skill
// not learned, gives 0.
int32_t SkillsLibrary::GetSkillLevel(int32_t templateId) { return templateId <= 0 ? 0 : (templateId % 100) / 10 + 1; }

int32_t SkillsLibrary::GetSkillMaxLevel(int32_t templateId) {
    const int32_t last = GetLastUpgradeTemplateId(templateId);
    return (last % 100) / 10 + 1;
}

// Drops the tens digit: 132 gives 2 + 100 = 102.
int32_t SkillsLibrary::GetFirstUpgradeTemplateId(int32_t templateId) { return templateId % 10 + (templateId / 100) * 100; }

// Null past the last level. The highest level index is 4, so adding 10 cannot run into the next
// tree: 142 gives 152, which the table lacks.
const SkillTemplate* SkillsLibrary::GetNextUpgradeTemplate(int32_t templateId) { return FindSkillTemplate(templateId + 10); }

int32_t SkillsLibrary::GetLastUpgradeTemplateId(int32_t templateId) {
    // Climbs until no next level is found: 204 ends at 214. An id without a level above it comes
    // back unchanged.
    int32_t id = templateId;
    while (FindSkillTemplate(id + 10)) id += 10;
    return id;
}

std::string SkillTemplate::ParamString() const {
    const std::string first = std::to_string(SkillsLibrary::GetFirstUpgradeTemplateId(Id));
    std::string value;
    if (const float* f = std::get_if<float>(&Param)) {
        const float r = std::round(*f);
        // A float equal to its rounding prints as a whole number, 20.0 as "20".
        value = r == *f ? std::to_string(static_cast<long long>(r)) : std::to_string(*f);
    } else {
        value = std::to_string(std::get<int32_t>(Param));
    }
    return LocalizedOrEmpty("SkillParamPrefix_" + first) + value + LocalizedOrEmpty("SkillParamSufix_" + first);
}
