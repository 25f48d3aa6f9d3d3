#pragma once
// HexagonMap: the pure geometry of the battle field, a rectangle of iCount columns by jCount rows
// of cells with pointed tops in which every odd row is shifted right by half a cell, plus the
// per-cell obstacle grid that the map service fills.
//
// Cells are Points (X = column i, Y = row j). Everything here is closed-form arithmetic; nothing
// searches. Operations that take coordinates accept any 32-bit values, Point::Unspecified included:
// the arithmetic is done in 64 bits, so a far-off or unspecified cell is simply not on the map
// (no cell, an empty list) instead of overflowing. Off the map the rows keep alternating: row -1 is
// shifted like row 1 (parity is j & 1), so neighbour steps, centres and line walks stay consistent
// beyond the edges.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "battle/hexmap/HexagonCell.h"
#include "battle/hexmap/HexagonTypes.h"
#include "battle/hexmap/Point.h"

class HexagonMap {
public:
    // Row offsets of the six neighbour directions, indexed by PointyDirection. (The names are the
    // historical ones: DI holds the offsets applied to the row, DJ those applied to the column.)
    static constexpr int32_t NEIGHBORS_DI[6] = {0, 1, 1, 0, -1, -1};
    // Column offsets, one row of the table for cells in even rows and one for cells in odd rows.
    static constexpr int32_t NEIGHBORS_DJ[2][6] = {{-1, -1, 0, 1, 0, -1}, {-1, 0, 1, 1, 1, 0}};
    // tan 30 degrees, the slope that separates a sideways direction from a diagonal one.
    static constexpr float SQRT3DIV3 = 0.57735026f;

    // The largest map accepted; beyond it the item numbers of the path finder would not fit.
    static constexpr int64_t kMaxCells = int64_t{1} << 24;
    // World position given for a cell that is not on the map.
    static constexpr glm::vec3 kOutsidePosition{-1000.0f, -1000.0f, -1000.0f};

    // Builds every cell, sets every obstacle to None and makes side the shared cell geometry. A
    // negative count, a side that is not a positive finite number or a map larger than kMaxCells
    // is logged as an error and gives a map without cells (every lookup answers none).
    HexagonMap(int32_t iCount, int32_t jCount, HexagonOrientation orientation, float side);

    int32_t ICount() const { return iCount_; }
    int32_t JCount() const { return jCount_; }
    // Right edge of the rightmost cell of an odd row, and the bottom corner of the last row.
    float MapWidth() const { return mapWidth_; }
    float MapHeight() const { return mapHeight_; }
    // The cell shape this map was built with (the shared one may since have been replaced).
    const HexagonCell::Shape& Shape() const { return shape_; }

    bool IsInside(int64_t i, int64_t j) const { return i >= 0 && j >= 0 && i < iCount_ && j < jCount_; }
    bool IsInside(Point p) const { return IsInside(p.X, p.Y); }

    // The cell object, or nullptr when (i, j) is not on the map.
    const HexagonCell* FindCell(int64_t i, int64_t j) const { return IsInside(i, j) ? &cellAt(i, j) : nullptr; }
    // Requires a cell on the map.
    const HexagonCell& GetCell(int32_t i, int32_t j) const { return cellAt(i, j); }

    // Obstacle grid. Outside the map the type reads None and writes are ignored.
    HexObstacleType GetCellType(int64_t i, int64_t j) const {
        return IsInside(i, j) ? cellsType_[static_cast<size_t>(i * jCount_ + j)] : HexObstacleType::None;
    }
    void SetCellType(int32_t i, int32_t j, HexObstacleType type);
    bool HasStaticObstacle(int64_t i, int64_t j) const { return IsStaticObstacle(GetCellType(i, j)); }

    // Map-local point to cell: the cell that contains (x, y), or nullptr. A point on a slanted edge
    // belongs to the upper row; the top corner of a cell belongs to the right-hand cell above it.
    const HexagonCell* FindCellByPosition(float x, float y) const;
    // The same computation without the range checks: the index may lie off the map. A point whose
    // index does not fit 32 bits (or is not a number) gives Point::Unspecified.
    Point GetCellIndexByPosition(float x, float y) const;

    // The cell itself when withSelf is set (and the cell is not Point::Unspecified), then its
    // neighbours on the map in direction order Left, DownLeft, DownRight, Right, UpRight, UpLeft.
    std::vector<Point> FindCellNeighbors(int32_t i, int32_t j, bool withSelf) const;
    // The neighbour in one direction, or nullptr when it is off the map or direction is not 0 to 5.
    const HexagonCell* GetNeighbor(int32_t i, int32_t j, int32_t direction) const;
    const HexagonCell* GetNeighbor(int32_t i, int32_t j, PointyDirection direction) const {
        return GetNeighbor(i, j, static_cast<int32_t>(direction));
    }

    // Number of steps between two cells. Point::Unspecified is at INT32_MAX from everything, itself
    // included, and so is any pair too far apart to count in 32 bits.
    static int32_t HexMapDistance(int32_t i1, int32_t j1, int32_t i2, int32_t j2);
    static int32_t HexMapDistance(Point a, Point b) { return HexMapDistance(a.X, a.Y, b.X, b.Y); }

    // Direction from start towards end. Cells in one row give Left or Right (Right for start = end);
    // cells on the map compare their centres; anything else falls back on GetPointyDirection.
    PointyDirection GetPointyDirection2(Point start, Point end) const;
    // Direction from the indices alone.
    static PointyDirection GetPointyDirection(Point start, Point end);

    // The cells of a straight walk of neighbouring cells from (iStart, jStart) to (iEnd, jEnd): the
    // start first, then every cell the walk reaches that lies on the map (the walk itself may pass
    // outside it), ending with the end cell when that is on the map. Empty when either end is
    // Point::Unspecified.
    std::vector<Point> GetCellsLine(int32_t iStart, int32_t jStart, int32_t iEnd, int32_t jEnd) const;

    // Map-local centre of any cell index, on the map or not.
    glm::vec2 GetCellCenter(int32_t i, int32_t j) const;

    // World placement of the map-local plane: world x = origin x + x, world z = origin z - y, world
    // height = origin height.
    // Centre of a cell in the world, or kOutsidePosition for a cell that is not on the map.
    glm::vec3 GetWorldPosition(const glm::vec3& origin, Point cell) const;
    // The cell containing a world position (its height is ignored), or Point::Unspecified.
    Point GetCellByWorldPosition(const glm::vec3& origin, const glm::vec3& position) const;

private:
    const HexagonCell& cellAt(int64_t i, int64_t j) const { return cells_[static_cast<size_t>(i * jCount_ + j)]; }

    int32_t iCount_ = 0;
    int32_t jCount_ = 0;
    HexagonCell::Shape shape_{};
    float mapWidth_ = 0.0f;
    float mapHeight_ = 0.0f;
    std::vector<HexagonCell> cells_;           // [i, j] at i * jCount + j
    std::vector<HexObstacleType> cellsType_;   // same layout
};
