#pragma once
// What the frame loop needs of a display: read the platform's events into the
// input state, and draw the world. The headless backend draws nothing; the
// window backend (SDL2) draws widgets, text and meshes.
#include <string_view>

namespace engine {
class World;
}

namespace engine::render {

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string_view Name() const = 0;
    // Reads pending platform events into engine::Input and engine::Application
    // (a window close request asks the application to quit).
    virtual void PollEvents() = 0;
    virtual void Draw(World& world) = 0;
    // Number of frames drawn so far.
    virtual unsigned long FramesDrawn() const = 0;
};

}  // namespace engine::render
