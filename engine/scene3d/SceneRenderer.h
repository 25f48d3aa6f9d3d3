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

#include "engine/render/DrawList.h"

namespace engine::scene3d {

class SceneRenderer {
public:
    struct Stats {
        size_t projected = 0;  // renderers projected from scratch
        size_t updated = 0;    // renderers brought up to date by their dirty ranges
        size_t reused = 0;     // renderers whose kept triangles were used as they were
        size_t triangles = 0;  // triangles handed to the draw list
    };

    // Appends the 3D part of a frame of width x height pixels.
    static void Project(int width, int height, render::DrawList& out);
    static const Stats& LastFrame();
    // Forgets every kept projection.
    static void Reset();
};

}  // namespace engine::scene3d
