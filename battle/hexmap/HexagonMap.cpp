/*
 * Builds the grid of pointed-top cells and answers geometric questions about it: position to cell
 * and back, neighbours, distance, directions, lines, areas and rings. Cells and their obstacle
 * types lie in parallel arrays filled by the constructor, and the queries read these or compute
 * from indices alone. Odd rows are shifted half a cell to the right, so a column offset between
 * rows depends on row parity; Step holds that rule for neighbours, lines and look points. Areas
 * filter a clipped rectangle by HexMapDistance, and rings filter an area again.
 */
#include "battle/hexmap/HexagonMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Log.h"

namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

bool FitsInt32(int64_t v) { return v >= kInt32Min && v <= kInt32Max; }

// A float quotient that can be truncated to a 64-bit integer and still fit a Point coordinate
// after a step of one.
bool IsIndexRange(float v) { return std::isfinite(v) && v > -2147483648.0f && v < 2147483648.0f; }

// Row parity as the neighbour tables see it: odd rows, negative ones included, are the shifted rows.
int64_t Parity(int64_t row) { return row & 1; }

// Indices are 64 bits wide so that a step from a cell at the edge of the int32_t range, or a walk
// far off the map, cannot overflow.
struct Index64 {
    int64_t i;
    int64_t j;
};

// NEIGHBORS_DJ holds the column change, which differs between even and odd rows, and NEIGHBORS_DI
// the row change, which does not. The direction indexes both tables unchecked, so callers must
// pass one of the six.
Index64 Step(Index64 from, PointyDirection direction) {
    const auto k = static_cast<size_t>(direction);
    return {from.i + HexagonMap::NEIGHBORS_DJ[Parity(from.j)][k], from.j + HexagonMap::NEIGHBORS_DI[k]};
}

}  // namespace

HexagonMap::HexagonMap(int32_t iCount, int32_t jCount, HexagonOrientation orientation, float side) {
    (void)orientation;  // pointed tops are the only layout
    // The product is taken in 64 bits, so huge counts cannot wrap past the limit. A refused map
    // leaves the shared cell geometry as it was; a count of zero is accepted and still sets it.
    if (iCount < 0 || jCount < 0 || !std::isfinite(side) || side <= 0.0f ||
        int64_t{iCount} * int64_t{jCount} > kMaxCells) {
        Log::error("HexagonMap: cannot build a map of {0} x {1} cells with side {2}; the map has no cells", iCount,
                   jCount, side);
        return;
    }
    iCount_ = iCount;
    jCount_ = jCount;
    shape_ = HexagonCell::Shape::FromSide(side);
    HexagonCell::SetGeometry(side);
    // The extra r makes room for the shifted odd rows, and the extra h for the lower tips of the
    // last row: three rows of side 2 are 3 * 3 + 1 = 10 high.
    mapWidth_ = shape_.width * static_cast<float>(iCount_) + shape_.r;
    mapHeight_ = shape_.part * static_cast<float>(jCount_) + shape_.h;

    const size_t count = static_cast<size_t>(iCount_) * static_cast<size_t>(jCount_);
    cells_.reserve(count);
    // Cells are stored column by column, so (i, j) is at i * jCount_ + j. SetCellType computes the
    // same index, so the two must change together.
    for (int32_t i = 0; i < iCount_; ++i)
        for (int32_t j = 0; j < jCount_; ++j) cells_.emplace_back(i, j, shape_);
    cellsType_.assign(count, HexObstacleType::None);
}

void HexagonMap::SetCellType(int32_t i, int32_t j, HexObstacleType type) {
    // Writes outside the map are ignored.
    if (IsInside(i, j)) cellsType_[static_cast<size_t>(int64_t{i} * jCount_ + j)] = type;
}

