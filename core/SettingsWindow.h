#pragma once
// The settings window's language choice, which the first scene manager applies once per
// process. The window itself comes with the settings screens.
#include <string>

class SettingsWindow {
public:
    // The stored "GameLanguage" when the tables know it; else the system's language, or the
    // first known one, which is then stored. That language becomes the interface's.
    static void InitLanguage();
};
