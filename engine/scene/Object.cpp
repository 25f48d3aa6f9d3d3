/*
 * Gives each object an id counted up from 1 and marks its control block dead on destruction.
 */
#include "engine/scene/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<uint64_t> gNextId{1};
}

Object::Object() : control_(std::make_shared<detail::ObjectControl>()), id_(gNextId++) {}

Object::~Object() { control_->alive = false; }

}  // namespace engine