Point HexagonMap::GetCellIndexByPosition(float x, float y) const {
    // A map that was refused has no shape to divide by.
    if (!(shape_.part > 0.0f)) return Point::Unspecified;
    const float rowQuotient = y / shape_.part;
    if (!IsIndexRange(rowQuotient)) return Point::Unspecified;
    int64_t row = static_cast<int64_t>(rowQuotient);  // truncates towards zero
    const int64_t parity = Parity(row);
    const float shifted = x - static_cast<float>(parity) * shape_.width / 2.0f;
    const float columnQuotient = shifted / shape_.width;
    if (!IsIndexRange(columnQuotient)) return Point::Unspecified;
    int64_t column = static_cast<int64_t>(columnQuotient);  // truncates towards zero

    const float dx = shifted - shape_.width * static_cast<float>(column);
    const float dy = y - shape_.part * static_cast<float>(row);
    // Below both slanted top edges the point is in (column, row); in the triangle above them it is
    // in the row above, left or right of the top corner.
    if (!(dy > std::fabs(shape_.side / 2.0f - dx * shape_.side / shape_.width))) {
        // The row above has the other parity. From an even row its two candidates are column - 1
        // and column, from an odd row column and column + 1; the half of the cell that dx falls in
        // picks between them.
        column = column + parity - (dx < shape_.width / 2.0f ? 1 : 0);
        row = row - 1;
    }
    if (!FitsInt32(column) || !FitsInt32(row)) return Point::Unspecified;
    return Point(static_cast<int32_t>(column), static_cast<int32_t>(row));
}

const HexagonCell* HexagonMap::FindCellByPosition(float x, float y) const {
    // Written to be false for NaN as well.
    if (!(x >= 0.0f && y >= 0.0f && x <= mapWidth_ && y <= mapHeight_)) return nullptr;
    // The bounding box also covers notches along the border that belong to no cell. With side 2,
    // the point (1, 0.2) gives the index (-1, -1).
    const Point index = GetCellIndexByPosition(x, y);
    return FindCell(index.X, index.Y);
}

std::vector<Point> HexagonMap::FindCellNeighbors(int32_t i, int32_t j, bool withSelf) const {
    std::vector<Point> result;
    result.reserve(7);
    if (Point(i, j) == Point::Unspecified) return result;
    // The cell itself comes first and is not checked against the map, unlike the neighbours, which
    // follow in direction order.
    if (withSelf) result.emplace_back(i, j);
    for (int32_t k = 0; k < 6; ++k) {
        const Index64 n = Step({i, j}, static_cast<PointyDirection>(k));
        if (IsInside(n.i, n.j)) result.emplace_back(static_cast<int32_t>(n.i), static_cast<int32_t>(n.j));
    }
    return result;
}

const HexagonCell* HexagonMap::GetNeighbor(int32_t i, int32_t j, int32_t direction) const {
    // Must come before Step, which would read past its tables for other values.
    if (direction < 0 || direction > 5) return nullptr;
    const Index64 n = Step({i, j}, static_cast<PointyDirection>(direction));
    return FindCell(n.i, n.j);
}

// Counts the steps between two cells, ignoring the map's bounds and obstacles. From (0, 0) to (1,
// 2), dq = -1 + 1 = 0 and dr = -2, so the distance is 2. INT32_MAX stands for an unspecified point
// and is also the cap for larger results.
int32_t HexagonMap::HexMapDistance(int32_t i1, int32_t j1, int32_t i2, int32_t j2) {
    if (Point(i1, j1) == Point::Unspecified || Point(i2, j2) == Point::Unspecified) return INT32_MAX;
    // Offset to axial coordinates; the halving truncates towards zero.
    const int64_t dq = (int64_t{i1} - i2) + (int64_t{j2} / 2 - int64_t{j1} / 2);
    const int64_t dr = int64_t{j1} - j2;
    const int64_t d = std::max({std::llabs(dq), std::llabs(dr), std::llabs(dq + dr)});
    return static_cast<int32_t>(std::min(d, kInt32Max));
}

