/*
 * Scrolls a strip of cards by shifting its content while the view stays in place. Drags and wheel
 * steps become a new height, which goes through the lobby for clamping and comes back to
 * SetHeight; a dragOverride takes the movement instead when one is set. LobbyDragArea feeds
 * background drags into the same path or turns the tank model.
 */
#include "lobby/HangarCamera.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "lobby/Lobby.h"

ENGINE_COMPONENT(HangarCamera)
ENGINE_COMPONENT(LobbyDragArea)

void HangarCamera::SetContent(engine::GameObject* c, glm::vec3 topPosition, float top) {
    content = c;
    contentTop = topPosition;
    topHeight = top;
    // A height of exactly 0 counts as not set and takes the top; any other scroll position is kept
    // for the new content.
    SetHeight(height == 0.f ? top : height);
}

void HangarCamera::SetHeight(float y) {
    height = y;
    // With topHeight 300 and height 200 the content moves up by 100.
    if (engine::GameObject* c = content.Get())
        c->GetTransform().SetLocalPosition(contentTop + glm::vec3(0.f, topHeight - height, 0.f));
}

void HangarCamera::Drag(glm::vec2 delta) {
    if (dragOverride) {
        dragOverride(delta);
        return;
    }
    // The lobby's per-frame clamp keeps the camera within its limits.
    Lobby* lobby = Lobby::Instance.Get();
    const float y = height - delta.y;  // the cards follow the finger
    if (lobby) lobby->updateHangarCameraPos(y);
    else SetHeight(y);
}

bool HangarCamera::OnDrag(glm::vec2 delta) {
    Drag(delta);
    return true;
}

bool HangarCamera::OnScroll(float delta) {
    if (dragOverride) {
        dragOverride({0.f, -delta * scrollStep});
        return true;
    }
    Lobby* lobby = Lobby::Instance.Get();
    if (!lobby) return false;
    // Drag subtracts the delta, so a positive wheel step raises the camera by one card.
    Drag({0.f, -delta * lobby->hangarItemHeight});
    return true;
}

bool LobbyDragArea::OnDrag(glm::vec2 delta) {
    Lobby* lobby = Lobby::Instance.Get();
    if (!lobby) return false;
    if (target == Target::TankModel) lobby->OnDragTankModel(delta);
    else if (HangarCamera* cam = lobby->GetHangarCamera()) cam->Drag(delta);
    return true;
}

void LobbyDragArea::Deserialize(engine::content::Fields& fields) { fields.Get("target", target); }
