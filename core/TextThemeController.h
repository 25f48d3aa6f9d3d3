#pragma once
// Gives the label on its object one of the interface's named text colours. The colour is
// applied when the component starts and whenever the theme changes, but never while the
// label is shown as disabled (it then keeps a saved colour, see Helper::SetEnabledLbl):
// enabling the label again re-applies the theme. Custom means no theme and changes nothing.
// Registered for content as TextThemeController with the field "textColorTheme" (the
// theme's name or number). Main thread only.
#include <string>

#include <glm/glm.hpp>

#include "core/TextColorTheme.h"
#include "engine/scene/Component.h"

class TextThemeController final : public engine::Component {
public:
    ENGINE_TYPE_NAME(TextThemeController)

    // The theme's colour; Custom's entry is white. A value outside the enumeration gives
    // Custom's colour, with an error.
    static const glm::vec4& GetColorTheme(TextColorTheme eColorTheme);
    // The theme's colour as six upper-case hex digits RRGGBB (no alpha), for colour markup;
    // made once per theme and kept for the whole run. Empty for a value outside the enumeration.
    static const std::string& GetColorThemeHexStr(TextColorTheme eColorTheme);
    // The first theme from WindowTitle upwards with exactly this colour; Custom when none.
    static TextColorTheme FindColorTheme(const glm::vec4& col);
    // The theme's name ("RedText"); the number for a value outside the enumeration.
    static std::string ThemeName(TextColorTheme theme);

    // Recolours the label when the theme is not Custom, the object has a label and the label
    // keeps no saved colour.
    void UpdateTextColor();

    TextColorTheme GetTextColorTheme() const { return textColorTheme; }
    // Nothing when unchanged; else stores the theme and recolours.
    void SetTextColorTheme(TextColorTheme theme);

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Start() override { UpdateTextColor(); }

private:
    TextColorTheme textColorTheme = TextColorTheme::Custom;
};
