/*
 * Turns a list of bumps into a grid of heights and answers height and ray queries from it. Rebuild
 * fills heights_ and the built counts, makes the mesh and hands it to the object's MeshRenderer.
 * The mesh, sampling and the ray test all read that grid and split its squares along the same
 * diagonal, so they agree. Queries shift world coordinates by the object's position alone, without
 * rotation or scale. A field changed after Awake needs another Rebuild.
 */
#include "engine/scene3d/Terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/render/Color.h"
#include "engine/scene3d/Collider.h"
#include "engine/scene3d/MeshBuilder.h"
#include "engine/scene3d/MeshRenderer.h"

namespace engine::scene3d {

ENGINE_COMPONENT(Terrain)

namespace {
constexpr int kMaxSide = 2048;
}

void Terrain::Deserialize(content::Fields& fields) {
    fields.Get("sizeX", sizeX);
    fields.Get("sizeZ", sizeZ);
    fields.Get("columns", columns);
    fields.Get("rows", rows);
    fields.Get("baseHeight", baseHeight);
    fields.Get("bumps", bumps);
    // Colours as everywhere in content: "#rrggbb" or an array of components.
    render::ReadColor(fields, "lowColor", lowColor);
    render::ReadColor(fields, "midColor", midColor);
    render::ReadColor(fields, "highColor", highColor);
    fields.Get("colorRange", colorRange);
}

void Terrain::Awake() { Rebuild(); }

void Terrain::Rebuild() {
    // The counts in use are kept apart from columns and rows, so that editing those fields before
    // the next Rebuild cannot send an index past heights_. At least 2 per side keeps the divisions
    // by count - 1 away from zero.
    builtColumns_ = std::clamp(columns, 2, kMaxSide);
    builtRows_ = std::clamp(rows, 2, kMaxSide);
    sizeX = std::max(sizeX, 1e-3f);
    sizeZ = std::max(sizeZ, 1e-3f);
    heights_.assign(static_cast<size_t>(builtColumns_) * static_cast<size_t>(builtRows_), baseHeight);
    const float stepX = sizeX / static_cast<float>(builtColumns_ - 1);
    const float stepZ = sizeZ / static_cast<float>(builtRows_ - 1);
    // Each bump touches only the grid points under its circle.
    for (size_t b = 0; b + 3 < bumps.size(); b += 4) {
        const float bx = bumps[b], bz = bumps[b + 1], radius = bumps[b + 2], height = bumps[b + 3];
        // The negated test also skips a NaN radius, which radius <= 0 would let through.
        if (!(radius > 0.f) || !std::isfinite(bx) || !std::isfinite(bz) || !std::isfinite(height)) continue;
        // With 11 columns over sizeX 10, stepX is 1: a bump at x 3 with radius 1.5 gives columns
        // floor(1.5) = 1 to ceil(4.5) = 5. Points of this box outside the circle are dropped by
        // the d test below.
        int c0 = std::max(0, static_cast<int>(std::floor((bx - radius) / stepX)));
        int c1 = std::min(builtColumns_ - 1, static_cast<int>(std::ceil((bx + radius) / stepX)));
        int r0 = std::max(0, static_cast<int>(std::floor((bz - radius) / stepZ)));
        int r1 = std::min(builtRows_ - 1, static_cast<int>(std::ceil((bz + radius) / stepZ)));
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                float d = std::hypot(static_cast<float>(c) * stepX - bx, static_cast<float>(r) * stepZ - bz) / radius;
                if (d >= 1.f) continue;
                float s = 1.f - d * d;  // smooth: zero slope at the rim
                heights_[static_cast<size_t>(r) * static_cast<size_t>(builtColumns_) + static_cast<size_t>(c)] +=
                    height * s * s;
            }
        }
    }
    // The drawn surface: two flat-shaded triangles per grid square.
    std::vector<glm::vec3> positions;
    std::vector<int> indices;
    positions.reserve(static_cast<size_t>(builtColumns_ * builtRows_));
    for (int r = 0; r < builtRows_; ++r) {
        for (int c = 0; c < builtColumns_; ++c) positions.push_back(point(c, r));
    }
    for (int r = 0; r + 1 < builtRows_; ++r) {
        for (int c = 0; c + 1 < builtColumns_; ++c) {
            // With 3 columns the first square has a = 0, b = 1, d = 3, e = 4 and becomes triangles
            // 0 3 4 and 0 4 1. Both share the diagonal a-e, which localHeight and Raycast must
            // follow, and both are wound so that their cross product points up.
            int a = r * builtColumns_ + c, b = a + 1, d = a + builtColumns_, e = d + 1;
            indices.insert(indices.end(), {a, d, e, a, e, b});
        }
    }
    auto colorOf = [this](const glm::vec3& p) {
        // With baseHeight 0 and colorRange 2, a height of -1 gives t = -0.5, halfway from midColor
        // to lowColor. The lower bound keeps a zero range from dividing by zero.
        float t = std::clamp((p.y - baseHeight) / std::max(colorRange, 1e-3f), -1.f, 1.f);
        return t < 0.f ? glm::mix(midColor, lowColor, -t) : glm::mix(midColor, highColor, t);
    };
    mesh_ = MeshBuilder::FlatShaded(positions, indices, colorOf);
    mesh_->name = GetGameObject() ? GetGameObject()->Name() + "_mesh" : "Terrain_mesh";
    if (!GetGameObject()) return;
    MeshRenderer* renderer = GetGameObject()->GetComponent<MeshRenderer>();
    if (!renderer) {
        renderer = GetGameObject()->AddComponent<MeshRenderer>();
        // A renderer that was already on the object keeps its own queue.
        renderer->renderQueue = MeshRenderer::kGround;
    }
    renderer->mesh = mesh_;
}

