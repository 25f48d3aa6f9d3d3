#include "engine/scene3d/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"

namespace engine::scene3d {

namespace {

// A vertex made by clipping: it lies between source vertices a and b, at t from a.
struct ClipVertex {
    uint32_t out;
    uint32_t a, b;
    float t;
};

struct Kept {
    std::shared_ptr<const Mesh> mesh;  // held, so that a new mesh never passes for a freed one
    uint64_t version = 0;
    uint64_t structure = 0;
    glm::mat4 mvp{0.f};
    int width = 0, height = 0;
    glm::vec4 tint{1.f};
    const render::Image* texture = nullptr;
    int passes = 1;
    std::array<std::vector<render::MeshVertex>, 2> pass;  // the vertices of each texture layer
    std::vector<int> indices;
    std::vector<float> depth;  // per kept triangle, larger is farther
    std::vector<ClipVertex> clipped;
    bool zDepth = false;  // an orthographic projection: triangles are sorted by clip z, w being 1
    bool cullBack = false;  // triangles seen from behind (the far side of a solid) are left out
    unsigned long lastFrame = 0;
    uint64_t generation = 0;  // new whenever the projected vertices change
};

// The object queue of one camera, sorted: reused while every one of its renderers is.
struct KeptObjects {
    std::vector<uint64_t> renderers;
    render::DrawList commands;
    size_t triangles = 0;
    unsigned long lastFrame = 0;
    uint64_t generation = 0;  // new whenever the commands are sorted again
};

// One triangle of the object queue, for sorting back to front.
struct Tri {
    float depth;
    uint32_t sequence;  // place before sorting: equal depths keep it
    const Kept* kept;
    const render::Image* texture;
    const std::shared_ptr<const render::Image>* textureRef;
    size_t index;
};

// A renderer in queue order; equal queues keep the order of creation.
struct Queued {
    int queue;
    uint32_t sequence;
    MeshRenderer* renderer;
};

// The kept projections are shared with the frame's draw list, which borrows their vertices
// (render::MeshCommand::keptVertices): one still held by an older list when it is to change is
// replaced by a copy, so that the older list keeps what it was given.
using KeptMap = std::map<std::pair<uint64_t, uint64_t>, std::shared_ptr<Kept>>;  // (camera or view, renderer)
using KeptObjectsMap = std::map<uint64_t, std::shared_ptr<KeptObjects>>;            // camera or view

struct State {
    KeptMap kept;
    KeptObjectsMap objects;
    // The views' (ProjectView), apart: they draw after the cameras, in the widgets' pass, so
    // they are dropped at the start of the next frame's projection when that pass left them.
    KeptMap viewKept;
    KeptObjectsMap viewObjects;
    unsigned long frame = 0;
    uint64_t generation = 0;  // the last generation handed out, never reused
    SceneRenderer::Stats stats;
    std::vector<Mesh::DirtyRange> ranges;
    // Work lists of a frame, kept so that a frame like the last allocates nothing.
    std::vector<MeshRenderer*> all;
    std::vector<Queued> renderers;
    std::vector<MeshRenderer*> viewAll;
    std::vector<Queued> viewRenderers;
    std::vector<Camera*> cameras;
    std::vector<std::pair<const Kept*, const MeshRenderer*>> objectQueue;
    std::vector<uint64_t> objectIds;
    std::vector<Tri> tris;
    std::vector<glm::vec4> clip;
    // The vertices of a camera with its own rectangle, moved into place, by (camera, place among
    // its commands): a still minimap hands the same copy over every frame instead of moving
    // all its vertices again.
    struct Moved {
        uint64_t source = 0;  // the content key of the vertices moved
        glm::vec2 offset{0.f};
        std::shared_ptr<std::vector<render::MeshVertex>> vertices;
        unsigned long lastFrame = 0;
    };
    std::map<std::pair<uint64_t, size_t>, Moved> moved;
};

State& S() {
    static State state;
    return state;
}

// The content key of a command made from kept vertices: the same while they stay the same,
// another one once they change (see render::MeshCommand::contentKey). Never 0.
uint64_t ContentKey(uint64_t generation, uint64_t part) {
    const uint64_t key = (generation ^ (part * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return key ? key : 1;
}

glm::vec4 ColorAt(const Mesh& m, size_t i, const glm::vec4& tint) {
    return (i < m.Colors().size() ? m.Colors()[i] : glm::vec4(1.f)) * tint;
}

glm::vec2 UvAt(const Mesh& m, int layer, size_t i) {
    const auto& uv = m.Uvs(layer);
    glm::vec2 v = i < uv.size() ? uv[i] : glm::vec2(0.f);
    return {v.x, 1.f - v.y};  // texture coordinates grow upwards; image rows downwards
}

void Fill(Kept& k, const Mesh& m, size_t out, size_t a, size_t b, float t, const glm::vec2& screen) {
    for (int p = 0; p < k.passes; ++p) {
        render::MeshVertex& v = k.pass[static_cast<size_t>(p)][out];
        v.position = screen;
        v.color = glm::mix(ColorAt(m, a, k.tint), ColorAt(m, b, k.tint), t);
        v.uv = glm::mix(UvAt(m, p + 1, a), UvAt(m, p + 1, b), t);
    }
}

void ProjectAll(Kept& k, const Mesh& m) {
    const auto& positions = m.Positions();
    const auto& idx = m.Indices();
    size_t n = positions.size();
    std::vector<glm::vec4>& clip = S().clip;
    clip.resize(n);
    for (size_t i = 0; i < n; ++i) clip[i] = k.mvp * glm::vec4(positions[i], 1.f);
    float w = static_cast<float>(k.width), h = static_cast<float>(k.height);
    auto toScreen = [&](const glm::vec4& c) {
        return glm::vec2((c.x / c.w * 0.5f + 0.5f) * w, (0.5f - c.y / c.w * 0.5f) * h);
    };
    for (auto& p : k.pass) p.clear();
    for (int p = 0; p < k.passes; ++p) k.pass[static_cast<size_t>(p)].resize(n);
    k.indices.clear();
    k.depth.clear();
    k.clipped.clear();
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 s = clip[i].w > 1e-6f ? toScreen(clip[i]) : glm::vec2(0.f);
        Fill(k, m, i, i, i, 0.f, s);
    }
    auto addVertex = [&](uint32_t a, uint32_t b, float t) {
        glm::vec4 c = glm::mix(clip[a], clip[b], t);
        size_t out = k.pass[0].size();
        for (int p = 0; p < k.passes; ++p) k.pass[static_cast<size_t>(p)].emplace_back();
        Fill(k, m, out, a, b, t, toScreen(c));
        k.clipped.push_back({static_cast<uint32_t>(out), a, b, t});
        return std::pair{static_cast<int>(out), c};
    };
    const size_t drawEnd = m.DrawFirst() + m.DrawCount();
    for (size_t i = m.DrawFirst(); i + 2 < drawEnd; i += 3) {
        uint32_t v[3];
        bool bad = false;
        for (int j = 0; j < 3; ++j) {
            int x = idx[i + static_cast<size_t>(j)];
            bad |= x < 0 || static_cast<size_t>(x) >= n;
            v[j] = static_cast<uint32_t>(x);
        }
        if (bad) continue;
        // Distance to the near plane in clip space: z + w >= 0 in front of it.
        float d[3];
        int front = 0;
        for (int j = 0; j < 3; ++j) {
            d[j] = clip[v[j]].z + clip[v[j]].w;
            front += d[j] >= 0.f ? 1 : 0;
        }
        if (front == 0) continue;
        // The polygon in front of the near plane: the triangle itself, or its clipped part.
        std::array<std::pair<int, glm::vec4>, 4> poly;
        int count = 0;
        if (front == 3) {
            for (int j = 0; j < 3; ++j) poly[static_cast<size_t>(count++)] = {static_cast<int>(v[j]), clip[v[j]]};
        } else {
            for (int j = 0; j < 3; ++j) {
                int q = (j + 1) % 3;
                if (d[j] >= 0.f) poly[static_cast<size_t>(count++)] = {static_cast<int>(v[j]), clip[v[j]]};
                if ((d[j] >= 0.f) != (d[q] >= 0.f)) {
                    float t = d[j] / (d[j] - d[q]);
                    poly[static_cast<size_t>(count++)] = addVertex(v[j], v[q], t);
                }
            }
        }
        // Wholly beyond one side of the picture (or beyond the far plane): left out.
        int outside = 0x1F;
        float depth = 0.f;
        for (int j = 0; j < count; ++j) {
            const glm::vec4& c = poly[static_cast<size_t>(j)].second;
            outside &= (c.x < -c.w ? 1 : 0) | (c.x > c.w ? 2 : 0) | (c.y < -c.w ? 4 : 0) | (c.y > c.w ? 8 : 0) |
                       (c.z > c.w ? 16 : 0);
            depth += k.zDepth ? c.z : c.w;
        }
        if (outside != 0) continue;
        if (k.cullBack) {
            // Solids run clockwise seen from outside: on the picture (y up) a face turned away
            // runs counter-clockwise.
            const glm::vec4 &a = poly[0].second, &b = poly[1].second, &c = poly[2].second;
            const glm::vec2 pa(a.x / a.w, a.y / a.w), pb(b.x / b.w, b.y / b.w), pc(c.x / c.w, c.y / c.w);
            const float turn = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
            if (turn > 0.f) continue;
        }
        depth /= static_cast<float>(count);
        for (int j = 1; j + 1 < count; ++j) {
            k.indices.insert(k.indices.end(), {poly[0].first, poly[static_cast<size_t>(j)].first,
                                               poly[static_cast<size_t>(j + 1)].first});
            k.depth.push_back(depth);
        }
    }
}

// Brings colours and texture coordinates of the changed ranges up to date; false when a
// change needs a new projection.
bool UpdateRanges(Kept& k, const Mesh& m, const std::vector<Mesh::DirtyRange>& ranges) {
    for (const Mesh::DirtyRange& r : ranges) {
        if (r.attributes & (Mesh::kPositions | Mesh::kIndices)) return false;
        uint32_t end = std::min<uint32_t>(r.first + r.count, static_cast<uint32_t>(m.VertexCount()));
        for (int p = 0; p < k.passes; ++p) {
            int layer = p + 1;
            bool uv = r.attributes & (layer == 1 ? Mesh::kUv1 : Mesh::kUv2);
            bool color = r.attributes & Mesh::kColors;
            if (!uv && !color) continue;
            auto& verts = k.pass[static_cast<size_t>(p)];
            for (uint32_t i = r.first; i < end; ++i) {
                if (uv) verts[i].uv = UvAt(m, layer, i);
                if (color) verts[i].color = ColorAt(m, i, k.tint);
            }
            for (const ClipVertex& c : k.clipped) {
                if ((c.a >= r.first && c.a < end) || (c.b >= r.first && c.b < end)) {
                    if (uv) verts[c.out].uv = glm::mix(UvAt(m, layer, c.a), UvAt(m, layer, c.b), c.t);
                    if (color) verts[c.out].color = glm::mix(ColorAt(m, c.a, k.tint), ColorAt(m, c.b, k.tint), c.t);
                }
            }
        }
    }
    return true;
}

// The slot's kept projection, to be changed: a copy when an older list still borrows it.
template <typename T>
T& Writable(std::shared_ptr<T>& slot) {
    if (!slot) {
        slot = std::make_shared<T>();
    } else if (slot.use_count() > 1) {
        slot = std::make_shared<T>(*slot);
    }
    return *slot;
}

std::shared_ptr<Kept>& Bring(KeptMap& keptMap, uint64_t view, const MeshRenderer& r, const glm::mat4& vp, bool zDepth,
                             bool cullBack, int width, int height, bool& reused) {
    reused = false;
    State& s = S();
    std::shared_ptr<Kept>& slot = keptMap[{view, r.InstanceId()}];
    if (!slot) slot = std::make_shared<Kept>();
    slot->lastFrame = s.frame;
    const Kept& kept = *slot;
    const Mesh& m = *r.mesh;
    glm::mat4 mvp = vp * r.GetTransform().LocalToWorldMatrix();
    int passes = std::clamp(r.uvPasses, 1, 2);
    // Lights brighten the whole mesh by where its origin stands; a light coming or going
    // changes the tint and so projects the mesh again.
    const glm::vec4 tint = r.tint * Light::TintAt(r.GetTransform().Position());
    bool same = kept.mesh == r.mesh && kept.structure == m.StructureVersion() && kept.mvp == mvp &&
                kept.width == width && kept.height == height && kept.tint == tint && kept.texture == r.texture.get() &&
                kept.passes == passes && kept.zDepth == zDepth && kept.cullBack == cullBack;
    if (same && kept.version == m.Version()) {
        ++s.stats.reused;
        reused = true;
        return slot;
    }
    if (same && m.ChangesSince(kept.version, s.ranges)) {
        Kept& k = Writable(slot);
        if (UpdateRanges(k, m, s.ranges)) {
            k.version = m.Version();
            k.generation = ++s.generation;
            ++s.stats.updated;
            return slot;
        }
    }
    Kept& k = Writable(slot);
    k.mesh = r.mesh;
    k.structure = m.StructureVersion();
    k.version = m.Version();
    k.mvp = mvp;
    k.width = width;
    k.height = height;
    k.tint = tint;
    k.texture = r.texture.get();
    k.passes = passes;
    k.zDepth = zDepth;
    k.cullBack = cullBack;
    ProjectAll(k, m);
    k.generation = ++s.generation;
    ++s.stats.projected;
    return slot;
}

// Lends the kept vertices and indices to the command, without copying them.
void Emit(const std::shared_ptr<Kept>& slot, int pass, const std::shared_ptr<const render::Image>& texture,
          render::DrawList& out) {
    const Kept& k = *slot;
    if (k.indices.empty()) return;
    render::MeshCommand& cmd = out.Add<render::MeshCommand>();
    cmd.keptVertices = std::shared_ptr<const std::vector<render::MeshVertex>>(slot, &k.pass[static_cast<size_t>(pass)]);
    cmd.keptIndices = std::shared_ptr<const std::vector<int>>(slot, &k.indices);
    cmd.texture = texture;
    cmd.contentKey = ContentKey(k.generation, static_cast<uint64_t>(pass));
    S().stats.triangles += k.indices.size() / 3;
}

// The object queue's triangles back to front, one command per run of the same texture.
void EmitSorted(const std::vector<std::pair<const Kept*, const MeshRenderer*>>& objects, KeptObjects& kept) {
    render::DrawList& out = kept.commands;
    size_t& triangleCount = kept.triangles;
    kept.generation = ++S().generation;
    triangleCount = 0;
    out.Recycle();
    std::vector<Tri>& tris = S().tris;
    tris.clear();
    for (const auto& [k, r] : objects) {
        for (size_t t = 0; t < k->depth.size(); ++t) {
            tris.push_back({k->depth[t], static_cast<uint32_t>(tris.size()), k, r->texture.get(), &r->texture, t});
        }
    }
    if (tris.empty()) return;
    // Ties by sequence: the order stable_sort would give, without the buffer it allocates.
    std::sort(tris.begin(), tris.end(),
              [](const Tri& a, const Tri& b) { return a.depth != b.depth ? a.depth > b.depth : a.sequence < b.sequence; });
    render::MeshCommand* cmd = nullptr;
    const render::Image* current = nullptr;
    for (const Tri& t : tris) {
        if (!cmd || t.texture != current) {
            if (cmd) triangleCount += cmd->indices.size() / 3;
            cmd = &out.Add<render::MeshCommand>();
            current = t.texture;
            cmd->texture = *t.textureRef;
            cmd->contentKey = ContentKey(kept.generation, out.commands.size());
        }
        for (int j = 0; j < 3; ++j) {
            cmd->indices.push_back(static_cast<int>(cmd->vertices.size()));
            cmd->vertices.push_back(t.kept->pass[0][static_cast<size_t>(t.kept->indices[t.index * 3 + static_cast<size_t>(j)])]);
        }
    }
    triangleCount += cmd->indices.size() / 3;
}

// Draws the renderers of a queue-ordered list that `accept` lets through, as seen through vp in
// a picture of width x height: the ground and overlay queues in queue order, the object queue
// sorted back to front. The projections are kept in keptMap and objectsMap under `view`.
template <typename Accept>
void DrawRenderers(KeptMap& keptMap, KeptObjectsMap& objectsMap, uint64_t view, const glm::mat4& vp, bool zDepth, bool cullBack,
                   int width, int height, const std::vector<Queued>& renderers, const Accept& accept, render::DrawList& out) {
    State& s = S();
    std::vector<std::pair<const Kept*, const MeshRenderer*>>& objects = s.objectQueue;
    std::vector<uint64_t>& objectIds = s.objectIds;
    objects.clear();
    objectIds.clear();
    bool objectsReused = true;
    bool objectsDone = false;
    auto emitObjects = [&] {
        std::shared_ptr<KeptObjects>& slot = objectsMap[view];
        if (!slot) slot = std::make_shared<KeptObjects>();
        if (!objectsReused || slot->renderers != objectIds) {
            KeptObjects& ko = Writable(slot);
            EmitSorted(objects, ko);
            ko.renderers = objectIds;
        }
        slot->lastFrame = s.frame;
        // Lent, like the other queues' vertices; only their commands are the list's own.
        for (const render::DrawCommand& c : slot->commands.commands) {
            const auto& sorted = std::get<render::MeshCommand>(c.item);
            render::MeshCommand& cmd = out.Add<render::MeshCommand>();
            cmd.keptVertices = std::shared_ptr<const std::vector<render::MeshVertex>>(slot, &sorted.vertices);
            cmd.keptIndices = std::shared_ptr<const std::vector<int>>(slot, &sorted.indices);
            cmd.texture = sorted.texture;
            cmd.contentKey = sorted.contentKey;
        }
        s.stats.triangles += slot->triangles;
        objectsDone = true;
    };
    for (const Queued& q : renderers) {
        MeshRenderer* r = q.renderer;
        if (!r->mesh || !accept(*r)) continue;
        if (r->renderQueue > MeshRenderer::kObjects && !objectsDone) emitObjects();
        bool reused = false;
        const std::shared_ptr<Kept>& k = Bring(keptMap, view, *r, vp, zDepth, cullBack, width, height, reused);
        if (r->renderQueue == MeshRenderer::kObjects) {
            objects.emplace_back(k.get(), r);
            objectIds.push_back(r->InstanceId());
            objectsReused = objectsReused && reused;
            continue;
        }
        for (int p = 0; p < k->passes; ++p) Emit(k, p, r->texture, out);
    }
    if (!objectsDone) emitObjects();
}

// The enabled renderers on active objects in queue order (equal queues in order of creation).
void QueueOrder(std::vector<MeshRenderer*>& all, std::vector<Queued>& out) {
    MeshRenderer::All(all);
    out.clear();
    for (MeshRenderer* r : all) out.push_back({r->renderQueue, static_cast<uint32_t>(out.size()), r});
    std::sort(out.begin(), out.end(), [](const Queued& a, const Queued& b) {
        return a.queue != b.queue ? a.queue < b.queue : a.sequence < b.sequence;
    });
}

}  // namespace

void SceneRenderer::Project(int width, int height, render::DrawList& out) {
    State& s = S();
    // A view that the last frame's widgets did not draw is gone.
    std::erase_if(s.viewKept, [&](const auto& e) { return e.second->lastFrame != s.frame; });
    std::erase_if(s.viewObjects, [&](const auto& e) { return e.second->lastFrame != s.frame; });
    ++s.frame;
    s.stats = {};
    if (width <= 0 || height <= 0) return;
    QueueOrder(s.all, s.renderers);
    Camera::AllCameras(s.cameras);
    for (Camera* camera : s.cameras) {
        // Drawn by its views, in the interface's order.
        if (camera->viewOnly) continue;
        // A camera with its own rectangle projects into a picture of that size, which is then
        // moved into place and clipped to it.
        const bool viewport = camera->HasViewport();
        const glm::vec4 px = viewport ? camera->PixelRect(width, height) : glm::vec4(0.f, 0.f, width, height);
        const size_t firstCommand = out.commands.size();
        if (viewport && camera->background.a > 0.f) {
            render::DrawCommand& bg = out.Append<render::RectCommand>();
            render::RectCommand& rect = std::get<render::RectCommand>(bg.item);
            rect.x = px.x, rect.y = px.y, rect.w = px.z, rect.h = px.w;
            rect.color = camera->background;
            bg.clip = {true, px.x, px.y, px.z, px.w};
        }
        const int pictureW = static_cast<int>(px.z), pictureH = static_cast<int>(px.w);
        const glm::mat4 vp = camera->ViewProjection(pictureW, pictureH);
        DrawRenderers(s.kept, s.objects, camera->InstanceId(), vp, false, false, pictureW, pictureH, s.renderers,
                      [camera](const MeshRenderer& r) { return camera->Sees(r.GetGameObject()->Layer()); }, out);
        if (!viewport) continue;
        for (size_t c = firstCommand; c < out.commands.size(); ++c) {
            render::DrawCommand& cmd = out.commands[c];
            cmd.clip = {true, px.x, px.y, px.z, px.w};
            if (auto* mesh = std::get_if<render::MeshCommand>(&cmd.item)) {
                const glm::vec2 offset(px.x, px.y);
                if (mesh->keptVertices && mesh->contentKey) {
                    // Kept vertices are moved into a copy of their own, made again only when
                    // they or the rectangle change; the indices stay shared.
                    State::Moved& moved = s.moved[{camera->InstanceId(), c - firstCommand}];
                    moved.lastFrame = s.frame;
                    if (!moved.vertices || moved.source != mesh->contentKey || moved.offset != offset) {
                        auto vertices = std::make_shared<std::vector<render::MeshVertex>>(*mesh->keptVertices);
                        for (render::MeshVertex& v : *vertices) v.position += offset;
                        moved.source = mesh->contentKey;
                        moved.offset = offset;
                        moved.vertices = std::move(vertices);
                    }
                    mesh->keptVertices = moved.vertices;
                } else {
                    // Moved vertices are the list's own: the kept ones are copied first.
                    if (mesh->keptVertices) {
                        mesh->vertices = *mesh->keptVertices;
                        mesh->indices = *mesh->keptIndices;
                        mesh->keptVertices.reset();
                        mesh->keptIndices.reset();
                    }
                    for (render::MeshVertex& v : mesh->vertices) v.position += offset;
                }
                // Kept vertices moved elsewhere are other vertices.
                if (mesh->contentKey) {
                    mesh->contentKey = ContentKey(mesh->contentKey ^ std::bit_cast<uint32_t>(px.x),
                                                  std::bit_cast<uint32_t>(px.y) + 1ull);
                }
            }
        }
    }
    std::erase_if(s.kept, [&](const auto& e) { return e.second->lastFrame != s.frame; });
    std::erase_if(s.objects, [&](const auto& e) { return e.second->lastFrame != s.frame; });
    std::erase_if(s.moved, [&](const auto& e) { return e.second.lastFrame != s.frame; });
}

glm::mat4 SceneRenderer::InRect(const glm::mat4& projection, const glm::vec4& rect, int width, int height) {
    const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    // In clip space x' = sx x + tx w: the picture's [-1, 1] lands on the rectangle's columns of
    // the window's [-1, 1]; rows the same, the window's rows growing downwards.
    glm::mat4 place(1.f);  // column-major: place[column][row]
    place[0][0] = rect.z / w;
    place[1][1] = rect.w / h;
    place[3][0] = (2.f * rect.x + rect.z) / w - 1.f;
    place[3][1] = 1.f - (2.f * rect.y + rect.w) / h;
    return place * projection;
}

glm::mat4 SceneRenderer::InterfaceProjection(int width, int height) {
    const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    glm::mat4 m(1.f);
    m[0][0] = 2.f / w;
    m[1][1] = 2.f / h;
    m[2][2] = 1.f / kInterfaceDepth;
    m[3][0] = -1.f;
    m[3][1] = -1.f;
    return m;
}

void SceneRenderer::ProjectView(uint64_t view, const glm::mat4& viewProjection, bool orthographic, int width, int height,
                                const GameObject* content, unsigned cullingMask, const render::ClipRect& clip,
                                render::DrawList& out) {
    State& s = S();
    if (width <= 0 || height <= 0) return;
    QueueOrder(s.viewAll, s.viewRenderers);
    const Transform* root = content ? &content->GetTransform() : nullptr;
    const size_t first = out.commands.size();
    DrawRenderers(s.viewKept, s.viewObjects, view, viewProjection, orthographic, true, width, height, s.viewRenderers,
                  [root, cullingMask](const MeshRenderer& r) {
                      const int layer = r.GetGameObject()->Layer();
                      const bool seen = layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u;
                      return seen && (!root || r.GetTransform().IsChildOf(root));
                  },
                  out);
    for (size_t c = first; c < out.commands.size(); ++c) out.commands[c].clip = clip;
}

const SceneRenderer::Stats& SceneRenderer::LastFrame() { return S().stats; }

void SceneRenderer::Reset() {
    S().kept.clear();
    S().objects.clear();
    S().viewKept.clear();
    S().viewObjects.clear();
    S().moved.clear();
}

}  // namespace engine::scene3d
