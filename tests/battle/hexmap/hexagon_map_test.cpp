/*
 * Checks the geometry and grid arithmetic of HexagonMap directly, without a scene. Cells are
 * addressed by column i and row j, y grows downwards, and odd rows sit half a cell to the right,
 * so many cases come in an even-row and an odd-row form. Most tests put inputs and expected
 * answers in a table and run the same query over it. Building a map also overwrites the static
 * measures of HexagonCell, so whatever reads those statics depends on which map was built last,
 * while each map keeps its own measures in Shape(). Queries off the map are expected to answer
 * with nullptr, Point::Unspecified, an empty list or another neutral value.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/hexmap/HexagonCell.h"
#include "battle/hexmap/HexagonMap.h"
#include "core/Point.h"
#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"

namespace {

using P = Point;
using Cells = std::vector<Point>;

// Joins the cells into one string, so a comparison checks content and order together and a failure
// prints both lists in full. An empty list gives an empty string.
std::string Text(const Cells& cells) {
    std::string text;
    for (const Point& p : cells) text += p.ToString();
    return text;
}

// The field most tests share. Calling it resets the static HexagonCell measures to this side,
// 0.165 unless the caller passes another.
HexagonMap Map15(float side = 0.165f) { return HexagonMap(15, 15, HexagonOrientation::Pointy, side); }

TEST(HexagonMap, CellAndMapGeometryOfTheStandardField) {
    const HexagonMap map = Map15();
    struct Case {
        const char* name;
        float actual, expected;
    };
    const HexagonCell& c00 = map.GetCell(0, 0);
    const HexagonCell& c01 = map.GetCell(0, 1);
    // The values follow from the side s = 0.165: H = s / 2 = 0.0825, R = s * sqrt(3) / 2 =
    // 0.142894, Part = s + H = 0.2475, which is the distance between rows. The map is 15 widths
    // plus one R wide, for the shifted odd rows: 15 * 0.285788 + 0.142894 = 4.4297. Its height is
    // 15 * 0.2475 + 0.0825 = 3.795. The last two rows compare two ways of getting the same centre,
    // not a fixed number.
    const std::vector<Case> cases = {
        {"Side", HexagonCell::Side(), 0.165f},
        {"H", HexagonCell::H(), 0.0825f},
        {"R", HexagonCell::R(), 0.142894f},
        {"Part", HexagonCell::Part(), 0.2475f},
        {"Width", HexagonCell::Width(), 0.285788f},
        {"Height", HexagonCell::Height(), 0.33f},
        {"MapWidth", map.MapWidth(), 4.42972f},
        {"MapHeight", map.MapHeight(), 3.795f},
        {"centre (0,0) x", c00.Center.x, 0.142894f},
        {"centre (0,0) y", c00.Center.y, 0.165f},
        {"centre (0,1) x", c01.Center.x, 0.285788f},
        {"centre (0,1) y", c01.Center.y, 0.4125f},
        {"(0,1) left", c01.Left, 0.142894f},
        {"(0,1) top", c01.Top, 0.2475f},
        {"(0,0) Top corner x", c00.Corner(PointyVertex::Top).x, 0.142894f},
        {"(0,0) UpperRight y", c00.Corner(PointyVertex::UpperRight).y, 0.0825f},
        {"(0,0) BottomRight x", c00.Corner(PointyVertex::BottomRight).x, 0.285788f},
        {"(0,0) BottomRight y", c00.Corner(PointyVertex::BottomRight).y, 0.2475f},
        {"(0,0) Bottom y", c00.Corner(PointyVertex::Bottom).y, 0.33f},
        {"(0,0) BottomLeft x", c00.Corner(PointyVertex::BottomLeft).x, 0.0f},
        {"(0,0) TopLeft y", c00.Corner(PointyVertex::TopLeft).y, 0.0825f},
        {"closed-form centre (14,13) x", map.GetCellCenter(14, 13).x, map.GetCell(14, 13).Center.x},
        {"closed-form centre (14,13) y", map.GetCellCenter(14, 13).y, map.GetCell(14, 13).Center.y},
    };
    // A tolerance is needed because the expected values are rounded to about six digits and R
    // comes from an irrational factor.
    for (const Case& c : cases) EXPECT_NEAR(c.actual, c.expected, 2e-6f) << c.name;
    // Guards against swapped indices: with unequal column and row, a transposed lookup would
    // return (3,7).
    EXPECT_EQ(map.GetCell(7, 3).Index(), P(7, 3));
    EXPECT_EQ(map.GetCellType(7, 3), HexObstacleType::None);
}

TEST(HexagonMap, ANewMapReplacesTheSharedShapeButNotTheCellsOfAnEarlierOne) {
    const HexagonMap small = Map15(0.165f);
    const HexagonMap large(4, 4, HexagonOrientation::Pointy, 4.0f);
    // The statics now describe the map built last; the checks on the smaller map below must not
    // depend on them.
    EXPECT_FLOAT_EQ(HexagonCell::Side(), 4.0f);
    EXPECT_FLOAT_EQ(small.Shape().side, 0.165f);
    EXPECT_NEAR(small.GetCell(0, 0).Center.x, 0.142894f, 1e-6f);
    // The point tells the two shapes apart. With side 0.165 it lies in (0,0), but with side 4 it
    // would fall above the upper-left edge of that cell and find nothing, so the lookup has to use
    // the map's own measures.
    EXPECT_EQ(small.FindCellByPosition(0.2f, 0.2f)->Index(), P(0, 0));
}

TEST(HexagonMap, UnusableDimensionsGiveAMapWithoutCells) {
    engine::log::SetEchoToStderr(false);
    struct Case {
        int32_t i, j;
        float side;
    };
    // Negative counts, and sides that are zero, negative or NaN. NaN needs its own case because
    // each ordered comparison with it is false, so a plain test for side <= 0 lets it through. In
    // the last case the counts are valid one by one, but their product, 10,000,000,000 cells, does
    // not fit in 32 bits.
    const std::vector<Case> cases = {
        {-1, 5, 1.0f}, {5, -1, 1.0f}, {5, 5, 0.0f}, {5, 5, -1.0f},
        {5, 5, std::numeric_limits<float>::quiet_NaN()}, {100000, 100000, 1.0f},
    };
    for (const Case& c : cases) {
        // Must exist before the map, because the message is logged while the constructor runs. A
        // fresh capture per case keeps an earlier message from satisfying a later check.
        engine::testing::LogCapture log;
        const HexagonMap map(c.i, c.j, HexagonOrientation::Pointy, c.side);
        EXPECT_EQ(map.ICount(), 0);
        EXPECT_EQ(map.JCount(), 0);
        EXPECT_EQ(map.FindCellByPosition(0.5f, 0.5f), nullptr);
        EXPECT_EQ(map.GetCellIndexByPosition(0.5f, 0.5f), Point::Unspecified);
        EXPECT_TRUE(map.FindCellNeighbors(0, 0, false).empty());
        EXPECT_TRUE(log.Contains("HexagonMap")) << c.i << " x " << c.j << " side " << c.side;
    }
}

TEST(HexagonMap, NeighboursInDirectionOrderAtEdgesAndInBothRowKinds) {
    const HexagonMap map = Map15();
    struct Case {
        P cell;
        bool withSelf;
        Cells expected;
    };
    // Missing neighbours are skipped without leaving a gap, so a position in the list is a
    // direction only for inner cells. The parity shows in (5,4) and (5,5): the even row's
    // diagonals use columns 4 and 5, the odd row's use 5 and 6. With withSelf the cell itself
    // comes first, even when it is off the map, but Unspecified gives nothing at all. The
    // INT32_MAX case would overflow if 1 were simply added to its indices.
    const std::vector<Case> cases = {
        {P(0, 0), false, {P(0, 1), P(1, 0)}},
        {P(0, 0), true, {P(0, 0), P(0, 1), P(1, 0)}},
        {P(0, 1), false, {P(0, 2), P(1, 2), P(1, 1), P(1, 0), P(0, 0)}},
        // inner cells: Left, DownLeft, DownRight, Right, UpRight, UpLeft
        {P(5, 4), false, {P(4, 4), P(4, 5), P(5, 5), P(6, 4), P(5, 3), P(4, 3)}},
        {P(5, 5), false, {P(4, 5), P(5, 6), P(6, 6), P(6, 5), P(6, 4), P(5, 4)}},
        {P(14, 14), false, {P(13, 14), P(14, 13), P(13, 13)}},
        {P(14, 13), false, {P(13, 13), P(14, 14), P(14, 12)}},
        {P(7, 0), false, {P(6, 0), P(6, 1), P(7, 1), P(8, 0)}},
        // a cell off the map still has its neighbours on the map
        {P(-1, 0), true, {P(-1, 0), P(0, 0)}},
        {Point::Unspecified, true, {}},
        {P(INT32_MAX, INT32_MAX), false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(map.FindCellNeighbors(c.cell.X, c.cell.Y, c.withSelf)), Text(c.expected))
            << c.cell.ToString() << (c.withSelf ? " with self" : "");
}

TEST(HexagonMap, NeighbourByDirectionIsSymmetricAndOneStepAway) {
    const HexagonMap map = Map15();
    for (int32_t i = 0; i < 15; ++i)
        for (int32_t j = 0; j < 15; ++j)
            for (int32_t k = 0; k < 6; ++k) {
                const HexagonCell* n = map.GetNeighbor(i, j, k);
                // Border cells lack some neighbours, and that is no failure here.
                if (n == nullptr) continue;
                SCOPED_TRACE(P(i, j).ToString() + " direction " + std::to_string(k));
                EXPECT_EQ(HexagonMap::HexMapDistance(i, j, n->I, n->J), 1);
                // Directions run round the cell in steps of 60 degrees, so the opposite one is
                // three further on: Left is 0 and Right is 3, DownLeft is 1 and UpRight is 4.
                const HexagonCell* back = map.GetNeighbor(n->I, n->J, (k + 3) % 6);
                // An ASSERT, because the next line dereferences the pointer.
                ASSERT_NE(back, nullptr);
                EXPECT_EQ(back->Index(), P(i, j));
            }
    EXPECT_EQ(map.GetNeighbor(5, 5, -1), nullptr);
    EXPECT_EQ(map.GetNeighbor(5, 5, 6), nullptr);
    EXPECT_EQ(map.GetNeighbor(0, 0, PointyDirection::Left), nullptr);
    EXPECT_EQ(map.GetNeighbor(INT32_MIN, INT32_MIN, PointyDirection::Left), nullptr);
    // UpLeft keeps the column when it starts from an odd row and lowers it by one from an even
    // row, as the next line shows.
    EXPECT_EQ(map.GetNeighbor(5, 5, PointyDirection::UpLeft)->Index(), P(5, 4));
    EXPECT_EQ(map.GetNeighbor(5, 4, PointyDirection::UpLeft)->Index(), P(4, 3));
}

TEST(HexagonMap, StepDistances) {
    struct Case {
        P a, b;
        int32_t expected;
    };
    // Each row step also moves half a column sideways for free. From (0,0) to (14,14) the 14 row
    // steps cover 7 columns and 7 remain, giving 21. From (3,7) to (10,2) the odd row starts at
    // 3.5, so 6.5 columns are needed; 5 row steps cover 2.5 and 4 remain, giving 9. In the last
    // case the difference of the columns does not fit in 32 bits, and the answer is the largest
    // value, not a wrapped one.
    const std::vector<Case> cases = {
        {P(0, 0), P(0, 0), 0},
        {P(0, 0), P(0, 1), 1},
        {P(0, 0), P(0, 2), 2},
        {P(0, 0), P(1, 1), 2},
        {P(0, 0), P(2, 0), 2},
        {P(0, 1), P(1, 0), 1},
        {P(0, 1), P(1, 2), 1},
        {P(0, 0), P(14, 14), 21},
        {P(14, 0), P(0, 14), 21},
        {P(0, 14), P(0, 0), 14},
        {P(3, 7), P(10, 2), 9},
        // no cell is at any distance, not even from itself
        {Point::Unspecified, P(0, 0), INT32_MAX},
        {P(0, 0), Point::Unspecified, INT32_MAX},
        {Point::Unspecified, Point::Unspecified, INT32_MAX},
        {P(INT32_MAX, 0), P(INT32_MIN + 1, 0), INT32_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexagonMap::HexMapDistance(c.a, c.b), c.expected) << c.a.ToString() << " " << c.b.ToString();
        EXPECT_EQ(HexagonMap::HexMapDistance(c.b, c.a), c.expected) << c.b.ToString() << " " << c.a.ToString();
    }
}

TEST(HexagonMap, CellsAtDistanceNFormARingOfSixNCells) {
    const P centre(7, 7);
    // 7 is the largest radius whose ring still fits round (7,7) on a 15 x 15 map; a larger one
    // would be cut by the edge and the count would fall short.
    for (int32_t n = 1; n <= 7; ++n) {
        int ring = 0;
        for (int32_t i = 0; i < 15; ++i)
            for (int32_t j = 0; j < 15; ++j) ring += HexagonMap::HexMapDistance(centre, P(i, j)) == n;
        EXPECT_EQ(ring, 6 * n) << "radius " << n;
    }
}

TEST(HexagonMap, Directions) {
    const HexagonMap map = Map15();
    // Small enough that the same pairs of cells lie off this map but on the large one, which
    // switches the rule used for the direction.
    const HexagonMap tiny(6, 6, HexagonOrientation::Pointy, 0.165f);
    using D = PointyDirection;
    struct Case {
        const HexagonMap* map;
        P from, to;
        D expected;
    };
    // A cell compared with itself gives Right. When both cells are on the map, a target straight
    // above or below counts as lying to the right. Off the map, these cases go sideways when the
    // column difference exceeds the row difference: (20,0) to (17,2) is 3 against 2, so Left,
    // while (18,2) is 2 against 2, so DownLeft. With equal columns the parity of the starting row
    // decides: (20,0) to (20,2) gives DownRight, (20,1) to (20,3) gives DownLeft.
    const std::vector<Case> cases = {
        {&map, P(4, 4), P(4, 4), D::Right},
        {&map, P(4, 4), P(1, 4), D::Left},
        {&map, P(4, 4), P(12, 4), D::Right},
        {&map, P(2, 2), P(2, 4), D::DownRight},
        {&map, P(2, 4), P(2, 2), D::UpRight},
        // far cells by their centres
        {&map, P(5, 4), P(2, 5), D::Left},
        {&map, P(5, 4), P(4, 7), D::DownLeft},
        {&map, P(5, 4), P(9, 5), D::Right},
        {&map, P(5, 4), P(6, 8), D::DownRight},
        {&map, P(5, 4), P(1, 3), D::Left},
        {&map, P(5, 4), P(4, 0), D::UpLeft},
        {&map, P(5, 4), P(9, 3), D::Right},
        {&map, P(5, 4), P(6, 1), D::UpRight},
        // the same pair: on the map by the centres, off the map by the indices
        {&map, P(5, 5), P(5, 7), D::DownRight},
        {&tiny, P(5, 5), P(5, 7), D::DownLeft},
        // off the map, by the indices
        {&tiny, P(-3, 2), P(0, 0), D::Right},
        {&tiny, P(-3, 2), P(0, -1), D::UpRight},
        {&tiny, P(-3, 2), P(-5, 1), D::Left},
        {&tiny, P(-3, 2), P(-4, 0), D::UpLeft},
        {&tiny, P(-1, 3), P(-1, 0), D::UpLeft},
        {&tiny, P(-1, 2), P(-1, 0), D::UpRight},
        {&tiny, P(20, 0), P(18, 2), D::DownLeft},
        {&tiny, P(20, 0), P(17, 2), D::Left},
        {&tiny, P(20, 1), P(20, 3), D::DownLeft},
        {&tiny, P(20, 0), P(20, 2), D::DownRight},
        {&tiny, P(20, 0), P(23, 2), D::Right},
        {&tiny, P(20, 0), P(22, 2), D::DownRight},
        // the unspecified cell is far up and left of everything; nothing overflows
        {&map, P(3, 3), Point::Unspecified, D::UpLeft},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.map->GetPointyDirection2(c.from, c.to), c.expected) << c.from.ToString() << " -> " << c.to.ToString();

    // Towards each neighbour the direction is the neighbour's own.
    for (const P cell : {P(5, 4), P(5, 5)})
        for (int32_t k = 0; k < 6; ++k)
            EXPECT_EQ(map.GetPointyDirection2(cell, map.GetNeighbor(cell.X, cell.Y, k)->Index()), static_cast<D>(k))
                << cell.ToString() << " direction " << k;
}

TEST(HexagonMap, PointToCell) {
    // With side 1 the row pitch and half edges are exact, so the edge rules can be hit exactly.
    const HexagonMap map(4, 3, HexagonOrientation::Pointy, 1.0f);
    // Half a cell's width, about 0.866. Column positions are written as multiples of it: the
    // centre of (3,1) is 3 * 2r + r + r = 8r, the last r being the odd row's shift.
    const float r = map.Shape().r;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float x, y;
        P expected;  // Unspecified: no cell
    };
    // Rows are 1.5 apart, and a point exactly on an upper edge or top corner belongs to the row
    // above. The notch points lie outside the hexagons but still get a cell: (0.01 - r) / 2r is
    // about -0.49, which truncates to column 0. The map is 9r wide while even rows end at 8r, so
    // the last strip finds a cell only in the odd row. The height is 3 * 1.5 + 0.5 = 5, and that
    // bottom corner still counts as row 2.
    const std::vector<Case> cases = {
        {"centre of (0,0)", r, 1.0f, P(0, 0)},
        {"centre of (3,1)", 8 * r, 2.5f, P(3, 1)},
        {"notch left of odd row, lower half", 0.01f, 2.9f, P(0, 1)},
        {"notch left of odd row, upper half", 0.01f, 1.6f, P(0, 0)},
        {"top corner of (0,2): right-hand cell above", r, 3.0f, P(0, 1)},
        {"just below the top corner of (0,2)", r, 3.001f, P(0, 2)},
        {"top corner of (0,1) in an odd row", 2 * r, 1.5f, P(1, 0)},
        {"corner shared by (0,1), (0,2), (1,2)", 2 * r, 3.5f, P(0, 1)},
        {"on the upper-left edge of (0,2): the row above, off the map", r / 2, 3.25f, Point::Unspecified},
        {"just inside that edge", r / 2, 3.26f, P(0, 2)},
        {"right of the last cell of an even row", map.MapWidth() - 0.01f, 0.5f, Point::Unspecified},
        {"last cell of an odd row at the right edge", map.MapWidth() - 0.01f, 2.5f, P(3, 1)},
        {"bottom corner of the last row", r, map.MapHeight(), P(0, 2)},
        {"just above the bottom corner of the last row", r, map.MapHeight() - 0.01f, P(0, 2)},
        {"left of the map", -0.001f, 1.0f, Point::Unspecified},
        {"above the map", 1.0f, -0.001f, Point::Unspecified},
        {"right of the map", map.MapWidth() + 0.001f, 2.5f, Point::Unspecified},
        {"below the map", 1.0f, map.MapHeight() + 0.001f, Point::Unspecified},
        {"not a number", nan, 1.0f, Point::Unspecified},
    };
    for (const Case& c : cases) {
        const HexagonCell* cell = map.FindCellByPosition(c.x, c.y);
        EXPECT_EQ(cell != nullptr ? cell->Index() : Point::Unspecified, c.expected) << c.what;
    }
}

TEST(HexagonMap, EveryPointNearACentreOrInsideACornerFindsItsCell) {
    const HexagonMap map = Map15();
    for (int32_t i = 0; i < 15; ++i)
        for (int32_t j = 0; j < 15; ++j) {
            const HexagonCell& cell = map.GetCell(i, j);
            std::vector<glm::vec2> probes = {cell.Center};
            // Moves each corner 2% of the way to the centre. On the corner itself up to three
            // cells meet and the edge rules decide, so only a point slightly inside has one
            // certain owner.
            for (const glm::vec2& corner : cell.Points) probes.push_back(corner + 0.02f * (cell.Center - corner));
            for (const glm::vec2& probe : probes) {
                const HexagonCell* found = map.FindCellByPosition(probe.x, probe.y);
                ASSERT_NE(found, nullptr) << P(i, j).ToString();
                EXPECT_EQ(found->Index(), P(i, j)) << probe.x << ", " << probe.y;
                EXPECT_EQ(map.GetCellIndexByPosition(probe.x, probe.y), P(i, j));
            }
        }
}

TEST(HexagonMap, RawIndexOffTheMap) {
    const HexagonMap map(4, 3, HexagonOrientation::Pointy, 1.0f);
    struct Case {
        float x, y;
        P expected;
    };
    // Unlike FindCellByPosition, this returns indices outside the map too. For x = -1 in odd row 1
    // the column is (-1 - 0.866) / 1.732 = -1.08, truncated to -1 where rounding down would give
    // -2; for x = 100 it is 57.7, so 57. Values beyond the integer range must be caught before the
    // conversion, since casting such a float to an integer is undefined in C++.
    const std::vector<Case> cases = {
        {-1.0f, 2.5f, P(-1, 1)},  // truncation towards zero, as on the map
        {100.0f, 1.0f, P(57, 0)},
        {1e20f, 1.0f, Point::Unspecified},
        {1.0f, -1e20f, Point::Unspecified},
        {std::numeric_limits<float>::infinity(), 1.0f, Point::Unspecified},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, Point::Unspecified},
    };
    for (const Case& c : cases) EXPECT_EQ(map.GetCellIndexByPosition(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST(HexagonMap, WorldPositions) {
    const HexagonMap map = Map15();
    const glm::vec3 origin(10.0f, 2.0f, 20.0f);
    const glm::vec3 c00 = map.GetWorldPosition(origin, P(0, 0));
    EXPECT_NEAR(c00.x, 10.142894f, 1e-5f);
    EXPECT_FLOAT_EQ(c00.y, 2.0f);
    // Map y runs towards negative world z: 20 - 0.165 = 19.835. World x is added, and the height
    // is taken from the origin.
    EXPECT_NEAR(c00.z, 19.835f, 1e-5f);
    for (const P outside : {Point::Unspecified, P(15, 0), P(0, -1)})
        EXPECT_EQ(map.GetWorldPosition(origin, outside), HexagonMap::kOutsidePosition) << outside.ToString();

    for (int32_t i = 0; i < 15; ++i)
        for (int32_t j = 0; j < 15; ++j) {
            glm::vec3 world = map.GetWorldPosition(origin, P(i, j));
            world.y = -55.0f;  // the height plays no part
            EXPECT_EQ(map.GetCellByWorldPosition(origin, world), P(i, j));
        }
    // Here x is 0.1 left of the origin. In the next check z is 0.1 beyond it, which is map y =
    // -0.1, above the first row.
    EXPECT_EQ(map.GetCellByWorldPosition(origin, glm::vec3(9.9f, 2.0f, 19.0f)), Point::Unspecified);
    EXPECT_EQ(map.GetCellByWorldPosition(origin, glm::vec3(10.1f, 2.0f, 20.1f)), Point::Unspecified);
}

TEST(HexagonMap, LineWalks) {
    const HexagonMap map = Map15();
    struct Case {
        P a, b;
        Cells expected;
    };
    // Both ends are listed, and a walk to the same cell lists it once. The pair (2,2) and (3,4)
    // shows that the way back visits the same cells in reverse. A target off the map ends the list
    // at the border, but an Unspecified end gives an empty list.
    const std::vector<Case> cases = {
        {P(0, 0), P(0, 0), {P(0, 0)}},
        {P(0, 0), P(0, 2), {P(0, 0), P(0, 1), P(0, 2)}},  // passes (-1,1), which is not listed
        {P(1, 3), P(5, 3), {P(1, 3), P(2, 3), P(3, 3), P(4, 3), P(5, 3)}},
        {P(5, 3), P(2, 3), {P(5, 3), P(4, 3), P(3, 3), P(2, 3)}},
        {P(2, 2), P(3, 4), {P(2, 2), P(2, 3), P(3, 4)}},
        {P(3, 4), P(2, 2), {P(3, 4), P(2, 3), P(2, 2)}},
        {P(2, 2), P(-3, 2), {P(2, 2), P(1, 2), P(0, 2)}},
        {P(4, 4), Point::Unspecified, {}},
        {Point::Unspecified, P(4, 4), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(map.GetCellsLine(c.a.X, c.a.Y, c.b.X, c.b.Y)), Text(c.expected))
            << c.a.ToString() << " -> " << c.b.ToString();

    // A far end: the walk leaves the map and keeps going, listing only cells of the map.
    const Cells far = map.GetCellsLine(7, 7, 100000, 9);
    EXPECT_EQ(far.front(), P(7, 7));
    for (const Point& p : far) EXPECT_TRUE(map.IsInside(p)) << p.ToString();
    // The target is two rows lower but almost 100000 columns away, so inside the map the line
    // stays on row 7 and lists columns 7 to 14.
    EXPECT_EQ(far.size(), 8u);
}

TEST(HexagonMap, EveryLineWalkStepsBetweenNeighboursAndEndsOnItsTarget) {
    // A margin keeps every walk on the map, so that no cell of it is left out of the list.
    const HexagonMap map(24, 24, HexagonOrientation::Pointy, 1.0f);
    // Covers each ordered pair of the 16 x 16 inner cells, 65536 walks. The checks are ASSERTs so
    // that the first bad walk ends the test instead of flooding the output.
    for (int32_t i0 = 4; i0 < 20; ++i0)
        for (int32_t j0 = 4; j0 < 20; ++j0)
            for (int32_t i1 = 4; i1 < 20; ++i1)
                for (int32_t j1 = 4; j1 < 20; ++j1) {
                    const Cells line = map.GetCellsLine(i0, j0, i1, j1);
                    ASSERT_FALSE(line.empty());
                    ASSERT_EQ(line.front(), P(i0, j0));
                    ASSERT_EQ(line.back(), P(i1, j1)) << P(i0, j0).ToString() << " -> " << P(i1, j1).ToString();
                    // Starts at 1 because each cell is compared with the one before it; a walk of
                    // one cell has nothing to compare.
                    for (size_t k = 1; k < line.size(); ++k)
                        ASSERT_EQ(HexagonMap::HexMapDistance(line[k - 1], line[k]), 1)
                            << P(i0, j0).ToString() << " -> " << P(i1, j1).ToString() << ": " << Text(line);
                }
}

TEST(HexagonMap, ObstacleGrid) {
    HexagonMap map = Map15();
    map.SetCellType(3, 4, HexObstacleType::Hole);
    map.SetCellType(4, 4, HexObstacleType::Hill);
    map.SetCellType(5, 4, HexObstacleType::UnitGround);
    map.SetCellType(-1, 4, HexObstacleType::Hole);  // ignored
    EXPECT_TRUE(map.HasStaticObstacle(3, 4));
    EXPECT_TRUE(map.HasStaticObstacle(4, 4));
    // A unit type can be stored in the grid, but only Hole and Hill of the types set here count as
    // static obstacles.
    EXPECT_FALSE(map.HasStaticObstacle(5, 4));
    // The mirror image of (3,4), which would be set if column and row were swapped.
    EXPECT_FALSE(map.HasStaticObstacle(4, 3));
    EXPECT_EQ(map.GetCellType(-1, 4), HexObstacleType::None);
    EXPECT_EQ(map.GetCellType(INT32_MIN, INT32_MIN), HexObstacleType::None);
}

}  // namespace
