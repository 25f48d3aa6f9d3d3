#pragma once
// The tooltip: one per interface, a widget tree with a background sprite and a label,
// shown beside the pointer. Show puts a text in it at once; Hide hides it at once. The
// event system decides when (after its tooltip delay); TooltipText on a widget shows its
// text then (a localization key when isKey is set). Registered as UITooltip and
// UITooltipText.
#include <string>

#include "engine/scene/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

class Tooltip : public Component {
public:
    std::string_view TypeName() const override { return "UITooltip"; }

    static Tooltip* Instance();
    static void Show(std::string_view text);
    static void Hide();
    static bool IsVisible();
    // The text shown (empty while hidden).
    static std::string Text();

    void Deserialize(content::Fields& fields) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ShowText(std::string_view text);
    Ptr<Label> label_;
    Ptr<Sprite> background_;
    glm::vec2 border_{10.f, 6.f};
    glm::vec2 offset_{16.f, -16.f};
    bool visible_ = false;
};

class TooltipText : public Component, public EventHandler {
public:
    std::string_view TypeName() const override { return "UITooltipText"; }
    const std::string& TextOrKey() const { return text_; }
    void SetText(std::string text, bool isKey = false) {
        text_ = std::move(text);
        isKey_ = isKey;
    }
    void OnTooltip(bool show) override;
    void Deserialize(content::Fields& fields) override;

private:
    std::string text_;
    bool isKey_ = false;
};

}  // namespace engine::ui
