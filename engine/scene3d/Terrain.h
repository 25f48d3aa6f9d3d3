#pragma once
// Terrain: a height field over a rectangle of the ground, sampled at a regular grid of
// columns x rows points from its object's position (the corner with the lowest x and z)
// to that position plus (sizeX, 0, sizeZ). Heights between the points are interpolated on
// the two triangles of each grid square, so that sampling and ray hits agree with the
// drawn surface.
//
// The heights are the sum of smooth bumps given in content (`bumps`: x, z, radius and
// height per bump, in the terrain's own coordinates; a negative height is a hollow) plus a
// base height. The terrain draws itself through a MeshRenderer on its object (added when
// missing), on the ground queue, its colour blended by height from lowColor through
// midColor to highColor, with the light baked in. A TerrainCollider on the object makes it
// answer ray queries.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/Ray.h"

namespace engine::scene3d {

class Terrain : public Component {
public:
    ENGINE_TYPE_NAME(Terrain)

    float sizeX = 10.f;
    float sizeZ = 10.f;
    int columns = 11;
    int rows = 11;
    float baseHeight = 0.f;
    std::vector<float> bumps;  // 4 numbers per bump
    glm::vec4 lowColor{0.36f, 0.27f, 0.18f, 1.f};
    glm::vec4 midColor{0.38f, 0.55f, 0.25f, 1.f};
    glm::vec4 highColor{0.62f, 0.58f, 0.50f, 1.f};
    float colorRange = 1.f;  // heights of +-colorRange reach the high and low colours

    void Deserialize(content::Fields& fields) override;

    // Recomputes the heights and the drawn mesh (after changing the fields above).
    void Rebuild();

    // The height of the ground in the world below or above a world point; the base height
    // (plus the object's height) outside the rectangle.
    float SampleHeight(const glm::vec3& world) const;
    // The height at grid point (column, row) in terrain coordinates.
    float HeightAt(int column, int row) const;
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;

    const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }

protected:
    void Awake() override;

private:
    float localHeight(float x, float z) const;
    glm::vec3 point(int column, int row) const;

    std::vector<float> heights_;
    int builtColumns_ = 0, builtRows_ = 0;
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine::scene3d
