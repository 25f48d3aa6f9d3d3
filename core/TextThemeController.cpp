/*
 * Turns named themes into colours and puts them on labels. One byte table is the source: it is
 * converted to fractions on first use, and the lookups by theme, by colour and by hex text read
 * the result. A component takes its theme from content and colours its label at Start or when the
 * theme changes. During static initialisation the same table is also installed behind TextTheme.
 */
#include "core/TextThemeController.h"

#include <array>
#include <cstdint>
#include <unordered_map>

#include "core/Constants.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/TextTheme.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/Types.h"

ENGINE_COMPONENT(TextThemeController)

namespace {

// One theme as its name and its 8-bit colour channels. The position in kThemes is the theme's
// number, so entries must not be reordered.
struct ThemeEntry {
    const char* name;
    uint8_t r, g, b, a;
};

// Indexed by TextColorTheme.
constexpr std::array<ThemeEntry, TextColorThemeCount> kThemes{{
    {"Custom", 255, 255, 255, 255},       {"WindowTitle", 255, 213, 155, 255},
    {"EnableButton", 253, 229, 157, 255}, {"DisableButton", 127, 127, 127, 127},
    {"DarkBlueText", 110, 157, 139, 255}, {"LightBlueText", 153, 247, 255, 255},
    {"LightGreenText", 101, 254, 146, 255}, {"LightBlueText2", 71, 197, 255, 255},
    {"PurpleText", 199, 142, 255, 255},   {"BrownText", 60, 31, 1, 255},
    {"GreenText", 0, 106, 28, 255},       {"RedText", 210, 0, 0, 255},
    {"OrangeText", 255, 139, 82, 255},    {"DarkGrayText", 38, 36, 24, 255},
    {"PinkText", 212, 156, 156, 255},     {"DarkRedText", 160, 0, 0, 255},
    {"LightGreenText2", 0, 255, 64, 255}, {"White", 255, 255, 255, 255},
    {"Yellow", 255, 255, 0, 255},         {"Gold", 255, 200, 0, 255},
    {"OrangeText2", 211, 131, 44, 255},   {"Violet", 130, 118, 194, 255},
    {"YellowDark", 128, 128, 0, 255},     {"OrangeText3", 227, 125, 15, 255},
    {"YellowDark2", 158, 158, 0, 255},    {"LightGreenText3", 0, 200, 0, 255},
    {"DarkRedText2", 122, 10, 10, 255},   {"LightYellow", 192, 192, 0, 255},
    {"LightRed", 218, 34, 34, 255},       {"DarkRedText3", 138, 20, 20, 255},
    {"RedText2", 161, 16, 16, 255},       {"DarkBlueText2", 28, 69, 103, 255},
    {"PinkText2", 227, 73, 73, 255},      {"YellowNice", 255, 235, 4, 255},
    {"LightViolet", 162, 184, 210, 255},  {"DimGreen", 101, 152, 60, 255},
    {"Hyperlink", 43, 88, 255, 255},
}};

// sTextColorTheme: the colours as fractions, built on first use.
const std::array<glm::vec4, TextColorThemeCount>& colorTable() {
    // A function-local static is built at the first call, so the table is ready even for a caller
    // that runs during static initialisation.
    static const std::array<glm::vec4, TextColorThemeCount> table = [] {
        std::array<glm::vec4, TextColorThemeCount> t{};
        for (size_t i = 0; i < kThemes.size(); ++i) {
            const ThemeEntry& e = kThemes[i];
            // The vector holds floats, so the division keeps the fraction: a channel of 127
            // becomes about 0.498, and 255 becomes exactly 1.
            t[i] = glm::vec4(e.r, e.g, e.b, e.a) / 255.0f;
        }
        return t;
    }();
    return table;
}

// Guards the array lookups: an enumeration variable can hold a number that has no entry, for
// instance after a cast.
bool inRange(TextColorTheme theme) {
    int v = static_cast<int>(theme);
    return v >= 0 && v < TextColorThemeCount;
}

}  // namespace

const glm::vec4& TextThemeController::GetColorTheme(TextColorTheme eColorTheme) {
    if (!inRange(eColorTheme)) {
        Log::error("TextThemeController.GetColorTheme - unknown theme {0}", static_cast<int>(eColorTheme));
        return colorTable()[0];
    }
    return colorTable()[static_cast<size_t>(eColorTheme)];
}

