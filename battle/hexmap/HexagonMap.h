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
#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "battle/hexmap/HexagonCell.h"
#include "battle/hexmap/HexagonTypes.h"
#include "core/Point.h"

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
    // Side masks of the cells of a ring (bit k = PointyVertex k lies on the ring's outer boundary),
    // named by the part of the ring the cell sits on; kAllSides for a ring of radius 0.
    static constexpr int32_t P_LEFT_C = 57;
    static constexpr int32_t P_U_LEFT_S = 49;
    static constexpr int32_t P_U_LEFT_C = 51;
    static constexpr int32_t P_TOP_S = 35;
    static constexpr int32_t P_U_RIGHT_C = 39;
    static constexpr int32_t P_U_RIGHT_S = 7;
    static constexpr int32_t P_RIGHT_C = 15;
    static constexpr int32_t P_B_RIGHT_S = 14;
    static constexpr int32_t P_B_RIGHT_C = 30;
    static constexpr int32_t P_BOTTOM_S = 28;
    static constexpr int32_t P_B_LEFT_C = 60;
    static constexpr int32_t P_B_LEFT_S = 56;
    static constexpr int32_t kAllSides = 255;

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

    // Areas. Radii are clamped to what the map can hold, so a huge radius costs no more than the
    // whole map. Every cell within radius of (i, j), column by column and row by row inside each
    // column; the centre only when withCenter is set.
    std::vector<Point> GetCellArea(int32_t i, int32_t j, int32_t radius, bool withCenter) const;
    // The cells at exactly radius from (i, j) in the same scan order, each with its side mask.
    std::vector<std::pair<Point, int32_t>> GetBorderline(int32_t i, int32_t j, int32_t radius) const;
    // The side mask of the ring cell end around the centre start (the ring's radius is their
    // distance); kAllSides when they are the same cell.
    static int32_t GetPointyOuterSidesMask(Point start, Point end);
    // Breadth-first by rings from (i, j), at most radius steps, through cells for which blocked is
    // false (when checkObst is set); the centre is not included. Ring by ring, in neighbour order.
    template <typename Blocked>
    std::vector<Point> GetCellAreaReachable(int32_t i, int32_t j, int32_t radius, bool checkObst,
                                            Blocked&& blocked) const;
    // dist + 1 cells from pos in one direction, pos first; empty when dist < 0, pos is off the map,
    // the line leaves the map or meets a static obstacle.
    std::vector<Point> GetLookPoints(Point pos, PointyDirection direction, int32_t dist) const;
    // The number of cells a radius can reach on this map at most (3 r (r + 1) + 1, capped by the
    // cell count), for sizing lists.
    size_t AreaCapacity(int64_t radius) const;
    // The largest radius that matters on this map (every cell is nearer than that).
    int32_t MaxRadius() const { return iCount_ + jCount_; }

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

template <typename Blocked>
std::vector<Point> HexagonMap::GetCellAreaReachable(int32_t i, int32_t j, int32_t radius, bool checkObst,
                                                    Blocked&& blocked) const {
    std::vector<Point> result;
    if (!IsInside(i, j) || radius <= 0) return result;
    radius = std::min(radius, MaxRadius());
    result.reserve(AreaCapacity(radius));
    // Cell keys are column x 65536 + row, integers hashed as themselves.
    std::unordered_set<int32_t> visited;
    visited.reserve(AreaCapacity(radius));
    visited.insert(i * 65536 + j);
    size_t begin = 0;
    result.push_back(Point(i, j));  // the centre seeds the first ring; it is taken out at the end
    for (int32_t step = 0; step < radius; ++step) {
        size_t end = result.size();
        for (size_t k = begin; k < end; ++k) {
            Point from = result[k];
            for (const Point& n : FindCellNeighbors(from.X, from.Y, false)) {
                if (checkObst && blocked(n.X, n.Y)) continue;
                if (!visited.insert(n.X * 65536 + n.Y).second) continue;
                result.push_back(n);
            }
        }
        if (result.size() == end) break;
        begin = end;
    }
    result.erase(result.begin());
    return result;
}

