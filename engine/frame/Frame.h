#pragma once
// Composition of a frame: what the cameras see (engine/scene3d), then the widgets over it
// (engine/ui), as one draw list for the backend. The only place that knows both layers and
// the backend, so that neither the renderer nor the widget toolkit depends on the other.
#include <cstdint>

#include "engine/render/Backend.h"
#include "engine/render/DrawList.h"

namespace engine {
class World;
}

namespace engine::frame {

render::DrawList Compose(World& world, int width, int height);
// A digest of everything a list would put on screen (images by identity and version): two
// lists with the same signature draw the same picture.
uint64_t Signature(const render::DrawList& list);

// Composes and draws; a backend that shows nothing gets an empty list. A frame that would draw
// the picture already on screen, with no input since, is not drawn again: the answer is then
// false, and the frame loop may wait for events instead of drawing the same picture again.
// `lastSignature` is the caller's memory of the picture on screen (0: none yet).
bool DrawFrame(World& world, render::Backend& backend, uint64_t& lastSignature);

}  // namespace engine::frame