const std::string& TextThemeController::GetColorThemeHexStr(TextColorTheme eColorTheme) {
    // colorHexStr: filled on first use per theme, never evicted.
    static std::unordered_map<int, std::string> colorHexStr = [] {
        std::unordered_map<int, std::string> m;
        m.reserve(32);
        return m;
    }();
    static const std::string empty;
    if (!inRange(eColorTheme)) {
        Log::error("TextThemeController.GetColorThemeHexStr - unknown theme {0}", static_cast<int>(eColorTheme));
        return empty;
    }
    int key = static_cast<int>(eColorTheme);
    auto it = colorHexStr.find(key);
    if (it == colorHexStr.end()) {
        // References to elements of an unordered_map stay valid when it grows, so texts handed out
        // earlier survive later insertions.
        it = colorHexStr.emplace(key, Helper::ColorToRGBhexString(GetColorTheme(eColorTheme))).first;
    }
    return it->second;
}

TextColorTheme TextThemeController::FindColorTheme(const glm::vec4& col) {
    const auto& table = colorTable();
    // Starts at 1 because Custom and White share the same colour: pure white is reported as White
    // (17), not as Custom. The comparison is exact, so it finds colours copied from this table,
    // while one that is off by rounding gives Custom.
    for (size_t i = 1; i < table.size(); ++i) {
        if (table[i] == col) return static_cast<TextColorTheme>(i);
    }
    return TextColorTheme::Custom;
}

std::string TextThemeController::ThemeName(TextColorTheme theme) {
    if (!inRange(theme)) return std::to_string(static_cast<int>(theme));
    return kThemes[static_cast<size_t>(theme)].name;
}

void TextThemeController::UpdateTextColor() {
    if (textColorTheme == TextColorTheme::Custom) return;
    auto* label = GetGameObject()->GetComponent<engine::ui::Label>();
    // A saved colour other than zeroColor marks a label shown as disabled; recolouring it now
    // would undo the disabled look.
    if (!label || label->SavedColor() != Constants::zeroColor) return;
    label->SetColor(GetColorTheme(textColorTheme));
}

void TextThemeController::SetTextColorTheme(TextColorTheme theme) {
    // Setting the current theme again does not restore a label that was recoloured by other means;
    // UpdateTextColor does that.
    if (theme == textColorTheme) return;
    textColorTheme = theme;
    UpdateTextColor();
}

void TextThemeController::Deserialize(engine::content::Fields& fields) {
    // Only the field is filled here; the label gets its colour in Start. The names carry no
    // numbers, so their order ties them to the enumeration: a new theme has to go at the same
    // place here and in kThemes, with TextColorThemeCount raised.
    engine::ui::ReadEnum(fields, "textColorTheme", textColorTheme,
                         {"Custom",         "WindowTitle",     "EnableButton", "DisableButton", "DarkBlueText",
                          "LightBlueText",  "LightGreenText",  "LightBlueText2", "PurpleText",  "BrownText",
                          "GreenText",      "RedText",         "OrangeText",   "DarkGrayText",  "PinkText",
                          "DarkRedText",    "LightGreenText2", "White",        "Yellow",        "Gold",
                          "OrangeText2",    "Violet",          "YellowDark",   "OrangeText3",   "YellowDark2",
                          "LightGreenText3", "DarkRedText2",   "LightYellow",  "LightRed",      "DarkRedText3",
                          "RedText2",       "DarkBlueText2",   "PinkText2",    "YellowNice",    "LightViolet",
                          "DimGreen",       "Hyperlink"});
}

namespace {
// Labels that the framework colours by a named theme take the colour from this table.
[[maybe_unused]] const bool gThemeApplierInstalled = [] {
    // Applier() creates its function object on first call, so this assignment works whatever the
    // order in which files are initialised. Custom is skipped here, since its table entry would
    // turn the label white instead of leaving it alone.
    TextTheme::Applier() = [](engine::ui::Label* label, TextColorTheme theme) {
        if (label && theme != TextColorTheme::Custom) label->SetColor(TextThemeController::GetColorTheme(theme));
    };
    return true;
}();
}  // namespace
