// A round replayed as the server sends it: the results of a round arrive at once after its end
// and are played one after another, each waiting for the animations before it. Messages come
// from the catalogue's layouts through the client's decoder, on the fixed-step test world.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "battle/Battlefield.h"
#include "core/Effects.h"
#include "battle/HexGridType.h"
#include "battle/SelectionGrid.h"
#include "battle/Unit.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene3d/Animation.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "lobby/PlayerInfoPanel.h"
#include "net/ClientManager.h"
#include "net/VoxanProtocol.h"
#include "tests/battle/BattleFixture.h"
#include "tests/battle/BattleScript.h"
#include "tests/battle/RecordingServer.h"
#include "tests/battle/HudBattleTest.h"

namespace {

using namespace battlescript;
using Row = engine::peer::Row;

constexpr int64_t kSelf = 501, kAlly = 502, kEnemy = 601, kHidden = 602, kBox = 701, kBattle = 9001;
const Point kBoxCell{6, 6};
const Point kEnemyCell{4, 2};

Value Params(Row row) { return Value::MakeRow(std::move(row)); }
Value Cells(std::initializer_list<Point> cells) {
    Row row;
    for (Point p : cells) row.push_back(Value::Custom(VoxanProtocol::PointTypeCode, p));
    return Value::MakeRow(std::move(row));
}

class RoundReplay : public HudBattleTest {
protected:
    void SetUp() override {
        HudBattleTest::SetUp();
        Play(Event("CombatConstants", {Value::Null(), Value::Int32Array({30, 40, 2, 3}), L(kBattle), I(2)}));
        Play(Event("CreateSelf", {Point(3, 9), Tank(kSelf, "Me", 2, 1)}));
        Play(Event("CreateOther", {Point(5, 9), Tank(kAlly, "Friend", 3, 1)}));
        Play(Event("CreateOther", {kEnemyCell, Tank(kEnemy, "Foe", 1, 2)}));
        Play(Event("CreateOther", {Point::Unspecified, Tank(kHidden, "Ghost", 5, 2)}));
        Play(Event("CreateItem", {kBoxCell, Props{{Key::Guid, L(kBox)}, {Key::TemplateId, I(4)}}}));
        Run();
    }

    Unit* UnitOf(int64_t guid) {
        auto it = B().unitsList.find(guid);
        return it == B().unitsList.end() ? nullptr : it->second.Get();
    }
    BaseObject* Object(int64_t guid) { return SceneManager::Instance->FindObject(guid); }
    bool Crater(Point p) { return battle->overlay->CheckPointInSelection(HexGridType::Crater, p); }
    // The texts floating over a unit now.
    std::vector<std::string> TextsOver(Unit* unit) {
        std::vector<std::string> out;
        if (!unit || !unit->unitGUI) return out;
        for (TextEffect* t : unit->unitGUI->GetComponentsInChildren<TextEffect>(false)) out.push_back(t->Text());
        return out;
    }
    bool HasTextOver(Unit* unit, std::string_view fragment) {
        for (const std::string& t : TextsOver(unit)) {
            if (t.find(fragment) != std::string::npos) return true;
        }
        return false;
    }
    // Frames run until the condition holds; the frame count, or -1 when it never did.
    int RunUntil(const std::function<bool()>& done, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return i;
            Run();
        }
        return -1;
    }
    void StartRound(int32_t round) {
        Play(Event("RoundStart", {I(30), I(round)}));
        ASSERT_GE(RunUntil([&] { return B().roundNum == round && !B().UsePacketsQueue(); }), 0);
    }

};

using RoundReplayInWindow = InWindow<RoundReplay>;

