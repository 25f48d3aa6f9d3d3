/*
 * Each frame, merges two label texts from a tile's widget into one label in the interface.
 * LateUpdate creates that label the first time a scene root and a main camera both exist, then
 * refreshes its text, visibility and position. The label hangs under the scene root and not under
 * the widget, so OnDisable and OnDestroy have to hide and destroy it themselves.
 */
#include "battle/OrdersTileCounter.h"

#include "core/Helper.h"
#include "core/SceneManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Label.h"

ENGINE_COMPONENT(TileAttackInfoView)

namespace {
// A missing child and a child without a label both read as empty text, which LateUpdate treats as
// no count to show.
std::string TextOf(engine::GameObject* widget, std::string_view name) {
    engine::GameObject* go = Helper::FindChild(widget, name);
    auto* lbl = go ? go->GetComponent<engine::ui::Label>() : nullptr;
    return lbl ? lbl->Text() : std::string();
}
}  // namespace

std::string TileAttackInfoView::ShownText() const {
    engine::ui::Label* lbl = screenLabel_.Get();
    return lbl && lbl->GetGameObject()->ActiveSelf() ? lbl->Text() : std::string();
}

void TileAttackInfoView::LateUpdate() {
    engine::GameObject* root = SceneManager::sceneSpecificRoot.Get();
    engine::scene3d::Camera* camera = engine::scene3d::Camera::Main();
    if (!root || !camera) return;
    if (!screenLabel_) {
        engine::GameObject* go = GetGameObject()->GetWorld().CreateGameObject("TileAttackInfoText", root);
        go->SetLayer(root->Layer());
        auto* lbl = go->AddComponent<engine::ui::Label>();
        lbl->SetFontSize(22);
        lbl->SetSize(80, 30);
        lbl->SetDepth(1);
        lbl->SetEffect(engine::ui::Label::Effect::Outline, {0.f, 0.f, 0.f, 0.9f});
        screenLabel_ = lbl;
    }
    const std::string own = TextOf(GetGameObject(), "SelfAttackCountLbl");
    const std::string other = TextOf(GetGameObject(), "OtherAttackCountLbl");
    std::string text;
    if (!own.empty()) text += "[ffd040]" + own + "[-]";
    // The blank is added only after an own count: "2" and "1" give "[ffd040]2[-] [80c0ff]1[-]",
    // while "1" alone gives "[80c0ff]1[-]".
    if (!other.empty()) text += (text.empty() ? "" : " ") + std::string("[80c0ff]") + other + "[-]";
    engine::ui::Label* lbl = screenLabel_.Get();
    if (lbl->Text() != text) lbl->SetText(text);
    const glm::vec3 screen = camera->WorldToScreenPoint(GetGameObject()->GetTransform().Position());
    // A cell behind the camera still yields x and y values, so depth decides whether the text may
    // show.
    lbl->GetGameObject()->SetActive(!text.empty() && screen.z > 0.f);
    lbl->GetTransform().SetPosition({screen.x, screen.y, 0.f});
}

void TileAttackInfoView::OnDisable() {
    if (screenLabel_) screenLabel_->GetGameObject()->SetActive(false);
}

void TileAttackInfoView::OnDestroy() {
    if (screenLabel_) engine::Destroy(screenLabel_->GetGameObject());
}
