// Move and shot orders driven by taps and by the server's answers and events: the tap rules,
// the markers, per-cell counters and arrows, the approved record and its repairs, the allied
// markers, and the mends (no shells, foreign ammunition ids, own announced shots).
#include <gtest/gtest.h>

#include "battle/BattleArrowMesh.h"
#include "engine/testing/LogCapture.h"
#include "tests/battle/OrdersFixture.h"

namespace orders {
namespace {

// The first three are shot targets within the own tank's range; the last is the cell the tank
// stands on.
const Point kA(4, 4), kB(6, 4), kC(5, 6), kSelfCell(3, 9);

// Builds the text a recorded shot call has: cell, attack index, ammunition kind. The attack index
// counts from 0, while the shot's entry in the planned list is one higher, because entry 0 holds
// the move.
std::string Shot(Point p, int index, int ammo) {
    return "SetShootMarker(" + p.ToString() + "," + std::to_string(index) + "," + std::to_string(ammo) + ")";
}
// A withdrawn move is sent as a move to Point::Unspecified, so this builds both texts.
std::string Move(Point p) { return "SetMoveMarker(" + p.ToString() + ")"; }

bool Marked(SelectionGrid& grid, HexGridType type, Point p) { return grid.CheckPointInSelection(type, p); }

TEST_F(OrdersTest, ATapBeyondTheShotsWithdrawsTheFirstAndTheOwnCellWithdrawsAll) {
    Open();
    StartRound(1);
    ASSERT_EQ(B().currentBulletType, 0);  // the unlimited kind is chosen first
    Tap(kA);
    Tap(kB);
    EXPECT_EQ(OwnCount(kA), "1");
    EXPECT_TRUE(Marked(Grid(), HexGridType::A_AttackMarker, kA));
    EXPECT_EQ(Arrows(kSelf), 2u);
    Tap(kC);
    // The plan holds two shots here, so the third tap makes room by dropping the oldest: index 0
    // is withdrawn, kB moves down from index 1 to 0, and kC goes out as index 1.
    EXPECT_EQ(server.calls, (std::vector<std::string>{Shot(kA, 0, 0), Shot(kB, 1, 0), Shot(Point::Unspecified, 0, 0),
                                                      Shot(kC, 1, 0)}));
    // Entry 0 stays in the list with an unspecified cell while no move is planned; shots begin at
    // entry 1.
    EXPECT_EQ(Own(), (Battlefield::ActionPoints{{Point::Unspecified, 0}, {kB, 0}, {kC, 0}}));
    EXPECT_FALSE(HasCounter(kA));
    EXPECT_FALSE(Marked(Grid(), HexGridType::A_AttackMarker, kA));
    EXPECT_EQ(Arrows(kSelf), 2u);

    server.calls.clear();
    Tap(kSelfCell);
    // The highest index goes first. Withdrawing 0 first would move the other shot down to 0, and
    // the call for index 1 would then name no shot.
    EXPECT_EQ(server.calls, (std::vector<std::string>{Shot(Point::Unspecified, 1, 0), Shot(Point::Unspecified, 0, 0)}));
    EXPECT_EQ(Own().size(), 1u);
    EXPECT_EQ(Arrows(kSelf), 0u);
    EXPECT_TRUE(B().attackMarkers.empty());
}

TEST_F(OrdersTest, TappingACellThatHoldsEveryShotWithdrawsThemAndNoShotsMeansNoShot) {
    Open();
    StartRound(1);
    Tap(kC);
    Tap(kC);
    EXPECT_EQ(OwnCount(kC), "2");
    // With both shots already on kC, replacing the oldest would only restore the same plan, so
    // this tap clears the cell instead.
    Tap(kC);
    EXPECT_EQ(Own().size(), 1u);
    EXPECT_FALSE(HasCounter(kC));

    server.calls.clear();
    // With no shots allowed there is no oldest one to replace either, so the tap must send neither
    // a shot nor a withdrawal.
    Set(kSelf, ObjectProperty::TurnShots, 0);
    Tap(kA);
    EXPECT_TRUE(server.calls.empty());
}

TEST_F(OrdersTest, MovesAreTakenInTheZoneAndATapOnTheOwnMoveWithdrawsItOrAlsoShoots) {
    Open();
    StartRound(1);
    EXPECT_TRUE(Marked(Grid(), HexGridType::MoveZone, Point(3, 8)));
    // The tank's own cell lies outside its zone, so a tap there is not taken for a move.
    EXPECT_FALSE(Marked(Grid(), HexGridType::MoveZone, kSelfCell));
    Tap(Point(3, 8));
    Tap(Point(2, 8));  // a new move withdraws the old one first
    EXPECT_EQ(server.calls, (std::vector<std::string>{Move(Point(3, 8)), Move(Point::Unspecified), Move(Point(2, 8))}));
    EXPECT_FALSE(Marked(Grid(), HexGridType::SelfMoveMarker, Point(3, 8)));
    EXPECT_TRUE(Marked(Grid(), HexGridType::SelfMoveMarker, Point(2, 8)));
    EXPECT_EQ(Arrows(kSelf), 1u);

    server.calls.clear();
    Tap(Point(2, 8));  // armour-piercing: the move goes, nothing else
    EXPECT_EQ(server.calls, std::vector<std::string>{Move(Point::Unspecified)});
    EXPECT_EQ(Arrows(kSelf), 0u);

    // Plans the move again, as the previous tap withdrew it; the kind chosen next decides what a
    // further tap on it means.
    Tap(Point(2, 8));
    B().OnBulletChanged(2);
    server.calls.clear();
    Tap(Point(2, 8));  // high-explosive: the move goes and the cell is shot at
    EXPECT_EQ(server.calls, (std::vector<std::string>{Move(Point::Unspecified), Shot(Point(2, 8), 0, 2)}));
}

TEST_F(OrdersTest, OutOfRangeCellsAndObstaclesTakeNoShot) {
    Open();
    StartRound(1);
    engine::testing::LogCapture log;
    Tap(Point(4, 1));  // eight rows away, range 6
    // The hole is set straight on the tile after the round has begun, so the tap has to look at
    // the tile as it is now.
    battle->map->GetTile(Point(8, 7))->obstacleType = GlobalObstacleType::Hole;
    Tap(Point(8, 7));
    EXPECT_TRUE(server.calls.empty());
    // Only the move entry is left, so the rejected taps did not touch the plan.
    EXPECT_EQ(Own().size(), 1u);
}

TEST_F(OrdersTest, CountersShowOwnAndAlliedShotsAndAnAlliedWithdrawalTakesItsOwnMarker) {
    Open();
    StartRound(1);
    Tap(kA);
    // The values are the unit, the cell, the attack index and the ammunition kind. Kind 2 gives
    // the cell the H marker, where an own shot of kind 0 gives it the A marker; both can stand on
    // one cell.
    Play(Event("ShowShootMarker", {L(kAlly), kA, I(0), I(2)}));
    EXPECT_EQ(OwnCount(kA), "1");
    EXPECT_EQ(OtherCount(kA), "1");
    EXPECT_TRUE(Marked(Grid(), HexGridType::H_AttackMarker, kA));
    EXPECT_EQ(Arrows(kAlly), 1u);
    Tap(kSelfCell);
    EXPECT_EQ(OwnCount(kA), "");
    EXPECT_EQ(OtherCount(kA), "1");
    // The withdrawal names another kind: the entry's own marker and arrow go all the same.
    Play(Event("ShowShootMarker", {L(kAlly), Point::Unspecified, I(0), I(0)}));
    EXPECT_FALSE(HasCounter(kA));
    // This check names no kind, so it covers the H marker the ally placed as well as the A marker
    // named by the withdrawal.
    EXPECT_FALSE(Grid().CheckPointInAttackSelection(kA));
    EXPECT_EQ(Arrows(kAlly), 0u);

    Play(Event("ShowMoveMarker", {L(kAlly), Point(5, 8)}));
    EXPECT_TRUE(Marked(Grid(), HexGridType::FriendMoveMarker, Point(5, 8)));
    Play(Event("ShowMoveMarker", {L(kAlly), Point::Unspecified}));
    EXPECT_FALSE(Marked(Grid(), HexGridType::FriendMoveMarker, Point(5, 8)));
}

// Such a shot comes with attack index -1 and is kept in abillsShootInfo together with its round.
// Announced after round 1 has ended, it is filed under round 2: the arrow shows at once, the
// marker when round 2 starts, and both are gone once round 3 starts.
TEST_F(OrdersTest, AbilityShotsBetweenRoundsGetAnArrowNowAndTheirMarkerAtTheNextRound) {
    Open();
    StartRound(1);
    Play(Event("RoundEnd"));
    // The round end's pause holds the announcement back; the replay brings it.
    Play(Event("ShowShootMarker", {L(kAlly), kC, I(-1), I(0)}));
    EXPECT_EQ(Arrows(kAlly), 0u);
    battle->tw.RunFor(2.5);
    EXPECT_EQ(Arrows(kAlly), 1u);
    EXPECT_FALSE(Grid().CheckPointInAttackSelection(kC));
    ASSERT_EQ(B().abillsShootInfo[kAlly].size(), 1u);
    EXPECT_EQ(B().abillsShootInfo[kAlly][0].round, 2);
    StartRound(2);
    EXPECT_TRUE(Grid().CheckPointInAttackSelection(kC));
    // Still one arrow: the round's start adds the marker without drawing the shot a second time.
    EXPECT_EQ(Arrows(kAlly), 1u);
    Play(Event("RoundEnd"));
    battle->tw.RunFor(2.5);
    StartRound(3);
    EXPECT_FALSE(Grid().CheckPointInAttackSelection(kC));
    EXPECT_EQ(Arrows(kAlly), 0u);
}

TEST_F(OrdersTest, ShotsWithoutShellsAndForeignIdsChangeNothing) {
    Open({0, 0, 0});
    StartRound(1);
    Tap(kA);
    EXPECT_TRUE(server.calls.empty());
    // The counts must stay at 0 and not slip to -1 for a shot that was never sent.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(B().bulletsLeft[static_cast<size_t>(k)], 0);

    engine::testing::LogCapture log;
    // There are three kinds, 0 to 2, so 7 and -3 fit no shell count, and attack index -5 would
    // mean entry -4 of the plan. Each has to be dropped with a warning before it is used as an
    // index.
    Play(Event("ShowShootMarker", {L(kAlly), kA, I(0), I(7)}));
    Play(Response("SetShootMarker", 0, {kA, I(0), I(-3), I(1)}));
    Play(Response("SetShootMarker", 0, {kA, I(-5), I(0), I(1)}));
    EXPECT_FALSE(Grid().CheckPointInAttackSelection(kA));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "ammoId=7"));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "ammoId=-3"));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "attackIndex=-5"));
    // An approved shot takes a shell off this list, so unchanged zeros show that the bad answers
    // were not booked.
    EXPECT_EQ(B().itemsList[0], (std::vector<int32_t>{0, 0, 0}));
}

