/*
 * Checks how the kinds marked on a hex cell turn into the tiles drawn on the main grid and the fog
 * grid. The first two tests need no map: they build a CellSelection by hand and pass it to the
 * compose functions. The others run on OverlayTest, where selections are set and removed through
 * SelectionGrid and the result is read back as the parameter stored in the cell or as the texture
 * coordinates of the mesh. State builds up within a test, since later expectations count on
 * markers set earlier, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/LogCapture.h"
#include "tests/battle/BattleFixture.h"

namespace {

using T = HexGridType;
using P = Point;
using engine::log::Level;

// A kind written without a number, such as {T::Crater}, leaves param as nullopt, which is not the
// same as a parameter of 0.
struct Kind {
    T type;
    std::optional<int32_t> param = std::nullopt;
};

// Applies the kinds in list order. The case with two move markers relies on it: it sets
// FriendMoveMarker, then EnemyMoveMarker, and expects the enemy's.
CellSelection Cell(const std::vector<Kind>& kinds) {
    CellSelection c;
    for (const Kind& k : kinds) c.Set(k.type, k.param);
    return c;
}

TEST(SelectionComposition, MainGridLayersFollowTheRules) {
    struct Case {
        const char* name;
        std::vector<Kind> kinds;
        // Cases that expect no border leave the third value out, so their mask stays nullopt.
        MainTiles expected;
    };
    // The result for a null cell and for a cell that holds only kinds of the fog grid.
    const MainTiles nothing{T::Normal, T::Empty, std::nullopt};
    // The cases pin which kind wins a layer. Shots merge into one tile on layer 1, so A and L give
    // AL. A radius with attack mask 7 and base mask 9 yields the attack border with 7, while an
    // attack mask of 0 counts as no border and lets the base mask 9 through. In a blocked base the
    // radius takes layer 2 and the base border is dropped, mask included.
    const std::vector<Case> cases = {
        {"a cell without kinds", {}, nothing},
        {"kinds of the fog grid are ignored", {{T::RadarMarker}, {T::NoFog, 1}, {T::LightingZone, 2}}, nothing},
        {"an obstacle inside a base shows nothing", {{T::Empty}, {T::BaseRadius}}, {T::Empty, T::Empty}},
        {"a shot in the move zone", {{T::MoveZone}, {T::A_AttackMarker, 1}}, {T::A_AttackMarker, T::Empty}},
        {"a shot under a move marker", {{T::A_AttackMarker, 1}, {T::SelfMoveMarker}}, {T::A_AttackMarker, T::SelfMoveMarker}},
        {"a shot on the attack border", {{T::H_AttackMarker, 1}, {T::AttackBorderline, 7}},
         {T::H_AttackMarker, T::AttackBorderline, 7}},
        {"armour-piercing and light", {{T::A_AttackMarker, 1}, {T::L_AttackMarker, 1}}, {T::AL_AttackMarker, T::Empty}},
        {"all three shots", {{T::H_AttackMarker, 1}, {T::A_AttackMarker, 1}, {T::L_AttackMarker, 1}},
         {T::ALH_AttackMarker, T::Empty}},
        {"two radii", {{T::L_AttackRadius, 1}, {T::H_AttackRadius, 1}}, {T::Normal, T::LH_AttackRadius}},
        {"radius under the own tank", {{T::L_AttackRadius, 1}, {T::SelfSelection}}, {T::L_AttackRadius, T::SelfSelection}},
        {"radius on a crater", {{T::Crater}, {T::H_AttackRadius, 1}}, {T::Crater, T::H_AttackRadius}},
        {"radius on the attack border", {{T::L_AttackRadius, 1}, {T::AttackBorderline, 7}, {T::BaseBorderLine, 9}},
         {T::L_AttackRadius, T::AttackBorderline, 7}},
        {"radius on a base border and an obstacle", {{T::L_AttackRadius, 1}, {T::BaseBorderLine, 7}, {T::Empty}},
         {T::L_AttackRadius, T::BaseBorderLine, 7}},
        {"radius on a blocked base border", {{T::L_AttackRadius, 1}, {T::BaseBorderLine, 7}, {T::BlockBaseCapturing}},
         {T::BlockBaseCapturing, T::L_AttackRadius}},
        {"radius on a base border in the move zone", {{T::L_AttackRadius, 1}, {T::BaseBorderLine, 7}, {T::MoveZone}},
         {T::MoveZone, T::L_AttackRadius}},
        {"radius on a plain base border", {{T::L_AttackRadius, 1}, {T::BaseBorderLine, 7}, {T::BaseRadius}},
         {T::L_AttackRadius, T::BaseBorderLine, 7}},
        {"radius in a blocked base", {{T::L_AttackRadius, 1}, {T::BlockBaseCapturingRed}},
         {T::BlockBaseCapturingRed, T::L_AttackRadius}},
        {"radius on an obstacle in a blocked base", {{T::L_AttackRadius, 1}, {T::BlockBaseCapturingRed}, {T::Empty}},
         {T::Empty, T::L_AttackRadius}},
        {"border under a move marker", {{T::AttackBorderline, 7}, {T::FriendMoveMarker}}, {T::FriendMoveMarker, T::AttackBorderline, 7}},
        {"border on a crater", {{T::AttackBorderline, 7}, {T::Crater}}, {T::Crater, T::AttackBorderline, 7}},
        {"border in a blocked base in the move zone", {{T::BaseBorderLine, 7}, {T::BlockBaseCapturing}, {T::MoveZone}},
         {T::BlockBaseCapturing, T::MoveZone}},
        {"border in the move zone", {{T::AttackBorderline, 7}, {T::MoveZone}}, {T::MoveZone, T::AttackBorderline, 7}},
        {"border of a base", {{T::BaseBorderLine, 56}, {T::BaseRadius}}, {T::BaseRadius, T::BaseBorderLine, 56}},
        {"a border alone", {{T::AttackBorderline, 7}}, {T::Normal, T::AttackBorderline, 7}},
        {"an empty attack border gives way to the base border", {{T::AttackBorderline, 0}, {T::BaseBorderLine, 9}},
         {T::Normal, T::BaseBorderLine, 9}},
        {"a crater", {{T::Crater}}, {T::Crater, T::Normal}},
        {"a crater in a base", {{T::Crater}, {T::BaseRadius}}, {T::Crater, T::BaseRadius}},
        {"a crater in the move zone", {{T::MoveZone}, {T::Crater}}, {T::Crater, T::MoveZone}},
        {"a base", {{T::BlockBaseCapturing}}, {T::Empty, T::BlockBaseCapturing}},
        {"the move zone in a blocked base", {{T::MoveZone}, {T::BlockBaseCapturingRed}}, {T::BlockBaseCapturingRed, T::MoveZone}},
        {"the move zone in a plain base", {{T::MoveZone}, {T::BaseRadius}}, {T::MoveZone, T::Empty}},
        {"the last move marker is shown", {{T::FriendMoveMarker}, {T::EnemyMoveMarker}}, {T::EnemyMoveMarker, T::Empty}},
        {"a marker wins over the zone", {{T::MoveZone}, {T::SelfSelection}}, {T::SelfSelection, T::Empty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellSelection cell = Cell(c.kinds);
        // A cell with nothing set may have no entry at all, so the empty kind list is passed as
        // null and not as an empty CellSelection.
        MainTiles got = ComposeMainTiles(c.kinds.empty() ? nullptr : &cell);
        // Compared as int so that a mismatch is reported as two tile numbers.
        EXPECT_EQ(static_cast<int>(got.layer1), static_cast<int>(c.expected.layer1));
        EXPECT_EQ(static_cast<int>(got.layer2), static_cast<int>(c.expected.layer2));
        // The optionals are compared whole, so an absent mask differs from a mask of 0.
        EXPECT_EQ(got.layer2Mask, c.expected.layer2Mask);
    }
}

TEST(SelectionComposition, FogGridAndAttackCombinations) {
    struct Case {
        std::vector<Kind> kinds;
        T layer1, layer2;
    };
    // NoFog, LightingZone or RadarMarker is enough to lift the fog from layer 1. Kinds of the main
    // grid are not, so a crater in the move zone stays under Fog. With a radar marker and a
    // thermal imager together, layer 2 shows the imager.
    const std::vector<Case> fog = {
        {{}, T::Fog, T::Empty},
        {{{T::NoFog, 1}}, T::Empty, T::Empty},
        {{{T::LightingZone, 3}}, T::Empty, T::Empty},
        {{{T::RadarMarker}}, T::Empty, T::RadarMarker},
        {{{T::RadarMarker}, {T::ThermalImager}}, T::Empty, T::ThermalImager},
        {{{T::Crater}, {T::MoveZone}}, T::Fog, T::Empty},
    };
    for (const Case& c : fog) {
        CellSelection cell = Cell(c.kinds);
        auto [l1, l2] = ComposeFogTiles(c.kinds.empty() ? nullptr : &cell);
        EXPECT_EQ(l1, c.layer1);
        EXPECT_EQ(l2, c.layer2);
    }
    engine::testing::LogCapture log;
    // flags carries the shots seen so far from one call to the next. H on 0 gives H, then A on the
    // same variable gives the combined AH, and 5 is binary 101, two bits set after two shots.
    uint8_t flags = 0;
    EXPECT_EQ(combineAttackSelection(T::H_AttackMarker, flags), T::H_AttackMarker);
    EXPECT_EQ(combineAttackSelection(T::A_AttackMarker, flags), T::AH_AttackMarker);
    EXPECT_EQ(flags, 5);
    // A kind that is no shot yields Normal and a warning instead of being merged.
    EXPECT_EQ(combineAttackSelection(T::MoveZone, flags), T::Normal);
    EXPECT_TRUE(log.Contains(Level::Warning, "SelectionGrid.combineAttackSelection - unknown behaviour for pType=3"));
}

// Runs the overlay on a small map of 10 by 8 cells, so X goes from 0 to 9 and Y from 0 to 7.
class OverlayTest : public ::testing::Test {
protected:
    // The 'o' is the fourth character of the third row, hence the obstacle at P(3, 2) that the
    // tests name.
    BattleFixture f{{"..........", "..........", "...o......", "..........", "..........", "..........",
                     "..........", ".........."},
                    {.terrain = true, .overlay = true}};
    SelectionGrid& grid() { return *f.overlay; }
    HexGrid& main() { return *grid().Grid(SelectionGridType::Main); }
    HexGrid& fog() { return *grid().Grid(SelectionGridType::Fog); }
    // The tile a grid shows at the centre of a cell on a layer.
    static glm::vec2 Shown(HexGrid& g, Point p, int layer) {
        // A cell owns seven consecutive vertices, its centre first and then the six corners, and
        // the cells are stored row by row. P(3, 2) on this map starts at 7 * (3 + 10 * 2) = 161.
        return g.mesh->Uvs(layer)[static_cast<size_t>(7 * (p.X + g.SizeX() * p.Y))];
    }
    // Index 0 is the tile's centre, matching the vertex that Shown reads, so the two can be
    // compared directly.
    static glm::vec2 Tile(T t) { return HexGrid::TexCoord(t, 0); }
    // Gives -1 when the cell has no entry and also when the kind has no parameter there, so -1
    // alone does not tell which.
    int Param(T t, Point p) { return grid().CellAt(p) ? grid().CellAt(p)->Param(t).value_or(-1) : -1; }
};

// The obstacle holds the Empty kind without the test setting it, and Empty reads as zero texture
// coordinates on the main grid. The fog grid takes no notice of it and covers the obstacle as
// well.
TEST_F(OverlayTest, ObstaclesAreEmptyAndTheFogCoversAll) {
    EXPECT_TRUE(grid().CheckPointInSelection(T::Empty, P(3, 2)));
    EXPECT_EQ(Shown(main(), P(3, 2), 1), glm::vec2(0.f));
    EXPECT_EQ(Shown(main(), P(4, 2), 1), Tile(T::Normal));
    EXPECT_EQ(Shown(fog(), P(3, 2), 1), Tile(T::Fog));
    EXPECT_EQ(main().GetGameObject()->Layer(), engine::Layers::NameToLayer("Grid"));
    EXPECT_EQ(fog().GetGameObject()->Layer(), engine::Layers::NameToLayer("Fog"));
    // The position given out for a cell is that of its vertex 0, the centre, on the main grid.
    EXPECT_EQ(grid().GetTerrainHexPosition(P(5, 5)), main().GetVertexPos(P(5, 5), 0));
}

// A marker with a radius puts its own kind on the centre and the radius kind on the cells around
// it, both with a count as the parameter. A removal takes one off the count, and the kind leaves
// the cell when the count reaches zero.
TEST_F(OverlayTest, SplashMarkersCountTheirCells) {
    const P c(5, 4);
    grid().SetSelection(T::L_AttackMarker, c, 2);
    EXPECT_EQ(Param(T::L_AttackMarker, c), 1);
    EXPECT_FALSE(grid().CheckPointInSelection(T::L_AttackRadius, c));
    int radiusCells = 0;
    // The two rings around the centre hold 6 + 12 = 18 cells. The centre itself adds nothing,
    // because it does not carry the radius kind.
    for (const Point& p : f.map->GetAreaPoints(c, 2, true)) radiusCells += Param(T::L_AttackRadius, p) == 1 ? 1 : 0;
    EXPECT_EQ(radiusCells, 18);
    EXPECT_EQ(Shown(main(), c, 1), Tile(T::L_AttackMarker));
    EXPECT_EQ(Shown(main(), P(5, 3), 2), Tile(T::L_AttackRadius));
    EXPECT_TRUE(grid().CheckPointInAttackSelection(c));
    // A second marker nearby: the overlapping cells count two.
    grid().SetSelection(T::L_AttackMarker, P(6, 4), 1);
    EXPECT_EQ(Param(T::L_AttackRadius, P(5, 3)), 2);
    // The removal names the same centre and radius as the setting, so it takes back just the first
    // marker's share: P(5, 3) drops from 2 to 1, and P(3, 4), which only that marker reached, from
    // 1 to nothing.
    grid().RemoveSelection(T::L_AttackMarker, c, 2);
    EXPECT_FALSE(grid().CheckPointInSelection(T::L_AttackMarker, c));
    EXPECT_EQ(Param(T::L_AttackRadius, P(5, 3)), 1);
    EXPECT_FALSE(grid().CheckPointInSelection(T::L_AttackRadius, P(3, 4)));
    EXPECT_EQ(Shown(main(), P(3, 4), 2), glm::vec2(0.f));
    EXPECT_EQ(Param(T::L_AttackRadius, c), 1);  // c lies in the second marker's radius
    // Two planned shots need two removals.
    grid().SetSelection(T::A_AttackMarker, P(1, 1), 0);
    grid().SetSelection(T::A_AttackMarker, P(1, 1), 0);
    grid().RemoveSelection(T::A_AttackMarker, P(1, 1), 0);
    EXPECT_TRUE(grid().CheckPointInAttackSelection(P(1, 1)));
    grid().RemoveSelection(T::A_AttackMarker, P(1, 1), 0);
    EXPECT_FALSE(grid().CheckPointInAttackSelection(P(1, 1)));
    // The group's set must exist before it is dereferenced below. P(1, 1) is out of it since its
    // second removal.
    ASSERT_NE(grid().GroupCells(HexGridGroupType::Attacks), nullptr);
    EXPECT_EQ(grid().GroupCells(HexGridGroupType::Attacks)->count(P(1, 1)), 0u);
    // Clearing the group drops the remaining marker together with its radius cells, and leaves an
    // empty set, not a null one.
    grid().ClearGroupSelection(HexGridGroupType::Attacks);
    EXPECT_FALSE(grid().CheckPointInSelection(T::L_AttackRadius, P(6, 3)));
    EXPECT_TRUE(grid().GroupCells(HexGridGroupType::Attacks)->empty());
}

// The parameter of a lighting zone is the number of rounds it lasts. Clearing the RoundMarkers
// group stands for the end of a round: it takes one round off and removes the kinds that have none
// left.
TEST_F(OverlayTest, RoundMarkersFadeAtRoundEnds) {
    const P c(2, 5);
    grid().SetSelection(T::LightingZone, c, 5);
    // Setting the zone again with a shorter time must not cut it short: 5 followed by 3 stays 5.
    grid().SetSelection(T::LightingZone, c, 3);
    EXPECT_EQ(Param(T::LightingZone, c), 5);
    grid().SetSelection(T::RadarMarker, P(7, 5), 0);
    grid().SetSelection(T::Crater, P(7, 6), 0);
    // RemoveSelection has no effect on a radar marker, which stays until its group is cleared.
    grid().RemoveSelection(T::RadarMarker, P(7, 5), 0);
    EXPECT_TRUE(grid().CheckPointInSelection(T::RadarMarker, P(7, 5)));
    EXPECT_EQ(Shown(fog(), P(7, 5), 2), Tile(T::RadarMarker));
    EXPECT_EQ(Shown(fog(), c, 1), glm::vec2(0.f));
    // The zone starts at 5, so it is still there after clears 1 to 4 and gone after the fifth,
    // when the fog closes over the cell. The radar marker and the crater, set with 0, are gone
    // after the first.
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        grid().ClearGroupSelection(HexGridGroupType::RoundMarkers);
        EXPECT_FALSE(grid().CheckPointInSelection(T::RadarMarker, P(7, 5)));
        EXPECT_FALSE(grid().CheckPointInSelection(T::Crater, P(7, 6)));
        EXPECT_EQ(grid().CheckPointInSelection(T::LightingZone, c), round < 5);
        EXPECT_EQ(Shown(fog(), c, 1), round < 5 ? glm::vec2(0.f) : Tile(T::Fog));
    }
    EXPECT_EQ(Shown(fog(), P(7, 5), 1), Tile(T::Fog));
    // Two tanks' sight keeps a cell uncovered until both leave.
    grid().SetSelection(T::NoFog, c, 0);
    grid().SetSelection(T::NoFog, c, 0);
    // NoFog is counted: the two settings make 2, this removal leaves 1, and the fog returns only
    // at 0.
    grid().RemoveSelection(T::NoFog, c, 0);
    EXPECT_EQ(Shown(fog(), c, 1), glm::vec2(0.f));
    grid().RemoveSelection(T::NoFog, c, 0);
    EXPECT_EQ(Shown(fog(), c, 1), Tile(T::Fog));
}

TEST_F(OverlayTest, Borders) {
    engine::testing::LogCapture log;
    // A border belongs to the rim of an area and not to a single cell, so SetSelection refuses the
    // type, logs a warning and leaves the cell unmarked.
    grid().SetSelection(T::AttackBorderline, P(4, 4), 2);
    EXPECT_TRUE(log.Contains(Level::Warning, "SelectionGrid.SetSelection pType=15 pPt={X=4,Y=4} - use SetBorderSelection"));
    EXPECT_FALSE(grid().CheckPointInSelection(T::AttackBorderline, P(4, 4)));
    grid().SetBorderSelection(T::AttackBorderline, P(4, 4), 2, 0);
    // The second attack border replaces the first: P(2, 4) on the old ring of radius 2 is bare
    // again, and the group holds only the 6 cells of the new ring of radius 1.
    grid().SetBorderSelection(T::AttackBorderline, P(6, 4), 1, 0);
    EXPECT_FALSE(grid().CheckPointInSelection(T::AttackBorderline, P(2, 4)));
    // P(5, 4) is the left neighbour of the new centre P(6, 4), so it carries the mask of the left
    // side.
    EXPECT_EQ(Param(T::AttackBorderline, P(5, 4)), HexagonMap::P_LEFT_C);
    EXPECT_EQ(grid().GroupCells(HexGridGroupType::AttackBorderline)->size(), 6u);
    // Layer 2 of a border cell shows its tile on the corners of the mask, elsewhere the centre's.
    const size_t base = static_cast<size_t>(7 * (5 + 10 * 4));
    // The vertices of P(5, 4) start at 7 * (5 + 10 * 4) = 315, with the top corner at 316 and the
    // upper right one at 317.
    const auto& uv2 = main().mesh->Uvs(2);
    EXPECT_EQ(uv2[base + 1], HexGrid::TexCoord(T::AttackBorderline, 1));  // Top is in P_LEFT_C
    EXPECT_EQ(uv2[base + 2], HexGrid::TexCoord(T::AttackBorderline, 0));  // UpperRight is not

    // The last argument picks the fill that goes with the border: with 2 the ring cells get
    // BlockBaseCapturingRed next to their border mask.
    grid().SetBorderSelection(T::BaseBorderLine, P(4, 5), 1, 2);
    EXPECT_TRUE(grid().CheckPointInSelection(T::BlockBaseCapturingRed, P(3, 5)));
    EXPECT_EQ(Param(T::BaseBorderLine, P(3, 5)), HexagonMap::P_LEFT_C);
    const CellSelection* centre = grid().CellAt(P(4, 5));
    // The centre may have no entry at all, which satisfies the rule too. What it must not carry is
    // one of the three base fills.
    EXPECT_TRUE(centre == nullptr || (!centre->Has(T::BaseRadius) && !centre->Has(T::BlockBaseCapturing) &&
                                      !centre->Has(T::BlockBaseCapturingRed)));
    // From here on the calls are ones the grid does not accept. They must show up as warnings with
    // the type's number, and the capture opened at the top of the test collects them.
    grid().SetBorderSelection(T::MoveZone, P(4, 5), 1, 0);
    EXPECT_TRUE(log.Contains(Level::Warning, "SelectionGrid.SetBorderSelection pType=3 pt={X=4,Y=5} radius=1 - unknown"));
    grid().ClearGroupSelection(HexGridGroupType::None);
    EXPECT_TRUE(log.Contains(Level::Warning, "SelectionGrid.ClearSelection - unknown type pType=0"));
    // ALH is a tile that composing makes out of single shots, not a kind that can be set on a
    // cell.
    grid().SetSelection(T::ALH_AttackMarker, P(1, 1), 0);
    EXPECT_TRUE(log.Contains(Level::Warning, "SelectionGrid.SetSelection pType=14 pPt={X=1,Y=1} - unknown behaviour"));
    grid().RemoveSelection(T::Empty, P(3, 2), 0);
    EXPECT_TRUE(log.Contains(Level::Warning, "SelectionGrid.RemoveSelection(pType=19 pPt={X=3,Y=2}) - WTF?"));
}

// Clearing a kind and clearing its group differ: the first takes that one kind out of its cells,
// the second also removes the other kinds that share the group.
TEST_F(OverlayTest, ClearingAKindEverywhere) {
    for (const Point& p : f.map->GetAreaPoints(P(4, 4), 2, UnitMoveType::Ground, ObjectType::Unit)) {
        grid().SetSelection(T::MoveZone, p, 0);
    }
    // The own marker shares the MoveZone group with the zone, so P(4, 4) is still listed there
    // after the zone has been cleared.
    grid().SetSelection(T::SelfSelection, P(4, 4), 0);
    grid().SetSelection(T::BaseRadius, P(8, 7), 0);
    grid().ClearSelection(T::MoveZone);
    EXPECT_EQ(grid().GroupCells(HexGridGroupType::MoveZone)->size(), 1u);  // the own cell stays
    EXPECT_EQ(Shown(main(), P(4, 3), 1), Tile(T::Normal));
    grid().ClearSelection(T::BaseRadius);  // group None: every cell with an entry
    EXPECT_FALSE(grid().CheckPointInSelection(T::BaseRadius, P(8, 7)));
    // Now the own marker goes as well, and its cell shows Normal again.
    grid().ClearGroupSelection(HexGridGroupType::MoveZone);
    EXPECT_EQ(Shown(main(), P(4, 4), 1), Tile(T::Normal));
}

}  // namespace
