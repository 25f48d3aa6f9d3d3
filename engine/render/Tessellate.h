#pragma once
// Turns a skin sprite into coloured triangles in window pixels, so that every backend
// draws sprites the same way (the SDL backend hands them to SDL_RenderGeometry).
#include "engine/render/DrawList.h"
#include "engine/render/Skin.h"

namespace engine::render {

// Appends the triangles of the shape (fill, border, icon) to out.
void TessellateShape(const ShapeCommand& shape, const SpriteStyle& style, MeshCommand& out);

// The area the triangles of a mesh command cover (overlaps count twice); for tests.
float MeshArea(const MeshCommand& mesh);

}  // namespace engine::render
