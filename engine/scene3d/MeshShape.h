#pragma once
// MeshShape: gives the MeshRenderer on its object (added when missing) a solid of the mesh
// builder, so that content can describe a model without art files:
//   {"type": "MeshShape", "fields": {"shape": "cone", "sides": 7, "radius": 0.4, "height": 0.9,
//                                    "color": "#6b6e70"}}
// Shapes: "box" (size), "prism" (sides, radius, height), "hexprism" (radius, height), "cone"
// (sides, radius, height), "disc" (sides, radius), "quad" (size x and z).
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine::scene3d {

class MeshShape : public Component {
public:
    ENGINE_TYPE_NAME(MeshShape)
    std::string shape = "box";
    glm::vec3 size{1.f};
    int sides = 6;
    float radius = 0.5f;
    float height = 1.f;
    glm::vec4 color{1.f};

    void Deserialize(content::Fields& fields) override;
    // Builds the mesh again from the fields.
    void Build();

protected:
    void Awake() override { Build(); }
};

}  // namespace engine::scene3d
