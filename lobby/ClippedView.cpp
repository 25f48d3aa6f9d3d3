/*
 * Turns two corner markers into a clipped view: their positions give its centre and size, and the
 * content is moved under it last, after the early returns.
 */
#include "lobby/ClippedView.h"

#include <cmath>

#include "core/Helper.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Widget.h"

engine::GameObject* ClippedView::Create(engine::GameObject* borders, std::string_view pTemplate,
                                        engine::GameObject* content, glm::vec2& size) {
    engine::GameObject* topLeft = Helper::FindChild(borders, "TopLeftBorder");
    engine::GameObject* bottomRight = Helper::FindChild(borders, "BottomRightBorder");
    if (!borders || !topLeft || !bottomRight || !content || !borders->GetTransform().Parent()) return nullptr;
    engine::GameObject* view = Helper::CreateChild(borders->GetTransform().Parent()->GetGameObject(), pTemplate, false);
    if (!view) return nullptr;
    // Marker positions are local to borders, so adding its own position gives them in the parent's
    // space, where the view is placed. This takes borders to be unrotated and unscaled. Corners at
    // x = -100 and 300 give centre 100 and width 400.
    const glm::vec3 a = borders->GetTransform().LocalPosition() + topLeft->GetTransform().LocalPosition();
    const glm::vec3 b = borders->GetTransform().LocalPosition() + bottomRight->GetTransform().LocalPosition();
    view->GetTransform().SetLocalPosition({(a.x + b.x) / 2.f, (a.y + b.y) / 2.f, 0.f});
    size = {std::abs(b.x - a.x), std::abs(a.y - b.y)};
    if (auto* panel = view->GetComponent<engine::ui::Panel>()) panel->SetClipRegion({0.f, 0.f}, size);
    if (auto* collider = view->GetComponent<engine::ui::Collider>()) collider->SetSize(size);
    content->GetTransform().SetParent(&view->GetTransform(), engine::Placement::KeepLocal);
    return view;
}
