/*
 * Draws the highlight atlas pixel by pixel from small shape functions. Build assigns a pattern to
 * each tile, converts every pixel of a tile into a hexagon distance and an offset from the centre,
 * and stores the colour the pattern returns. Shapes such as Edge, Dot and Cross return transparent
 * outside themselves, so Over can stack them into one tile. LoadMaterial keeps weak references to
 * the finished images, one per field look, and calls Build only when the wanted one has expired.
 */
#include "battle/HexGridAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <glm/glm.hpp>

namespace {

using Color = glm::vec4;

// What a tile shows, from a point of its hexagon: d is 0 at the centre and 1 on the edge, q the
// point relative to the centre in tile widths (y down).
using Pattern = std::function<Color(float d, glm::vec2 q)>;

// Projects q on the six side normals and keeps the largest result, divided by the centre-to-side
// distance 0.433. The middle of the right side, (0.433, 0), gives 1, and so does the corner (0,
// 0.5), whose projection on the 60 degree normal is 0.5 * 0.866 = 0.433.
float HexDistance(glm::vec2 q) {
    // Pointed tops: flat sides left and right, normals every 60 degrees from the x axis.
    const float apothem = 0.5f * 0.8660254f;
    float m = 0.f;
    for (int k = 0; k < 6; ++k) {
        float a = glm::radians(60.f * static_cast<float>(k));
        m = std::max(m, q.x * std::cos(a) + q.y * std::sin(a));
    }
    return m / apothem;
}

Color Over(Color under, Color over) {
    float a = over.a + under.a * (1.f - over.a);
    // Two transparent colours would lead to a division by zero below.
    if (a <= 0.f) return Color(0.f);
    // Colours are not premultiplied, so the weighted sum is divided by the joint alpha. Two layers
    // of alpha 0.5 give 0.75, with the upper colour weighing 2/3 and the lower 1/3.
    glm::vec3 rgb = (glm::vec3(over) * over.a + glm::vec3(under) * under.a * (1.f - over.a)) / a;
    return {rgb, a};
}

// A band near the edge of the hexagon.
Color Edge(float d, Color c, float from = 0.86f) { return d >= from && d <= 1.f ? c : Color(0.f); }
Color Fill(float d, Color c) { return d <= 1.f ? c : Color(0.f); }
Color Dot(glm::vec2 q, float radius, Color c) { return glm::length(q) <= radius ? c : Color(0.f); }
Color Ring(glm::vec2 q, float r0, float r1, Color c) {
    float l = glm::length(q);
    return l >= r0 && l <= r1 ? c : Color(0.f);
}
// A crosshair: a ring with four ticks.
Color Cross(glm::vec2 q, Color c) {
    Color out = Ring(q, 0.20f, 0.26f, c);
    // The ticks run from 0.12 to 0.34 and so cross the ring on both sides. The middle stays open,
    // which leaves room for the dots of radius 0.05 to 0.10 that the combined markers put there.
    bool tick = (std::abs(q.x) < 0.03f && std::abs(q.y) > 0.12f && std::abs(q.y) < 0.34f) ||
                (std::abs(q.y) < 0.03f && std::abs(q.x) > 0.12f && std::abs(q.x) < 0.34f);
    return tick ? c : out;
}
Color Hatch(glm::vec2 q, float d, Color c) {
    if (d > 1.f) return Color(0.f);
    // Diagonal stripes that repeat every 0.1 of q.x + q.y and fill 35% of each period. The
    // absolute value mirrors them at the centre, where two stripes meet as one of double width.
    // The gaps keep 35% of the alpha instead of vanishing, so the whole cell stays tinted.
    float s = std::fmod(std::abs(q.x + q.y) * 10.f, 1.f);
    return s < 0.35f ? c : Color(c.r, c.g, c.b, c.a * 0.35f);
}

struct Palette {
    Color grid, self, move, friendly, enemy, ap, light, he, radiusL, radiusH, fog, crater, base, block, blockRed,
        radar, border;
};

// Only the grid and move colours depend on the field; every type other than Desert gets the
// default pair.
Palette PaletteOf(BattlefieldType type) {
    Palette p;
    bool desert = type == BattlefieldType::Desert;
    p.grid = desert ? Color(0.30f, 0.20f, 0.08f, 0.45f) : Color(1.f, 1.f, 1.f, 0.35f);
    p.self = {1.f, 0.85f, 0.15f, 0.85f};
    p.move = desert ? Color(0.20f, 0.55f, 0.95f, 0.40f) : Color(0.25f, 0.90f, 0.35f, 0.40f);
    p.friendly = {0.30f, 0.60f, 1.f, 0.95f};
    p.enemy = {1.f, 0.25f, 0.20f, 0.95f};
    p.ap = {1.f, 0.20f, 0.15f, 0.95f};
    p.light = {1.f, 0.95f, 0.45f, 0.95f};
    p.he = {1.f, 0.55f, 0.10f, 0.95f};
    p.radiusL = {1.f, 0.95f, 0.45f, 0.35f};
    p.radiusH = {1.f, 0.55f, 0.10f, 0.35f};
    p.fog = {0.10f, 0.12f, 0.16f, 0.55f};
    p.crater = {0.18f, 0.12f, 0.08f, 0.85f};
    p.base = {0.35f, 0.65f, 1.f, 0.30f};
    p.block = {0.55f, 0.60f, 0.70f, 0.55f};
    p.blockRed = {0.95f, 0.25f, 0.20f, 0.55f};
    p.radar = {0.20f, 0.95f, 0.95f, 0.90f};
    p.border = {1.f, 0.25f, 0.20f, 1.f};
    return p;
}

}  // namespace

