#pragma once
// HexagonCell: one cell of the battle map, with its bounding box, its six corners and its centre in
// the map-local plane (x to the right from the map's left edge, y downwards from its top edge).
//
// The cell shape is shared: one cell size is in effect for the whole process at a time, set by the
// last HexagonMap that was built (SetGeometry). Meshes and overlays read it from here. The cells
// themselves keep the coordinates computed when their map was built, so they stay correct whatever
// is built later.
#include <array>
#include <cstdint>

#include <glm/vec2.hpp>

#include "battle/hexmap/HexagonTypes.h"
#include "core/Point.h"

// Shape of a cell with side s (the edge length).
struct HexagonShape {
    float side = 0.0f;    // s
    float h = 0.0f;       // s / 2: half an edge
    float r = 0.0f;       // inner radius: centre to a vertical edge
    float part = 0.0f;    // 1.5 s: vertical distance between the tops of two consecutive rows
    float width = 0.0f;   // 2 r
    float height = 0.0f;  // 2 s: top corner to bottom corner

    static HexagonShape FromSide(float side);
};

class HexagonCell {
public:
    using Shape = HexagonShape;

    HexagonCell(int32_t i, int32_t j, const Shape& shape);

    int32_t I = 0;  // column
    int32_t J = 0;  // row
    float Left = 0.0f;  // bounding box
    float Top = 0.0f;
    std::array<glm::vec2, 6> Points{};  // corners, indexed by PointyVertex
    glm::vec2 Center{};

    Point Index() const { return Point(I, J); }
    glm::vec2 Corner(PointyVertex v) const { return Points[static_cast<size_t>(v)]; }

    // The shared geometry.
    static void SetGeometry(float side);
    static float Side() { return sShape.side; }
    static float H() { return sShape.h; }
    static float R() { return sShape.r; }
    static float Part() { return sShape.part; }
    static float Width() { return sShape.width; }
    static float Height() { return sShape.height; }
    static HexagonOrientation Orientation() { return HexagonOrientation::Pointy; }
    static const Shape& CurrentShape() { return sShape; }

private:
    static inline Shape sShape{};
};
