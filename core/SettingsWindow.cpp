#include "core/SettingsWindow.h"

#include <algorithm>

#include "core/GlobalSettings.h"
#include "engine/ui/Localization.h"

void SettingsWindow::InitLanguage() {
    using engine::ui::Localization;
    const auto& known = Localization::KnownLanguages();
    if (known.empty()) return;
    auto isKnown = [&](const std::string& language) {
        return std::find(known.begin(), known.end(), language) != known.end();
    };
    std::string language = GlobalSettings::GetString("GameLanguage", "");
    if (language.empty() || !isKnown(language)) {
        language = Localization::SystemLanguage();
        if (!isKnown(language)) language = known.front();
        GlobalSettings::SetString("GameLanguage", language);
    }
    Localization::SetLanguage(language);
}
