/*
 * Resolves the tooltip text once, in Awake, and passes it to the toolkit's tooltip on request.
 */
#include "core/TooltipController.h"

#include "core/Helper.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/ui/Tooltip.h"

ENGINE_COMPONENT(TooltipController)

void TooltipController::Deserialize(engine::content::Fields& fields) {
    fields.Get("TipLocalizationKey", TipLocalizationKey);
    fields.Get("tipString", tipString);
}

void TooltipController::Awake() {
    if (!TipLocalizationKey.empty()) tipString = Helper::Localize(TipLocalizationKey);
}

void TooltipController::Start() { engine::ui::EventSystem::SetTooltipDelay(kTooltipDelay); }

void TooltipController::OnTooltip(bool show) {
    if (!show) {
        // Hiding comes before the Enabled check, so a tooltip already open still closes after the
        // component was disabled.
        engine::ui::Tooltip::Hide();
        return;
    }
    if (Enabled()) engine::ui::Tooltip::Show(tipString);
}
