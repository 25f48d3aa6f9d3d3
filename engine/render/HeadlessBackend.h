#pragma once
// A backend without a window, for tests, CI and --headless: no platform events
// (input comes through the injection API), nothing drawn, a fixed screen size.
#include "engine/render/Backend.h"

namespace engine::render {

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(int width = 1280, int height = 720);
    std::string_view Name() const override { return "headless"; }
    void PollEvents() override {}
    bool ShowsFrames() const override { return false; }
    void Draw(const DrawList&) override { ++frames_; }
    unsigned long FramesDrawn() const override { return frames_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }

private:
    int width_;
    int height_;
    unsigned long frames_ = 0;
};

}  // namespace engine::render