glm::vec3 Terrain::point(int column, int row) const {
    float x = sizeX * static_cast<float>(column) / static_cast<float>(builtColumns_ - 1);
    float z = sizeZ * static_cast<float>(row) / static_cast<float>(builtRows_ - 1);
    return {x, HeightAt(column, row), z};
}

float Terrain::HeightAt(int column, int row) const {
    // Before the first Rebuild the counts are 0, which would give the clamps below an upper bound
    // of -1.
    if (heights_.empty()) return baseHeight;
    column = std::clamp(column, 0, builtColumns_ - 1);
    row = std::clamp(row, 0, builtRows_ - 1);
    return heights_[static_cast<size_t>(row) * static_cast<size_t>(builtColumns_) + static_cast<size_t>(column)];
}

float Terrain::localHeight(float x, float z) const {
    // The negated test sends a NaN coordinate to baseHeight too.
    if (heights_.empty() || !(x >= 0.f && z >= 0.f && x <= sizeX && z <= sizeZ)) return baseHeight;
    float fx = x / sizeX * static_cast<float>(builtColumns_ - 1);
    float fz = z / sizeZ * static_cast<float>(builtRows_ - 1);
    // On the far edge of an 11-column grid fx is 10; taking square 9 with u = 1 keeps c + 1 on the
    // grid.
    int c = std::min(static_cast<int>(fx), builtColumns_ - 2);
    int r = std::min(static_cast<int>(fz), builtRows_ - 2);
    float u = fx - static_cast<float>(c), v = fz - static_cast<float>(r);
    float h00 = HeightAt(c, r), h10 = HeightAt(c + 1, r), h01 = HeightAt(c, r + 1), h11 = HeightAt(c + 1, r + 1);
    // The square is split along its diagonal from (c, r) to (c + 1, r + 1), as the mesh is.
    if (v >= u) return h00 + (h11 - h01) * u + (h01 - h00) * v;
    // With h00 = 0, h10 = 1, h11 = 4, u = 0.5 and v = 0.25 this gives 0.5 + 0.75 = 1.25. Where u =
    // v both formulas come to h00 + (h11 - h00) * u, so the surface has no step at the diagonal.
    return h00 + (h10 - h00) * u + (h11 - h10) * v;
}

