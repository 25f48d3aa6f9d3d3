#pragma once
// How wide text is. Labels lay their text out through the current metrics: the headless
// default is a fixed approximation (the same numbers on every machine, for tests); the
// SDL backend installs the metrics of the real fonts when it starts. Kept below the widget
// toolkit so that a backend can install its metrics without knowing about widgets.
#include <cstdint>
#include <memory>

namespace engine::render {

enum FontStyle : int { kRegular = 0, kBold = 1, kItalic = 2 };

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // Horizontal advance of one character at a font size in pixels.
    virtual float Advance(char32_t cp, float size, int style) const = 0;
    // Distance between the tops of two lines, without extra spacing.
    virtual float LineHeight(float size) const = 0;
};

// Widths as fractions of the size by kind of character (narrow, wide, capitals, digits,
// space, full-width Chinese, Japanese and Korean ones, others); bold is 6 % wider; lines are
// 1.2 sizes high.
class ApproximateFontMetrics final : public FontMetrics {
public:
    float Advance(char32_t cp, float size, int style) const override;
    float LineHeight(float size) const override { return size * 1.2f; }
};

class Fonts {
public:
    static const FontMetrics& Metrics();
    // Null restores the approximation. Every label lays its text out again.
    static void SetMetrics(std::shared_ptr<const FontMetrics> metrics);
    // Changes with every SetMetrics, so that labels know their layout is stale.
    static uint64_t Generation();
};

}  // namespace engine::render
