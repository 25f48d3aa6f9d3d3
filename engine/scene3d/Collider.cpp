/*
 * Answers ray queries against boxes, triangle meshes and terrain. A collider enters a shared list
 * when it is enabled and leaves it when disabled. Physics::Raycast takes a filtered snapshot of
 * that list, skips objects by layer, and passes each remaining collider the best distance so far,
 * so the search shortens as hits are found. Each shape then reports its own nearest point, normal
 * and distance. Ray directions need unit length, because the mesh test uses the ray parameter
 * directly as a world distance.
 */
#include "engine/scene3d/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/Terrain.h"

namespace engine::scene3d {

ENGINE_COMPONENT(BoxCollider)
ENGINE_COMPONENT(MeshCollider)
ENGINE_COMPONENT(TerrainCollider)

namespace {
// Built on first use, so a collider can register whatever the order in which other statics are
// initialised.
std::vector<Ptr<Collider>>& Registry() {
    static std::vector<Ptr<Collider>> colliders;
    return colliders;
}
}  // namespace

// Solves origin + t * direction = a + u * e1 + v * e2. The result is t, in multiples of the
// direction's length, or -1 for a miss, so callers test for >= 0.
float RayTriangle(const Ray& ray, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    // Moeller-Trumbore, both faces.
    glm::vec3 e1 = b - a, e2 = c - a;
    glm::vec3 p = glm::cross(ray.direction, e2);
    float det = glm::dot(e1, p);
    // A determinant near zero means the ray runs parallel to the triangle or the triangle has no
    // area; leaving here avoids dividing by it.
    if (std::abs(det) < 1e-12f) return -1.f;
    float inv = 1.f / det;
    glm::vec3 s = ray.origin - a;
    float u = glm::dot(s, p) * inv;
    if (u < 0.f || u > 1.f) return -1.f;
    glm::vec3 q = glm::cross(s, e1);
    float v = glm::dot(ray.direction, q) * inv;
    if (v < 0.f || u + v > 1.f) return -1.f;
    float t = glm::dot(e2, q) * inv;
    return t >= 0.f ? t : -1.f;
}

void Collider::OnEnable() { Registry().emplace_back(this); }

void Collider::OnDisable() {
    // Entries whose collider is already gone are swept out in the same pass.
    std::erase_if(Registry(), [this](const Ptr<Collider>& p) { return !p || p.Get() == this; });
}

std::vector<Collider*> Collider::All() {
    std::vector<Collider*> out;
    for (const Ptr<Collider>& p : Registry()) {
        if (p && p->IsActiveAndEnabled() && !p->IsDestroyPending()) out.push_back(p.Get());
    }
    return out;
}

void BoxCollider::Deserialize(content::Fields& fields) {
    fields.Get("center", center);
    fields.Get("size", size);
}

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    const Transform& t = GetTransform();
    // The ray is moved into the box's local space, where the faces lie along the axes and a turned
    // object needs no special case. The direction takes w = 0 so that translation does not affect
    // it.
    glm::mat4 toLocal = t.WorldToLocalMatrix();
    glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1.f));
    glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0.f));
    glm::vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    // Starting tMin at 0 rejects boxes behind the origin. If the origin is inside the box, axis
    // stays -1 and the hit is the origin itself, at distance 0 with an upward normal.
    float tMin = 0.f, tMax = Physics::kInfinity;
    int axis = -1;
    float sign = 1.f;
    for (int k = 0; k < 3; ++k) {
        // Parallel to this pair of faces there is no crossing to divide for: the ray either lies
        // between them all along or misses the box.
        if (std::abs(d[k]) < 1e-12f) {
            if (o[k] < lo[k] || o[k] > hi[k]) return false;
            continue;
        }
        float t1 = (lo[k] - o[k]) / d[k], t2 = (hi[k] - o[k]) / d[k];
        float s = -1.f;
        // Entry is through the low face unless the ray runs towards negative. With o = 5, d = -1
        // and faces at -0.5 and 0.5, t1 = 5.5 and t2 = 4.5 are swapped, so the ray enters at 4.5
        // through the high face and the normal is positive.
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.f;
        }
        if (t1 > tMin) {
            tMin = t1;
            axis = k;
            sign = s;
        }
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    glm::vec3 localPoint = o + d * tMin;
    glm::vec3 world = t.TransformPoint(localPoint);
    // Measured in world space, so the object's scale does not distort the comparison with
    // maxDistance.
    float distance = glm::length(world - ray.origin);
    if (distance > maxDistance) return false;
    glm::vec3 n(0.f, 1.f, 0.f);
    if (axis >= 0) {
        n = glm::vec3(0.f);
        n[axis] = sign;
        // The transposed world-to-local matrix is the inverse transpose of the model matrix, which
        // keeps the normal perpendicular to its face under uneven scale.
        n = glm::normalize(glm::vec3(glm::transpose(toLocal) * glm::vec4(n, 0.f)));
    }
    hit = {world, n, distance, const_cast<BoxCollider*>(this), GetGameObject()};
    return true;
}

