#include "engine/testing/TestWorld.h"

#include "engine/scene/Time.h"

namespace engine::testing {

std::filesystem::path SourceContentDir() {
#ifdef HEXTANKS_SOURCE_DIR
    return std::filesystem::path(HEXTANKS_SOURCE_DIR) / "content";
#else
    return std::filesystem::current_path() / "content";
#endif
}

TestWorld::TestWorld(std::filesystem::path contentRoot, double step) : step_(step) {
    Time::Reset();
    Input::InjectReleaseAll();
    content_ = std::make_unique<content::Content>(contentRoot.empty() ? SourceContentDir() : contentRoot);
    std::error_code ec;
    if (std::filesystem::exists(content_->Root() / "project.json", ec)) content_->LoadProject();
    backend_ = std::make_unique<render::HeadlessBackend>();
    world_ = std::make_unique<World>();
    world_->SetContent(content_.get());
    world_->SetBackend(backend_.get());
}

TestWorld::~TestWorld() { world_.reset(); }

void TestWorld::LoadScene(std::string_view name) {
    world_->LoadScene(std::string(name));
    RunFrames(1);
}

void TestWorld::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) world_->Tick(step_);
}

void TestWorld::RunFor(double seconds) {
    double end = Time::RealTime() + seconds - 1e-9;
    while (Time::RealTime() < end) world_->Tick(step_);
}

bool TestWorld::RunUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        world_->Tick(step_);
    }
    return pred();
}

void TestWorld::PressKey(KeyCode key) {
    Input::InjectKey(key, true);
    RunFrames(1);
    Input::InjectKey(key, false);
}

void TestWorld::Touch(int finger, TouchPhase phase, glm::vec2 position) {
    switch (phase) {
        case TouchPhase::Began: Input::InjectTouchDown(finger, position); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: Input::InjectTouchMove(finger, position); break;
        case TouchPhase::Ended: Input::InjectTouchUp(finger, position); break;
        case TouchPhase::Canceled: Input::InjectTouchCancel(finger); break;
    }
}

GameObject* TestWorld::FindAny(std::string_view path) const {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : world_->Roots()) {
        if (root->Name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->GetTransform().Find(path.substr(slash + 1))) return t->GetGameObject();
    }
    return nullptr;
}

}  // namespace engine::testing
