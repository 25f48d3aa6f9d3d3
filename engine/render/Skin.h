#pragma once
// The skin: sprite names to shapes, so that the interface needs no art. An atlas is a
// JSON file content/skin/NAME.json:
//   {"sprites": {"Button": {"color": "#3b5a7a", "color2": "#2a4460", "radius": 8,
//                           "border": "#9cc3e6", "borderWidth": 2, "size": [120, 40]},
//                "Check":  {"color": "#00000000", "icon": "check", "iconColor": "#ffffff"}}}
// color is the fill (color2, when given, the fill at the bottom edge: a vertical gradient);
// shape "rect" (the default; rounded by radius) or "ellipse"; border and borderWidth draw an
// outline inside the edge; icon is one of check, cross, plus, minus, dot, arrowUp,
// arrowDown, arrowLeft, arrowRight, bars, drawn in iconColor inside the rectangle with
// iconInset (a fraction of the smaller side) free around it; size is the natural size
// (MakePixelPerfect, tiles). Atlases load on first use through the current world's content.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine::render {

struct SpriteStyle {
    enum class Shape { Rect, Ellipse } shape = Shape::Rect;
    glm::vec4 color{1.f};
    glm::vec4 color2{1.f};
    bool gradient = false;
    glm::vec4 border{0.f};
    float borderWidth = 0.f;
    float radius = 0.f;
    std::string icon;
    glm::vec4 iconColor{1.f};
    float iconInset = 0.2f;
    glm::vec2 size{32.f, 32.f};
};

class Skin {
public:
    // The style of a sprite; null when the atlas or the sprite does not exist (logged once).
    static const SpriteStyle* Find(std::string_view atlas, std::string_view sprite);
    static bool Has(std::string_view atlas, std::string_view sprite);
    // Parses an atlas from text and keeps it under the name; problems are logged with the source.
    static bool AddAtlas(std::string_view name, std::string_view json, std::string_view source);
    static void Clear();
};

}  // namespace engine::render
