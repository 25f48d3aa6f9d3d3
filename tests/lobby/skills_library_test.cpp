/*
 * Checks the skill table and the window rows built from it. An id carries its place: the hundreds
 * pick the tree, the tens hold the level less one and the units the slot, so 233 is slot 3 at
 * level 4. The library cases pin that arithmetic and the parameter text. The window cases turn
 * learned ids into a table with BuildSkillsList and fold it back to one id per tree with
 * SkillUpgradesOf; a positive entry is learned, a negative one is the first level of an unlearned
 * skill.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/testing/LogCapture.h"
#include "engine/ui/Localization.h"
#include "lobby/SkillsWindow.h"
#include "lobby/SkillsLibrary.h"

TEST(SkillsLibrary, HoldsSeventyTwoLevelsWithOneIconPerSkill) {
    const auto& all = SkillsLibrary::SkillTemplatesLibrary();
    // Four trees of 18 levels make 72: slots 1 to 3 have five levels, slot 4 has two and slot 5
    // has one.
    ASSERT_EQ(all.size(), 72u);
    std::set<int32_t> ids, icons;
    for (const SkillTemplate& t : all) {
        EXPECT_TRUE(ids.insert(t.Id).second) << t.Id;
        // Addresses are compared, so the lookup must hand out the table's own entry and not a
        // copy.
        EXPECT_EQ(SkillsLibrary::FindSkillTemplate(t.Id), &t);
        icons.insert(t.IconId);
        EXPECT_EQ(SkillsLibrary::FindSkillTemplate(SkillsLibrary::GetFirstUpgradeTemplateId(t.Id))->IconId, t.IconId);
    }
    // Twenty distinct whole numbers with least 1 and greatest 20 leave no gap in the icon ids.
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
    // Near misses: 6 is past the fifth slot, 51 would be a sixth level, 15 a second level of a
    // one-level skill, 24 a third level of a two-level one.
    for (int32_t missing : {0, 6, 51, -1, 15, 406, 24})
        EXPECT_EQ(SkillsLibrary::FindSkillTemplate(missing), nullptr) << missing;
    // An id not in the table comes back unchanged as its own last level.
    EXPECT_EQ(SkillsLibrary::GetLastUpgradeTemplateId(51), 51);
}

TEST(SkillsLibrary, ParamStringJoinsPrefixValueAndSuffix) {
    // The small table is this case's own: emptied at the end, the next world loads the content's.
    struct Forget {
        // A destructor does the clearing so that it also runs when the ASSERT below leaves the
        // test early.
        ~Forget() { engine::ui::Localization::Clear(); }
    } forget;
    engine::ui::Localization::Clear();
    ASSERT_TRUE(engine::ui::Localization::LoadCsv("KEY,English\nSkillParamPrefix_201,+\nSkillParamSufix_201,%\n", "test"));
    // The affixes are keyed by the skill's first level: 221 finds the keys ending in 201 and puts
    // its own 12 between them.
    EXPECT_EQ(SkillsLibrary::FindSkillTemplate(221)->ParamString(), "+12%");
    // A float that is whole prints without a point; missing keys add nothing.
    EXPECT_EQ(SkillsLibrary::FindSkillTemplate(11)->ParamString(), "15");
    EXPECT_EQ(SkillsLibrary::FindSkillTemplate(133)->ParamString(), "25");
    EXPECT_EQ(SkillsLibrary::FindSkillTemplate(142)->ParamString(), "5");
}


// The tree comes from the id, not from its position in the list. For 23 the slots to its left are
// filled with their last levels, 41 and 42, and those to its right stay at -4 and -5. Zero and
// negative values leave their tree unlearned.
TEST(SkillsWindowRows, TheHighestLearnedLevelImpliesTheSkillsToItsLeft) {
    using Table = SkillsWindow::IdTable;
    struct Case {
        std::vector<int32_t> upgrades;
        Table rows;
    } cases[] = {
        {{23, -101, 204, 0},
         {{{41, 42, 23, -4, -5}, {-101, -102, -103, -104, -105}, {241, 242, 243, 204, -205}, {-301, -302, -303, -304, -305}}}},
        {{-1, -101, -201, -301},
         {{{-1, -2, -3, -4, -5}, {-101, -102, -103, -104, -105}, {-201, -202, -203, -204, -205}, {-301, -302, -303, -304, -305}}}},
        {{305, 1},
         {{{1, -2, -3, -4, -5}, {-101, -102, -103, -104, -105}, {-201, -202, -203, -204, -205}, {341, 342, 343, 314, 305}}}},
        // A value that names no skill (15, 51, 406) is skipped, never learned.
        {{15, 51, 406, 111},
         {{{-1, -2, -3, -4, -5}, {111, -102, -103, -104, -105}, {-201, -202, -203, -204, -205}, {-301, -302, -303, -304, -305}}}},
    };
    for (const Case& c : cases) {
        engine::testing::LogCapture log;
        EXPECT_EQ(SkillsWindow::BuildSkillsList(&c.upgrades), c.rows) << ::testing::PrintToString(c.upgrades);
    }
    engine::testing::LogCapture log;
    const std::vector<int32_t> bad = {15};
    SkillsWindow::BuildSkillsList(&bad);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "the learned skill 15 is not a skill"));
    // A null list gives the same table as one where nothing is learned.
    EXPECT_EQ(SkillsWindow::BuildSkillsList(nullptr), SkillsWindow::BuildSkillsList(&cases[1].upgrades));
}

// Each tree gives back the last id of its learned run, or its negative first slot if the run is
// empty, so the 0 that went in returns as -301.
TEST(SkillsWindowRows, TheStoredUpgradesAreTheLearnedRunOfEachTree) {
    const std::vector<int32_t> upgrades = {23, -101, 204, 0};
    EXPECT_EQ(SkillsWindow::SkillUpgradesOf(SkillsWindow::BuildSkillsList(&upgrades)),
              (std::vector<int32_t>{23, -101, 204, -301}));
    EXPECT_EQ(SkillsWindow::SkillUpgradesOf(SkillsWindow::BuildSkillsList(nullptr)),
              (std::vector<int32_t>{-1, -101, -201, -301}));
    SkillsWindow::IdTable rows = SkillsWindow::BuildSkillsList(nullptr);
    // The rightmost learned slot wins, not the largest id: 102 is returned although 141 stands
    // before it.
    rows[1][0] = 141;
    rows[1][1] = 102;  // learned, but the run stops at the first unlearned slot only
    rows[1][2] = -103;
    EXPECT_EQ(SkillsWindow::SkillUpgradesOf(rows)[1], 102);
}
