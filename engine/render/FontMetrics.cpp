/*
 * Estimates character widths without any font and holds the metrics in force for the whole
 * program. Fonts::Metrics reads the shared pointer that SetMetrics replaces, and each replacement
 * raises the generation number, by which a kept layout can be found stale.
 */
#include "engine/render/FontMetrics.h"

#include <string_view>

namespace engine::render {

namespace {
// Chinese, Japanese and Korean characters and the full-width forms take a whole size.
bool FullWidth(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}
}  // namespace

float ApproximateFontMetrics::Advance(char32_t cp, float size, int style) const {
    static constexpr std::u32string_view narrow = U"ijlI.,:;'!|()[]{}tf";
    static constexpr std::u32string_view wide = U"mwMW@%";
    float f;
    // The first match wins, so the order counts: 'I' is narrow and 'W' wide before the test for
    // capitals sees them.
    if (cp == U' ') {
        f = 0.32f;
    } else if (cp == U'\t') {
        f = 1.28f;
    } else if (narrow.find(cp) != std::u32string_view::npos) {
        f = 0.3f;
    } else if (wide.find(cp) != std::u32string_view::npos) {
        f = 0.86f;
    } else if (cp >= U'A' && cp <= U'Z') {
        f = 0.68f;
    } else if (cp >= U'0' && cp <= U'9') {
        f = 0.6f;
    } else if (FullWidth(cp)) {
        f = 1.f;
    } else {
        f = 0.55f;
    }
    // Only the bold bit changes the width. A bold 'A' at size 20 takes 0.68 * 1.06 * 20, about
    // 14.4 pixels.
    if (style & kBold) f *= 1.06f;
    return f * size;
}

namespace {
std::shared_ptr<const FontMetrics>& Current() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static std::shared_ptr<const FontMetrics> current = std::make_shared<ApproximateFontMetrics>();
    return current;
}
uint64_t gGeneration = 1;
}  // namespace

const FontMetrics& Fonts::Metrics() { return *Current(); }

void Fonts::SetMetrics(std::shared_ptr<const FontMetrics> metrics) {
    Current() = metrics ? std::move(metrics) : std::make_shared<ApproximateFontMetrics>();
    ++gGeneration;
}

uint64_t Fonts::Generation() { return gGeneration; }

}  // namespace engine::render
