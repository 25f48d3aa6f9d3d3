#pragma once
// The named text colours of the interface. Custom (0) means no theme: a label
// with it keeps its own colour.
#include <cstdint>

enum class TextColorTheme : int32_t {
    Custom = 0,
    WindowTitle = 1,
    EnableButton = 2,
    DisableButton = 3,
    DarkBlueText = 4,
    LightBlueText = 5,
    LightGreenText = 6,
    LightBlueText2 = 7,
    PurpleText = 8,
    BrownText = 9,
    GreenText = 10,
    RedText = 11,
    OrangeText = 12,
    DarkGrayText = 13,
    PinkText = 14,
    DarkRedText = 15,
    LightGreenText2 = 16,
    White = 17,
    Yellow = 18,
    Gold = 19,
    OrangeText2 = 20,
    Violet = 21,
    YellowDark = 22,
    OrangeText3 = 23,
    YellowDark2 = 24,
    LightGreenText3 = 25,
    DarkRedText2 = 26,
    LightYellow = 27,
    LightRed = 28,
    DarkRedText3 = 29,
    RedText2 = 30,
    DarkBlueText2 = 31,
    PinkText2 = 32,
    YellowNice = 33,
    LightViolet = 34,
    DimGreen = 35,
    Hyperlink = 36,
};

inline constexpr int TextColorThemeCount = 37;