PointyDirection HexagonMap::GetPointyDirection2(Point start, Point end) const {
    // Two equal points count as Right.
    if (start.Y == end.Y) return end.X < start.X ? PointyDirection::Left : PointyDirection::Right;
    // Stored centres exist only for cells on the map, so other points are judged by their indices.
    if (!IsInside(start) || !IsInside(end)) return GetPointyDirection(start, end);

    const glm::vec2 from = cellAt(start.X, start.Y).Center;
    const glm::vec2 to = cellAt(end.X, end.Y).Center;
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;  // positive downwards
    if (dy > 0.0f) {
        if (dx > 0.0f) return dy / dx <= SQRT3DIV3 ? PointyDirection::Right : PointyDirection::DownRight;
        if (dx < 0.0f) return dy / -dx <= SQRT3DIV3 ? PointyDirection::Left : PointyDirection::DownLeft;
        return PointyDirection::DownRight;
    }
    // The rows differ, so dy is negative from here on and both quotients come out positive.
    if (dx > 0.0f) return -dy / dx <= SQRT3DIV3 ? PointyDirection::Right : PointyDirection::UpRight;
    if (dx < 0.0f) return dy / dx <= SQRT3DIV3 ? PointyDirection::Left : PointyDirection::UpLeft;
    return PointyDirection::UpRight;
}

// Compares index differences only, without the half-cell shift, and gives ties to the diagonal:
// from (0, 0), (2, 1) is Right and (1, 1) is DownRight.
PointyDirection HexagonMap::GetPointyDirection(Point start, Point end) {
    const int64_t dx = int64_t{end.X} - start.X;
    const int64_t dy = int64_t{end.Y} - start.Y;
    const bool oddRow = Parity(start.Y) == 1;
    if (dy < 0) {
        // A cell in the same column of an adjacent row lies to the left when seen from an odd row
        // and to the right from an even one, which settles dx == 0 below.
        if (dx < 0) return -dy < -dx ? PointyDirection::Left : PointyDirection::UpLeft;
        if (dx == 0) return oddRow ? PointyDirection::UpLeft : PointyDirection::UpRight;
        return -dy < dx ? PointyDirection::Right : PointyDirection::UpRight;
    }
    if (dy > 0) {
        if (dx < 0) return dy >= -dx ? PointyDirection::DownLeft : PointyDirection::Left;
        if (dx == 0) return oddRow ? PointyDirection::DownLeft : PointyDirection::DownRight;
        return dy < dx ? PointyDirection::Right : PointyDirection::DownRight;
    }
    return dx < 0 ? PointyDirection::Left : PointyDirection::Right;
}

// Lists the cells from start to end in walking order. The line can hold more cells than the
// distance needs: (1, 0) to (1, 2) runs along a shared edge and gives (1, 0), (0, 1), (1, 1), (1,
// 2).
std::vector<Point> HexagonMap::GetCellsLine(int32_t iStart, int32_t jStart, int32_t iEnd, int32_t jEnd) const {
    std::vector<Point> line;
    const Point a(iStart, jStart);
    const Point b(iEnd, jEnd);
    if (a == Point::Unspecified || b == Point::Unspecified) return line;

    // The walk runs on doubled columns, x = 2 i + (j mod 2), in which every neighbour step moves x by
    // one (diagonal) or two (sideways) and an error term keeps it close to the straight line.
    const int64_t xDiff = (2 * int64_t{iEnd} + Parity(jEnd)) - (2 * int64_t{iStart} + Parity(jStart));
    const int64_t ax = std::llabs(xDiff);
    const int64_t sx = xDiff < 0 ? -1 : 1;
    const int64_t ay = std::llabs(int64_t{jEnd} - jStart);
    const int64_t sy = jEnd < jStart ? -1 : 1;

    const int64_t room = std::llabs(int64_t{iStart} - iEnd) + ay + 2;
    // Capped by the map's size, because a line between far-off points would otherwise reserve room
    // for cells that are never stored.
    line.reserve(static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(cells_.size()) + 2)));
    line.push_back(a);

    auto diagonal = [](int64_t h, int64_t v) {
        if (v < 0) return h < 0 ? PointyDirection::UpLeft : PointyDirection::UpRight;
        return h < 0 ? PointyDirection::DownLeft : PointyDirection::DownRight;
    };

    Index64 current{iStart, jStart};
    // For (0, 0) to (2, 1), ax = 5 and ay = 1; e runs -10, -4, -16, -10 and the steps are Right,
    // DownRight, Right.
    int64_t e = -2 * ax;
    // The walk reaches its end in about ax + ay steps; the bound only guards the frame against a
    // fault in the stepping rule.
    const int64_t maxSteps = 2 * (ax + ay) + 16;
    for (int64_t steps = 0; current.i != iEnd || current.j != jEnd; ++steps) {
        if (steps == maxSteps) {
            Log::error("HexagonMap.GetCellsLine: the walk from {0} to {1} did not arrive", a, b);
            break;
        }
        PointyDirection step;
        if (e >= 0) {
            // On steep lines this steps sideways against sx while still advancing a row, so the
            // walk weaves around the straight line.
            step = diagonal(-sx, sy);
            e -= 3 * ax + 3 * ay;
        } else {
            e += 3 * ay;
            if (e > -ax) {
                step = diagonal(sx, sy);
                e -= 3 * ax;
            } else if (e < -3 * ax) {
                step = diagonal(sx, -sy);
                e += 3 * ax;
            } else {
                step = sx < 0 ? PointyDirection::Left : PointyDirection::Right;
                e += 3 * ay;
            }
        }
        current = Step(current, step);
        // The walk goes on outside the map without storing, so the result can have gaps; the start
        // is stored in either case.
        if (IsInside(current.i, current.j))
            line.emplace_back(static_cast<int32_t>(current.i), static_cast<int32_t>(current.j));
    }
    return line;
}