// ---- answers ----

TEST_F(OrdersTest, ARefusedSecondShotIsCutBackToTheApprovedFirst) {
    // The refusal code decides what happens to the shell. Both cases start with 3 of kind 2 and
    // stand at 1 after two taps; code 5 gives the refused shell back, making 2, while code 100
    // leaves 1.
    struct Case {
        int16_t code;
        int32_t leftAfter;
    };
    for (Case c : {Case{5, 2}, Case{100, 1}}) {
        SCOPED_TRACE(c.code);
        // Every case needs a fresh battle, and gtest sets the fixture up only once per test, so it
        // is rebuilt by hand. The last one is torn down by gtest itself.
        TearDown();
        SetUp();
        Open({0, 0, 3});
        StartRound(1);
        ASSERT_EQ(B().currentBulletType, 2);
        Tap(kA);
        Play(Response("SetShootMarker", 0, {kA, I(0), I(2), I(1)}));
        // itemsList goes down when the server approves a shot, whereas bulletsLeft goes down at
        // the tap, as the next tap shows.
        EXPECT_EQ(B().itemsList[0][2], 2);
        Tap(kB);
        EXPECT_EQ(B().bulletsLeft[2], 1);
        Play(Response("SetShootMarker", c.code, {kB, I(1), I(2), I(1)}));
        EXPECT_EQ(Own(), (Battlefield::ActionPoints{{Point::Unspecified, 0}, {kA, 2}}));
        EXPECT_EQ(OwnCount(kA), "1");
        EXPECT_FALSE(HasCounter(kB));
        EXPECT_FALSE(Grid().CheckPointInAttackSelection(kB));
        EXPECT_EQ(Arrows(kSelf), 1u);
        EXPECT_EQ(B().bulletsLeft[2], c.leftAfter);
    }
}

