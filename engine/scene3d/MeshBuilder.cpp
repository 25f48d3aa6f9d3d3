/*
 * Generates solids and flat shapes as meshes with the lighting baked into their vertex colours.
 * Each shape function feeds a Builder one triangle at a time; the Builder settles the winding,
 * lights the face and stores three fresh vertices, and Done hands the arrays to a new Mesh.
 * FlatShaded sends given triangles down the same path but keeps their winding, while Append joins
 * finished meshes without lighting them again.
 */
#include "engine/scene3d/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::scene3d {

namespace {
struct Builder {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec4> colors;
    std::vector<int> indices;
    glm::vec3 inside{0.f};  // a point inside the solid: faces are turned to look away from it
    bool orient = true;

    void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec4& color) {
        glm::vec3 n = glm::cross(b - a, c - a);
        // The normal is compared with the direction from the inside point to the triangle's
        // centre. If they disagree, swapping two corners reverses the winding, so shape functions
        // may list corners in either direction. This holds for solids whose faces can all be seen
        // from that point.
        if (orient && glm::dot(n, (a + b + c) / 3.f - inside) < 0.f) {
            std::swap(b, c);
            n = -n;
        }
        float len = glm::length(n);
        // A triangle without area has no normal; it is lit as if facing up instead of dividing by
        // zero.
        glm::vec4 lit = MeshBuilder::Lit(color, len > 0.f ? n / len : glm::vec3(0.f, 1.f, 0.f));
        for (const glm::vec3& p : {a, b, c}) {
            indices.push_back(static_cast<int>(positions.size()));
            positions.push_back(p);
            colors.push_back(lit);
        }
    }
    // Moves the arrays out, so a Builder yields one mesh.
    std::shared_ptr<Mesh> Done() {
        auto m = std::make_shared<Mesh>();
        m->SetPositions(std::move(positions));
        m->SetColors(std::move(colors));
        m->SetIndices(std::move(indices));
        return m;
    }
};

std::vector<glm::vec3> Ring(int sides, float radius, float y) {
    // The count may change here, so callers take it from the ring's size and not from their own
    // argument.
    sides = std::clamp(sides, 3, 64);
    std::vector<glm::vec3> ring;
    for (int k = 0; k < sides; ++k) {
        float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(sides);
        // Sine on x and cosine on z start the ring at +z and lead towards +x: 4 sides of radius 1
        // give (x, z) = (0, 1), (1, 0), (0, -1), (-1, 0).
        ring.push_back({radius * std::sin(a), y, radius * std::cos(a)});
    }
    return ring;
}
}  // namespace

glm::vec3 MeshBuilder::LightDirection() { return glm::normalize(glm::vec3(-0.35f, 1.f, -0.45f)); }

glm::vec4 MeshBuilder::Lit(const glm::vec4& color, const glm::vec3& normal) {
    float diffuse = std::max(0.f, glm::dot(normal, LightDirection()));
    // A face turned away keeps kAmbient and one facing the light gets 1. For a dot product of 0.5
    // the factor is 0.55 + 0.45 * 0.5 = 0.775.
    float k = kAmbient + (1.f - kAmbient) * diffuse;
    return {color.r * k, color.g * k, color.b * k, color.a};
}

