#pragma once
// The skill templates compiled into the client: four trees of five skills; skills 1 to 3 of a
// tree have five levels, skill 4 two and skill 5 one (72 levels in all).
//
// A skill id is tree * 100 + (level - 1) * 10 + skill. A skill not learned is written as the
// negated id of its first level; its template is that of the absolute value.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct SkillTemplate {
    int32_t Id = 0;
    int32_t IconId = -1;
    // The value at this level: a float or an integer, as the table gives it.
    std::variant<float, int32_t> Param = 0;

    // The localized prefix, the value's decimal text (whole floats without a point) and the
    // localized suffix of the skill; a missing key gives nothing.
    std::string ParamString() const;
};

class SkillsLibrary {
public:
    static constexpr int Trees = 4, SkillsPerTree = 5;

    static const std::vector<SkillTemplate>& SkillTemplatesLibrary();
    static const SkillTemplate* FindSkillTemplate(int32_t templateId);
    static int32_t GetSkillLevel(int32_t templateId);
    static int32_t GetSkillMaxLevel(int32_t templateId);
    static int32_t GetFirstUpgradeTemplateId(int32_t templateId);
    static const SkillTemplate* GetNextUpgradeTemplate(int32_t templateId);
    static int32_t GetLastUpgradeTemplateId(int32_t templateId);
};
