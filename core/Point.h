#pragma once
// Point: the integer index of a cell of the hexagonal battle map (X = column, Y = row). A plain
// 8-byte value, copied and compared by value. Any pair of integers is a valid Point; whether it
// lies on a map is the map service's business. Point::Unspecified is the one "no cell" value.
#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct Point {
    int32_t X = 0;
    int32_t Y = 0;

    constexpr Point() = default;
    constexpr Point(int32_t x, int32_t y) : X(x), Y(y) {}

    static const Point Zero;
    static const Point Unspecified;

    constexpr bool operator==(const Point& other) const = default;

    constexpr bool Equals(const Point& other) const { return *this == other; }
    // True only when obj holds a Point with the same coordinates; false when it is empty or holds
    // anything else (an integer whose bits happen to match included).
    bool Equals(const std::any& obj) const;

    // X xor Y. Equal points have equal codes; equal codes say nothing about equality.
    constexpr int32_t GetHashCode() const { return X ^ Y; }

    // "{X=3,Y=7}".
    std::string ToString() const;
};

inline constexpr Point Point::Zero{0, 0};
inline constexpr Point Point::Unspecified{INT32_MIN, INT32_MIN};

static_assert(sizeof(Point) == 8);

// Hash-map keys: the buckets get both coordinates mixed, not X xor Y, which would put every cell of
// a diagonal (and every mirrored pair) into one bucket on a small map.
template <>
struct std::hash<Point> {
    size_t operator()(const Point& p) const noexcept {
        uint64_t v = (static_cast<uint64_t>(static_cast<uint32_t>(p.X)) << 32) | static_cast<uint32_t>(p.Y);
        v ^= v >> 33;
        v *= 0xff51afd7ed558ccdULL;
        v ^= v >> 33;
        return static_cast<size_t>(v);
    }
};