TEST_F(OrdersTest, AnApprovedWithdrawalMovesTheLaterShotsDown) {
    Open();
    // Three shots, so that withdrawing the first leaves two that have to move down.
    Set(kSelf, ObjectProperty::TurnShots, 3);
    StartRound(1);
    const Point d(2, 6);
    for (Point p : {kA, kB, kC}) Tap(p);
    for (int i = 0; i < 3; ++i) {
        // Approves the shots in order; the + 1 skips the move entry, so attack index 0 reads its
        // cell from entry 1.
        Play(Response("SetShootMarker", 0, {Own()[static_cast<size_t>(i) + 1].first, I(i), I(0), I(1)}));
    }
    Tap(d);  // withdraws attack index 0 and plans d as index 2
    Play(Response("SetShootMarker", 0, {Point::Unspecified, I(0), I(0), I(1)}));
    // The approved list closes the gap but keeps its length: kA, kB, kC becomes kB, kC and an
    // empty slot. The planned d is not in it, since the server has not approved it.
    EXPECT_EQ(B().approvedActionPoints,
              (Battlefield::ActionPoints{{Point::Unspecified, 0}, {kB, 0}, {kC, 0}, {Point::Unspecified, 0}}));
    // Refused: the planned shots go back to the approved ones, which never had d.
    Play(Response("SetShootMarker", 4, {d, I(2), I(0), I(1)}));
    // Going back to the approved shots leaves out the empty last slot, so the plan has three
    // entries where the approved list has four.
    EXPECT_EQ(Own(), (Battlefield::ActionPoints{{Point::Unspecified, 0}, {kB, 0}, {kC, 0}}));
    EXPECT_EQ(Arrows(kSelf), 2u);
}

