/*
 * Scrolls the shop by moving its content, while position stands for the view point. ShopDragArea
 * passes drags to the current shop's camera; drags and scrolling meet in moveBy, which clamps the
 * position and has SetPosition place the content.
 */
#include "lobby/ShopCamera.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "lobby/ShopWindow.h"

ENGINE_COMPONENT(ShopCamera)

void ShopCamera::SetContent(engine::GameObject* c, glm::vec3 topPosition, float top) {
    content = c;
    contentTop = topPosition;
    topHeight = top;
    SetPosition(position);
}

void ShopCamera::SetPosition(glm::vec3 p) {
    position = p;
    // The content moves opposite to the view: with topHeight 300 and position.y 100 its y is
    // contentTop's plus 200. Only y is used.
    if (engine::GameObject* c = content.Get())
        c->GetTransform().SetLocalPosition(contentTop + glm::vec3(0.f, topHeight - position.y, 0.f));
}

void ShopCamera::moveBy(glm::vec2 delta) {
    glm::vec3 p = position;
    // The cards follow the finger: a drag up shows later cards.
    p.x -= delta.x * dragScale.x;
    p.y -= delta.y * dragScale.y;
    // The corners may come in either order; std::clamp needs the smaller bound first.
    const float left = std::min(positionBounds.x, positionBounds.z), right = std::max(positionBounds.x, positionBounds.z);
    const float bottom = std::min(positionBounds.y, positionBounds.w), top = std::max(positionBounds.y, positionBounds.w);
    p.x = std::clamp(p.x, left, right);
    p.y = std::clamp(p.y, bottom, top);
    SetPosition(p);
}

bool ShopCamera::OnDragStart() {
    dragging = true;
    return true;
}

bool ShopCamera::OnDrag(glm::vec2 delta) {
    if (!dragging) return true;
    moveBy(delta);
    return true;
}

bool ShopCamera::OnDragEnd() {
    dragging = false;
    return true;
}

bool ShopCamera::OnScroll(float delta) {
    if (dragScale.y == 0.f) return false;
    // Dividing by dragScale.y cancels the factor in moveBy, so a delta of 1 changes position.y by
    // scrollStep before clamping.
    moveBy({0.f, -delta * scrollStep / dragScale.y});
    return true;
}

ENGINE_COMPONENT(ShopDragArea)

namespace {
// Looked up for each event; null when there is no shop, no camera or its object is inactive, and
// the drag area then returns false.
ShopCamera* CurrentShopCamera() {
    ShopWindow* shop = ShopWindow::Instance.Get();
    ShopCamera* cam = shop ? shop->GetShopCamera() : nullptr;
    return cam && cam->GetGameObject()->ActiveInHierarchy() ? cam : nullptr;
}
}  // namespace

bool ShopDragArea::OnDragStart() {
    if (ShopCamera* cam = CurrentShopCamera()) return cam->OnDragStart();
    return false;
}
bool ShopDragArea::OnDrag(glm::vec2 delta) {
    if (ShopCamera* cam = CurrentShopCamera()) return cam->OnDrag(delta);
    return false;
}
bool ShopDragArea::OnDragEnd() {
    if (ShopCamera* cam = CurrentShopCamera()) return cam->OnDragEnd();
    return false;
}
