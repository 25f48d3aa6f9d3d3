/*
 * Stores the fixed screen size that a windowless backend reports.
 */
#include "engine/render/HeadlessBackend.h"

namespace engine::render {

HeadlessBackend::HeadlessBackend(int width, int height) : width_(width), height_(height) {}

}  // namespace engine::render