TEST_F(OrdersTest, ARefusalAfterTheReplayBeganRestoresNothing) {
    Open();
    StartRound(1);
    Tap(kA);
    Tap(kB);
    // Builds the state in question by hand: both shots have slots without a cell and with kind -1,
    // unlike the kind 0 of a slot that was withdrawn or never filled.
    B().approvedActionPoints.resize(3);
    for (size_t i = 1; i < 3; ++i) B().approvedActionPoints[i] = {Point::Unspecified, -1};
    Play(Response("SetShootMarker", 3, {kB, I(1), I(0), I(1)}));
    // Copying those slots back would wipe the plan; the move entry and both shots must remain.
    EXPECT_EQ(Own().size(), 3u);
}

TEST_F(OrdersTest, ARefusedMoveGoesBackToTheApprovedMoveAndCodeNineShoots) {
    Open();
    StartRound(1);
    Tap(Point(3, 8));
    Play(Response("SetMoveMarker", 0, {Point(3, 8), I(1)}));
    Tap(Point(3, 8));
    // Once the withdrawal is approved, the approved move is none again, so the refusal below must
    // clear the plan and not bring back (3,8).
    Play(Response("SetMoveMarker", 0, {Point::Unspecified, I(1)}));
    Tap(Point(2, 8));
    Play(Response("SetMoveMarker", 3, {Point(2, 8), I(1)}));
    EXPECT_EQ(Own()[0].first, Point::Unspecified);
    EXPECT_FALSE(Marked(Grid(), HexGridType::SelfMoveMarker, Point(2, 8)));
    EXPECT_EQ(Arrows(kSelf), 0u);

    server.calls.clear();
    // Code 9 turns the move into a shot at the same cell. It is sent without another tap, as
    // attack index 0 with the kind chosen at the moment.
    Play(Response("SetMoveMarker", 9, {Point(2, 8), I(1)}));
    EXPECT_EQ(server.calls, std::vector<std::string>{Shot(Point(2, 8), 0, 0)});
}

TEST_F(OrdersTest, ARefusedMoveLeavesNoMarkerBehindTheApprovedOne) {
    Open();
    StartRound(1);
    Tap(Point(3, 8));
    Play(Response("SetMoveMarker", 0, {Point(3, 8), I(1)}));
    Tap(Point(2, 8));
    // The second tap also sent a withdrawal of (3,8), which gets no answer here. The approved
    // record therefore still holds (3,8), and the refusal has to restore its marker and arrow.
    Play(Response("SetMoveMarker", 3, {Point(2, 8), I(1)}));
    EXPECT_EQ(Own()[0].first, Point(3, 8));
    EXPECT_TRUE(Marked(Grid(), HexGridType::SelfMoveMarker, Point(3, 8)));
    EXPECT_FALSE(Marked(Grid(), HexGridType::SelfMoveMarker, Point(2, 8)));
    EXPECT_EQ(Arrows(kSelf), 1u);
}

