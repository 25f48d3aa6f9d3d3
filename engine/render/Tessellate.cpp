/*
 * Turns styled shapes into coloured triangles appended to a mesh. TessellateShape picks the box,
 * radius and border width for the command's type; Simple then builds contours, fills them as fans,
 * joins two of them into a border ring and puts the icon on top, while radial fills go through
 * Pie. Nothing here clears the output, so several shapes can share one mesh, and indices count
 * from the vertices already in it. Coordinates have y pointing down. Rotation is a separate step
 * applied to finished vertices.
 */
#include "engine/render/Tessellate.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {
constexpr float kPi = 3.14159265358979f;

struct Box {
    float x, y, w, h;
};

void AddVertex(MeshCommand& out, glm::vec2 p, glm::vec4 c) { out.vertices.push_back({p, c}); }

// Must be read before a primitive adds its vertices: it is the index its first vertex will get.
int Base(const MeshCommand& out) { return static_cast<int>(out.vertices.size()); }

// Points around a rounded rectangle (or an ellipse), clockwise from the top-left corner,
// always the same count for the same shape kind so that two contours can be joined.
std::vector<glm::vec2> Contour(const Box& b, float radius, bool ellipse) {
    std::vector<glm::vec2> pts;
    if (ellipse) {
        // An ellipse starts at its rightmost point, and the radius plays no part in it.
        const int n = 48;
        glm::vec2 c{b.x + b.w * 0.5f, b.y + b.h * 0.5f};
        for (int i = 0; i < n; ++i) {
            float a = 2.f * kPi * static_cast<float>(i) / n;
            pts.push_back({c.x + std::cos(a) * b.w * 0.5f, c.y + std::sin(a) * b.h * 0.5f});
        }
        return pts;
    }
    // Beyond half the smaller side the corner arcs would overlap. A radius of 30 on a 100 by 40
    // box becomes 20, which gives a pill.
    radius = std::clamp(radius, 0.f, std::min(b.w, b.h) * 0.5f);
    const int seg = 6;
    const glm::vec2 centers[4] = {{b.x + radius, b.y + radius},
                                  {b.x + b.w - radius, b.y + radius},
                                  {b.x + b.w - radius, b.y + b.h - radius},
                                  {b.x + radius, b.y + b.h - radius}};
    for (int corner = 0; corner < 4; ++corner) {
        float start = kPi + corner * kPi * 0.5f;  // y down: top-left corner spans 180..270 degrees
        // Both ends of each arc are included, so a contour has 4 * 7 = 28 points and its straight
        // edges arise between one corner's last point and the next one's first. With radius 0 the
        // seven points of a corner coincide, but the count stays the same.
        for (int i = 0; i <= seg; ++i) {
            float a = start + (kPi * 0.5f) * static_cast<float>(i) / seg;
            pts.push_back({centers[corner].x + std::cos(a) * radius, centers[corner].y + std::sin(a) * radius});
        }
    }
    return pts;
}

// Colour at height y, running from color at the top of b to color2 at its bottom. A box without
// height takes the top colour instead of dividing by zero.
glm::vec4 Gradient(const SpriteStyle& s, const Box& b, float y, glm::vec4 tint) {
    float t = b.h > 0 ? std::clamp((y - b.y) / b.h, 0.f, 1.f) : 0.f;
    return (s.color + (s.color2 - s.color) * t) * tint;
}

// Builds a fan from the centre of b, which works because the contours are convex and share that
// centre. b may be larger than the contour: it also sets the span of the gradient, so a fill
// inside a border is shaded as part of the whole shape.
void FillContour(const std::vector<glm::vec2>& pts, const Box& b, const SpriteStyle& s, glm::vec4 tint,
                 MeshCommand& out) {
    if (pts.size() < 3) return;
    int base = Base(out);
    glm::vec2 c{b.x + b.w * 0.5f, b.y + b.h * 0.5f};
    AddVertex(out, c, Gradient(s, b, c.y, tint));
    for (const auto& p : pts) AddVertex(out, p, Gradient(s, b, p.y, tint));
    int n = static_cast<int>(pts.size());
    for (int i = 0; i < n; ++i) {
        // The modulo closes the fan by joining the last rim point to the first.
        out.indices.insert(out.indices.end(), {base, base + 1 + i, base + 1 + (i + 1) % n});
    }
}

