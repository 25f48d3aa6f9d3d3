/*
 * Builds a backend, the source content and a world, in that order, then loads scenes and steps
 * them frame by frame.
 */
#include "engine/testing/OffscreenScene.h"

#include "engine/testing/TestWorld.h"

namespace engine::testing {

OffscreenScene::OffscreenScene(int width, int height) {
    backend_ = render::SdlBackend::Create({width, height, "test", true}, &error_);
    content_ = std::make_unique<content::Content>(SourceContentDir());
    content_->LoadProject();
    world_ = std::make_unique<World>();
    world_->SetContent(content_.get());
    world_->SetBackend(backend_.get());
}

OffscreenScene::~OffscreenScene() {
    // The world goes first, while the content and backend it was given as raw pointers still
    // exist.
    world_->Clear();
    world_.reset();
}

void OffscreenScene::LoadScene(const std::string& name, int frames) {
    world_->LoadScene(name);
    RunFrames(frames);
}

void OffscreenScene::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) world_->Tick(1.0 / 60.0);
}

}  // namespace engine::testing
