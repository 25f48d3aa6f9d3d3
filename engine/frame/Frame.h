#pragma once
// Composition of a frame: what the cameras see (engine/scene3d), then the widgets over it
// (engine/ui), as one draw list for the backend. The only place that knows both layers and
// the backend, so that neither the renderer nor the widget toolkit depends on the other.
#include "engine/render/Backend.h"
#include "engine/render/DrawList.h"

namespace engine {
class World;
}

namespace engine::frame {

render::DrawList Compose(World& world, int width, int height);
// Composes and draws; a backend that shows nothing gets an empty list.
void DrawFrame(World& world, render::Backend& backend);

}  // namespace engine::frame