TEST_F(OrdersTest, TheOwnAnnouncedShotsTakeTheirOwnEntries) {
    Open();
    StartRound(1);
    // No tap came before, so the approved list must grow to take index 1 in entry 2. Entry 1 stays
    // empty, and the shot must not slide into it.
    Play(Event("ShowShootMarker", {L(kSelf), kB, I(1), I(0)}));
    ASSERT_GE(B().approvedActionPoints.size(), 3u);
    EXPECT_EQ(B().approvedActionPoints[2], (std::pair<Point, int32_t>{kB, 0}));
    EXPECT_EQ(B().approvedActionPoints[1], (std::pair<Point, int32_t>{Point::Unspecified, 0}));
    Play(Event("ShowMoveMarker", {L(kSelf), Point(3, 8)}));
    EXPECT_EQ(B().approvedActionPoints[0], (std::pair<Point, int32_t>{Point(3, 8), 0}));
}

using OrdersInWindow = InWindow<OrdersTest>;

TEST_F(OrdersInWindow, EndingTheTurnSendsItOnceAndLocks) {
    Open();
    StartRound(2);
    ASSERT_TRUE(ClickEndTurn());
    // The turn is ended: the button no longer takes a click.
    EXPECT_FALSE(player->Click(B().endRoundBtn->GetGameObject()));
    // One call after two clicks shows that the second click sent nothing.
    EXPECT_EQ(server.calls, std::vector<std::string>{"EndTurn(1,2)"});
    EXPECT_TRUE(B().isSelfRoundReady);
    EXPECT_TRUE(SceneManager::LockControls());
}

// ---- arrows ----

TEST(OrderArrows, CountsFollowTheArcAndTheRevealDrawsTheHeadLast) {
    struct Case {
        BattleArrowType type;
        int band, vertices, indices;
    };
    const glm::vec3 a(0.f), b(6.9282f, 0.f, 0.f);
    // Both rows follow from the number n of band points: 2n + 11 vertices and 6n + 15 indices. For
    // n = 13 that is 37 and 93, for n = 6 it is 23 and 51.
    for (Case c : {Case{BattleArrowType::Attack, 13, 37, 93}, Case{BattleArrowType::Move, 6, 23, 51}}) {
        BattleArrowMesh::Settings s;
        // The expected counts rest on this table's heights and on the default settings, so
        // changing either means working them out again.
        s.arcHeight = BattleArrowMesh::arrowTypeParams[static_cast<size_t>(c.type)];
        const auto g = BattleArrowMesh::Build(a, b, false, c.type, 1.f, s);
        EXPECT_EQ(g.bandPoints, c.band);
        EXPECT_EQ(g.positions.size(), static_cast<size_t>(c.vertices));
        EXPECT_EQ(g.uvs.size(), static_cast<size_t>(c.vertices));
        EXPECT_EQ(g.indices.size(), static_cast<size_t>(c.indices));
        for (int i : g.indices) EXPECT_LT(static_cast<size_t>(i), g.positions.size());
        // The tip stands at the end cell, the tail at the start cell.
        EXPECT_NEAR(g.positions[static_cast<size_t>(2 * c.band + 7)].x, b.x, 1e-3f);
        // The remaining vertices follow the 2n of the band: with n = 13 the tip is vertex 33 and
        // the tail vertex 28.
        EXPECT_NEAR(g.positions[static_cast<size_t>(2 * c.band + 2)].x, a.x, 1e-3f);
    }
    // Equal radii (a circle), a step of zero and a chord of zero stay finite and end.
    BattleArrowMesh::Settings circle;
    // Half the chord, 6.9282 / 2, which makes the arc a half circle.
    circle.arcHeight = 3.4641f;
    const auto g = BattleArrowMesh::Build(a, b, false, BattleArrowType::Attack, 1.f, circle);
    for (const glm::vec3& p : g.positions) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    BattleArrowMesh::Settings still;
    still.arcStepAngle = 0.f;
    // With a step of 0 a walk along the arc would never reach its end, so the build has to stop at
    // one point. If both ends coincide as well, there is no geometry at all.
    EXPECT_EQ(BattleArrowMesh::Build(a, b, false, BattleArrowType::Attack, 1.f, still).bandPoints, 1);
    EXPECT_TRUE(BattleArrowMesh::Build(a, a, false, BattleArrowType::Attack, 1.f, still).positions.empty());
    // The point lies on two circles, radius 3 around the origin and radius 2 around (3, 0), and
    // the two checks put it back into their equations. Subtracting them gives x = 14/6, about
    // 2.33, and y about 1.89 either side of the axis.
    const glm::vec2 p = BattleArrowMesh::pointOnArc(3.f, 3.f, 2.f);
    EXPECT_NEAR((p.x - 3.f) * (p.x - 3.f) + p.y * p.y, 4.f, 1e-4f);
    EXPECT_NEAR(p.x * p.x + p.y * p.y, 9.f, 1e-4f);
}

