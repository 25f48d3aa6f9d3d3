/*
 * Turns a shape name and a few dimensions into a mesh and hands it to the MeshRenderer on the same
 * object. Build reads the fields only when it runs, so they must be filled before Awake, and a
 * later change shows only after another Build.
 */
#include "engine/scene3d/MeshShape.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/render/Color.h"
#include "engine/scene3d/MeshBuilder.h"
#include "engine/scene3d/MeshRenderer.h"

namespace engine::scene3d {

ENGINE_COMPONENT(MeshShape)

void MeshShape::Deserialize(content::Fields& fields) {
    fields.Get("shape", shape);
    fields.Get("size", size);
    fields.Get("sides", sides);
    fields.Get("radius", radius);
    fields.Get("height", height);
    render::ReadColor(fields, "color", color);
    if (shape != "box" && shape != "prism" && shape != "hexprism" && shape != "cone" && shape != "disc" &&
        shape != "quad") {
        fields.Error("shape", "expected box, prism, hexprism, cone, disc or quad");
        // Falls back to a shape that Build can make, after reporting the bad name.
        shape = "box";
    }
}

void MeshShape::Build() {
    std::shared_ptr<Mesh> mesh;
    if (shape == "prism") {
        mesh = MeshBuilder::Prism(sides, radius, height, color);
    } else if (shape == "hexprism") {
        mesh = MeshBuilder::HexPrism(radius, height, color);
    } else if (shape == "cone") {
        mesh = MeshBuilder::Cone(sides, radius, height, color);
    } else if (shape == "disc") {
        mesh = MeshBuilder::Disc(sides, radius, color);
    } else if (shape == "quad") {
        mesh = MeshBuilder::Quad(size.x, size.z, color);
    } else {
        // Also taken for an unknown name set from code, which skips the check in Deserialize.
        mesh = MeshBuilder::Box(size, color);
    }
    auto* renderer = GetGameObject()->GetComponent<MeshRenderer>();
    if (!renderer) renderer = GetGameObject()->AddComponent<MeshRenderer>();
    // Only the mesh is replaced; the renderer's texture, tint and queue stay.
    renderer->mesh = mesh;
}

}  // namespace engine::scene3d
