// A tank's bar as the player sees it in a window: the damage a planned shot would do shows on
// the enemy's bar as soon as the player clicks the enemy, and the number of a hit rises clear
// of the bar it took health from.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "battle/Unit.h"
#include "core/Effects.h"
#include "engine/render/Image.h"
#include "engine/testing/InputDriver.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "tests/battle/OrdersFixture.h"

namespace {

using namespace orders;

class UnitBar : public WindowedOrdersTest {
protected:
    void SetUp() override {
        WindowedOrdersTest::SetUp();
        Open();
        Set(kSelf, ObjectProperty::MinDamageMod, 100);
        StartRound(1);
        battle->rig->LookAt = battle->map->GetPositionByCellIndex(Point(5, 6));
        battle->rig->Distance = 16.f;
        battle->rig->ProcessCameraUpdate(true);
        Run(3);
    }
    engine::ui::Rect BarRect(int64_t guid) { return UnitOf(guid)->healthBarGO->ScreenRect(); }
    // The drawn colours down the bar at a fraction of its width (a few pixels beyond its edges,
    // so that the column holds the fill wherever the pixels round to).
    std::vector<uint32_t> BarPixel(const engine::render::Image& shot, const engine::ui::Rect& bar, float along) {
        const int x = static_cast<int>(bar.xMin + bar.Width() * along);
        std::vector<uint32_t> column;
        for (int y = static_cast<int>(720.f - bar.yMax) - 2; y <= static_cast<int>(720.f - bar.yMin) + 2; ++y) {
            column.push_back(shot.PixelAt(x, y));
        }
        return column;
    }
    engine::render::Image Frame() {
        Run(1);
        return battle->tw.WindowBackend()->Capture();
    }
};

TEST_F(UnitBar, AClickOnAnEnemyShowsWhatTheShotWouldTakeOnItsBar) {
    const engine::ui::Rect bar = BarRect(kEnemy);
    ASSERT_GT(bar.Width(), 10.f);
    const engine::render::Image before = Frame();
    // 100 of the enemy's 200: the bar's left half stays, the right half turns the estimate's
    // colour. The rows compared are those where the full bar looks the same at both places
    // (the bar's own rows, not the ground around it).
    const std::vector<uint32_t> left = BarPixel(before, bar, 0.25f), right = BarPixel(before, bar, 0.75f);
    std::vector<size_t> rows;
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] == right[i]) rows.push_back(i);
    }
    ASSERT_FALSE(rows.empty());
    auto changed = [&](const std::vector<uint32_t>& now, const std::vector<uint32_t>& then) {
        return std::any_of(rows.begin(), rows.end(), [&](size_t i) { return now[i] != then[i]; });
    };
    ASSERT_EQ(engine::ui::EventSystem::Raycast(ScreenOf(Point(4, 4))), nullptr);
    player->ClickAt(ScreenOf(Point(4, 4)), 1);
    Run(2);
    ASSERT_EQ(Own().size(), 2u);
    EXPECT_EQ(UnitOf(kEnemy)->EstimatedDamage(), 100);
    const engine::render::Image after = Frame();
    EXPECT_FALSE(changed(BarPixel(after, bar, 0.25f), left));
    EXPECT_TRUE(changed(BarPixel(after, bar, 0.75f), right));

    // The shot taken back: the whole bar is the enemy's health again.
    player->ClickAt(ScreenOf(Point(3, 9)), 1);  // the own cell clears the shots
    Run(2);
    ASSERT_EQ(Own().size(), 1u);
    EXPECT_FALSE(changed(BarPixel(Frame(), bar, 0.75f), right));
}

TEST_F(UnitBar, AHitsNumberRisesClearOfTheBar) {
    Play(Event("RoundEnd"));
    battle->tw.RunFor(2.5);
    Play(Event("ShootResult", {L(kSelf), Point(4, 4), I(10), L(kEnemy), I(0), I(10)}));
    Unit* enemy = UnitOf(kEnemy);
    engine::ui::Label* text = nullptr;
    ASSERT_TRUE(battle->tw.RunUntil(
        [&] {
            for (auto* l : enemy->unitGUI->GetComponentsInChildren<engine::ui::Label>(false)) {
                if (l->Text().find("-10") != std::string::npos && l->FinalAlpha() > 0.f) text = l;
            }
            return text != nullptr;
        },
        600));
    int seen = 0;
    for (int frame = 0; frame < 90 && text && text->GetGameObject()->ActiveInHierarchy(); ++frame) {
        const engine::ui::Rect overlap = text->ScreenRect().Intersect(enemy->healthBarGO->ScreenRect());
        EXPECT_TRUE(overlap.Empty()) << "frame " << frame;
        ++seen;
        Run(1);
    }
    EXPECT_GT(seen, 10);
}

