#pragma once
// MeshBuilder: the models of the game, built from simple solids instead of art files. Every
// solid is flat-shaded: each triangle has its own three vertices, whose colour is the
// solid's colour lit by one fixed light from above and behind the viewer's left shoulder
// (ambient plus diffuse, baked into the vertex colours, as nothing lights meshes later).
// Solids stand on the plane y = 0 (the disc and the quad lie in it), centred on the y axis.
// Triangles run clockwise seen from outside.
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene3d/Mesh.h"

namespace engine::scene3d {

class MeshBuilder {
public:
    // The direction towards the light, and how bright a face turned away from it stays.
    static glm::vec3 LightDirection();
    static constexpr float kAmbient = 0.55f;

    // The colour of a face with this normal.
    static glm::vec4 Lit(const glm::vec4& color, const glm::vec3& normal);

    static std::shared_ptr<Mesh> Box(const glm::vec3& size, const glm::vec4& color);
    // An upright prism of `sides` sides (3 to 64) around the y axis; the first corner lies on
    // +z, so 6 sides give a hexagon with a corner at the top of the map, like a battle cell.
    static std::shared_ptr<Mesh> Prism(int sides, float radius, float height, const glm::vec4& color);
    static std::shared_ptr<Mesh> HexPrism(float radius, float height, const glm::vec4& color) {
        return Prism(6, radius, height, color);
    }
    static std::shared_ptr<Mesh> Cone(int sides, float radius, float height, const glm::vec4& color);
    // Facing up.
    static std::shared_ptr<Mesh> Disc(int sides, float radius, const glm::vec4& color);
    static std::shared_ptr<Mesh> Quad(float width, float depth, const glm::vec4& color);

    // Any triangles made flat-shaded: colorOf gives each triangle's colour from its centre.
    static std::shared_ptr<Mesh> FlatShaded(const std::vector<glm::vec3>& positions, const std::vector<int>& indices,
                                            const std::function<glm::vec4(const glm::vec3&)>& colorOf);

    // Appends part, moved by transform, to target (a model of several solids).
    static void Append(Mesh& target, const Mesh& part, const glm::mat4& transform);
};

}  // namespace engine::scene3d
