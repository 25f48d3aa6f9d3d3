#pragma once
// MeshRenderer: draws a mesh with its object's transform, for every camera whose culling mask
// holds the object's layer. A texture (one per renderer) is sampled with texture layer 1, and
// with layer 2 in a second pass when uvPasses is 2 (the hex grid shows a marker and a zone
// over each other that way); the tint multiplies the vertex colours.
//
// Render queues: renderers below kObjects (the ground) and above it (overlays) are drawn in
// queue order, each one's triangles in the mesh's order; the object queue is sorted back to
// front over all its renderers, as there is no depth buffer.
#include <memory>

#include <glm/glm.hpp>

#include "engine/render/Image.h"
#include "engine/scene/Component.h"
#include "engine/scene3d/Mesh.h"

namespace engine::scene3d {

class MeshRenderer : public Component {
public:
    ENGINE_TYPE_NAME(MeshRenderer)

    static constexpr int kGround = 1000;
    static constexpr int kGroundOverlay = 1500;
    static constexpr int kObjects = 2000;
    static constexpr int kOverlay = 3000;

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<const render::Image> texture;
    glm::vec4 tint{1.f};
    int renderQueue = kObjects;
    int uvPasses = 1;

    void Deserialize(content::Fields& fields) override;

    // The enabled renderers on active objects, in order of creation.
    static std::vector<MeshRenderer*> All();
    // The same into a list the caller keeps, so that a frame need not allocate one.
    static void All(std::vector<MeshRenderer*>& out);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine::scene3d
