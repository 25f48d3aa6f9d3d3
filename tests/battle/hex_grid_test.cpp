/*
 * Checks the hex overlay grid of a 15 x 15 battle map through the mesh it writes: vertex and index
 * layout, atlas coordinates, and what painting a cell does to its two UV layers. The fixture
 * builds a map with terrain and overlay, and the tests paint through the main grid, then read the
 * UVs back from the mesh. Cell (x, y) owns the seven vertices from 7 * (x + 15 * y), the centre
 * first and then six corners, and nearly every expected number follows from that. GoogleTest
 * builds a new fixture for each test, so paint from one never reaches another.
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

class HexGridTest : public ::testing::Test {
protected:
    // Rows are indexed [y][x], so the hill is cell (6, 4). This runs while the member f is being
    // initialised, so it must not touch f.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows = OpenMap(15, 15);
        rows[4][6] = '^';
        rows[14][14] = ' ';  // a cell without a tile
        return rows;
    }
    BattleFixture f{Rows(), {.terrain = true, .overlay = true}};
    HexGrid& grid() { return *f.overlay->Grid(SelectionGridType::Main); }
    const engine::scene3d::Mesh& mesh() { return *grid().mesh; }
    // Returns a copy, so a result taken before a repaint keeps the old values. The cell must lie
    // on the map, since the offset is not checked.
    std::vector<glm::vec2> CellUvs(Point p, int layer) {
        const auto& uv = mesh().Uvs(layer);
        auto first = uv.begin() + 7 * (p.X + 15 * p.Y);
        return {first, first + 7};
    }
};

TEST_F(HexGridTest, MeshLayout) {
    // 225 cells of 7 vertices give 1575, and 225 of 18 indices give 4050. Cell (14, 14) is counted
    // too: a cell without a tile keeps its place, or the offsets of later cells would shift.
    ASSERT_EQ(mesh().VertexCount(), 1575u);
    ASSERT_EQ(mesh().Indices().size(), 4050u);
    EXPECT_EQ(mesh().Uvs(1).size(), 1575u);
    EXPECT_EQ(mesh().Uvs(2).size(), 1575u);
    // Cell (3, 2): vertices from 7 * 33; its triangles run (k, k + 1, centre) with the last closing the ring.
    const int base = 7 * (3 + 15 * 2);
    const auto& idx = mesh().Indices();
    // Cell (3, 2) is number 33, so its indices start at 594 and its first triangle is 232, 233,
    // 231.
    const size_t t = static_cast<size_t>(18 * (3 + 15 * 2));
    EXPECT_EQ((std::vector<int>(idx.begin() + static_cast<long>(t), idx.begin() + static_cast<long>(t) + 18)),
              (std::vector<int>{base + 1, base + 2, base, base + 2, base + 3, base, base + 3, base + 4, base,
                                base + 4, base + 5, base, base + 5, base + 6, base, base + 6, base + 1, base}));
    // The centre follows the map, the corners lie one edge away, the top towards row 0.
    const glm::vec3 centre = f.map->GetPositionByCellIndex(P(3, 2));
    EXPECT_NEAR(grid().GetVertexPos(P(3, 2), 0).x, centre.x, 1e-5f);
    EXPECT_NEAR(grid().GetVertexPos(P(3, 2), 0).z, centre.z, 1e-5f);
    EXPECT_NEAR(grid().GetVertexPos(P(3, 2), 1).z, centre.z + 1.f, 1e-5f);
    EXPECT_NEAR(grid().GetVertexPos(P(3, 2), 0).y, 0.02f, 1e-5f);  // flat terrain plus the template's offset
    EXPECT_NE(grid().GetVertexPos(14, 14, 0), glm::vec3(0.f));
    EXPECT_EQ(grid().GetVertexPos(0, 15, 0), glm::vec3(0.f));
    EXPECT_EQ(grid().GetVertexPos(Point::Unspecified, 0), glm::vec3(0.f));
    // Obstacle cells start blank, free cells show Normal.
    EXPECT_EQ(CellUvs(P(6, 4), 1), std::vector<glm::vec2>(7, glm::vec2(0.f)));
    EXPECT_EQ(CellUvs(P(5, 4), 1)[3], HexGrid::TexCoord(T::Normal, 3));
}

TEST_F(HexGridTest, TexCoordsOfTheAtlas) {
    // Vertex k of kind t: (tile column + p.x, 1 - p.y - tile row) with p inside one tile.
    EXPECT_EQ(HexGrid::TexCoord(T::Normal, 0), glm::vec2(0.1f, 0.9f));
    // A tile is 0.2 wide and high: x = 4 * 0.2 + 0.1 = 0.9, and y = 1 - 0 - 3 * 0.2 = 0.4.
    EXPECT_NEAR(HexGrid::TexCoord(T::Fog, 1).x, 0.9f, 1e-6f);   // tile (4, 3), top corner
    EXPECT_NEAR(HexGrid::TexCoord(T::Fog, 1).y, 0.4f, 1e-6f);
    EXPECT_NEAR(HexGrid::TexCoord(T::BlockBaseCapturingRed, 4).y, 0.f, 1e-6f);  // bottom row, bottom corner
    EXPECT_EQ(HexGrid::TexCoord(T::Empty, 5), glm::vec2(0.f));
}

TEST_F(HexGridTest, PaintingWholeAndPartial) {
    const P c(4, 6);
    grid().SetHexUVs(c, T::MoveZone, 1);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(CellUvs(c, 1)[static_cast<size_t>(k)], HexGrid::TexCoord(T::MoveZone, k));
    grid().SetHexUVs(c, T::Empty, 1);
    grid().SetHexUVs(c, T::Empty, 7);  // any layer but 1 is layer 2
    EXPECT_EQ(CellUvs(c, 1), std::vector<glm::vec2>(7, glm::vec2(0.f)));
    EXPECT_EQ(CellUvs(c, 2), std::vector<glm::vec2>(7, glm::vec2(0.f)));

    grid().SetHexUVs(c, T::BaseBorderLine, 2);
    std::vector<glm::vec2> whole = CellUvs(c, 2);
    // 63 has all six corner bits set, so the partial paint must equal the whole one.
    grid().SetHexPartUVs(c, T::BaseBorderLine, 2, 63);
    EXPECT_EQ(CellUvs(c, 2), whole);
    // With no corner bit set, all seven vertices take the centre's coordinate.
    grid().SetHexPartUVs(c, T::BaseBorderLine, 2, 0);
    EXPECT_EQ(CellUvs(c, 2), std::vector<glm::vec2>(7, HexGrid::TexCoord(T::BaseBorderLine, 0)));
    grid().SetHexPartUVs(c, T::BaseBorderLine, 2, HexagonMap::P_U_RIGHT_S);  // corners 0, 1, 2
    std::vector<glm::vec2> part = CellUvs(c, 2);
    // Corner c is vertex c + 1, so the mask for corners 0 to 2 reaches vertices 1 to 3 and the
    // rest fall back to the centre.
    for (int k = 1; k < 7; ++k) {
        EXPECT_EQ(part[static_cast<size_t>(k)], HexGrid::TexCoord(T::BaseBorderLine, k <= 3 ? k : 0)) << k;
    }
}

TEST_F(HexGridTest, OnePaintRecordsOneCell) {
    // Must be read before the paint, as the dirty ranges are asked for relative to it.
    uint64_t before = mesh().Version();
    grid().SetHexUVs(P(9, 10), T::SelfSelection, 2);
    std::vector<engine::scene3d::Mesh::DirtyRange> ranges;
    ASSERT_TRUE(mesh().ChangesSince(before, ranges));
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].first, 7u * (9 + 15 * 10));
    EXPECT_EQ(ranges[0].count, 7u);
    EXPECT_EQ(ranges[0].attributes, static_cast<uint32_t>(engine::scene3d::Mesh::kUv2));
}

TEST_F(HexGridTest, CellsOffTheMapOrWithoutATileAreRefused) {
    engine::testing::LogCapture log;
    const std::vector<glm::vec2> uv1 = mesh().Uvs(1), uv2 = mesh().Uvs(2);
    const uint64_t version = mesh().Version();
    // X and Y need separate checks: (15, 0) would otherwise land on cell (0, 1), and (-1, 3) on
    // (14, 2).
    for (Point bad : {P(15, 0), P(0, 15), P(-1, 3), P(3, -1), P(14, 14), P(INT32_MAX, 0)}) {
        grid().SetHexUVs(bad, T::SelfSelection, 1);
        grid().SetHexPartUVs(bad, T::AttackBorderline, 2, 63);
    }
    grid().SetHexUVs(Point::Unspecified, T::SelfSelection, 1);  // nothing, silently
    EXPECT_EQ(mesh().Version(), version);
    EXPECT_EQ(mesh().Uvs(1), uv1);
    EXPECT_EQ(mesh().Uvs(2), uv2);
    // Six cells times two calls; the unspecified point adds none.
    EXPECT_EQ(log.Count(Level::Warning), 12u);
    EXPECT_TRUE(log.Contains(Level::Warning, "HexGrid.SetHexUVs: cell {X=15,Y=0} is outside the grid (15 x 15)"));
    EXPECT_TRUE(log.Contains(Level::Warning, "HexGrid.SetHexPartUVs: cell {X=14,Y=14} has no tile"));
}

}  // namespace
