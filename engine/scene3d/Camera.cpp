/*
 * Turns a camera's settings and its object's transform into matrices, converts points between
 * world, viewport and screen, and keeps one process-wide list of enabled cameras. The matrices and
 * the conversions share a convention: the camera looks along its own +z, and screen y grows
 * upwards. A change to one side must be carried to the other, or picking and drawing disagree.
 * Enabling and disabling maintain the list, from which the lookups choose by depth, lowest first.
 */
#include "engine/scene3d/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/render/Color.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/system/Application.h"

namespace engine::scene3d {

ENGINE_COMPONENT(Camera)

namespace {
std::vector<Ptr<Camera>>& Registry() {
    static std::vector<Ptr<Camera>> cameras;
    return cameras;
}

// Maps 0 to -1 and the full size to +1: x 50 on a width of 200 gives -0.5. A size of zero counts
// as 1 to avoid dividing by it.
glm::vec2 ToNdc(glm::vec2 screen, int width, int height) {
    float w = static_cast<float>(std::max(width, 1));
    float h = static_cast<float>(std::max(height, 1));
    return {screen.x / w * 2.f - 1.f, screen.y / h * 2.f - 1.f};
}
}  // namespace

glm::vec4 Camera::PixelRect(int width, int height) const {
    // A rectangle that reaches past the screen's edge keeps its size and place (a HUD panel
    // sliding out carries its minimap along); what lies outside is clipped away when drawn.
    const float w = std::max(1.f, std::round(std::min(rect.z, 1.f) * static_cast<float>(width)));
    // At least one pixel remains, however small the rectangle.
    const float h = std::max(1.f, std::round(std::min(rect.w, 1.f) * static_cast<float>(height)));
    const float x = std::round(rect.x * static_cast<float>(width));
    // rect.y is measured from the bottom, while the result is the top edge measured downwards. On
    // 800 by 600, the rect (0.75, 0, 0.25, 0.25) gives x 600, y 450, width 200 and height 150.
    const float y = std::round((1.f - rect.y) * static_cast<float>(height)) - h;
    return {x, y, w, h};
}

void Camera::Deserialize(content::Fields& fields) {
    fields.Get("orthographic", orthographic);
    fields.Get("fieldOfView", fieldOfView);
    fields.Get("orthographicSize", orthographicSize);
    fields.Get("nearClipPlane", nearClipPlane);
    fields.Get("farClipPlane", farClipPlane);
    fields.Get("depth", depth);
    fields.Get("main", main);
    fields.Get("viewOnly", viewOnly);
    fields.Get("rect", rect);
    render::ReadColor(fields, "background", background);
    // The mask is written as a list of layer names; "Everything" or no list keeps all layers.
    std::vector<std::string> layers;
    if (fields.Get("cullingMask", layers)) {
        // The mask is cleared only once a list was read. Each name then adds its bit, so layers 0
        // and 5 give 33, and an unknown name is reported without dropping the others.
        cullingMask = 0;
        for (const std::string& name : layers) {
            if (name == "Everything") {
                cullingMask = ~0u;
                continue;
            }
            int layer = Layers::NameToLayer(name);
            if (layer < 0) {
                fields.Error("cullingMask", "no layer is named '" + name + "'");
                continue;
            }
            cullingMask |= 1u << layer;
        }
    }
}

float Camera::Aspect(int width, int height) {
    // A window without an area gets a plain 4:3, which keeps the projection's divisions by the
    // aspect finite.
    if (height <= 0 || width <= 0) return 4.f / 3.f;
    return static_cast<float>(width) / static_cast<float>(height);
}

// The inverse of the camera's placement: move by the negated position first, then turn back. The
// conjugate undoes the rotation only for a unit quaternion, and the object's scale is left out.
glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    glm::mat4 rotation = glm::mat4_cast(glm::conjugate(t.Rotation()));
    glm::mat4 translation(1.f);
    translation[3] = glm::vec4(-t.Position(), 1.f);
    return rotation * translation;
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // The limits keep n above zero and f above n, so no division by f - n hits zero.
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n * 1.001f);
    glm::mat4 m(0.f);
    // Column-major: m[column][row]. Clip z runs from -w at the near plane to +w at the far one.
    if (orthographic) {
        // orthographicSize is half the visible height: size 5 at aspect 2 shows 10 units up and 20
        // across.
        float size = std::max(orthographicSize, 1e-4f);
        m[0][0] = 1.f / (size * aspect);
        m[1][1] = 1.f / size;
        m[2][2] = 2.f / (f - n);
        m[3][2] = -(f + n) / (f - n);
        m[3][3] = 1.f;
    } else {
        float g = 1.f / std::tan(glm::radians(std::clamp(fieldOfView, 0.1f, 179.f)) * 0.5f);
        m[0][0] = g / aspect;
        m[1][1] = g;
        // With n = 1 and f = 3 the two z terms are 2 and -3: depth 1 gives z -1 over w 1, and
        // depth 3 gives 3 over 3, the two ends of the clip range.
        m[2][2] = (f + n) / (f - n);
        m[3][2] = -2.f * f * n / (f - n);
        // Copies the camera-space depth into w, so the later division by w makes distant things
        // smaller, and w is positive in front of the camera.
        m[2][3] = 1.f;
    }
    return m;
}