TEST_F(RoundReplayInWindow, ARoundsResultsPlayInOrderAfterTheRoundEndsPause) {
    engine::testing::LogCapture log;
    StartRound(1);
    EXPECT_TRUE(B().endRoundBtn->IsEnabled());
    ASSERT_TRUE(ClickEndTurn());
    EXPECT_EQ(server.calls.back(), "EndTurn(1,1)");
    Play(Response("EndTurn", 0, {I(1), I(1)}));

    // The round closes and its results arrive at once: the own tank drives onto the box and
    // fires at the enemy; the box's text is sent before the move, the server's health after it.
    Play(Event("RoundEnd"));
    EXPECT_FALSE(B().IsRoundStart());
    Play(Event("Notification", {I(2), Params({I(60), L(kSelf), S("repair kit")})}));
    Play(Event("MoveResult", {L(kSelf), kBoxCell}));
    Play(Event("Destroy", {L(kBox)}));
    Play(Event("ShootResult", {L(kSelf), kEnemyCell, I(30), L(kEnemy), I(0), I(30)}));
    Play(Event("Update", {L(kEnemy), I(0), Props{{Key::Health, I(170)}}}));
    Play(Event("RoundStart", {I(30), I(2)}));
    Unit* self = UnitOf(kSelf);
    Unit* enemy = UnitOf(kEnemy);
    EXPECT_EQ(B().packetsQueue.Size(), 4);  // the notification rides with the move; a destroy is never queued

    // Nothing replays during the pause after the round end.
    battle->tw.RunFor(1.9f);
    EXPECT_EQ(self->MapPosition(), Point(3, 9));
    EXPECT_NE(Object(kBox), nullptr);
    EXPECT_EQ(B().roundNum, 1);

    int arrived = -1, boxGone = -1, text = -1, crater = -1, hit = -1, round2 = -1;
    bool aimedWhileDriving = false;  // the shot waits in the tank's own queue while it drives
    for (int frame = 0; frame < 1200 && round2 < 0; ++frame) {
        Run();
        aimedWhileDriving = aimedWhileDriving || (self->lastAttackInfo && !self->movePath.empty());
        if (arrived < 0 && self->MapPosition() == kBoxCell && self->movePath.empty()) arrived = frame;
        if (boxGone < 0 && !Object(kBox)) boxGone = frame;
        if (text < 0 && HasTextOver(self, "Box picked up: repair kit")) text = frame;
        if (crater < 0 && Crater(kEnemyCell)) crater = frame;
        if (hit < 0 && HasTextOver(enemy, "-30")) hit = frame;
        if (round2 < 0 && B().roundNum == 2) round2 = frame;
    }
    ASSERT_GE(arrived, 0);
    EXPECT_EQ(boxGone, arrived);  // the box vanishes when the tank arrives on it
    EXPECT_GE(text, arrived);     // and its text follows
    ASSERT_GE(crater, 0);
    EXPECT_GT(crater, arrived);   // the tank arrives before its shot lands
    EXPECT_FALSE(aimedWhileDriving);
    EXPECT_EQ(hit, crater);
    EXPECT_GT(round2, hit);       // the next round waits for the replay and its texts
    EXPECT_EQ(enemy->Info()->GetIntProperty(ObjectProperty::Health), 170);
    EXPECT_EQ(battle->map->GetObjectsByCellIndex(kBoxCell), std::vector<BaseObject*>{self});
    EXPECT_TRUE(battle->map->GetObjectsByCellIndex(Point(3, 9)).empty());
    // Nothing of the battle complained (the test world has no sound device, whose loader does),
    // and no wait ran out.
    for (const auto& e : log.Entries()) {
        const bool battleText = e.text.starts_with("Battlefield.") || e.text.starts_with("Unit.") ||
                                e.text.starts_with("PacketsQueue.") || e.text.starts_with("Spawner");
        if (e.level >= engine::log::Level::Warning && battleText) ADD_FAILURE() << e.text;
    }
    EXPECT_FALSE(log.Contains("dead lock"));
}

TEST_F(RoundReplay, MovesOfTwoTanksWaitForTheFirstToArriveOrItsClaimedWait) {
    StartRound(1);
    Play(Event("RoundEnd"));
    battle->tw.RunFor(2.05f);
    Unit* self = UnitOf(kSelf);
    Unit* ally = UnitOf(kAlly);
    // The first move plays at once with a wait of 0.8 s that belongs to its tank; the second
    // waits for it.
    Play(Event("MoveResult", {L(kSelf), Point(3, 5)}));
    EXPECT_EQ(B().curProcessing, QueuePacketType::OnMove);
    EXPECT_EQ(B().waitingObjectGuid, kSelf);
    Play(Event("MoveResult", {L(kAlly), Point(7, 9)}));
    EXPECT_EQ(B().packetsQueue.Size(), 1);
    // Another unit cannot end a wait that is not its own.
    B().WaitPacketsQueueProcessing(0.f, kAlly);
    EXPECT_FLOAT_EQ(B().packetsQueueProcessingDelay, 0.8f);
    battle->tw.RunFor(0.7f);
    EXPECT_EQ(B().packetsQueue.Size(), 1);
    EXPECT_TRUE(ally->movePath.empty());
    battle->tw.RunFor(0.15f);
    EXPECT_EQ(B().packetsQueue.Size(), 0);
    EXPECT_FALSE(ally->movePath.empty());
    EXPECT_FALSE(self->movePath.empty());  // both drive now
}

