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
// The same into a list kept from the frame before (DrawList::Recycle), whose commands keep
// their buffers: once a scene runs, composing allocates nothing while the picture's makeup
// stays the same.
void Compose(World& world, int width, int height, render::DrawList& list);
// A digest of everything a list would put on screen (images by identity and version): two
// lists with the same signature draw the same picture.
uint64_t Signature(const render::DrawList& list);
// The digest of the list's 3D layer (its size and its first sceneCommands commands), never 0:
// what DrawFrame hands the backend as the list's sceneSignature.
uint64_t SceneSignature(const render::DrawList& list);
// Stamps the list with what a backend reads to redraw only what changed (its sceneSignature and
// one digest per command after the 3D layer, overlayDigests) and returns its signature.
uint64_t Digests(render::DrawList& list);

// Composes and draws; a backend that shows nothing gets an empty list. A frame that would draw
// the picture already on screen, with no input since, is not drawn again: the answer is then
// false, and the frame loop may wait for events instead of drawing the same picture again.
// `lastSignature` is the caller's memory of the picture on screen (0: none yet), `list` the
// list it keeps from frame to frame.
bool DrawFrame(World& world, render::Backend& backend, uint64_t& lastSignature, render::DrawList& list);

}  // namespace engine::frame
