#pragma once
// The small vocabulary of the hexagonal battle map: corner and neighbour numbering, the eight-way
// direction of the map service, the cell orientation and the per-cell obstacle kind.
#include <cstdint>

// Corners of a cell with pointed tops, clockwise from the top. Bit k of a corner mask is corner k.
enum class PointyVertex : int32_t {
    Top = 0,
    UpperRight = 1,
    BottomRight = 2,
    Bottom = 3,
    BottomLeft = 4,
    TopLeft = 5,
};

// The six neighbour directions, numbered as the neighbour offset tables of HexagonMap are. "Up" is
// towards row 0.
enum class PointyDirection : int32_t {
    Left = 0,
    DownLeft = 1,
    DownRight = 2,
    Right = 3,
    UpRight = 4,
    UpLeft = 5,
};

// Eight-way direction of the map service's interface. Cell-to-cell directions never give Up or Down.
enum class GlobalDirection : int32_t {
    Up = 0,
    UpRight = 1,
    Right = 2,
    DownRight = 3,
    Down = 4,
    DownLeft = 5,
    Left = 6,
    UpLeft = 7,
};

// Cells have pointed tops and every odd row is shifted right by half a cell; no other layout is used.
enum class HexagonOrientation : int32_t {
    Pointy = 0,
};

// What stands in a cell as far as the obstacle grid knows. The map service writes only None, Hole
// and Hill; the two unit kinds are part of the vocabulary but never stored.
enum class HexObstacleType : int32_t {
    None = 0,
    UnitGround = 1,
    UnitFly = 2,
    Hole = 101,
    Hill = 102,
};

// Hole and Hill block every kind of movement.
constexpr bool IsStaticObstacle(HexObstacleType type) {
    return type == HexObstacleType::Hole || type == HexObstacleType::Hill;
}
