#pragma once
// Colliders: the shapes ray queries hit (Physics::Raycast). A collider belongs to its
// object's layer. Box and mesh colliders follow their object's transform; the terrain
// collider answers for the terrain on its object.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/Ray.h"

namespace engine::scene3d {

class Collider : public Component {
public:
    // The nearest hit within maxDistance (world units), into hit.
    virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;

    // The enabled colliders on active objects, in order of creation.
    static std::vector<Collider*> All();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class BoxCollider : public Collider {
public:
    ENGINE_TYPE_NAME(BoxCollider)
    glm::vec3 center{0.f};
    glm::vec3 size{1.f};
    void Deserialize(content::Fields& fields) override;
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
};

// Uses its own mesh when one is set, else the mesh of the MeshRenderer on its object.
class MeshCollider : public Collider {
public:
    ENGINE_TYPE_NAME(MeshCollider)
    std::shared_ptr<Mesh> mesh;
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
};

class TerrainCollider : public Collider {
public:
    ENGINE_TYPE_NAME(TerrainCollider)
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
};

class Physics {
public:
    static constexpr float kInfinity = 3.0e38f;
    static constexpr unsigned kAllLayers = ~0u;
    // The nearest hit of any collider whose object's layer is in layerMask.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        unsigned layerMask = kAllLayers);
};

}  // namespace engine::scene3d
