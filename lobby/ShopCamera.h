#pragma once
// ShopCamera: the shop's card camera (content "GUI/Lobby/Shop_Camera"), a clipped view of the
// tank cards that moves like a camera. Its position is the camera's place in the shop's own
// coordinates; the card grid (its content) is shifted by how far the camera stands below the
// top of its bounds, so a lower camera shows later cards. Drags on the view, and those the cards
// pass up, move it by the drag scale (0 on an axis: no movement along it), kept within the
// position bounds (x..z horizontally, w..y vertically).
#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"

class ShopCamera : public engine::Component, public engine::ui::EventHandler {
public:
    ENGINE_TYPE_NAME(ShopCamera)

    glm::vec3 Position() const { return position; }
    float Height() const { return position.y; }
    // Moves the camera (no bounds: the caller places it).
    void SetPosition(glm::vec3 p);
    void SetHeight(float y) { SetPosition({position.x, y, position.z}); }
    // Where the content stands when the camera is at the top height.
    void SetContent(engine::GameObject* content, glm::vec3 topPosition, float topHeight);
    void SetPositionBounds(glm::vec4 bounds) { positionBounds = bounds; }
    glm::vec4 PositionBounds() const { return positionBounds; }
    void SetDragScale(glm::vec2 scale) { dragScale = scale; }
    glm::vec2 DragScale() const { return dragScale; }
    // Ends a drag in progress: the motion it gave stops.
    void StopMotion() { dragging = false; }
    bool IsDragging() const { return dragging; }

    bool OnDragStart() override;
    bool OnDrag(glm::vec2 delta) override;
    bool OnDragEnd() override;
    bool OnScroll(float delta) override;

    // One step of the mouse wheel, in camera units.
    float scrollStep = 190.f;

private:
    void moveBy(glm::vec2 delta);

    engine::Ptr<engine::GameObject> content;
    glm::vec3 contentTop{0.f};
    float topHeight = 0.f;
    glm::vec3 position{6000.f, 9841.f, 0.f};
    glm::vec4 positionBounds{6000.f, 9841.f, 6000.f, 9842.f};
    glm::vec2 dragScale{0.f, 0.f};
    bool dragging = false;
};

// A drag area of the shop window outside the card view (its background): drags on it move the
// card camera.
class ShopDragArea : public engine::Component, public engine::ui::EventHandler {
public:
    ENGINE_TYPE_NAME(ShopDragArea)
    bool OnDragStart() override;
    bool OnDrag(glm::vec2 delta) override;
    bool OnDragEnd() override;
};
