#pragma once
// The hook through which 3D content reaches the screen: during a frame, cameras submit
// meshes with a model matrix and their view-projection; when the frame is drawn the queue
// projects every triangle to window pixels, drops what lies behind the near plane or
// outside the view, sorts back to front (painter's order) and hands the triangles to the
// backend, under the widgets. Main thread only.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/DrawList.h"

namespace engine::render {

struct Mesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec4> colors;  // one per position; white when missing
    std::vector<int> indices;       // three per triangle
};

class MeshQueue {
public:
    static void Submit(std::shared_ptr<const Mesh> mesh, const glm::mat4& model, const glm::mat4& viewProjection);
    static size_t Pending();
    // Appends one mesh command for everything submitted since the last call, then empties
    // the queue. Nothing is appended when no triangle is visible.
    static void Project(int width, int height, DrawList& out);
    static void Clear();
};

}  // namespace engine::render