// Gives the same centre as the cell's own, but also for indices off the map. Doubles keep 2 * i
// from overflowing.
glm::vec2 HexagonMap::GetCellCenter(int32_t i, int32_t j) const {
    const double r = shape_.r;
    const double x = r * (2.0 * i + static_cast<double>(Parity(j))) + r;
    const double y = static_cast<double>(shape_.part) * j + shape_.side;
    return {static_cast<float>(x), static_cast<float>(y)};
}

glm::vec3 HexagonMap::GetWorldPosition(const glm::vec3& origin, Point cell) const {
    const HexagonCell* found = FindCell(cell.X, cell.Y);
    if (found == nullptr) return kOutsidePosition;
    // The map's y grows downwards while world z falls, hence the minus; GetCellByWorldPosition
    // reverses it and ignores height.
    return {origin.x + found->Center.x, origin.y, origin.z - found->Center.y};
}

Point HexagonMap::GetCellByWorldPosition(const glm::vec3& origin, const glm::vec3& position) const {
    const HexagonCell* found = FindCellByPosition(position.x - origin.x, origin.z - position.z);
    return found != nullptr ? found->Index() : Point::Unspecified;
}

size_t HexagonMap::AreaCapacity(int64_t radius) const {
    const int64_t cells = int64_t{iCount_} * int64_t{jCount_};
    if (radius <= 0) return cells > 0 ? 1 : 0;
    // Clamped before multiplying to keep the product small. A full area of radius 2 has 3 * 2 * 3
    // + 1 = 19 cells.
    radius = std::min<int64_t>(radius, MaxRadius());
    return static_cast<size_t>(std::min<int64_t>(3 * radius * (radius + 1) + 1, cells));
}

std::vector<Point> HexagonMap::GetCellArea(int32_t i, int32_t j, int32_t radius, bool withCenter) const {
    std::vector<Point> result;
    if (radius < 0) return result;
    radius = std::min(radius, MaxRadius());
    result.reserve(AreaCapacity(radius));
    // No cell within the radius is further away than radius columns or rows, so this rectangle,
    // clipped to the map with exclusive upper ends, contains the whole area.
    const int64_t iFrom = std::max<int64_t>(int64_t{i} - radius, 0);
    const int64_t iTo = std::min<int64_t>(int64_t{i} + radius + 1, iCount_);
    const int64_t jFrom = std::max<int64_t>(int64_t{j} - radius, 0);
    const int64_t jTo = std::min<int64_t>(int64_t{j} + radius + 1, jCount_);
    for (int64_t x = iFrom; x < iTo; ++x) {
        for (int64_t y = jFrom; y < jTo; ++y) {
            Point p(static_cast<int32_t>(x), static_cast<int32_t>(y));
            if (x == i && y == j) {
                if (withCenter) result.push_back(p);
            } else if (HexMapDistance(i, j, p.X, p.Y) <= radius) {
                result.push_back(p);
            }
        }
    }
    return result;
}