TEST_F(RoundReplay, RoundNumbersThatJumpDestroyWhatEveryEarlierRoundHeldBack) {
    StartRound(1);
    // Destructions filed under rounds 1 and 2 while newer rounds waited in the replay.
    B().destroyGuidsList[1].push_back(kEnemy);
    B().destroyGuidsList[2].push_back(kBox);
    Play(Event("RoundEnd"));
    battle->tw.RunFor(2.05f);
    Play(Event("RoundStart", {I(30), I(4)}));
    Run(2);
    EXPECT_EQ(B().roundNum, 4);
    EXPECT_EQ(Object(kEnemy), nullptr);
    EXPECT_EQ(Object(kBox), nullptr);
    EXPECT_TRUE(B().destroyGuidsList.empty());
    EXPECT_EQ(B().roundsCounterLbl->Text(), "4");
}

TEST_F(RoundReplay, AnAirdropCarriesItsBoxesAndOneCreatedMidDropWaitsForTheNext) {
    StartRound(1);
    Play(Event("CreateItem", {Point(2, 2), Props{{Key::Guid, L(801)}, {Key::TemplateId, I(3)}}}));
    Play(Event("CreateItem", {Point(9, 3), Props{{Key::Guid, L(802)}, {Key::TemplateId, I(5)}}}));
    ASSERT_EQ(B().createBoxesInfo.size(), 2u);
    Play(Event("RoundEnd"));
    battle->tw.RunFor(2.05f);
    Play(Event("RoundStart", {I(30), I(2)}));
    EXPECT_TRUE(B().roundStartProcessRunning);
    Run(2);
    EXPECT_TRUE(B().UsePacketsQueue());  // the airdrop's hard pause
    EXPECT_TRUE(B().createBoxesInfo.empty());
    ASSERT_EQ(B().airdropBoxes.size(), 2u);
    // A box created during the flight (as one does once the airdrop's pause has run out) is
    // not the plane's: it waits for the next airdrop instead of holding this one for ever.
    auto late = ObjectInfo::Create();
    late->SetProperty(ObjectProperty::Guid, L(803));
    B().createBoxesInfo.push_back(DropBoxInfo{late, Point(5, 5)});
    // A create during the pause waits in the replay.
    Play(Event("CreateItem", {Point(5, 6), Props{{Key::Guid, L(804)}, {Key::TemplateId, I(2)}}}));
    EXPECT_EQ(Object(801), nullptr);  // a box is placed only when its parachute lands
    ASSERT_GE(RunUntil([&] { return !B().roundStartProcessRunning; }, 2000), 0);
    EXPECT_NE(Object(801), nullptr);
    EXPECT_NE(Object(802), nullptr);
    EXPECT_EQ(Object(803), nullptr);
    battle->tw.RunFor(0.2f);
    EXPECT_EQ(B().createBoxesInfo.size(), 2u);  // both wait for round 3's airdrop
    EXPECT_FALSE(B().airPlaneGO->ActiveSelf());
    EXPECT_EQ(B().packetsProcessingStartTime, 0.0);  // the sequence ended the pause
    EXPECT_TRUE(B().endRoundBtn->IsEnabled());
}

TEST_F(RoundReplay, AUnitThatNeverFinishesHoldsTheRewardOnlyUntilTheLongestWait) {
    StartRound(1);
    Play(Event("RoundEnd"));
    battle->tw.RunFor(2.05f);
    engine::testing::LogCapture log;
    // A move that never reaches its end: the tank is stuck on its path.
    Unit* self = UnitOf(kSelf);
    self->movePath = {Point(3, 8), Point(3, 9)};
    self->movePathStep = 0;
    self->moveSpeed = 0.f;
    Play(Event("Notification", {I(3), Params({I(50), L(kSelf), I(120)})}));
    // The reward waits in steps of 0.5 s while a unit is not ready.
    EXPECT_TRUE(B().UsePacketsQueue());
    EXPECT_FLOAT_EQ(B().packetsQueueProcessingDelay, 0.5f);
    battle->tw.RunFor(3.f);
    EXPECT_EQ(B().packetsQueue.Size(), 1);
    EXPECT_FALSE(HasTextOver(self, "Round reward"));
    // After the longest wait it warns and shows the reward anyway.
    battle->tw.RunFor(3.2f);
    EXPECT_EQ(B().packetsQueue.Size(), 0);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "waits no longer"));
    EXPECT_TRUE(HasTextOver(self, "Round reward"));
}