TEST_F(OrdersTest, ArrowsComeFromThePoolGrowFromTheUnitAndAreNotDrawnToTheirOwnCell) {
    Open();
    StartRound(1);
    // Create answers null when both cells are the same or the start is unspecified, so its callers
    // must be ready for no arrow.
    EXPECT_EQ(BattleArrowMesh::Create(kSelfCell, kSelfCell, BattleArrowType::Attack, 1, false), nullptr);
    EXPECT_EQ(BattleArrowMesh::Create(Point::Unspecified, kA, BattleArrowType::Attack, 1, false), nullptr);
    Tap(kA);
    BattleArrowMesh* arrow = B().battleArrowsInfo[kSelf].front().Get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->GetGameObject()->Name(), "BattleArrow_Attack_" + kSelfCell.ToString() + "-" + kA.ToString());
    const size_t all = arrow->mesh->Indices().size();
    // The last 15 indices are the arrow's head, and those before them are the band that grows
    // during the reveal.
    const size_t band = all - 15;
    size_t last = 0;
    // The frame limit keeps a reveal that never finishes from hanging the test; the check after
    // the loop then fails instead.
    for (int f = 0; f < 120 && arrow->Revealing(); ++f) {
        Run();
        const size_t shown = arrow->ShownIndices();
        EXPECT_GE(shown, last);
        if (arrow->Revealing()) {
            EXPECT_LE(shown, band);
            // The drawn range ends at the band's last index and its start moves back as it grows.
            // With a band of 78 and 30 indices shown, for example, drawing starts at 48.
            EXPECT_EQ(arrow->mesh->DrawFirst() + shown, band);  // the tail end is always in view
        }
        last = shown;
    }
    EXPECT_FALSE(arrow->Revealing());
    EXPECT_EQ(arrow->ShownIndices(), all);
    EXPECT_EQ(arrow->mesh->Indices().size(), all);
    Tap(kSelfCell);
    // The object is switched off and not destroyed, so the pointer taken earlier can still be
    // read.
    EXPECT_FALSE(arrow->GetGameObject()->ActiveSelf());  // back in its pool
}

TEST_F(OrdersTest, ADestroyedTanksArrowsLeaveTheMapWithItAndTheOthersStay) {
    Open();
    StartRound(1);
    Tap(kA);
    Play(Event("ShowShootMarker", {L(kAlly), kB, I(0), I(0)}));
    Play(Event("RoundEnd"));
    ASSERT_EQ(Arrows(kSelf), 1u);
    ASSERT_EQ(Arrows(kAlly), 1u);
    // Both pointers are taken before the tanks die, because the entries they come from are gone
    // afterwards.
    BattleArrowMesh* own = B().battleArrowsInfo[kSelf].front().Get();
    BattleArrowMesh* allied = B().battleArrowsInfo[kAlly].front().Get();
    // The replay kills the ally: its arrow goes back to the pool, the own one is still drawn.
    Set(kAlly, ObjectProperty::Health, 0);
    EXPECT_EQ(Arrows(kAlly), 0u);
    EXPECT_FALSE(allied->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(own->GetGameObject()->ActiveSelf());
    Set(kSelf, ObjectProperty::Health, 0);
    EXPECT_EQ(Arrows(kSelf), 0u);
    EXPECT_FALSE(own->GetGameObject()->ActiveSelf());
}

}  // namespace
}  // namespace orders
