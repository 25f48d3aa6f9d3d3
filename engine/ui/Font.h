#pragma once
// The widgets' names for the font metrics, which live with the renderer.
#include "engine/render/FontMetrics.h"

namespace engine::ui {

using render::ApproximateFontMetrics;
using render::FontMetrics;
using render::Fonts;
using render::FontStyle;
using render::kBold;
using render::kItalic;
using render::kRegular;

}  // namespace engine::ui