TEST_F(RoundReplay, BadRecordsAreDroppedWithAWarningAndReleaseTheReplay) {
    StartRound(1);
    engine::testing::LogCapture log;
    // A shooter no scene object has: logged, and the replay goes on at once.
    Play(Event("ShootResult", {L(4242), kEnemyCell, I(30), L(kEnemy), I(0), I(30)}));
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "can't find unit or invalid point"));
    EXPECT_EQ(B().curProcessing, QueuePacketType::None);
    Play(Event("MoveResult", {L(4343), Point(2, 2)}));
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Battlefield.OnMoveResult(guid=4343"));
    EXPECT_EQ(B().curProcessing, QueuePacketType::None);
    Play(Event("MoveResult", {L(kSelf), Point(40, 2)}));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "outside the map"));
    EXPECT_TRUE(UnitOf(kSelf)->movePath.empty());
    // Notifications too short or of the wrong types for their code.
    struct Case {
        int32_t code;
        Row params;
        const char* warning;
    };
    const std::vector<Case> cases{
        {3, {I(50), L(kSelf)}, "code=BonusBox msgId=50 paramsArr.Length=2"},
        {3, {I(50), L(kSelf), S("lots")}, "code=BonusBox msgId=50 paramsArr.Length=3"},
        {2, {I(60)}, "the unit is not a number"},
        {2, {S("x"), L(kSelf)}, "code=2 paramsArr.Length=2"},
        {5, {I(3)}, "code=CaptureBase paramsArr.Length=1"},
        {4, {I(103), Cells({Point(1, 1)})}, "Artefact msgId=103"},
        {7, {I(1), L(kSelf)}, "WTF?"},
    };
    for (const Case& c : cases) {
        engine::testing::LogCapture one;
        B().OnNotificationImpl(c.code, Params(c.params));
        EXPECT_TRUE(one.Contains(engine::log::Level::Warning, c.warning)) << c.warning;
    }
    // Radar cells off the map never reach the overlay.
    B().OnNotificationImpl(4, Params({I(102), Cells({Point(1, 1), Point(-3, 50)})}));
    EXPECT_TRUE(battle->overlay->CheckPointInSelection(HexGridType::RadarMarker, Point(1, 1)));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "outside the map"));
}

TEST_F(RoundReplay, ArtefactCellsBetweenRoundsWaitForTheNextRoundStart) {
    StartRound(1);
    Play(Event("RoundEnd"));
    battle->tw.RunFor(2.05f);
    B().OnNotificationImpl(4, Params({I(107), Cells({Point(1, 1)})}));
    B().OnNotificationImpl(4, Params({I(107), Cells({Point(2, 1)})}));
    B().OnNotificationImpl(4, Params({I(102), Cells({Point(8, 8)})}));
    B().OnNotificationImpl(4, Params({I(102), Cells({Point(9, 8)})}));
    EXPECT_EQ(B().roundMarkersInfo[HexGridType::ThermalImager], (std::vector<Point>{Point(1, 1), Point(2, 1)}));
    EXPECT_EQ(B().roundMarkersInfo[HexGridType::RadarMarker], std::vector<Point>{Point(9, 8)});
    EXPECT_FALSE(battle->overlay->CheckPointInSelection(HexGridType::ThermalImager, Point(1, 1)));
    StartRound(2);
    EXPECT_TRUE(battle->overlay->CheckPointInSelection(HexGridType::ThermalImager, Point(1, 1)));
    EXPECT_TRUE(battle->overlay->CheckPointInSelection(HexGridType::ThermalImager, Point(2, 1)));
    EXPECT_TRUE(battle->overlay->CheckPointInSelection(HexGridType::RadarMarker, Point(9, 8)));
    EXPECT_FALSE(battle->overlay->CheckPointInSelection(HexGridType::RadarMarker, Point(8, 8)));
    EXPECT_TRUE(B().roundMarkersInfo.empty());
}