TEST_F(UnitBar, NamesOfTanksSideBySideDoNotPrintOverEachOther) {
    // Two allies with long names on neighbouring cells, created after every other tank.
    constexpr int64_t kFirst = 510, kSecond = 511;
    Play(Event("CreateOther", {Point(7, 7), Tank(kFirst, "FriendPlayer10", 3, 1)}));
    Play(Event("CreateOther", {Point(8, 7), Tank(kSecond, "FriendPlayer11", 3, 1)}));
    battle->rig->Distance = battle->rig->MaxDistance;
    battle->rig->ProcessCameraUpdate(true);
    Run(3);
    auto nameRect = [&](int64_t guid) { return UnitOf(guid)->NameScreenRect(UnitOf(guid)->NameLine()); };
    for (bool values : {false, true}) {
        SCOPED_TRACE(values ? "health values shown" : "names only");
        B().showHPValue = values;
        for (int64_t g : {kSelf, kAlly, kEnemy, kEnemy2, kFirst, kSecond}) UnitOf(g)->updateUnitBarInfo();
        Run(2);
        const engine::ui::Rect first = nameRect(kFirst), second = nameRect(kSecond);
        ASSERT_FALSE(first.Empty());
        ASSERT_FALSE(second.Empty());
        // The later one goes down, by a line or with its lowered bar, and the two do not meet.
        EXPECT_TRUE(first.Intersect(second).Empty());
        EXPECT_EQ(UnitOf(kFirst)->NameLine(), 0);
        EXPECT_GE(UnitOf(kSecond)->NameLine() + UnitOf(kSecond)->BarDrop(), 1.f);
        EXPECT_LT(second.yMax, first.yMax);
        // Tanks with room around them keep their names on the first line.
        EXPECT_EQ(UnitOf(kEnemy)->NameLine(), 0);
        EXPECT_EQ(UnitOf(kSelf)->NameLine(), 0);
    }
    // Close up the two names have room: the second goes back to its line.
    battle->rig->Distance = battle->rig->MinDistance;
    battle->rig->ProcessCameraUpdate(true);
    Run(3);
    ASSERT_TRUE(UnitOf(kSecond)->NameScreenRect(0).Intersect(nameRect(kFirst)).Empty());
    EXPECT_EQ(UnitOf(kSecond)->NameLine(), 0);
}

TEST_F(UnitBar, BarsOfNeighbouringTanksDoNotLieOverEachOther) {
    // Two allies on neighbouring cells, created after every other tank.
    constexpr int64_t kFirst = 510, kSecond = 511;
    Play(Event("CreateOther", {Point(7, 7), Tank(kFirst, "Ann", 3, 1)}));
    Play(Event("CreateOther", {Point(8, 7), Tank(kSecond, "Bob", 3, 1)}));
    const int64_t all[] = {kSelf, kAlly, kEnemy, kEnemy2, kFirst, kSecond};
    struct Case {
        const char* camera;
        bool far;
        bool secondLowered;
    };
    for (const Case c : {Case{"far: the bars would meet", true, true}, Case{"close: room for both", false, false}}) {
        SCOPED_TRACE(c.camera);
        battle->rig->Distance = c.far ? battle->rig->MaxDistance : battle->rig->MinDistance;
        battle->rig->ProcessCameraUpdate(true);
        Run(3);
        EXPECT_EQ(UnitOf(kFirst)->BarDrop(), 0.f) << "the first placed keeps its place";
        EXPECT_EQ(UnitOf(kSecond)->BarDrop() > 0.f, c.secondLowered);
        // Every bar clear of every other bar and name.
        for (int64_t a : all) {
            for (int64_t b : all) {
                if (a == b) continue;
                const engine::ui::Rect bar = UnitOf(a)->BarScreenRect();
                if (bar.Empty()) continue;
                EXPECT_TRUE(bar.Intersect(UnitOf(b)->PlateScreenRect()).Empty()) << a << " over " << b;
            }
        }
    }
}

}  // namespace
