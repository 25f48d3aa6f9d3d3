// A backend for the frame benchmarks: it draws nothing, and either asks for every frame (so that
// each one is composed in full) or for none (so that only a change on screen makes a frame).
// `onDraw`, when set, runs as a list arrives, for a benchmark that reads a clock or a counter at
// the moment the composition ended.
#pragma once

#include <functional>
#include <string_view>

#include "engine/render/Backend.h"
#include "engine/render/DrawList.h"

namespace bench {

class ComposingBackend final : public engine::render::Backend {
public:
    explicit ComposingBackend(bool wantsFrames) : wantsFrames_(wantsFrames) {}
    std::string_view Name() const override { return "composing"; }
    void PollEvents() override {}
    bool WantsFrame() const override { return wantsFrames_; }
    int Width() const override { return 1280; }
    int Height() const override { return 720; }
    void Draw(const engine::render::DrawList& list) override {
        ++frames;
        commands = list.commands.size();
        if (onDraw) onDraw(list);
    }
    unsigned long FramesDrawn() const override { return frames; }

    unsigned long frames = 0;
    size_t commands = 0;
    std::function<void(const engine::render::DrawList&)> onDraw;

private:
    bool wantsFrames_;
};

}  // namespace bench
