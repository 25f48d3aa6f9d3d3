// Chinese and Japanese text: the fallback face draws the glyphs DejaVu lacks, at the widths and
// on the baseline labels lay the text out with; without the fallback file the client still
// draws (boxes) and says so once; the headless approximation gives such characters a whole size.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/render/FontFallback.h"
#include "engine/render/FontMetrics.h"
#include "engine/render/SdlBackend.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "tests/engine/ui/UiScene.h"

using namespace engine::render;
using engine::ui::Label;

namespace {

struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom exclusive
    size_t pixels = 0;
    int Width() const { return right - left; }
};

Ink InkOf(const Image& img) {
    const uint32_t background = img.PixelAt(0, 0);
    Ink ink;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (img.PixelAt(x, y) != background) {
                ++ink.pixels;
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

class CjkText : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        std::string error;
        backend = SdlBackend::Create({kW, kH, "test", true}, &error);
        ASSERT_NE(backend, nullptr) << error;
        scene.emplace();
        label = scene->Widget<Label>("L", {0, 0}, {10, 10});
        label->SetOverflow(Label::Overflow::ResizeFreely);
        label->SetFontSize(32);
    }
    void TearDown() override {
        scene.reset();
        backend.reset();
    }
    // The picture of the label with this text, and the label's own measure of it.
    Image Draw(const std::string& text) {
        label->SetText(text);
        const DrawList list = engine::ui::Canvas::BuildDrawList(scene->tw.GetWorld(), kW, kH);
        backend->Render(list);
        return backend->Capture();
    }
    static constexpr int kW = 1280, kH = 720;
    std::unique_ptr<SdlBackend> backend;
    std::optional<uitest::UiScene> scene;
    Label* label = nullptr;
};

Image Crop(const Image& img, const Ink& ink) {
    Image out(ink.Width(), ink.bottom - ink.top);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) out.SetPixel(x, y, img.PixelAt(ink.left + x, ink.top + y));
    return out;
}

bool SamePicture(const Image& a, const Image& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelAt(x, y) != b.PixelAt(x, y)) return false;
    return true;
}

// Each text is drawn where the label measured it: its ink spans the measured width (less the
// glyphs' side bearings) and sits in the line box, on the baseline Latin letters stand on.
TEST_F(CjkText, IsDrawnWithRealGlyphsWhereTheLabelMeasuredIt) {
    const Ink latin = InkOf(Draw("A"));
    ASSERT_GT(latin.pixels, 50u);
    const struct {
        const char* text;
        size_t characters;
    } cases[] = {
        {"かなカナ", 4},          // kana
        {"漢字", 2},              // hanzi and kanji
        {"Aあ漢B", 4},            // mixed with Latin in one run
        {"[b]太字[/b]", 2},       // bold, made from the regular face
        {"设置：日本語", 6},      // full-width punctuation
    };
    for (const auto& c : cases) {
        const Image shot = Draw(c.text);
        const Ink ink = InkOf(shot);
        const glm::vec2 measured = label->PrintedSize();
        const float top = kH / 2.f - measured.y / 2.f;
        SCOPED_TRACE(c.text);
        EXPECT_GT(ink.pixels, 100u * c.characters);
        // A full-width glyph takes about a whole size; DejaVu's box would be much narrower.
        EXPECT_GT(measured.x, 0.8f * 32.f * static_cast<float>(c.characters) - 16.f);
        EXPECT_NEAR(static_cast<float>(ink.Width()), measured.x, 8.f);
        EXPECT_NEAR(static_cast<float>(ink.left + ink.right) / 2.f, kW / 2.f, 4.f);
        EXPECT_GE(static_cast<float>(ink.top), top);
        EXPECT_LE(static_cast<float>(ink.bottom), top + measured.y);
        EXPECT_NEAR(ink.bottom, latin.bottom, 4);
    }

    // Real glyphs, not one missing-glyph box for every character.
    const Image kana = Draw("あ"), han = Draw("漢");
    EXPECT_FALSE(SamePicture(Crop(kana, InkOf(kana)), Crop(han, InkOf(han))));
}

// Spaceless Chinese text wraps between characters, each line as wide as it was measured.
TEST_F(CjkText, WrapsBetweenCharactersWithinTheWidth) {
    label->SetMaxWidth(100);
    const Image shot = Draw("漢字かなカナ漢字");
    const Ink ink = InkOf(shot);
    ASSERT_EQ(label->GetLayout().lines.size(), 3u);
    EXPECT_LE(ink.Width(), 100);
    EXPECT_GT(ink.Width(), 80);
    EXPECT_NEAR(static_cast<float>(ink.bottom - ink.top), label->PrintedSize().y, 8.f);
}

// Without the fallback file the text still draws (as boxes), the client starts, and the missing
// file is logged once however much text asks for it.
TEST(FontFallback, AMissingFallbackFileDrawsBoxesAndIsLoggedOnce) {
    engine::log::SetEchoToStderr(false);
    engine::testing::LogCapture log;
    ASSERT_EQ(TTF_Init(), 0);
    {
        const std::filesystem::path dir = "/usr/share/fonts/truetype/dejavu";
        // No bold oblique file: that style shares the regular face.
        FontFallback faces({dir / "DejaVuSans.ttf", dir / "DejaVuSans-Bold.ttf", dir / "DejaVuSans-Oblique.ttf",
                            dir / "none.ttf"},
                           "/nonexistent/cjk.ttc");
        for (int size : {16, 24, 32}) {
            for (int style : {0, 3}) {
                EXPECT_EQ(faces.FaceFor(U'漢', style, size), faces.Primary(style, size));
                EXPECT_GT(faces.Advance(U'漢', style, size), 0);
                SDL_Surface* s = faces.Render("A漢字", style, size, 0);
                EXPECT_NE(s, nullptr);
                if (s) SDL_FreeSurface(s);
            }
        }
    }
    TTF_Quit();
    EXPECT_EQ(log.Count(engine::log::Level::Warning), 1u);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "/nonexistent/cjk.ttc"));
    EXPECT_EQ(log.Count(engine::log::Level::Error), 0u);

    ASSERT_EQ(setenv("HEXTANKS_FALLBACK_FONT", "/nonexistent/cjk.ttc", 1), 0);
    std::string error;
    auto backend = SdlBackend::Create({64, 48, "test", true}, &error);
    unsetenv("HEXTANKS_FALLBACK_FONT");
    EXPECT_NE(backend, nullptr) << error;
}

// The headless approximation: a Chinese, Japanese or Korean character takes a whole size.
TEST(FontFallback, HeadlessMetricsGiveFullWidthCharactersAWholeSize) {
    ApproximateFontMetrics m;
    for (char32_t cp : {U'あ', U'ア', U'漢', U'中', U'。', U'，', U'ー', U'한'}) {
        EXPECT_FLOAT_EQ(m.Advance(cp, 20.f, 0), 20.f) << static_cast<uint32_t>(cp);
    }
    for (char32_t cp : {U'a', U'Я', U'ß', U'ｱ'}) EXPECT_LT(m.Advance(cp, 20.f, 0), 15.f) << static_cast<uint32_t>(cp);
}

}  // namespace
