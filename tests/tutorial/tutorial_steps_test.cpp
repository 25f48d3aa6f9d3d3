// The step table: its order, its restore points, the typed values of its steps, the scene rule and
// the search by id that the engine's restart relies on.
#include <set>

#include <gtest/gtest.h>

#include "battle/RtsCamera.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialStep.h"

using namespace tutorial;
using T = TutorialStepType;

// Strict growth of the ids is what nearestStepIndexById leans on: it stops at the first larger id,
// so a row out of order would hide the rows behind it.
TEST(TutorialSteps, TableIsOrderedAndEveryStepCarriesTheValuesOfItsKind) {
    const auto table = Tutorials();
    ASSERT_EQ(table.size(), kStepCount);
    std::vector<size_t> restorePoints;
    for (size_t i = 0; i < table.size(); ++i) {
        const TutorialStep& s = table[i];
        SCOPED_TRACE(s.ToString());
        if (i > 0) {
            EXPECT_GT(s.Id, table[i - 1].Id);
        }
        // The record must be the one the kind expects, because the manager dereferences
        // step.Window() for the window kinds without testing it.
        EXPECT_TRUE(ParamsFit(s.Type, s.Params));
        if (s.Type == T::RestorePoint) restorePoints.push_back(i);
        // The battle's steps (ids 1010 to 1520) all belong to the tutorial's battle scene.
        if (s.Id >= 1010 && s.Id <= 1520) {
            EXPECT_EQ(s.SceneName, COMBAT_SCENE);
        }
    }
    // Positions in the table, not ids. restartIndexFor lands only on these rows, so adding or
    // removing a step shifts the later numbers here as well as the fixed indices in the tests
    // below.
    EXPECT_EQ(restorePoints, (std::vector<size_t>{0, 2, 5, 7, 14, 70, 72}));
    EXPECT_EQ(table.front().Id, 100);
    EXPECT_EQ(table.back().Id, 2000);
    EXPECT_EQ(table.back().SceneName, LOBBY_SCENE);  // the end counts once the lobby is back
}

TEST(TutorialSteps, TypedValuesOfSampleSteps) {
    const auto table = Tutorials();
    // As gives a null pointer when the row holds another record, so the ASSERT_NE stands before
    // the fields are read.
    const auto* daily = table[3].As<WindowWait>();
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->window, WindowType::CombatMissions);
    EXPECT_TRUE(daily->panels);
    EXPECT_EQ(daily->highlight.value, "Menu_daily");
    EXPECT_EQ(daily->key.value, "Tutorial_Tooltip_MenuDailyBtn");

    const auto* start = table[17].As<StartButton>();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->button.value, "GameModeWindow_OkBtn");
    EXPECT_EQ(start->tip, StartTip::BesideButton);
    EXPECT_TRUE(start->fade);
    const auto* stay = table[64].As<StartButton>();
    ASSERT_NE(stay, nullptr);
    EXPECT_EQ(stay->tip, StartTip::StayOnBase);

    const auto* second = table[32].As<TileTap>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->marker, HexGridType::A_AttackMarker);
    EXPECT_EQ(second->cell, Point(21, 20));
    EXPECT_EQ(second->anchor.value, "BattlefieldTimer");
    ASSERT_TRUE(second->tipOffset.has_value());
    EXPECT_EQ(*second->tipOffset, TipOffset(-65, -188));
    EXPECT_FALSE(table[31].As<TileTap>()->tipOffset.has_value());

    const auto* kit = table[30].As<KitConsumeUse>();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->consume, ConsumeId{9});
    EXPECT_EQ(kit->slot, KitSlot{2});

    const auto* shop = table[35].As<ShopItemBuy>();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->button.value, "ShopItem_106");
    EXPECT_EQ(shop->tipOffset, TipOffset(-476, 0));

    EXPECT_EQ(table[69].Window(), WindowType::CombatResult);
    EXPECT_EQ(table[12].As<WindowClose>()->key.value, "Tutorial_Tooltip_CloseConsumes");
    EXPECT_TRUE(table[13].As<WindowClose>()->key.empty());
}

TEST(TutorialSteps, CameraDistancesLieWithinTheBattleCameraRange) {
    // The limits are read from a default-built camera, so changing them in RtsCamera puts the
    // whole table to the test again.
    const RtsCamera camera;
    std::set<float> seen;
    for (const TutorialStep& s : Tutorials()) {
        if (const auto* tap = s.As<TileTap>()) {
            EXPECT_GE(tap->cameraDistance, camera.MinDistance) << s.ToString();
            EXPECT_LE(tap->cameraDistance, camera.MaxDistance) << s.ToString();
            // The set compares floats exactly, so a distance off by a hair counts as a fourth
            // view.
            seen.insert(tap->cameraDistance);
        }
    }
    EXPECT_EQ(seen.size(), 3u);  // near, normal and far views
}