std::shared_ptr<Mesh> MeshBuilder::Box(const glm::vec3& size, const glm::vec4& color) {
    Builder b;
    glm::vec3 h = size * 0.5f;
    b.inside = {0.f, h.y, 0.f};
    auto c = [&](int x, int y, int z) { return glm::vec3(x ? h.x : -h.x, y ? size.y : 0.f, z ? h.z : -h.z); };
    // Each 0 or 1 picks the low or high side on x, y and z. The four corners must follow the
    // face's outline, because it is split along the diagonal from the first to the third.
    const int faces[6][4][3] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}},
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}},
    };
    for (const auto& f : faces) {
        glm::vec3 p[4];
        for (int k = 0; k < 4; ++k) p[k] = c(f[k][0], f[k][1], f[k][2]);
        b.Triangle(p[0], p[1], p[2], color);
        b.Triangle(p[0], p[2], p[3], color);
    }
    return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::Prism(int sides, float radius, float height, const glm::vec4& color) {
    Builder b;
    b.inside = {0.f, height * 0.5f, 0.f};
    auto bottom = Ring(sides, radius, 0.f), top = Ring(sides, radius, height);
    size_t n = bottom.size();
    for (size_t k = 0; k < n; ++k) {
        // Wraps round so that the last side joins the first corner.
        size_t j = (k + 1) % n;
        // Each side adds two wall triangles, one of the top and one of the bottom, so 6 sides make
        // 24 triangles and 72 vertices.
        b.Triangle(bottom[k], top[k], top[j], color);
        b.Triangle(bottom[k], top[j], bottom[j], color);
        b.Triangle({0.f, height, 0.f}, top[k], top[j], color);
        b.Triangle({0.f, 0.f, 0.f}, bottom[j], bottom[k], color);
    }
    return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::Cone(int sides, float radius, float height, const glm::vec4& color) {
    Builder b;
    // The point must lie above the base: on the plane y = 0 the facing test would give 0 for the
    // base triangles and leave them unturned.
    b.inside = {0.f, height * 0.25f, 0.f};
    auto ring = Ring(sides, radius, 0.f);
    size_t n = ring.size();
    for (size_t k = 0; k < n; ++k) {
        size_t j = (k + 1) % n;
        b.Triangle({0.f, height, 0.f}, ring[k], ring[j], color);
        b.Triangle({0.f, 0.f, 0.f}, ring[j], ring[k], color);
    }
    return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::Disc(int sides, float radius, const glm::vec4& color) {
    Builder b;
    // A flat shape has no inside; a point below it makes the triangles face up. Quad does the
    // same.
    b.inside = {0.f, -1.f, 0.f};
    auto ring = Ring(sides, radius, 0.f);
    for (size_t k = 0; k < ring.size(); ++k) b.Triangle({0.f, 0.f, 0.f}, ring[k], ring[(k + 1) % ring.size()], color);
    return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::Quad(float width, float depth, const glm::vec4& color) {
    Builder b;
    b.inside = {0.f, -1.f, 0.f};
    float x = width * 0.5f, z = depth * 0.5f;
    b.Triangle({-x, 0.f, -z}, {-x, 0.f, z}, {x, 0.f, z}, color);
    b.Triangle({-x, 0.f, -z}, {x, 0.f, z}, {x, 0.f, -z}, color);
    return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::FlatShaded(const std::vector<glm::vec3>& positions, const std::vector<int>& indices,
                                              const std::function<glm::vec4(const glm::vec3&)>& colorOf) {
    Builder b;
    // Arbitrary triangles have no known inside point, so the caller's winding decides which way
    // each one faces and how it is lit.
    b.orient = false;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        size_t a = static_cast<size_t>(indices[i]), c = static_cast<size_t>(indices[i + 1]),
               d = static_cast<size_t>(indices[i + 2]);
        if (a >= positions.size() || c >= positions.size() || d >= positions.size()) continue;
        glm::vec3 centre = (positions[a] + positions[c] + positions[d]) / 3.f;
        // colorOf supplies the unlit colour; Triangle applies the light afterwards.
        b.Triangle(positions[a], positions[c], positions[d], colorOf(centre));
    }
    return b.Done();
}

void MeshBuilder::Append(Mesh& target, const Mesh& part, const glm::mat4& transform) {
    // Works on copies that are written back at the end, so part may even be target itself.
    std::vector<glm::vec3> positions = target.Positions();
    std::vector<glm::vec4> colors = target.Colors();
    std::vector<int> indices = target.Indices();
    // Missing colours are filled with white first; otherwise the part's colours would land on the
    // target's own vertices.
    colors.resize(positions.size(), glm::vec4(1.f));
    int base = static_cast<int>(positions.size());
    for (size_t k = 0; k < part.Positions().size(); ++k) {
        positions.push_back(glm::vec3(transform * glm::vec4(part.Positions()[k], 1.f)));
        colors.push_back(k < part.Colors().size() ? part.Colors()[k] : glm::vec4(1.f));
    }
    // The part's indices count from its own first vertex: appended to a target of 24 vertices,
    // index 0 becomes 24.
    for (int i : part.Indices()) indices.push_back(base + i);
    target.SetPositions(std::move(positions));
    target.SetColors(std::move(colors));
    // Setting the indices also resets any draw range of the target to the whole list.
    target.SetIndices(std::move(indices));
}

}  // namespace engine::scene3d
