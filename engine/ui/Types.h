#pragma once
// Small types the widget toolkit shares: rectangles, the nine pivot points,
// colours, UTF-8 helpers and readers for the fields widgets take from content.
//
// Coordinates: widgets live in the plane z = 0 of their UI root. World positions of
// widgets are screen pixels with the origin at the bottom-left corner and y up (the
// same convention as engine::Input); a widget's local rectangle is placed around its
// pivot point.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Color.h"

namespace engine::content {
class Fields;
}

namespace engine::ui {

struct Rect {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    float Width() const { return xMax - xMin; }
    float Height() const { return yMax - yMin; }
    glm::vec2 Center() const { return {(xMin + xMax) * 0.5f, (yMin + yMax) * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
    bool Empty() const { return xMax <= xMin || yMax <= yMin; }
    Rect Intersect(const Rect& o) const;
    Rect Union(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

// Where a widget's own origin lies on its rectangle (and which edge an anchor follows).
enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// The pivot as a fraction of the rectangle: (0, 1) is the top-left corner.
glm::vec2 PivotOffset(Pivot pivot);

// Colours are RGBA with components 0..1; the parser lives with the renderer.
using render::ColorFromHex;
using render::ColorToHex;

// UTF-8 to code points and back. Invalid bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
// The code point that starts at byte i (i < size) and the number of bytes it takes; a byte that
// does not start a whole sequence decodes on its own as U+FFFD.
size_t DecodeUtf8At(std::string_view text, size_t i, char32_t& cp);
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t cp);

// Content readers. Each accepts the enumerator's name or its number, leaves the target
// unchanged when the key is missing, and reports a bad value through the fields.
using render::ReadColor;
bool ReadEnumIndex(content::Fields& fields, std::string_view key, int& out,
                   std::initializer_list<std::string_view> names);
template <typename E>
bool ReadEnum(content::Fields& fields, std::string_view key, E& out, std::initializer_list<std::string_view> names) {
    int v = static_cast<int>(out);
    if (!ReadEnumIndex(fields, key, v, names)) return false;
    out = static_cast<E>(v);
    return true;
}
bool ReadPivot(content::Fields& fields, std::string_view key, Pivot& out);

}  // namespace engine::ui