TEST(TutorialSteps, SceneRuleIsExactAndEmptyMeansAny) {
    struct Case {
        const char* stepScene;
        const char* active;
        bool runs;
    };
    // The pair lobby and Lobby must fail: names are compared with their case.
    for (const Case& c : {Case{"", "lobby", true}, Case{"", "battlefield3", true}, Case{"lobby", "lobby", true},
                          Case{"lobby", "Lobby", false}, Case{"battlefield3", "lobby", false},
                          Case{"lobby", "battlefield3", false}, Case{"battlefield3", "battlefield3", true}}) {
        TutorialStep step(1, T::RestorePoint, c.stepScene);
        EXPECT_EQ(step.CheckScene(c.active), c.runs) << c.stepScene << " in " << c.active;
    }
}

TEST(TutorialSteps, EmptyStepStandsForNoStep) {
    // CurStep hands out this object for an index outside the table, so its values must match no
    // hook: a Window() without a value compares unequal to every WindowType.
    const TutorialStep& none = TutorialStep::EmptyStep;
    EXPECT_EQ(none.Id, -1);
    EXPECT_EQ(none.Type, T::None);
    EXPECT_TRUE(none.CheckScene("anything"));
    EXPECT_FALSE(none.Window().has_value());
    EXPECT_EQ(none.ToString(), "Id=-1 Type=None SceneName='' Params=null");
}

TEST(TutorialSteps, ToStringNamesKindSceneAndValues) {
    // The text is compared whole because it ends up in logs and in the traces of failed checks;
    // string values are quoted, and a step without values prints null.
    EXPECT_EQ(Tutorials()[3].ToString(),
              "Id=120 Type=WaitOpenWindow SceneName='lobby' Params=[CombatMissions, true, 'Menu_daily', "
              "'Tutorial_Tooltip_MenuDailyBtn']");
    EXPECT_EQ(Tutorials()[0].ToString(), "Id=100 Type=RestorePoint SceneName='' Params=null");
}

// Traces for three ids: 109 lies before row 2 (id 110), so the nearest is row 1, which is no
// restore point, and the restart is 0. 150 finds row 6 and walks back to row 5. 5000 lies behind
// the last id and takes the last row, 72, itself a restore point.
TEST(TutorialSteps, SearchByIdAndRestartIndex) {
    struct Case {
        int32_t id;
        int nearest;
        int restart;
    };
    for (const Case& c : {
             Case{0, -1, 0}, Case{99, -1, 0}, Case{100, 0, 0}, Case{101, 1, 0},
             // Between the welcome and the first restore point after it: nothing to resume from,
             // so the tutorial starts over (never at "no step", which would pay the reward).
             Case{102, 1, 0}, Case{109, 1, 0}, Case{110, 2, 2}, Case{150, 6, 5}, Case{175, 7, 7},
             // Inside the battle: resumed before the battle is asked for.
             Case{1250, 42, 14}, Case{1610, 71, 70}, Case{2000, 72, 72}, Case{5000, 72, 72}}) {
        EXPECT_EQ(TutorialManager::nearestStepIndexById(c.id), c.nearest) << c.id;
        EXPECT_EQ(TutorialManager::restartIndexFor(c.id), c.restart) << c.id;
    }
}

TEST(TutorialSteps, EachKindHasItsOwnNameAndReadsOnlyItsRecord) {
    std::set<std::string_view> names;
    // Sixteen kinds are numbered 0 to 15 without a gap. A kind added at 16 breaks the expectations
    // below, which use 16 as the first value outside the enum.
    for (int v = 0; v <= 15; ++v) names.insert(TutorialStepTypeName(static_cast<T>(v)));
    EXPECT_EQ(names.size(), 16u);
    // The count alone would let one of the sixteen be called Unknown and still be distinct.
    EXPECT_EQ(names.count("Unknown"), 0u);
    EXPECT_EQ(TutorialStepTypeName(static_cast<T>(16)), "Unknown");
    struct Case {
        T type;
        StepParams params;
        bool fits;
    };
    for (const Case& c : {Case{T::ClickToTile, TileTap{}, true}, Case{T::ClickToTile, WindowWait{}, false},
                          Case{T::WindowContentLoadComplete, WindowWait{}, true}, Case{T::WaitRoundStart, NoParams{}, true},
                          Case{T::SelectBullet, ShopItemBuy{}, false}, Case{static_cast<T>(16), NoParams{}, false}}) {
        EXPECT_EQ(ParamsFit(c.type, c.params), c.fits) << TutorialStepTypeName(c.type) << " " << c.params.index();
    }
}