std::shared_ptr<const engine::render::Image> HexGridAtlas::Build(BattlefieldType type) {
    const Palette p = PaletteOf(type);
    const Color none(0.f);
    // Tile (column, row) to its pattern; tiles left out stay transparent.
    std::array<std::array<Pattern, kTiles>, kTiles> tiles{};
    // Takes the column first, as HexGrid's offset table does, although the array is stored by row.
    // The positions used below must agree with that table, or a kind shows another kind's picture.
    auto at = [&](int column, int row) -> Pattern& { return tiles[static_cast<size_t>(row)][static_cast<size_t>(column)]; };
    // The patterns capture p and moveZone by reference, which holds because they are called only
    // inside Build.
    at(0, 0) = [&](float d, glm::vec2) { return Edge(d, p.grid, 0.9f); };  // Normal
    at(1, 0) = [&](float d, glm::vec2) { return Over(Fill(d, Color(glm::vec3(p.self), 0.30f)), Edge(d, p.self, 0.8f)); };
    at(4, 0) = [&](float d, glm::vec2 q) { return Over(Edge(d, p.radar, 0.88f), Ring(q, 0.1f, 0.16f, p.radar)); };
    auto moveZone = [&](float d) { return Over(Fill(d, p.move), Edge(d, Color(glm::vec3(p.move), 0.8f), 0.9f)); };
    at(0, 1) = [&](float d, glm::vec2) { return moveZone(d); };
    at(3, 0) = [&](float d, glm::vec2 q) { return Over(Edge(d, p.grid, 0.9f), Dot(q, 0.16f, p.friendly)); };
    at(1, 1) = [&](float d, glm::vec2 q) { return Over(Edge(d, p.grid, 0.9f), Dot(q, 0.16f, p.enemy)); };
    // The own tank's planned move lies in its move zone, and the marker takes the zone's place on
    // the cell: it carries the zone's green, so the marked cell stays part of the green area.
    at(2, 0) = [&](float d, glm::vec2 q) { return Over(moveZone(d), Ring(q, 0.10f, 0.20f, p.self)); };
    at(4, 3) = [&](float d, glm::vec2) { return Fill(d, p.fog); };  // Fog and the thermal marker
    at(2, 1) = [&](float, glm::vec2 q) { return Cross(q, p.ap); };
    at(3, 1) = [&](float, glm::vec2 q) { return Cross(q, p.light); };
    at(0, 2) = [&](float, glm::vec2 q) { return Cross(q, p.he); };
    at(1, 2) = [&](float, glm::vec2 q) { return Over(Cross(q, p.ap), Dot(q, 0.08f, p.light)); };
    at(2, 2) = [&](float, glm::vec2 q) { return Over(Cross(q, p.ap), Dot(q, 0.08f, p.he)); };
    at(0, 3) = [&](float, glm::vec2 q) { return Over(Cross(q, p.light), Dot(q, 0.08f, p.he)); };
    at(3, 2) = [&](float, glm::vec2 q) {
        // The smaller dot must be on top: the 0.05 dot covers the middle of the 0.10 one and
        // leaves a rim of it visible.
        return Over(Cross(q, p.ap), Over(Dot(q, 0.10f, p.light), Dot(q, 0.05f, p.he)));
    };
    at(4, 1) = [&](float d, glm::vec2) { return Edge(d, p.border, 0.8f); };  // attack border
    at(1, 3) = [&](float d, glm::vec2) { return Fill(d, p.radiusL); };
    at(2, 3) = [&](float d, glm::vec2) { return Fill(d, p.radiusH); };
    // Two fills of alpha 0.35 add up to 0.35 + 0.35 * 0.65 = 0.5775, so the shared zone is denser
    // than either alone.
    at(3, 3) = [&](float d, glm::vec2) { return Over(Fill(d, p.radiusL), Fill(d, p.radiusH)); };
    at(4, 2) = [&](float d, glm::vec2 q) {
        // The sine makes the radius swing between 0.24 and 0.32 five times around the centre, for
        // an uneven outline.
        return Over(Edge(d, p.grid, 0.9f), Dot(q, 0.28f + 0.04f * std::sin(std::atan2(q.y, q.x) * 5.f), p.crater));
    };
    at(1, 4) = [&](float d, glm::vec2) { return Edge(d, Color(0.35f, 0.75f, 1.f, 1.f), 0.8f); };  // base border
    at(2, 4) = [&](float d, glm::vec2) { return Fill(d, p.base); };
    at(3, 4) = [&](float d, glm::vec2 q) { return Hatch(q, d, p.block); };
    at(4, 4) = [&](float d, glm::vec2 q) { return Hatch(q, d, p.blockRed); };

    const int size = kTilePixels * kTiles;
    engine::render::Image image(size, size);
    for (int row = 0; row < kTiles; ++row) {
        for (int column = 0; column < kTiles; ++column) {
            const Pattern& pattern = at(column, row);
            // Calling an empty std::function would throw. The one tile without a pattern is (0,
            // 4), the bottom-left, whose corner is the texel that blank cells sample.
            if (!pattern) continue;
            for (int y = 0; y < kTilePixels; ++y) {
                for (int x = 0; x < kTilePixels; ++x) {
                    // Sampled at the pixel's centre: x = 0 gives 0.5 / 64 - 0.5 = -0.492, and x =
                    // 63 gives +0.492, so the picture is symmetric.
                    glm::vec2 q{(static_cast<float>(x) + 0.5f) / kTilePixels - 0.5f,
                                (static_cast<float>(y) + 0.5f) / kTilePixels - 0.5f};
                    float d = HexDistance(q);
                    Color c = d <= 1.02f ? pattern(d, q) : none;
                    // Clamping keeps a channel from spilling into its neighbour's byte, and 0.5
                    // rounds to nearest: 0.55 becomes 140. Red ends up in the highest byte and
                    // alpha in the lowest.
                    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
                    uint32_t rgba = byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
                    image.SetPixel(column * kTilePixels + x, row * kTilePixels + y, rgba);
                }
            }
        }
    }
    return std::make_shared<const engine::render::Image>(std::move(image));
}

namespace {
std::weak_ptr<const engine::render::Image> g_kept[2];  // the default field's and the desert's
}  // namespace

std::shared_ptr<const engine::render::Image> HexGridAtlas::LoadMaterial(std::string_view name) {
    const bool desert = name == "Materials/hexGrid_desert";
    if (!desert && name != "Materials/hexGrid") return nullptr;
    // A reference, so that the assignment below updates the stored entry and not a copy.
    std::weak_ptr<const engine::render::Image>& kept = g_kept[desert ? 1 : 0];
    // lock takes ownership at once, so the image cannot expire between the test and the return.
    std::shared_ptr<const engine::render::Image> image = kept.lock();
    if (!image) {
        image = Build(desert ? BattlefieldType::Desert : BattlefieldType::Default);
        kept = image;
    }
    return image;
}

int HexGridAtlas::Kept() {
    int n = 0;
    for (const auto& kept : g_kept) n += kept.expired() ? 0 : 1;
    return n;
}
