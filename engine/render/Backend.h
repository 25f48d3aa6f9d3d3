#pragma once
// What the frame loop needs of a display: read the platform's events into the input
// state, and draw the frame's draw list. The backend knows nothing of scenes, widgets or
// cameras: the frame loop composes the list (engine/frame) and hands it over.
#include <cstddef>
#include <string_view>

#include "engine/render/DrawList.h"

namespace engine::render {

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string_view Name() const = 0;
    // Reads pending platform events into engine::Input and engine::Application
    // (a window close request asks the application to quit).
    virtual void PollEvents() = 0;
    // False for a backend that shows nothing: the frame loop then builds no list and
    // calls Draw with an empty one, so frames are still counted.
    virtual bool ShowsFrames() const { return true; }
    // True when the next frame must be drawn even if it shows what is on screen already (a
    // screenshot is asked for, the window was uncovered or resized).
    virtual bool WantsFrame() const { return false; }
    // Waits until a platform event is pending or the time has passed: what the frame loop does
    // instead of drawing an unchanged picture again.
    virtual void WaitForEvents(double seconds);
    // The size of the picture in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Draw(const DrawList& list) = 0;
    // Number of frames drawn so far.
    virtual unsigned long FramesDrawn() const = 0;
    // Gives back what was kept for earlier frames (textures of texts and images, a kept
    // layer): called when a scene is left, whose pictures the next scene mostly does not show.
    // Whatever the next frame draws is made again on demand.
    virtual void ReleaseCaches() {}
    // How many such things are kept now.
    virtual size_t CachedObjects() const { return 0; }
};

}  // namespace engine::render
