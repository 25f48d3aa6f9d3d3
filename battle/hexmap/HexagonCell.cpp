/*
 * Derives a cell's measurements from its edge length and places its corners and centre with them;
 * a side of 2 gives h = 1, part = 3 and height = 4. SetGeometry replaces the shared shape, while
 * the constructor reads only the shape passed to it.
 */
#include "battle/hexmap/HexagonCell.h"

HexagonShape HexagonShape::FromSide(float s) {
    HexagonShape shape;
    shape.side = s;
    shape.h = s * 0.5f;
    shape.r = s * 0.8660254f;
    shape.part = s + shape.h;
    shape.width = 2.0f * shape.r;
    shape.height = shape.h + shape.h + s;
    return shape;
}

HexagonCell::HexagonCell(int32_t i, int32_t j, const Shape& shape) : I(i), J(j) {
    const float r = shape.r;
    // Odd rows sit one r further right: cell (1, 0) starts at 2r, cell (1, 1) at 3r.
    Left = r * static_cast<float>(2 * i + (j & 1));
    Top = shape.part * static_cast<float>(j);
    Points[static_cast<size_t>(PointyVertex::Top)] = {Left + r, Top};
    Points[static_cast<size_t>(PointyVertex::UpperRight)] = {Left + 2.0f * r, Top + shape.h};
    Points[static_cast<size_t>(PointyVertex::BottomRight)] = {Left + 2.0f * r, Top + 1.5f * shape.side};
    Points[static_cast<size_t>(PointyVertex::Bottom)] = {Left + r, Top + 2.0f * shape.side};
    Points[static_cast<size_t>(PointyVertex::BottomLeft)] = {Left, Top + 1.5f * shape.side};
    Points[static_cast<size_t>(PointyVertex::TopLeft)] = {Left, Top + shape.h};
    Center = {Left + r, Top + shape.side};
}

void HexagonCell::SetGeometry(float side) { sShape = Shape::FromSide(side); }
