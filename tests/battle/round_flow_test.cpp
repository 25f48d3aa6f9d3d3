// The round cycle as the server drives it: what the battle start sets up (the blocked bases, the
// tanks' facing, a battle joined under way), what a round start refreshes and in which order
// (the shells, the move zone after the airdrop), and where the round end sends the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/Battlefield.h"
#include "battle/HexGridType.h"
#include "battle/RtsCamera.h"
#include "battle/SelectionGrid.h"
#include "battle/Unit.h"
#include "battle/hexmap/Tile.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Markup.h"
#include "tests/battle/OrdersFixture.h"

namespace {

using namespace orders;
using T = HexGridType;

Props With(Props props, Key key, Value value) {
    props.emplace_back(key, std::move(value));
    return props;
}
Props Blocker(int64_t guid, int32_t team) {
    return With(Tank(guid, "Blocker" + std::to_string(guid), 3, team), Key::PassiveAbilityType,
                I(static_cast<int32_t>(PassiveAbilityType::BlockCapturing)));
}

class RoundFlow : public OrdersTest {
protected:
    BattleOptions Options() const override {
        BattleOptions options = OrdersTest::Options();
        options.camera = true;
        return options;
    }
    void Kill(int64_t guid) { Play(Event("Update", {L(guid), I(0), Props{{Key::Health, I(0)}}})); }
    // Past the round start's pause, so that results act at once.
    void PastThePause() { battle->tw.RunFor(6.5); }
    bool IconShown(engine::GameObject* panel) {
        engine::GameObject* icon = Helper::FindChild(panel, "BlockCaptureIcon");
        return icon && icon->ActiveInHierarchy();
    }
    // Where the tank's model looks, as a heading about the vertical axis (0 = +z).
    float Yaw(int64_t guid) {
        const glm::vec3 f = UnitOf(guid)->unitModel->GetTransform().LocalRotation() * glm::vec3(0.f, 0.f, 1.f);
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

// ---- the blocked bases ----

TEST_F(RoundFlow, ABaseIsShownBlockedWhileItsLastBlockerLives) {
    const Point ownBase{3, 10}, enemyBase{6, 1};
    B().basesPosition = {ownBase, enemyBase};
    Play(Event("CombatConstants", {Value::Null(), Value::Int32Array({3, 3, 1, 1}), L(kBattle), I(2)}));
    Play(Event("CreateSelf", {Point(3, 9), Tank(kSelf, "Me", 2, 1)}));
    Play(Event("CreateOther", {Point(5, 9), Blocker(kAlly, 1)}));
    Play(Event("CreateOther", {Point(4, 4), Blocker(kEnemy, 2)}));
    Play(Event("CreateOther", {Point(6, 4), Blocker(kEnemy2, 2)}));
    Run();
    const Point ownRim{4, 10}, enemyRim{6, 2};
    // Before the battle starts the rings are open.
    EXPECT_TRUE(Grid().CheckPointInSelection(T::BaseRadius, ownRim));
    EXPECT_FALSE(IconShown(B().selfBaseInfo.Get()));

    StartRound(1);
    EXPECT_TRUE(IconShown(B().selfBaseInfo.Get()));
    EXPECT_TRUE(IconShown(B().enemyBaseInfo.Get()));
    EXPECT_TRUE(Grid().CheckPointInSelection(T::BlockBaseCapturing, ownRim));
    EXPECT_TRUE(Grid().CheckPointInSelection(T::BlockBaseCapturingRed, enemyRim));
    EXPECT_FALSE(Grid().CheckPointInSelection(T::BlockBaseCapturing, enemyRim));
    EXPECT_EQ(B().captureBaseInfo->at(1)[4], 2);

    PastThePause();
    // One of two enemy blockers dies: the enemy base stays blocked.
    Kill(kEnemy);
    Run();
    EXPECT_TRUE(IconShown(B().enemyBaseInfo.Get()));
    EXPECT_TRUE(Grid().CheckPointInSelection(T::BlockBaseCapturingRed, enemyRim));
    // The last one of each side: both rings are open again and the icons go.
    Kill(kEnemy2);
    Kill(kAlly);
    Run();
    for (auto [panel, rim, kind] : {std::tuple{B().selfBaseInfo.Get(), ownRim, T::BlockBaseCapturing},
                                    std::tuple{B().enemyBaseInfo.Get(), enemyRim, T::BlockBaseCapturingRed}}) {
        SCOPED_TRACE(rim.ToString());
        EXPECT_FALSE(IconShown(panel));
        EXPECT_FALSE(Grid().CheckPointInSelection(kind, rim));
        EXPECT_TRUE(Grid().CheckPointInSelection(T::BaseRadius, rim));
    }
}

TEST_F(RoundFlow, ABaseWithoutBlockersIsNeverShownBlocked) {
    B().basesPosition = {Point(3, 10), Point(6, 1)};
    Open();
    StartRound(1);
    EXPECT_FALSE(IconShown(B().selfBaseInfo.Get()));
    EXPECT_FALSE(IconShown(B().enemyBaseInfo.Get()));
    EXPECT_TRUE(Grid().CheckPointInSelection(T::BaseRadius, Point(6, 2)));
    EXPECT_FALSE(Grid().CheckPointInSelection(T::BlockBaseCapturingRed, Point(6, 2)));
}

// ---- the battle start ----

TEST_F(RoundFlow, EveryTankFacesTheEnemyBaseOrInABattleRoyalTheCentre) {
    // Bases off the tanks' columns, so that a tank looking straight along the map is wrong.
    B().basesPosition = {Point(1, 10), Point(10, 1)};
    Play(Event("CombatConstants", {Value::Null(), Value::Int32Array({3, 3, 1, 1}), L(kBattle), I(2)}));
    Play(Event("CreateSelf", {Point(3, 9), Tank(kSelf, "Me", 2, 1)}));
    Play(Event("CreateOther", {Point(4, 4), Tank(kEnemy, "Foe", 1, 2)}));
    Play(Event("CreateOther", {Point::Unspecified, Tank(kEnemy2, "Ghost", 3, 2)}));
    Run();
    // A tank was turned away after its creation; the battle start turns it back.
    UnitOf(kSelf)->unitModel->GetTransform().SetLocalEulerAngles({0.f, 33.f, 0.f});
    StartRound(1);
    auto yawFromTo = [&](Point from, Point to) {
        const glm::vec3 d = battle->map->GetPositionByCellIndex(to) - battle->map->GetPositionByCellIndex(from);
        return glm::degrees(std::atan2(d.x, d.z));
    };
    const struct {
        int64_t guid;
        float yaw;
    } cases[] = {{kSelf, yawFromTo(Point(3, 9), Point(10, 1))},
                 {kEnemy, yawFromTo(Point(4, 4), Point(1, 10))},
                 // A hidden tank looks along the line from its own base to the enemy's.
                 {kEnemy2, yawFromTo(Point(10, 1), Point(1, 10))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guid);
        EXPECT_NEAR(std::remainder(Yaw(c.guid) - c.yaw, 360.f), 0.f, 0.5f);
    }
}

TEST_F(RoundFlow, InABattleRoyalTanksFaceTheMapsCentre) {
    Play(Event("CombatConstants", {Value::Null(), Value::Null(), L(kBattle), I(6)}));
    Play(Event("CreateSelf", {Point(1, 9), Tank(kSelf, "Me", 2, 1)}));
    Play(Event("CreateOther", {Point(10, 2), Tank(kEnemy, "Foe", 1, 2)}));
    Run();
    StartRound(1);
    const Point centre{6, 6};
    for (auto [guid, cell] : {std::pair{kSelf, Point(1, 9)}, std::pair{kEnemy, Point(10, 2)}}) {
        SCOPED_TRACE(guid);
        const glm::vec3 d = battle->map->GetPositionByCellIndex(centre) - battle->map->GetPositionByCellIndex(cell);
        EXPECT_NEAR(std::remainder(Yaw(guid) - glm::degrees(std::atan2(d.x, d.z)), 360.f), 0.f, 0.5f);
    }
}

// Every notice of a tank going out of the battle, with its text.
std::vector<NotificationTextRef> OutNotices() {
    std::vector<NotificationTextRef> found;
    const std::string tail = engine::ui::Localization::Format(engine::ui::Localization::Get("BattleRoyal_TankDestroyed"), {""});
    for (const auto& n : SceneManager::textNotificationsQueue) {
        if (n && n->text.find(tail) != std::string::npos) found.push_back(n);
    }
    return found;
}

TEST_F(RoundFlow, InABattleRoyalEveryTankGoingOutIsAnnouncedByName) {
    constexpr int64_t kWreck = 603;
    Play(Event("CombatConstants", {Value::Null(), Value::Null(), L(kBattle), I(6)}));
    Play(Event("CreateSelf", {Point(1, 9), Tank(kSelf, "Me", 2, 1)}));
    Play(Event("CreateOther", {Point(10, 2), Tank(kEnemy, "[00ff00]Foe", 1, 2)}));
    Play(Event("CreateOther", {Point(6, 2), Tank(kEnemy2, "Rival", 1, 3)}));
    Play(Event("CreateOther", {Point(8, 8), Tank(kWreck, "Wreck", 1, 4, 0)}));  // out before we came
    Run();
    SceneManager::textNotificationsQueue.clear();
    StartRound(1);
    EXPECT_TRUE(OutNotices().empty());  // the battle start's wreck is no news
    Kill(kEnemy);
    std::vector<NotificationTextRef> notices = OutNotices();
    ASSERT_EQ(notices.size(), 1u);
    // The name as the server sent it, shown as typed: its brackets are not a colour.
    EXPECT_EQ(notices[0]->text, engine::ui::Localization::Format(engine::ui::Localization::Get("BattleRoyal_TankDestroyed"),
                                                                 {engine::ui::EscapeMarkup("[00ff00]Foe")}));
    EXPECT_EQ(notices[0]->color, TextColorTheme::RedText);
    EXPECT_FLOAT_EQ(notices[0]->visibleTime, 5.f);
    EXPECT_EQ(notices[0]->sceneFlags, SceneTypeFlags::Battlefield);
    EXPECT_EQ(notices[0]->flags, WindowInfoFlags::RemoveAfterChangeScene);
    Kill(kEnemy2);
    notices = OutNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[1]->text.find("Rival"), std::string::npos);
}

TEST_F(RoundFlow, InATeamBattleATankGoingOutIsNotAnnounced) {
    Open();
    SceneManager::textNotificationsQueue.clear();
    StartRound(1);
    Kill(kEnemy);
    ASSERT_TRUE(UnitOf(kEnemy)->IsDead());
    EXPECT_TRUE(OutNotices().empty());
}

TEST_F(RoundFlow, ABattleJoinedUnderWayStartsOnTheFirstRoundSeen) {
    engine::GameObject* minimap = battle->tw.GetWorld().CreateGameObject("MinimapCamera");
    minimap->SetActive(false);
    SceneManager::Instance->AddCamera(CameraType::Minimap_Camera, minimap);
    Open();
    ASSERT_FALSE(B().isSceneLoadComplete);
    StartRound(4);
    EXPECT_TRUE(B().isSceneLoadComplete);
    ASSERT_NE(B().minimapCamera, nullptr);
    EXPECT_TRUE(B().minimapCamera->ActiveSelf());
    // Both side lists hold their rows: the player and his ally, the two enemies.
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        ASSERT_NE(B().battlefieldRecords[static_cast<size_t>(side)], nullptr);
        EXPECT_EQ(B().battlefieldRecords[static_cast<size_t>(side)]->GetTransform().ChildCount(), 2u);
    }
}

// ---- the round start ----

TEST_F(RoundFlow, ARoundStartRefillsEveryLimitedKindOnlyWhileTheOwnTankLives) {
    Open({2, 3, -1});
    StartRound(1);
    // Shots planned on every kind took from the supply.
    B().bulletsLeft = {0, 1, -1};
    Play(Event("RoundEnd"));
    battle->tw.RunFor(3.0);
    StartRound(2);
    EXPECT_EQ(B().bulletsLeft, (std::array<int32_t, 3>{2, 3, -1}));
    EXPECT_EQ(B().bulletsLbl[0]->Text(), "2");
    EXPECT_EQ(B().bulletsLbl[1]->Text(), "3");

    battle->tw.RunFor(8.0);
    Kill(kSelf);
    Run();
    ASSERT_TRUE(UnitOf(kSelf)->IsDead());
    B().bulletsLeft = {0, 1, -1};
    Play(Event("RoundEnd"));
    battle->tw.RunFor(3.0);
    StartRound(3);
    EXPECT_EQ(B().bulletsLeft, (std::array<int32_t, 3>{0, 1, -1}));
}

TEST_F(RoundFlow, TheMoveZoneIsReckonedAfterTheAirdropLands) {
    Open();
    StartRound(1);
    ASSERT_TRUE(Grid().CheckPointInSelection(T::MoveZone, Point(3, 8)));
    Play(Event("RoundEnd"));
    battle->tw.RunFor(3.0);
    // A box arrives with the next airdrop.
    Play(Event("CreateItem", {Point(8, 8), Props{{Key::Guid, L(777)}, {Key::TemplateId, I(4)}}}));
    ASSERT_EQ(B().createBoxesInfo.size(), 1u);
    StartRound(2);
    EXPECT_FALSE(Grid().CheckPointInSelection(T::MoveZone, Point(3, 8)));
    ASSERT_TRUE(battle->tw.RunUntil([&] { return !B().roundStartProcessRunning; }, 3000));
    EXPECT_TRUE(B().createBoxesInfo.empty());
    EXPECT_TRUE(Grid().CheckPointInSelection(T::MoveZone, Point(3, 8)));
}

TEST_F(RoundFlow, ALocationEffectLivesAsManyRoundEndsAsItsCount) {
    Open();
    StartRound(1);
    for (int rounds : {1, 2, 3}) {
        SCOPED_TRACE(rounds);
        engine::GameObject* effect = battle->tw.GetWorld().CreateGameObject("Light");
        B().AddLocationEffect(effect, rounds);
        for (int end = 1; end <= rounds; ++end) {
            EXPECT_EQ(B().locationEffects.size(), 1u) << "before round end " << end;
            B().updateLocationEffectsRound();
        }
        EXPECT_TRUE(B().locationEffects.empty());
    }
}

// ---- the round end's camera ----

class RoundEndCamera : public RoundFlow {
protected:
    void SetUp() override {
        RoundFlow::SetUp();
        battle->settings->cameraMaxDist = 30.f;
        battle->settings->CameraLookAt[0] = glm::vec3(6.f, 0.f, -6.f);
        battle->rig->MaxDistance = 30.f;
        Open();
        B().autoFlyCamera = true;
        StartRound(1);
        battle->tw.RunFor(1.0);
    }
    RtsCamera& Rig() { return *battle->rig; }
    glm::vec3 TileOf(Point cell) { return battle->map->GetTile(cell)->GetGameObject()->GetTransform().Position(); }
};

TEST_F(RoundEndCamera, WithAShotItWatchesTheFirstShotFromTheObserversDistance) {
    Tap(Point(4, 4));
    Tap(Point(6, 4));
    Play(Event("RoundEnd"));
    EXPECT_FLOAT_EQ(Rig().Distance, 30.f);
    EXPECT_EQ(Rig().LookAt, TileOf(Point(4, 4)));
    EXPECT_FALSE(Rig().IsFollowing());

    // The player zooms in while the round is replayed: the next round end keeps that distance.
    battle->tw.RunFor(1.0);
    B().OnZoomCamera(40.f);
    const float zoomed = Rig().Distance;
    ASSERT_LT(zoomed, 30.f);
    StartRound(2);
    battle->tw.RunFor(7.0);
    Tap(Point(6, 4));
    Play(Event("RoundEnd"));
    EXPECT_FLOAT_EQ(Rig().Distance, zoomed);
    EXPECT_EQ(Rig().LookAt, TileOf(Point(6, 4)));
}

TEST_F(RoundEndCamera, WithoutAShotItLooksOverTheFieldFromTheFarthest) {
    Tap(Point(3, 8));  // a move only
    ASSERT_EQ(Own().size(), 1u);
    Play(Event("RoundEnd"));
    EXPECT_FLOAT_EQ(Rig().Distance, 30.f);
    EXPECT_EQ(Rig().LookAt, glm::vec3(6.f, 0.f, -6.f));
}

}  // namespace