// Places end on the ring of radius d around start: one of its six corners (the _C masks) or a cell
// on a side between them (the _S masks).
int32_t HexagonMap::GetPointyOuterSidesMask(Point start, Point end) {
    const int32_t d = HexMapDistance(start, end);
    if (d <= 0) return kAllSides;
    if (d == INT32_MAX) return 0;
    const int64_t di = int64_t{end.X} - start.X;
    const int64_t dj = int64_t{end.Y} - start.Y;
    const int64_t p = Parity(start.Y);
    // Columns, relative to start, where the ring's top and bottom rows end. For d = 2 from an even
    // row they are -1 and 1, with di = 0 between them; for d = 3 they are -2 and 1.
    const int64_t leftCorner = -((d + 1 - p) / 2);
    const int64_t rightCorner = (d + p) / 2;
    if (dj == 0) return di < 0 ? P_LEFT_C : P_RIGHT_C;
    if (dj < 0) {
        // At distance 1 the upper row has only two cells, both corners, and parity tells which one
        // shares the column.
        if (di == 0) return dj == -1 ? (p == 1 ? P_U_LEFT_C : P_U_RIGHT_C) : P_TOP_S;
        // A distance greater than the row difference means the cell is below the ring's top row,
        // on a slanted side.
        if (di < 0) return d > -dj ? P_U_LEFT_S : (di == leftCorner ? P_U_LEFT_C : P_TOP_S);
        return d > -dj ? P_U_RIGHT_S : (di == rightCorner ? P_U_RIGHT_C : P_TOP_S);
    }
    if (di == 0) return dj == 1 ? (p == 1 ? P_B_LEFT_C : P_B_RIGHT_C) : P_BOTTOM_S;
    if (di < 0) return dj < d ? P_B_LEFT_S : (di == leftCorner ? P_B_LEFT_C : P_BOTTOM_S);
    return dj < d ? P_B_RIGHT_S : (di == rightCorner ? P_B_RIGHT_C : P_BOTTOM_S);
}

std::vector<std::pair<Point, int32_t>> HexagonMap::GetBorderline(int32_t i, int32_t j, int32_t radius) const {
    std::vector<std::pair<Point, int32_t>> result;
    // The single cell is returned without a check against the map.
    if (radius <= 0) {
        result.emplace_back(Point(i, j), kAllSides);
        return result;
    }
    for (const Point& p : GetCellArea(i, j, radius, false)) {
        // Cells cut off by the map's edge are left out, and the masks of the others do not change
        // for it.
        if (HexMapDistance(i, j, p.X, p.Y) == radius) result.emplace_back(p, GetPointyOuterSidesMask(Point(i, j), p));
    }
    return result;
}

// Returns all dist + 1 cells, pos first, or nothing: leaving the map or meeting a static obstacle,
// even on pos itself, discards the cells gathered so far.
std::vector<Point> HexagonMap::GetLookPoints(Point pos, PointyDirection direction, int32_t dist) const {
    std::vector<Point> result;
    if (dist < 0 || !IsInside(pos)) return result;
    // A line longer than the map leaves it before it is complete.
    if (int64_t{dist} >= int64_t{iCount_} + jCount_) return result;
    result.reserve(static_cast<size_t>(dist) + 1);
    Point cur = pos;
    for (int32_t k = 0; k <= dist; ++k) {
        if (k > 0) {
            const HexagonCell* next = GetNeighbor(cur.X, cur.Y, direction);
            if (!next) return {};
            cur = Point(next->I, next->J);
        }
        if (HasStaticObstacle(cur.X, cur.Y)) return {};
        result.push_back(cur);
    }
    return result;
}
