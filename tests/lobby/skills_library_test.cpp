#include <gtest/gtest.h>

#include <set>

#include "engine/ui/Localization.h"
#include "lobby/SkillsLibrary.h"

TEST(SkillsLibrary, HoldsSeventyTwoLevelsWithOneIconPerSkill) {
    const auto& all = SkillsLibrary::SkillTemplatesLibrary();
    ASSERT_EQ(all.size(), 72u);
    std::set<int32_t> ids, icons;
    for (const SkillTemplate& t : all) {
        EXPECT_TRUE(ids.insert(t.Id).second) << t.Id;
        EXPECT_EQ(SkillsLibrary::FindSkillTemplate(t.Id), &t);
        icons.insert(t.IconId);
        EXPECT_EQ(SkillsLibrary::FindSkillTemplate(SkillsLibrary::GetFirstUpgradeTemplateId(t.Id))->IconId, t.IconId);
    }
    EXPECT_EQ(icons.size(), 20u);
    EXPECT_EQ(*icons.begin(), 1);
    EXPECT_EQ(*icons.rbegin(), 20);
}

TEST(SkillsLibrary, IdArithmetic) {
    struct Case {
        int32_t id, level, maxLevel, first, last;
        bool hasNext;
    } cases[] = {
        {1, 1, 5, 1, 41, true},       {43, 5, 5, 3, 43, false},   {205, 1, 1, 205, 205, false},
        {114, 2, 2, 104, 114, false}, {14, 2, 2, 4, 14, false},   {305, 1, 1, 305, 305, false},
        {21, 3, 5, 1, 41, true},      {333, 4, 5, 303, 343, true}, {303, 1, 5, 303, 343, true},
        {233, 4, 5, 203, 243, true},  {101, 1, 5, 101, 141, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(SkillsLibrary::FindSkillTemplate(c.id), nullptr);
        EXPECT_EQ(SkillsLibrary::GetSkillLevel(c.id), c.level);
        EXPECT_EQ(SkillsLibrary::GetSkillMaxLevel(c.id), c.maxLevel);
        EXPECT_EQ(SkillsLibrary::GetFirstUpgradeTemplateId(c.id), c.first);
        EXPECT_EQ(SkillsLibrary::GetLastUpgradeTemplateId(c.id), c.last);
        EXPECT_EQ(SkillsLibrary::GetNextUpgradeTemplate(c.id) != nullptr, c.hasNext);
        if (c.hasNext) {
            EXPECT_EQ(SkillsLibrary::GetNextUpgradeTemplate(c.id)->Id, c.id + 10);
        }
    }
    EXPECT_EQ(SkillsLibrary::GetSkillLevel(0), 0);
    EXPECT_EQ(SkillsLibrary::GetSkillLevel(-5), 0);
    for (int32_t missing : {0, 6, 51, -1, 15, 406, 24})
        EXPECT_EQ(SkillsLibrary::FindSkillTemplate(missing), nullptr) << missing;
    // An id not in the table comes back unchanged as its own last level.
    EXPECT_EQ(SkillsLibrary::GetLastUpgradeTemplateId(51), 51);
}

TEST(SkillsLibrary, ParamStringJoinsPrefixValueAndSuffix) {
    engine::ui::Localization::Clear();
    ASSERT_TRUE(engine::ui::Localization::LoadCsv("KEY,English\nSkillParamPrefix_201,+\nSkillParamSufix_201,%\n", "test"));
    EXPECT_EQ(SkillsLibrary::FindSkillTemplate(221)->ParamString(), "+12%");
    // A float that is whole prints without a point; missing keys add nothing.
    EXPECT_EQ(SkillsLibrary::FindSkillTemplate(11)->ParamString(), "15");
    EXPECT_EQ(SkillsLibrary::FindSkillTemplate(133)->ParamString(), "25");
    EXPECT_EQ(SkillsLibrary::FindSkillTemplate(142)->ParamString(), "5");
}
