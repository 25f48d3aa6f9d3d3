/*
 * Turns the meshes submitted during a frame into one flat, depth-sorted triangle list in pixels.
 * All calls share a single static queue without a lock: Submit fills it and Project drains it, so
 * a frame's submissions must come before its Project call. An entry holds its finished matrix, so
 * a camera that moves later doesn't affect it.
 */
#include "engine/render/MeshQueue.h"

#include <algorithm>
#include <array>

namespace engine::render {

namespace {
struct Submission {
    std::shared_ptr<const Mesh> mesh;
    glm::mat4 mvp;
};
std::vector<Submission>& Queue() {
    static std::vector<Submission> queue;
    return queue;
}
}  // namespace

void MeshQueue::Submit(std::shared_ptr<const Mesh> mesh, const glm::mat4& model, const glm::mat4& viewProjection) {
    if (!mesh || mesh->indices.empty()) return;
    Queue().push_back({std::move(mesh), viewProjection * model});
}

size_t MeshQueue::Pending() { return Queue().size(); }

void MeshQueue::Clear() { Queue().clear(); }

void MeshQueue::Project(int width, int height, DrawList& out) {
    struct Tri {
        std::array<MeshVertex, 3> v;
        float depth;
    };
    std::vector<Tri> tris;
    for (const Submission& s : Queue()) {
        const Mesh& m = *s.mesh;
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            Tri t{};
            bool visible = true;
            float depth = 0.f;
            int outside = 0xF;  // sides (left, right, bottom, top) every vertex lies beyond
            for (int k = 0; k < 3 && visible; ++k) {
                int idx = m.indices[i + k];
                if (idx < 0 || static_cast<size_t>(idx) >= m.positions.size()) {
                    visible = false;
                    break;
                }
                glm::vec4 clip = s.mvp * glm::vec4(m.positions[idx], 1.f);
                if (clip.w <= 1e-5f) {  // behind the camera: the triangle is dropped whole
                    visible = false;
                    break;
                }
                glm::vec3 ndc = glm::vec3(clip) / clip.w;
                if (ndc.z < -1.f || ndc.z > 1.f) {
                    visible = false;
                    break;
                }
                // ANDing the masks keeps a bit only if all three vertices lie beyond the same
                // side: 1, 1 and 5 leave 1 and the triangle is dropped, while 1, 2 and 0 leave 0
                // and it stays, since it may cross the view.
                outside &= (ndc.x < -1.f ? 1 : 0) | (ndc.x > 1.f ? 2 : 0) | (ndc.y < -1.f ? 4 : 0) | (ndc.y > 1.f ? 8 : 0);
                // Pixel y grows downwards and ndc y upwards: with height 600, ndc y 1 lands on 0
                // and -1 on 600.
                t.v[k].position = {(ndc.x * 0.5f + 0.5f) * width, (1.f - (ndc.y * 0.5f + 0.5f)) * height};
                t.v[k].color = static_cast<size_t>(idx) < m.colors.size() ? m.colors[idx] : glm::vec4(1.f);
                depth += ndc.z;
            }
            if (!visible || outside != 0) continue;
            t.depth = depth;
            tris.push_back(t);
        }
    }
    Queue().clear();
    if (tris.empty()) return;
    // Stable, so that triangles of equal depth keep their submission order from frame to frame.
    std::stable_sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) { return a.depth > b.depth; });
    MeshCommand cmd;
    cmd.vertices.reserve(tris.size() * 3);
    cmd.indices.reserve(tris.size() * 3);
    for (const Tri& t : tris) {
        for (const MeshVertex& v : t.v) {
            cmd.indices.push_back(static_cast<int>(cmd.vertices.size()));
            cmd.vertices.push_back(v);
        }
    }
    out.commands.push_back(DrawCommand{std::move(cmd), {}, 0});
}

}  // namespace engine::render
