#pragma once
// The way the framework colours a label by a named text colour. The interface helpers that own
// the colour table install the applier; until then a theme leaves the label as it is.
#include <functional>

#include "core/TextColorTheme.h"

namespace engine::ui {
class Label;
}

struct TextTheme {
    static std::function<void(engine::ui::Label*, TextColorTheme)>& Applier() {
        static std::function<void(engine::ui::Label*, TextColorTheme)> applier;
        return applier;
    }
    static void Apply(engine::ui::Label* label, TextColorTheme theme) {
        if (label && Applier()) Applier()(label, theme);
    }
};