TEST_F(RoundReplay, AShotRevealsAHiddenEnemyUntilTheNextRoundStart) {
    StartRound(1);
    Unit* hidden = UnitOf(kHidden);
    ASSERT_FALSE(hidden->IsShown());
    Play(Event("ShootResult", {L(kSelf), Point(8, 3), I(20), L(kHidden), I(0), I(20)}));
    EXPECT_TRUE(hidden->IsShown());
    EXPECT_EQ(hidden->MapPosition(), Point(8, 3));
    ASSERT_GE(RunUntil([&] { return HasTextOver(hidden, "-20"); }), 0);
    Play(Event("RoundEnd"));
    battle->tw.RunFor(2.05f);
    StartRound(2);
    EXPECT_FALSE(hidden->IsShown());
    EXPECT_EQ(hidden->MapPosition(), Point::Unspecified);
    EXPECT_TRUE(battle->map->GetObjectsByCellIndex(Point(8, 3)).empty());
}

TEST_F(RoundReplay, AShieldedHitShowsItsTextAndALethalOneWaitsForTheServer) {
    StartRound(1);
    Unit* enemy = UnitOf(kEnemy);
    auto shot = [&](int32_t damage, int32_t real) {
        Play(Event("ShootResult", {L(kSelf), kEnemyCell, I(damage), L(kEnemy), I(0), I(real)}));
        ASSERT_GE(RunUntil([&] { return B().curProcessing == QueuePacketType::None && !B().UsePacketsQueue() &&
                                        enemy->packetsQueueProcessingDelay <= 0.f && HasTextOver(enemy, "-"); }),
                  0);
    };
    shot(40, 0);
    EXPECT_TRUE(HasTextOver(enemy, "-40 " + Helper::Localize("ActiveShieldAbsorbedDamage")));
    EXPECT_EQ(enemy->Info()->GetIntProperty(ObjectProperty::Health), 200);
    battle->tw.RunFor(3.f);
    shot(250, 250);
    // An empty bar, but the tank lives until the server says so.
    EXPECT_EQ(enemy->Info()->GetIntProperty(ObjectProperty::Health), 1);
    EXPECT_FLOAT_EQ(enemy->healthBarGO->FillAmount(), 0.f);
    EXPECT_FALSE(enemy->IsDead());
    Play(Event("Update", {L(kEnemy), I(0), Props{{Key::Health, I(0)}}}));
    EXPECT_TRUE(enemy->IsDead());
}

TEST_F(RoundReplay, ARewardsTextCarriesItsMoneyOverTheTankOrOnTheScreen) {
    StartRound(1);
    Unit* self = UnitOf(kSelf);
    Play(Event("Notification", {I(3), Params({I(50), L(kSelf), I(120)})}));
    ASSERT_GE(RunUntil([&] { return B().roundMoney == 120; }, 120), 0);
    EXPECT_TRUE(HasTextOver(self, "Round reward"));
    EXPECT_EQ(B().roundMoneyLbl->Text(), "120");
    // The pop-up rides on the text and goes back with it.
    TextEffect* text = self->unitGUI->GetComponentInChildren<TextEffect>(false);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->children.size(), 1u);
    EXPECT_EQ(text->children[0]->GetTransform().Parent(), &text->GetTransform());
    EXPECT_EQ(Helper::FindChild(text->children[0].Get(), "GoldLbl")->GetComponent<engine::ui::Label>()->Text(), "+120");
    // Money 0 on the round reward shows nothing; a reward without its unit goes to the screen.
    Play(Event("Notification", {I(3), Params({I(50), L(kAlly), I(0)})}));
    EXPECT_TRUE(TextsOver(UnitOf(kAlly)).empty());
    SceneManager::textNotificationsQueue.clear();
    Play(Event("Notification", {I(3), Params({I(55), L(9999), I(30)})}));
    ASSERT_EQ(SceneManager::textNotificationsQueue.size(), 1u);
    const NotificationTextRef& screen = SceneManager::textNotificationsQueue[0];
    EXPECT_EQ(screen->text, "[" + Helper::ColorToRGBhexString({1.f, 0.92f, 0.016f, 1.f}) + "]" +
                                Helper::Localize("NotificationText_55"));
    EXPECT_FLOAT_EQ(screen->visibleTime, 2.f);
    EXPECT_EQ(screen->sceneFlags, SceneTypeFlags::Battlefield);
    EXPECT_TRUE(screen->startCallback);
    battle->tw.RunFor(5.f);  // every text has played and gone back
    EXPECT_TRUE(TextsOver(self).empty());
}

