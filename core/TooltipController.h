#pragma once
// The hover tooltip of a widget: shows tipString when the toolkit asks for the widget's
// tooltip, unless the component is disabled (the tutorial disables it while it highlights
// a widget). A TipLocalizationKey fills tipString with its text when the component is
// created. Starting one sets the toolkit's tooltip delay, shared by every widget, to 0.2 s.
// Registered for content as TooltipController ("TipLocalizationKey", "tipString").
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

class TooltipController final : public engine::Component, public engine::ui::EventHandler {
public:
    ENGINE_TYPE_NAME(TooltipController)

    static constexpr float kTooltipDelay = 0.2f;

    std::string TipLocalizationKey;
    std::string tipString;

    void SetTipString(std::string str) { tipString = std::move(str); }
    void OnTooltip(bool show) override;

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void Start() override;
};