// Joins point i of one contour to point i of the other, so both must come from the same kind of
// shape. Vertices alternate: outer i sits at base + 2i and inner i right after it, and each step
// round the ring gives two triangles.
void Ring(const std::vector<glm::vec2>& outer, const std::vector<glm::vec2>& inner, glm::vec4 color,
          MeshCommand& out) {
    int n = static_cast<int>(std::min(outer.size(), inner.size()));
    int base = Base(out);
    for (int i = 0; i < n; ++i) {
        AddVertex(out, outer[i], color);
        AddVertex(out, inner[i], color);
    }
    for (int i = 0; i < n; ++i) {
        int a = base + 2 * i, b = base + 2 * ((i + 1) % n);
        out.indices.insert(out.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

// The corners must follow each other around the outline, since the quad is split along the
// diagonal from a to c.
void Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, glm::vec4 color, MeshCommand& out) {
    int base = Base(out);
    for (auto p : {a, b, c, d}) AddVertex(out, p, color);
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void Line(glm::vec2 a, glm::vec2 b, float thickness, glm::vec4 color, MeshCommand& out) {
    glm::vec2 d = b - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A line without length has no direction, and the divisions below would fail.
    if (len <= 0.f) return;
    // Half the thickness, at right angles to the line. A horizontal line of thickness 4 gets n =
    // (0, 2), and each end then reaches 1.4 further out.
    glm::vec2 n{-d.y / len * thickness * 0.5f, d.x / len * thickness * 0.5f};
    // Extend the ends a little so that joined segments meet without a notch.
    glm::vec2 e = d / len * thickness * 0.35f;
    Quad(a - e + n, b + e + n, b + e - n, a - e - n, color, out);
}

void Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec4 color, MeshCommand& out) {
    int base = Base(out);
    for (auto p : {a, b, c}) AddVertex(out, p, color);
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2});
}

// Draws the icon in a centred square. An unknown name adds nothing.
void Icon(const std::string& icon, const Box& b, const SpriteStyle& s, glm::vec4 tint, MeshCommand& out) {
    float side = std::min(b.w, b.h);
    float inset = side * s.iconInset;
    // The inset is taken from both sides: a 32 pixel box with inset 0.2 leaves 32 - 2 * 6.4 =
    // 19.2. From 0.5 upwards no room is left and no icon is drawn.
    float size = side - 2 * inset;
    if (size <= 0) return;
    Box ib{b.x + (b.w - size) * 0.5f, b.y + (b.h - size) * 0.5f, size, size};
    // Maps fractions of the icon square to pixels, with (0, 0) at its top left.
    auto P = [&](float u, float v) { return glm::vec2{ib.x + u * ib.w, ib.y + v * ib.h}; };
    glm::vec4 c = s.iconColor * tint;
    // The lower limit keeps strokes visible in icons smaller than about 9 pixels.
    float th = std::max(1.5f, size * 0.16f);
    if (icon == "check") {
        Line(P(0.08f, 0.55f), P(0.38f, 0.85f), th, c, out);
        Line(P(0.38f, 0.85f), P(0.92f, 0.2f), th, c, out);
    } else if (icon == "cross") {
        Line(P(0.12f, 0.12f), P(0.88f, 0.88f), th, c, out);
        Line(P(0.88f, 0.12f), P(0.12f, 0.88f), th, c, out);
    } else if (icon == "plus") {
        Line(P(0.5f, 0.1f), P(0.5f, 0.9f), th, c, out);
        Line(P(0.1f, 0.5f), P(0.9f, 0.5f), th, c, out);
    } else if (icon == "minus") {
        Line(P(0.1f, 0.5f), P(0.9f, 0.5f), th, c, out);
    } else if (icon == "bars") {
        for (float v : {0.2f, 0.5f, 0.8f}) Line(P(0.1f, v), P(0.9f, v), th * 0.8f, c, out);
    } else if (icon == "dot") {
        SpriteStyle dot;
        // Equal colours make the gradient flat. The untinted iconColor is used because FillContour
        // applies the tint itself; passing c would tint twice.
        dot.color = dot.color2 = s.iconColor;
        Box db{ib.x + ib.w * 0.25f, ib.y + ib.h * 0.25f, ib.w * 0.5f, ib.h * 0.5f};
        FillContour(Contour(db, 0, true), db, dot, tint, out);
    } else if (icon == "arrowUp") {
        Triangle(P(0.5f, 0.15f), P(0.92f, 0.8f), P(0.08f, 0.8f), c, out);
    } else if (icon == "arrowDown") {
        Triangle(P(0.08f, 0.2f), P(0.92f, 0.2f), P(0.5f, 0.85f), c, out);
    } else if (icon == "arrowLeft") {
        Triangle(P(0.15f, 0.5f), P(0.8f, 0.08f), P(0.8f, 0.92f), c, out);
    } else if (icon == "arrowRight") {
        Triangle(P(0.2f, 0.08f), P(0.85f, 0.5f), P(0.2f, 0.92f), c, out);
    }
}