TEST_F(RoundReplay, TheOwnTanksDeathKeepsTheTimerAndShowsTheWayOut) {
    StartRound(1);
    Play(Event("Update", {L(kSelf), I(0), Props{{Key::Health, I(0)}}}));
    EXPECT_TRUE(B().exitBattlePanel->ActiveSelf());
    EXPECT_FALSE(B().roundMoneyLbl->GetGameObject()->ActiveSelf());
    EXPECT_GT(B().roundEndTime, 0.0);  // the ally still plays
    Play(Event("Update", {L(kAlly), I(0), Props{{Key::Health, I(0)}}}));
    // Enemies are not human players here: with the last human player dead the timer stops.
    Play(Event("Update", {L(kEnemy), I(0), Props{{Key::Health, I(0)}}}));
    Play(Event("Update", {L(kHidden), I(0), Props{{Key::Health, I(0)}}}));
    EXPECT_EQ(B().roundEndTime, 0.0);
    EXPECT_EQ(B().timerTimeLbl->Text(), "");
    // A dead own tank's round end pauses only 0.1 s.
    Play(Event("RoundEnd"));
    EXPECT_NEAR(B().packetsProcessingStartTime - engine::Time::GameTime(), 0.1, 1e-6);
}

// The HUD's panels slide out when a round ends, so that the replay has the screen, and come back
// for the next round, which counts as begun once they are in place. The own tank's death leaves
// the timer out of later hides.
TEST_F(RoundReplay, TheHudSlidesOutAtTheRoundEndAndBackForTheNextRound) {
    using engine::scene3d::Animation;
    StartRound(1);
    const std::vector<engine::Ptr<Animation>> anims = B().animsHUDlist;
    ASSERT_EQ(anims.size(), 8u);
    for (size_t i = 0; i < anims.size(); ++i) EXPECT_TRUE(anims[i]) << "entry " << i;
    auto parentName = [](const engine::Ptr<Animation>& a) {
        return a->GetGameObject()->GetTransform().Parent()->GetGameObject()->Name();
    };
    EXPECT_EQ(parentName(anims[1]), "BattlefieldTimer");
    EXPECT_EQ(parentName(anims[4]), "BattlefieldShopPanel");
    EXPECT_EQ(parentName(anims[6]), "FriendsPlayersGridRoot");
    // The player panel shows the own tank's health.
    ASSERT_TRUE(PlayerInfoPanel::Instance);
    EXPECT_EQ(PlayerInfoPanel::Instance->HpProgressBarVal()->Text(), "200/200");
    engine::GameObject* shop = anims[4]->GetGameObject();
    const glm::vec3 rest = shop->GetTransform().LocalPosition();
    auto alpha = [](const engine::Ptr<Animation>& a) { return a->GetGameObject()->GetComponent<engine::ui::Panel>()->Alpha(); };

    Play(Event("RoundEnd"));
    EXPECT_TRUE(anims[4]->IsPlaying());
    battle->tw.RunFor(0.5f);
    for (size_t i = 0; i < anims.size(); ++i) {
        EXPECT_FALSE(anims[i]->IsPlaying()) << "entry " << i;
        EXPECT_FLOAT_EQ(alpha(anims[i]), 0.f) << "entry " << i;
    }
    EXPECT_GT(shop->GetTransform().LocalPosition().x, rest.x + 100.f);  // out to the right

    Play(Event("RoundStart", {I(30), I(2)}));
    int back = RunUntil([&] { return B().roundNum == 2 && !B().UsePacketsQueue(); });
    ASSERT_GE(back, 0);
    // The round start waits for the first panel to be back.
    EXPECT_TRUE(B().roundStartProcessRunning || !anims[0]->IsPlaying());
    ASSERT_GE(RunUntil([&] { return !B().roundStartProcessRunning; }), 0);
    EXPECT_FALSE(anims[0]->IsPlaying());
    for (size_t i = 0; i < anims.size(); ++i) EXPECT_FLOAT_EQ(alpha(anims[i]), 1.f) << "entry " << i;
    EXPECT_NEAR(shop->GetTransform().LocalPosition().x, rest.x, 1e-3f);

    // Dead, the player watches the timer: its clip is shown and leaves the list.
    Play(Event("Update", {L(kSelf), I(0), Props{{Key::Health, I(0)}}}));
    EXPECT_EQ(B().animsHUDlist.size(), 7u);
    for (const auto& a : B().animsHUDlist) {
        if (a) {
            EXPECT_NE(parentName(a), "BattlefieldTimer");
        }
    }
    B().showHideHUD(false);
    battle->tw.RunFor(0.5f);
    EXPECT_FLOAT_EQ(alpha(anims[1]), 1.f);
    EXPECT_FLOAT_EQ(alpha(anims[3]), 0.f);
}

}  // namespace