glm::mat4 Camera::ViewProjection(int width, int height) const {
    return ProjectionMatrix(Aspect(width, height)) * ViewMatrix();
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, int width, int height) const {
    glm::vec4 clip = ViewProjection(width, height) * glm::vec4(world, 1.f);
    // The returned z is the depth along the view axis in world units, not clip depth. It is
    // negative behind the camera, where a perspective x and y come out mirrored, so check z before
    // using them.
    glm::vec3 local = glm::vec3(ViewMatrix() * glm::vec4(world, 1.f));
    float w = std::abs(clip.w) < 1e-8f ? 1e-8f : clip.w;
    glm::vec2 ndc{clip.x / w, clip.y / w};
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width), (ndc.y * 0.5f + 0.5f) * static_cast<float>(height),
            local.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return WorldToScreenPoint(world, Application::ScreenWidth(), Application::ScreenHeight());
}

Ray Camera::ScreenPointToRay(glm::vec2 screen, int width, int height) const {
    glm::mat4 inverse = glm::inverse(ViewProjection(width, height));
    glm::vec2 ndc = ToNdc(screen, width, height);
    // The pixel is carried back to the near (-1) and far (+1) planes, and the ray runs through
    // both points.
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.f, 1.f);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.f, 1.f);
    glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    Ray ray;
    // Perspective rays start at the camera itself, so hit distances count from there; orthographic
    // rays are parallel and each starts at its own point on the near plane.
    ray.origin = orthographic ? a : GetTransform().Position();
    glm::vec3 d = b - a;
    float len = glm::length(d);
    ray.direction = len > 0.f ? d / len : glm::vec3(0.f, 0.f, 1.f);
    return ray;
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    return ScreenPointToRay(screen, Application::ScreenWidth(), Application::ScreenHeight());
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport, int width, int height) const {
    // The point at depth z on the line through the viewport point: a camera-space point.
    float aspect = Aspect(width, height);
    glm::vec2 ndc{viewport.x * 2.f - 1.f, viewport.y * 2.f - 1.f};
    glm::vec3 local;
    if (orthographic) {
        local = {ndc.x * orthographicSize * aspect, ndc.y * orthographicSize, viewport.z};
    } else {
        float t = std::tan(glm::radians(fieldOfView) * 0.5f);
        // The half extents grow with depth. At a field of view of 90, aspect 2 and depth 10, the
        // viewport point (1, 0.5) becomes (20, 0, 10) in camera space.
        local = {ndc.x * t * aspect * viewport.z, ndc.y * t * viewport.z, viewport.z};
    }
    const Transform& tr = GetTransform();
    return tr.Position() + tr.Rotation() * local;
}

void Camera::OnEnable() { Registry().emplace_back(this); }

void Camera::OnDisable() {
    // Also drops entries whose camera is gone, so the list does not collect dead pointers.
    std::erase_if(Registry(), [this](const Ptr<Camera>& p) { return !p || p.Get() == this; });
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out;
    AllCameras(out);
    return out;
}

// Refills the caller's vector, which lets a caller that keeps it reuse its memory from frame to
// frame.
void Camera::AllCameras(std::vector<Camera*>& out) {
    out.clear();
    for (const Ptr<Camera>& p : Registry()) {
        if (p && p->IsActiveAndEnabled() && !p->IsDestroyPending()) out.push_back(p.Get());
    }
    // Insertion into order, stable and without the buffer stable_sort takes: there are few cameras.
    for (size_t i = 1; i < out.size(); ++i) {
        // The strict comparison leaves cameras of equal depth in the order they were enabled;
        // depths 2, 0, 1 become 0, 1, 2.
        for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
    }
}

// The first main camera in drawing order, found without building the ordered list: every bar over
// a tank asks for it once a frame.
Camera* Camera::Main() {
    Camera* best = nullptr;
    for (const Ptr<Camera>& p : Registry()) {
        Camera* c = p.Get();
        if (!c || !c->main || !c->IsActiveAndEnabled() || c->IsDestroyPending()) continue;
        // Strictly less, so the camera enabled first wins a tie, as it does in AllCameras. The
        // result is null when no main camera is active.
        if (!best || c->depth < best->depth) best = c;
    }
    return best;
}

}  // namespace engine::scene3d
