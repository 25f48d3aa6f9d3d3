#pragma once
// What one frame draws, in order, as plain data: the frame loop fills it (the 3D layer's
// projected meshes first, then the widgets), a backend turns it into pixels. Coordinates are window pixels with the origin at the top-left
// corner and y down (the renderers' convention); widget code converts from its y-up
// screen space when it fills the list.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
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
    // Vertices and indices that their maker keeps (the 3D projection) and lends to the command
    // instead of copying them into `vertices` and `indices`, which then stay empty. Always with
    // a contentKey. Consumers read Vertices() and Indices().
    std::shared_ptr<const std::vector<MeshVertex>> keptVertices;
    std::shared_ptr<const std::vector<int>> keptIndices;
    const std::vector<MeshVertex>& Vertices() const { return keptVertices ? *keptVertices : vertices; }
    const std::vector<int>& Indices() const { return keptIndices ? *keptIndices : indices; }
    std::shared_ptr<const Image> texture;
    // Set by a maker that knows when its vertices and indices change (the 3D projection keeps
    // them from frame to frame): two commands with the same non-zero key hold the same ones,
    // so the frame's digest reads the key instead of tens of thousands of vertices. 0: not
    // known, the digest reads them all.
    uint64_t contentKey = 0;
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

// Default values for a command whose strings and vectors keep their buffers: assigning the
// next frame's text or vertices into it then allocates nothing when they fit.
inline void Blank(ShapeCommand& c) {
    std::string atlas = std::move(c.atlas), sprite = std::move(c.sprite);
    c = ShapeCommand{};
    atlas.clear(), sprite.clear();
    c.atlas = std::move(atlas), c.sprite = std::move(sprite);
}
inline void Blank(TextRunCommand& c) {
    std::string text = std::move(c.text);
    c = TextRunCommand{};
    text.clear();
    c.text = std::move(text);
}
inline void Blank(MeshCommand& c) {
    std::vector<MeshVertex> vertices = std::move(c.vertices);
    std::vector<int> indices = std::move(c.indices);
    c = MeshCommand{};
    vertices.clear(), indices.clear();
    c.vertices = std::move(vertices), c.indices = std::move(indices);
}
inline void Blank(ImageCommand& c) { c = ImageCommand{}; }
inline void Blank(RectCommand& c) { c = RectCommand{}; }

struct DrawList {
    int width = 0;
    int height = 0;
    std::vector<DrawCommand> commands;
    // The 3D layer: the first sceneCommands commands are what the cameras see, and
    // sceneSignature digests them (0: not known). A backend may keep that layer drawn and,
    // while the signature stays, draw only the commands after it over the kept picture.
    size_t sceneCommands = 0;
    uint64_t sceneSignature = 0;
    // One digest per command after the 3D layer, in order (empty: not known): a backend that
    // keeps the last picture redraws only where a command's digest changed.
    std::vector<uint64_t> overlayDigests;

    // Empties the list for the next frame, keeping its commands aside: the command added in
    // place i then takes over the buffers of the one that was in place i, so that a frame that
    // draws what the last one drew allocates nothing. A list filled without it starts empty
    // as before; consumers only ever see `commands`.
    void Recycle() {
        std::swap(commands, recycled_);
        commands.clear();
        // Lent vertices go back at once, so that their maker may change them in place.
        for (DrawCommand& c : recycled_) {
            if (auto* mesh = std::get_if<MeshCommand>(&c.item)) {
                mesh->keptVertices.reset();
                mesh->keptIndices.reset();
            }
        }
        sceneCommands = 0;
        sceneSignature = 0;
        overlayDigests.clear();
        nextRecycled_ = 0;
        spareRuns_.clear();  // what the last frame did not take back
    }
    // A new command at the end holding a T at its default values (and the command's other
    // fields at theirs): what a fresh list would hold, whatever was in that place before.
    template <typename T>
    DrawCommand& Append() {
        DrawCommand& cmd = commands.emplace_back();
        if (nextRecycled_ < recycled_.size()) {
            DrawCommand& old = recycled_[nextRecycled_++];
            if (auto* text = std::get_if<TextCommand>(&old.item)) {
                // Its runs wait for AddRun; the last run first, so that they come back in order.
                for (auto r = text->runs.rbegin(); r != text->runs.rend(); ++r) spareRuns_.push_back(std::move(*r));
                text->runs.clear();
            }
            if (T* item = std::get_if<T>(&old.item)) {
                if constexpr (std::is_same_v<T, TextCommand>) {
                    std::vector<TextRunCommand> runs = std::move(item->runs);
                    *item = TextCommand{};
                    item->runs = std::move(runs);
                } else {
                    Blank(*item);
                }
                cmd.item = std::move(old.item);
                return cmd;
            }
        }
        cmd.item.template emplace<T>();
        return cmd;
    }
    template <typename T>
    T& Add() {
        return std::get<T>(Append<T>().item);
    }
    // A run at the end of a text command of this list, at its default values, taking over the
    // text buffer of a run of the command last frame had in its place. (Runs added otherwise are
    // right too, they only allocate.)
    TextRunCommand& AddRun(TextCommand& text) {
        if (spareRuns_.empty()) return text.runs.emplace_back();
        text.runs.push_back(std::move(spareRuns_.back()));
        spareRuns_.pop_back();
        Blank(text.runs.back());
        return text.runs.back();
    }

private:
    std::vector<DrawCommand> recycled_;  // the last frame's commands, taken over in order
    size_t nextRecycled_ = 0;
    std::vector<TextRunCommand> spareRuns_;  // runs of recycled text commands, for AddRun
};

}  // namespace engine::render
