/*
 * Shows one shared text box beside the pointer. The static calls act on the instance that Awake
 * registers and do nothing, or return empty results, while there is none. TooltipText passes its
 * text to Show when told to; ShowText then fills the label, sizes the background around it and
 * places the whole box within the screen.
 */
#include "engine/ui/Tooltip.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Application.h"
#include "engine/ui/Localization.h"

ENGINE_COMPONENT_NAMED(engine::ui::Tooltip, "UITooltip", UITooltip)
ENGINE_COMPONENT_NAMED(engine::ui::TooltipText, "UITooltipText", UITooltipText)

namespace engine::ui {

namespace {
Ptr<Tooltip> gInstance;
}

Tooltip* Tooltip::Instance() { return gInstance.Get(); }

void Tooltip::Awake() {
    // The latest tooltip to awake takes over as the instance.
    gInstance = this;
    if (!label_) {
        if (Label* l = GetGameObject()->GetComponentInChildren<Label>(true)) label_ = l;
    }
    if (!background_) {
        if (Sprite* s = GetGameObject()->GetComponentInChildren<Sprite>(true)) background_ = s;
    }
    if (!visible_) GetGameObject()->SetActive(false);
}

void Tooltip::OnDestroy() {
    // Destroying an older tooltip must not unregister a newer one.
    if (gInstance.Get() == this) gInstance.Reset();
}

void Tooltip::Show(std::string_view text) {
    if (Tooltip* t = Instance()) t->ShowText(text);
}

void Tooltip::Hide() {
    if (Tooltip* t = Instance()) {
        t->visible_ = false;
        if (Label* l = t->label_.Get()) l->SetText("");
        t->GetGameObject()->SetActive(false);
    }
}

bool Tooltip::IsVisible() {
    Tooltip* t = Instance();
    return t && t->visible_;
}

std::string Tooltip::Text() {
    Tooltip* t = Instance();
    Label* l = t && t->visible_ ? t->label_.Get() : nullptr;
    return l ? l->Text() : std::string();
}

void Tooltip::ShowText(std::string_view text) {
    if (text.empty()) {
        Hide();
        return;
    }
    visible_ = true;
    GetGameObject()->SetActive(true);
    Label* l = label_.Get();
    if (!l) return;
    l->SetText(std::string(text));
    // Measured after the text is set, so the background fits it: a 100 by 20 text with the default
    // border gives 120 by 32.
    glm::vec2 size = l->PrintedSize();
    if (Sprite* bg = background_.Get()) {
        bg->SetSize(static_cast<int>(size.x + border_.x * 2), static_cast<int>(size.y + border_.y * 2));
    }
    // Beside the pointer, kept on the screen.
    Transform& t = GetTransform();
    glm::vec3 scale = t.LossyScale();
    glm::vec2 mouse = Input::MousePosition();
    float w = (size.x + border_.x * 2) * scale.x, h = (size.y + border_.y * 2) * scale.y;
    // The position is the box's top-left corner with y upwards, so x stays within 0 and screen
    // width - w, and y within h and the screen height. On a screen 800 wide with w = 120 and scale
    // 1, a pointer at 790 gives 806, clamped to 680. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires, when the box is larger than the
    // screen.
    float x = std::clamp(mouse.x + offset_.x * scale.x, 0.f, std::max(0.f, Application::ScreenWidth() - w));
    float y = std::clamp(mouse.y + offset_.y * scale.y, h, std::max(h, static_cast<float>(Application::ScreenHeight())));
    t.SetPosition({x, y, t.Position().z});
}

void Tooltip::Deserialize(content::Fields& f) {
    f.GetComponent("label", label_);
    f.GetComponent("background", background_);
    f.Get("border", border_);
    f.Get("offset", offset_);
}

void TooltipText::OnTooltip(bool show) {
    if (!show) {
        Tooltip::Hide();
    } else if (!text_.empty()) {
        // A key is looked up at each showing and the result is not stored.
        Tooltip::Show(isKey_ ? Localization::Get(text_) : text_);
    }
}

void TooltipText::Deserialize(content::Fields& f) {
    f.Get("text", text_);
    f.Get("isKey", isKey_);
}

}  // namespace engine::ui
