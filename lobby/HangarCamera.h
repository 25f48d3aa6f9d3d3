#pragma once
// HangarCamera: the view of the hangar strip (content "GUI/Lobby/Hangar_Camera"). The strip's
// cards lie in its content object; the view shows a window of them, clipped to its panel, and
// moves vertically like a camera: its height is the camera's height, and the content is shifted
// by how far the camera stands below topHeight. A drag on the view or on anything below it
// (cards bubble their drags up) moves the camera: a finger moving up shows later cards.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"

#include <functional>

#include <glm/glm.hpp>

class HangarCamera : public engine::Component, public engine::ui::EventHandler {
public:
    ENGINE_TYPE_NAME(HangarCamera)

    float Height() const { return height; }
    // Moves the camera and the content with it (no limits: the lobby clamps).
    void SetHeight(float y);
    // Where the content stands when the camera is at topHeight (its first card at the top).
    void SetContent(engine::GameObject* content, glm::vec3 topPosition, float topHeight);
    engine::GameObject* Content() const { return content.Get(); }
    // A drag from a part of the strip that is not below the view (the hangar background).
    void Drag(glm::vec2 delta);
    // Another list's view (the kit window's) moves the camera its own way: drags and wheel
    // steps (one step = scrollStep) go to it instead of the lobby's hangar.
    std::function<void(glm::vec2 delta)> dragOverride;
    float scrollStep = 0.f;
    void StopMotion() {}

    bool OnDragStart() override { return true; }
    bool OnDrag(glm::vec2 delta) override;
    bool OnDragEnd() override { return true; }
    bool OnScroll(float delta) override;

private:
    engine::Ptr<engine::GameObject> content;
    glm::vec3 contentTop{0.f};
    float topHeight = 0.f;
    float height = 0.f;
};

// A drag area of the lobby screen: the hangar background drags the hangar camera, the model
// holder's area turns the selected tank's model.
class LobbyDragArea : public engine::Component, public engine::ui::EventHandler {
public:
    ENGINE_TYPE_NAME(LobbyDragArea)
    enum class Target { Hangar = 0, TankModel = 1 };
    Target target = Target::Hangar;

    bool OnDragStart() override { return true; }
    bool OnDrag(glm::vec2 delta) override;
    bool OnDragEnd() override { return true; }
    void Deserialize(engine::content::Fields& fields) override;
};
