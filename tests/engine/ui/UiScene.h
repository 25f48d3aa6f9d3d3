#pragma once
// A small interface built in code for the toolkit's tests: a UI root at one unit per
// pixel (its origin at the centre of the 1280x720 headless screen) with an event system.
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Widget.h"

namespace uitest {

struct UiScene {
    engine::testing::TestWorld tw;
    engine::GameObject* root = nullptr;
    engine::ui::EventSystem* events = nullptr;
    std::vector<std::string> log;  // "Event:Object" for every delivered event
    engine::Connection logConnection;

    UiScene() {
        engine::log::SetEchoToStderr(false);
        root = tw.GetWorld().CreateGameObject("UI");
        root->AddComponent<engine::ui::UIRoot>()->SetScaling(engine::ui::UIRoot::Scaling::Pixel);
        auto* camera = tw.GetWorld().CreateGameObject("Camera", root);
        events = camera->AddComponent<engine::ui::EventSystem>();
        logConnection = engine::ui::EventSystem::Events().Connect([this](engine::GameObject* go, engine::ui::UIEvent e) {
            log.push_back(std::string(engine::ui::UIEventName(e)) + ":" + go->Name());
        });
        tw.RunFrames(1);
    }
    ~UiScene() { engine::ui::EventSystem::Events().Disconnect(logConnection); }

    engine::GameObject* Object(const std::string& name, engine::GameObject* parent = nullptr, glm::vec2 pos = {}) {
        auto* go = tw.GetWorld().CreateGameObject(name, parent ? parent : root);
        go->GetTransform().SetLocalPosition({pos, 0.f});
        return go;
    }
    // A widget of type T with a size and depth; with a collider when asked.
    template <typename T>
    T* Widget(const std::string& name, glm::vec2 pos, glm::ivec2 size, int depth = 0, bool collider = false,
              engine::GameObject* parent = nullptr) {
        auto* go = Object(name, parent, pos);
        auto* w = go->AddComponent<T>();
        w->SetSize(size.x, size.y);
        w->SetDepth(depth);
        if (collider) go->AddComponent<engine::ui::Collider>();
        return w;
    }
    // The events of the log whose names start with one of the prefixes.
    std::vector<std::string> Only(std::initializer_list<std::string> prefixes) const {
        std::vector<std::string> out;
        for (const auto& e : log) {
            for (const auto& p : prefixes) {
                if (e.rfind(p, 0) == 0) {
                    out.push_back(e);
                    break;
                }
            }
        }
        return out;
    }
    // Screen point of a local point of the root.
    static glm::vec2 Screen(glm::vec2 local) { return local + glm::vec2(640.f, 360.f); }
};

}  // namespace uitest