bool MeshCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    std::shared_ptr<Mesh> m = mesh;
    if (!m) {
        if (auto* r = GetGameObject()->GetComponent<MeshRenderer>()) m = r->mesh;
    }
    if (!m) return false;
    glm::mat4 model = GetTransform().LocalToWorldMatrix();
    const auto& p = m->Positions();
    const auto& idx = m->Indices();
    float best = maxDistance;
    bool found = false;
    glm::vec3 normal(0.f, 1.f, 0.f);
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        size_t a = static_cast<size_t>(idx[i]), b = static_cast<size_t>(idx[i + 1]), c = static_cast<size_t>(idx[i + 2]);
        // A negative index became a huge size_t in the cast, so this one test rejects it too.
        if (a >= p.size() || b >= p.size() || c >= p.size()) continue;
        glm::vec3 wa = glm::vec3(model * glm::vec4(p[a], 1.f));
        glm::vec3 wb = glm::vec3(model * glm::vec4(p[b], 1.f));
        glm::vec3 wc = glm::vec3(model * glm::vec4(p[c], 1.f));
        float d = RayTriangle(ray, wa, wb, wc);
        if (d >= 0.f && d <= best) {
            best = d;
            found = true;
            glm::vec3 n = glm::cross(wb - wa, wc - wa);
            normal = glm::length(n) > 0.f ? glm::normalize(n) : normal;
            // Triangles are hit from both faces, so the normal is turned to look back along the
            // ray.
            if (glm::dot(normal, ray.direction) > 0.f) normal = -normal;
        }
    }
    if (!found) return false;
    hit = {ray.At(best), normal, best, const_cast<MeshCollider*>(this), GetGameObject()};
    return true;
}

bool TerrainCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    const Terrain* terrain = GetGameObject()->GetComponent<Terrain>();
    if (!terrain || !terrain->Raycast(ray, maxDistance, hit)) return false;
    // The terrain fills in the hit; these two fields are then set so that the hit names this
    // collider and its object.
    hit.collider = const_cast<TerrainCollider*>(this);
    hit.gameObject = GetGameObject();
    return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, unsigned layerMask) {
    bool found = false;
    float best = maxDistance;
    for (Collider* c : Collider::All()) {
        int layer = c->GetGameObject()->Layer();
        // The range check comes first because shifting a 32-bit mask by 32 or more, or by a
        // negative count, is undefined.
        if (layer < 0 || layer >= 32 || !((layerMask >> layer) & 1u)) continue;
        RaycastHit h;
        // Each collider writes into its own h, so hit keeps its old contents when nothing is
        // found. At equal distances the later collider in the list wins.
        if (c->Raycast(ray, best, h) && h.distance <= best) {
            best = h.distance;
            hit = h;
            found = true;
        }
    }
    return found;
}

}  // namespace engine::scene3d
