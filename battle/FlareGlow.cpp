/*
 * Builds a flat, round glow as a mesh whose vertex colours fade from the middle to the rim. Awake
 * lays out concentric rings, asks AlphaAt for each ring's opacity, joins them with triangles and
 * hands the mesh to the object's renderer. The mesh is built just once, so the fields must be set
 * before Awake.
 */
#include "battle/FlareGlow.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/render/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/MeshRenderer.h"

ENGINE_COMPONENT(FlareGlow)

void FlareGlow::Deserialize(engine::content::Fields& fields) {
    fields.Get("radius", radius);
    fields.Get("sides", sides);
    fields.Get("rings", rings);
    engine::render::ReadColor(fields, "color", color);
}

float FlareGlow::AlphaAt(float distance) const {
    // Guards the division below; a glow without size is fully transparent.
    if (radius <= 0.f) return 0.f;
    // At half the radius left is 0.5, so a quarter of the alpha remains; beyond the rim it stays
    // 0.
    const float left = std::clamp(1.f - distance / radius, 0.f, 1.f);
    // Falls quickly near the rim and slowly near the middle, like a lamp's pool of light.
    return color.a * left * left;
}

void FlareGlow::Awake() {
    // The limits guarantee a closed shape with at least one ring and cap the mesh at 1 + 64 * 16 =
    // 1025 vertices.
    const int n = std::clamp(sides, 6, 64);
    const int r = std::clamp(rings, 1, 16);
    std::vector<glm::vec3> positions{{0.f, 0.f, 0.f}};
    std::vector<glm::vec4> colors{color};
    for (int ring = 1; ring <= r; ++ring) {
        const float d = radius * static_cast<float>(ring) / static_cast<float>(r);
        const glm::vec4 c{color.r, color.g, color.b, AlphaAt(d)};
        for (int k = 0; k < n; ++k) {
            const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(n);
            positions.push_back({d * std::sin(a), 0.f, d * std::cos(a)});
            colors.push_back(c);
        }
    }
    // Every triangle faces up. Vertex 0 is the middle; ring i (from 1) holds vertices 1 + (i - 1) * n .. i * n.
    auto at = [n](int ring, int k) { return ring == 0 ? 0 : 1 + (ring - 1) * n + (k % n); };
    std::vector<int> indices;
    for (int k = 0; k < n; ++k) indices.insert(indices.end(), {0, at(1, k), at(1, k + 1)});
    // Each gap between two rings is n quads of two triangles, so 6 sides and 2 rings give 6 + 12 =
    // 18 triangles.
    for (int ring = 1; ring < r; ++ring) {
        for (int k = 0; k < n; ++k) {
            indices.insert(indices.end(), {at(ring, k), at(ring + 1, k), at(ring + 1, k + 1)});
            indices.insert(indices.end(), {at(ring, k), at(ring + 1, k + 1), at(ring, k + 1)});
        }
    }
    auto mesh = std::make_shared<engine::scene3d::Mesh>();
    mesh->name = "FlareGlow";
    mesh->SetPositions(std::move(positions));
    mesh->SetColors(std::move(colors));
    mesh->SetIndices(std::move(indices));
    // A renderer already on the object is reused, and its mesh is replaced.
    auto* renderer = GetGameObject()->GetComponent<engine::scene3d::MeshRenderer>();
    if (!renderer) renderer = GetGameObject()->AddComponent<engine::scene3d::MeshRenderer>();
    renderer->mesh = std::move(mesh);
    // After the ground, before the hex grid and its markers.
    renderer->renderQueue = engine::scene3d::MeshRenderer::kGroundOverlay - 100;
}
