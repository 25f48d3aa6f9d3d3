/*
 * Sleeps out the whole time without watching for events; zero or less returns immediately.
 */
#include "engine/render/Backend.h"

#include <chrono>
#include <thread>

namespace engine::render {

void Backend::WaitForEvents(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace engine::render
