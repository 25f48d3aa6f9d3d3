#pragma once
// The repository's content in a world drawn by the window backend into an offscreen surface,
// for tests that look at pictures. Stepped with a fixed 1/60 s.
#include <memory>
#include <string>

#include "engine/content/Content.h"
#include "engine/render/SdlBackend.h"
#include "engine/scene/World.h"

namespace engine::testing {

class OffscreenScene {
public:
    OffscreenScene(int width = 1280, int height = 720);
    ~OffscreenScene();

    // Null (with Error() set) when the backend could not start.
    render::SdlBackend* Backend() const { return backend_.get(); }
    const std::string& Error() const { return error_; }
    World& GetWorld() { return *world_; }

    void LoadScene(const std::string& name, int frames = 10);
    void RunFrames(int frames);

private:
    std::string error_;
    std::unique_ptr<render::SdlBackend> backend_;
    std::unique_ptr<content::Content> content_;
    std::unique_ptr<World> world_;
};

}  // namespace engine::testing
