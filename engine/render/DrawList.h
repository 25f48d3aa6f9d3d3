#pragma once
// What one frame draws, in order, as plain data: the frame loop fills it (the 3D layer's
// projected meshes first, then the widgets), a backend turns it into pixels. Coordinates are window pixels with the origin at the top-left
// corner and y down (the renderers' convention); widget code converts from its y-up
// screen space when it fills the list.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Image.h"

namespace engine::render {

struct ClipRect {
    bool enabled = false;
    float x = 0, y = 0, w = 0, h = 0;
};

// A sprite of the skin: a shape by name, drawn into a rectangle.
struct ShapeCommand {
    float x = 0, y = 0, w = 0, h = 0;
    std::string atlas;
    std::string sprite;
    glm::vec4 tint{1.f};
    enum class Type { Simple, Sliced, Tiled, Filled } type = Type::Simple;
    enum class Fill { Horizontal, Vertical, Radial360 } fill = Fill::Horizontal;
    float fillAmount = 1.f;
    bool invertFill = false;
    float scale = 1.f;  // pixels per widget unit: borders and radii of sliced sprites follow it
};

struct TextRunCommand {
    std::string text;  // UTF-8, one style
    float x = 0, y = 0;  // top-left of the run's line box
    float size = 16;     // font size in pixels
    glm::vec4 color{1.f};
    bool bold = false, italic = false, underline = false, strike = false;
};

struct TextCommand {
    std::vector<TextRunCommand> runs;
    enum class Effect { None, Shadow, Outline } effect = Effect::None;
    glm::vec4 effectColor{0.f, 0.f, 0.f, 1.f};
    glm::vec2 effectDistance{1.f, 1.f};
};

struct ImageCommand {
    std::shared_ptr<const Image> image;
    float x = 0, y = 0, w = 0, h = 0;
    glm::vec4 tint{1.f};
};

// A plain filled rectangle (carets, text selection).
struct RectCommand {
    float x = 0, y = 0, w = 0, h = 0;
    glm::vec4 color{1.f};
};

// Triangles already projected to the window: 3D content (meshes seen by a camera) and the
// tessellated sprites. With a texture, each vertex's colour multiplies the texel at uv
// (0..1, origin at the image's top-left corner); without one, uv is unused.
struct MeshVertex {
    glm::vec2 position;
    glm::vec4 color{1.f};
    glm::vec2 uv{0.f};
};
struct MeshCommand {
    std::vector<MeshVertex> vertices;
    std::vector<int> indices;  // three per triangle
    std::shared_ptr<const Image> texture;
};

// A turn of a command's whole drawing about a point, in window pixels (y down): a point p of the
// command is drawn at pivot + R(angle) (p - pivot). The angle is in radians, positive turns
// clockwise on the screen. The clip rectangle is not turned.
struct Rotation {
    float angle = 0;
    glm::vec2 pivot{0.f};
    bool Any() const { return angle != 0.f; }
};

struct DrawCommand {
    std::variant<ShapeCommand, TextCommand, ImageCommand, RectCommand, MeshCommand> item;
    ClipRect clip;
    uint64_t source = 0;  // instance id of the component that asked for it
    Rotation rotation{};
};

struct DrawList {
    int width = 0;
    int height = 0;
    std::vector<DrawCommand> commands;
};

}  // namespace engine::render
