#pragma once
// SceneRenderer: turns what the cameras see into the frame's projected triangles. For every
// camera, in depth order, the renderers whose layer it sees are drawn: the ground and
// overlay queues in queue order (each mesh in its own triangle order), the object queue
// sorted back to front over all its renderers.
//
// Projection keeps, per camera and renderer, the triangles it projected last. A frame in
// which neither the camera, the object's transform, the screen size nor the mesh changed
// reuses them as they are; a change of some texture coordinates or colours rewrites just the
// vertices of the mesh's dirty ranges; anything else projects the mesh again. Triangles that
// cross the near plane are clipped against it (the part in front is kept); triangles wholly
// behind it, or wholly off one side of the picture, are left out.
#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/render/DrawList.h"

namespace engine {
class GameObject;
}

namespace engine::scene3d {

class SceneRenderer {
public:
    struct Stats {
        size_t projected = 0;  // renderers projected from scratch
        size_t updated = 0;    // renderers brought up to date by their dirty ranges
        size_t reused = 0;     // renderers whose kept triangles were used as they were
        size_t triangles = 0;  // triangles handed to the draw list
    };

    // Appends the 3D part of a frame of width x height pixels. Cameras marked viewOnly are left
    // to their views.
    static void Project(int width, int height, render::DrawList& out);

    // A view: what one projection sees, drawn wherever the caller appends it (the interface
    // draws views in its own order, so that a model lies over the card behind it and under the
    // window in front). Appends the renderers under `content` (every renderer when null) whose
    // layer is in cullingMask, through viewProjection, which maps into the clip space of the
    // whole width x height window; every command gets `clip`. Orthographic projections sort
    // their triangles by depth along the view. The projections are kept per view and renderer
    // like a camera's, and dropped once a frame has passed in which the view did not draw.
    static void ProjectView(uint64_t view, const glm::mat4& viewProjection, bool orthographic, int width, int height,
                            const GameObject* content, unsigned cullingMask, const render::ClipRect& clip,
                            render::DrawList& out);
    // A projection whose picture fills the window, moved to fill the rectangle (x, y of its
    // top-left corner with y down, width, height, in pixels) of a width x height window instead.
    static glm::mat4 InRect(const glm::mat4& projection, const glm::vec4& rect, int width, int height);
    // The interface's own projection: a world point (x, y) is the screen point (x, y) in pixels
    // from the bottom-left, as the interface's widgets lie; depth grows with z (towards the
    // screen is -z), within kInterfaceDepth either way.
    static glm::mat4 InterfaceProjection(int width, int height);
    static constexpr float kInterfaceDepth = 10000.f;

    static const Stats& LastFrame();
    // Forgets every kept projection.
    static void Reset();
};

}  // namespace engine::scene3d
