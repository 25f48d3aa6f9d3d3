#pragma once
// A world for tests: real content, the headless backend and a fixed step, so
// every timed behaviour runs without sleeping and gives the same result each run.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/Content.h"
#include "engine/input/Input.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/SdlBackend.h"
#include "engine/scene/World.h"

namespace engine::testing {

class TestWorld {
public:
    // contentRoot: a content folder; project.json in it is read when present.
    explicit TestWorld(std::filesystem::path contentRoot = {}, double step = 1.0 / 60.0);
    // The same drawn by the window backend: a real SDL window on SDL's offscreen video driver
    // with the software renderer, so that input arrives as SDL events through the window's
    // own event pump (see InputDriver) and labels measure with the real fonts.
    struct Window {
        int width = 1280;
        int height = 720;
    };
    // No window: headless, as the constructor above.
    TestWorld(std::filesystem::path contentRoot, std::optional<Window> window, double step = 1.0 / 60.0);
    ~TestWorld();

    render::Backend& Backend() const { return *backend_; }
    // The window backend; null for a headless world.
    render::SdlBackend* WindowBackend() const { return window_; }
    // Why the window could not be opened ("" when it was, or none was asked for).
    const std::string& WindowError() const { return windowError_; }

    World& GetWorld() { return *world_; }
    content::Content& GetContent() { return *content_; }
    double Step() const { return step_; }
    void SetStep(double step) { step_ = step; }

    // Requests the scene and runs the frame that loads it.
    void LoadScene(std::string_view name);
    void RunFrames(int frames);
    // Runs frames until the real clock has advanced by at least seconds.
    void RunFor(double seconds);
    // Runs frames until pred() holds; false when maxFrames ran out first.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 10000);
    // For tests with other threads (servers, workers): runs frames with a short real pause
    // between them, so the other threads get the CPU, until pred() holds or `timeout` of real
    // time has passed. Answers pred()'s last answer.
    bool RunUntilRealTime(const std::function<bool()>& pred,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30),
                          std::chrono::milliseconds pause = std::chrono::milliseconds(1));

    // Input, as a backend would deliver it; it takes effect in the next frame.
    // PressKey runs that frame with the key down and releases it afterwards.
    void PressKey(KeyCode key);
    void KeyDown(KeyCode key) { Input::InjectKey(key, true); }
    void KeyUp(KeyCode key) { Input::InjectKey(key, false); }
    void Type(std::string_view text) { Input::InjectText(text); }
    void MouseMove(glm::vec2 position) { Input::InjectMouseMove(position); }
    void MouseButton(int button, bool down) { Input::InjectMouseButton(button, down); }
    void Touch(int finger, TouchPhase phase, glm::vec2 position);

    // Interface helpers. An object is found by path (inactive ones included, see FindAny,
    // else by name); its point is the centre of its collider, else of its widget. Each runs
    // the frames the gesture takes and returns false (with a logged warning) when the object
    // is missing or another object would take the pointer there.
    std::optional<glm::vec2> ScreenPoint(std::string_view path) const;
    bool Hover(std::string_view path);
    bool Click(std::string_view path);
    bool DoubleClick(std::string_view path);
    // Presses on the object, moves the pointer by delta in steps frames, releases.
    bool Drag(std::string_view path, glm::vec2 delta, int steps = 5);
    bool Scroll(std::string_view path, float wheel);
    // A finger lands on the object and lifts.
    bool Tap(std::string_view path, int finger = 0);

    // An active object by name or path ("Root/Child").
    GameObject* Find(std::string_view nameOrPath) const { return world_->Find(nameOrPath); }
    // An object by path from a root, inactive objects included.
    GameObject* FindAny(std::string_view path) const;

private:
    std::unique_ptr<content::Content> content_;
    std::unique_ptr<render::Backend> backend_;
    render::SdlBackend* window_ = nullptr;
    std::string windowError_;
    std::unique_ptr<World> world_;
    double step_;
};

// The repository's content folder.
std::filesystem::path SourceContentDir();

}  // namespace engine::testing
