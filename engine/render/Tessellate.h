#pragma once
// Turns a skin sprite into coloured triangles in window pixels, so that every backend
// draws sprites the same way (the SDL backend hands them to SDL_RenderGeometry).
#include "engine/render/DrawList.h"
#include "engine/render/Skin.h"

namespace engine::render {

// Appends the triangles of the shape (fill, border, icon) to out.
void TessellateShape(const ShapeCommand& shape, const SpriteStyle& style, MeshCommand& out);

// Where a point of a command is drawn once the command's rotation has turned it.
glm::vec2 Rotate(const Rotation& rotation, glm::vec2 p);
// Turns the vertices of a mesh, from index `first` on, by a command's rotation.
void RotateMesh(const Rotation& rotation, MeshCommand& mesh, size_t first = 0);
// A rectangle as two triangles in one colour, uv spanning 0..1 over it: how images, plain
// rectangles and text runs are drawn once turned.
void TessellateQuad(float x, float y, float w, float h, glm::vec4 color, MeshCommand& out);

// The area the triangles of a mesh command cover (overlaps count twice); for tests.
float MeshArea(const MeshCommand& mesh);

}  // namespace engine::render