float Terrain::SampleHeight(const glm::vec3& world) const {
    glm::vec3 origin = GetTransform().Position();
    return origin.y + localHeight(world.x - origin.x, world.z - origin.z);
}

bool Terrain::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    if (heights_.empty()) return false;
    glm::vec3 origin = GetTransform().Position();
    // Only the origin moves, so a distance along local is the same along ray, and hit.point can be
    // taken from the world ray.
    Ray local{ray.origin - origin, ray.direction};
    // The part of the ray over the rectangle, walked square by square (2D grid traversal).
    float cellX = sizeX / static_cast<float>(builtColumns_ - 1);
    float cellZ = sizeZ / static_cast<float>(builtRows_ - 1);
    float t0 = 0.f, t1 = maxDistance;
    const float lo[2] = {0.f, 0.f}, hi[2] = {sizeX, sizeZ};
    const float o[2] = {local.origin.x, local.origin.z}, d[2] = {local.direction.x, local.direction.z};
    for (int k = 0; k < 2; ++k) {
        if (std::abs(d[k]) < 1e-12f) {
            if (o[k] < lo[k] || o[k] > hi[k]) return false;
            continue;
        }
        // Entry and exit along this axis: origin -5 and direction 1 over a size of 10 give 5 and
        // 15. The overlap of both axes with 0 to maxDistance is what remains in t0 and t1.
        float a = (lo[k] - o[k]) / d[k], b = (hi[k] - o[k]) / d[k];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (t0 > t1) return false;
    glm::vec3 start = local.At(t0);
    int c = std::clamp(static_cast<int>(start.x / cellX), 0, builtColumns_ - 2);
    int r = std::clamp(static_cast<int>(start.z / cellZ), 0, builtRows_ - 2);
    int stepC = d[0] > 0.f ? 1 : -1, stepR = d[1] > 0.f ? 1 : -1;
    auto nextBoundary = [&](int k, int index, int step) {
        if (std::abs(d[k]) < 1e-12f) return Physics::kInfinity;
        float cell = k == 0 ? cellX : cellZ;
        // Moving up, the next grid line is index + 1; moving down, it is index itself. Distances
        // count from the ray's origin, not from t0, so they compare directly with t1.
        float edge = static_cast<float>(index + (step > 0 ? 1 : 0)) * cell;
        return (edge - o[k]) / d[k];
    };
    float tx = nextBoundary(0, c, stepC), tz = nextBoundary(1, r, stepR);
    float dtx = std::abs(d[0]) < 1e-12f ? Physics::kInfinity : cellX / std::abs(d[0]);
    float dtz = std::abs(d[1]) < 1e-12f ? Physics::kInfinity : cellZ / std::abs(d[1]);
    int guard = 4 * (builtColumns_ + builtRows_) + 8;
    while (guard-- > 0 && c >= 0 && r >= 0 && c < builtColumns_ - 1 && r < builtRows_ - 1) {
        glm::vec3 a = point(c, r), b = point(c + 1, r), p = point(c, r + 1), q = point(c + 1, r + 1);
        float best = -1.f;
        glm::vec3 n(0.f, 1.f, 0.f);
        for (auto [x, y, z] : {std::tuple{a, p, q}, std::tuple{a, q, b}}) {
            float t = RayTriangle(local, x, y, z);
            if (t >= 0.f && t <= maxDistance && (best < 0.f || t < best)) {
                best = t;
                n = glm::normalize(glm::cross(y - x, z - x));
                if (n.y < 0.f) n = -n;
            }
        }
        // Squares are visited in the order the ray crosses them, so the first one with a hit holds
        // the nearest.
        if (best >= 0.f) {
            hit.point = ray.At(best);
            hit.normal = n;
            hit.distance = best;
            return true;
        }
        if (std::min(tx, tz) > t1) break;
        if (tx < tz) {
            c += stepC;
            tx += dtx;
        } else {
            r += stepR;
            tz += dtz;
        }
    }
    return false;
}

}  // namespace engine::scene3d