void Simple(const Box& b, float radius, const SpriteStyle& s, glm::vec4 tint, float borderWidth, MeshCommand& out) {
    if (b.w <= 0 || b.h <= 0) return;
    bool ellipse = s.shape == SpriteStyle::Shape::Ellipse;
    auto outer = Contour(b, radius, ellipse);
    // A border can at most meet itself in the middle: width 8 on a 10 by 10 box becomes 5, leaving
    // an empty inner box rather than a negative one.
    float bw = std::min(borderWidth, std::min(b.w, b.h) * 0.5f);
    if (bw > 0.f && s.border.a > 0.f) {
        Box inner{b.x + bw, b.y + bw, b.w - 2 * bw, b.h - 2 * bw};
        // Reducing the radius by the border width keeps both corner arcs around the same centre,
        // so the border is equally thick along the curve, as with radius 8 and border 2 giving 6.
        auto in = Contour(inner, std::max(0.f, radius - bw), ellipse);
        // The fill covers only the inner contour, so a translucent border does not show the fill
        // beneath it.
        if (s.color.a > 0.f || s.color2.a > 0.f) FillContour(in, b, s, tint, out);
        Ring(outer, in, s.border * tint, out);
    } else if (s.color.a > 0.f || s.color2.a > 0.f) {
        FillContour(outer, b, s, tint, out);
    }
    // Comes last so that its triangles lie over the fill and border.
    if (!s.icon.empty()) Icon(s.icon, b, s, tint, out);
}

// Draws only the gradient fill: border, corner radius, ellipse shape and icon are not applied. The
// amount must already lie between 0 and 1.
void Pie(const Box& b, float amount, bool invert, const SpriteStyle& s, glm::vec4 tint, MeshCommand& out) {
    // Clockwise from the top (counter-clockwise when inverted), out to the rectangle's edge.
    const int n = std::max(2, static_cast<int>(64 * amount));
    glm::vec2 c{b.x + b.w * 0.5f, b.y + b.h * 0.5f};
    // Half the diagonal, the greatest distance from the centre to any point of the box.
    float r = std::sqrt(b.w * b.w + b.h * b.h) * 0.5f;
    auto clampToBox = [&](glm::vec2 p) {
        return glm::vec2{std::clamp(p.x, b.x, b.x + b.w), std::clamp(p.y, b.y, b.y + b.h)};
    };
    int base = Base(out);
    AddVertex(out, c, Gradient(s, b, c.y, tint));
    for (int i = 0; i <= n; ++i) {
        // Starts at -90 degrees, the top. With amount 0.25 there are 16 steps ending at 0 degrees,
        // the right side; inverted, they end at the left.
        float a = -kPi * 0.5f + (invert ? -1.f : 1.f) * 2.f * kPi * amount * static_cast<float>(i) / n;
        glm::vec2 dir{std::cos(a), std::sin(a)};
        // March to the box edge along the ray, so that the pie fills the rectangle's corners.
        float tx = dir.x != 0 ? (dir.x > 0 ? (b.x + b.w - c.x) : (b.x - c.x)) / dir.x : 1e9f;
        // tx and ty are the distances along the ray to the vertical and the horizontal side it
        // heads for, and the nearer one is where it leaves the box. The huge value takes an axis
        // the ray never moves along out of the choice.
        float ty = dir.y != 0 ? (dir.y > 0 ? (b.y + b.h - c.y) : (b.y - c.y)) / dir.y : 1e9f;
        glm::vec2 p = clampToBox(c + dir * std::min({tx, ty, r}));
        AddVertex(out, p, Gradient(s, b, p.y, tint));
    }
    // Unlike FillContour this fan is not closed: n + 1 rim points bound n triangles, and a full
    // pie ends where it began.
    for (int i = 0; i < n; ++i) out.indices.insert(out.indices.end(), {base, base + 1 + i, base + 2 + i});
}
}  // namespace

void TessellateShape(const ShapeCommand& cmd, const SpriteStyle& s, MeshCommand& out) {
    Box b{cmd.x, cmd.y, cmd.w, cmd.h};
    if (b.w <= 0 || b.h <= 0) return;
    // How much the natural size grows to fit the box. A 120 by 40 sprite drawn at 240 by 60 gives
    // min(2, 1.5) = 1.5, so a radius of 8 becomes 12. The lower limit of 1 guards against a zero
    // size in the atlas.
    float natural = std::min(b.w / std::max(1.f, s.size.x), b.h / std::max(1.f, s.size.y));
    switch (cmd.type) {
        case ShapeCommand::Type::Simple:
            Simple(b, s.radius * natural, s, cmd.tint, s.borderWidth * natural, out);
            break;
        case ShapeCommand::Type::Sliced:
            // Radius and border follow the command's scale and not the box, so stretching a panel
            // leaves its corners as they are.
            Simple(b, s.radius * cmd.scale, s, cmd.tint, s.borderWidth * cmd.scale, out);
            break;
        case ShapeCommand::Type::Tiled: {
            // The minimum tile of 2 pixels keeps the loops advancing when the size or scale is
            // zero, and the cap of 4096 tiles bounds the mesh for a large area.
            float tw = std::max(2.f, s.size.x * cmd.scale), th = std::max(2.f, s.size.y * cmd.scale);
            int tiles = 0;
            for (float y = b.y; y < b.y + b.h && tiles < 4096; y += th) {
                for (float x = b.x; x < b.x + b.w && tiles < 4096; x += tw, ++tiles) {
                    // Tiles at the right and bottom are shrunk to what is left, each with its own
                    // complete border. Tiles of 32 over a 100 by 40 box make 4 columns and 2 rows,
                    // the last column 4 wide and the last row 8 high.
                    Box t{x, y, std::min(tw, b.x + b.w - x), std::min(th, b.y + b.h - y)};
                    Simple(t, s.radius * cmd.scale, s, cmd.tint, s.borderWidth * cmd.scale, out);
                }
            }
            break;
        }
        case ShapeCommand::Type::Filled: {
            float f = std::clamp(cmd.fillAmount, 0.f, 1.f);
            if (f <= 0.f) return;
            if (cmd.fill == ShapeCommand::Fill::Radial360) {
                Pie(b, f, cmd.invertFill, s, cmd.tint, out);
                return;
            }
            // The filled part is drawn as a shape of its own, so border, gradient and icon fit the
            // part and not the full box. At 0.25 a box 100 wide gets a part 25 wide, starting 75
            // further right when inverted.
            Box part = b;
            if (cmd.fill == ShapeCommand::Fill::Horizontal) {
                part.w = b.w * f;
                if (cmd.invertFill) part.x = b.x + b.w - part.w;
            } else {
                part.h = b.h * f;
                if (!cmd.invertFill) part.y = b.y + b.h - part.h;  // fills from the bottom up
            }
            Simple(part, s.radius * cmd.scale, s, cmd.tint, s.borderWidth * cmd.scale, out);
            break;
        }
    }
}

glm::vec2 Rotate(const Rotation& rotation, glm::vec2 p) {
    // Returns the point untouched, so unturned shapes keep their exact coordinates.
    if (!rotation.Any()) return p;
    const float c = std::cos(rotation.angle), s = std::sin(rotation.angle);
    const glm::vec2 d = p - rotation.pivot;
    // y points down, so this turns clockwise on the screen for a positive angle.
    return rotation.pivot + glm::vec2{c * d.x - s * d.y, s * d.x + c * d.y};
}

// Turns only the vertices from first on, so a shape just appended can be turned without moving
// what the mesh held before.
void RotateMesh(const Rotation& rotation, MeshCommand& mesh, size_t first) {
    if (!rotation.Any()) return;
    for (size_t i = first; i < mesh.vertices.size(); ++i) {
        mesh.vertices[i].position = Rotate(rotation, mesh.vertices[i].position);
    }
}

// Texture coordinates span the whole image, with (0, 0) at the top left corner.
void TessellateQuad(float x, float y, float w, float h, glm::vec4 color, MeshCommand& out) {
    int base = Base(out);
    out.vertices.push_back({{x, y}, color, {0.f, 0.f}});
    out.vertices.push_back({{x + w, y}, color, {1.f, 0.f}});
    out.vertices.push_back({{x + w, y + h}, color, {1.f, 1.f}});
    out.vertices.push_back({{x, y + h}, color, {0.f, 1.f}});
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Sums the triangles' areas without regard to winding, so overlapping triangles count more than
// once. A 10 by 4 quad gives 20 + 20 = 40.
float MeshArea(const MeshCommand& mesh) {
    float area = 0.f;
    const std::vector<MeshVertex>& vertices = mesh.Vertices();
    const std::vector<int>& indices = mesh.Indices();
    // An incomplete triple at the end of the indices is ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        glm::vec2 a = vertices[static_cast<size_t>(indices[i])].position;
        glm::vec2 b = vertices[static_cast<size_t>(indices[i + 1])].position;
        glm::vec2 c = vertices[static_cast<size_t>(indices[i + 2])].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

}  // namespace engine::render
