#pragma once
// Faces of a primary family (one file per style) with a single fallback face for the glyphs
// the family lacks, such as the Chinese and Japanese ones DejaVu has none of. Text is cut into
// pieces by which face provides each glyph; each piece is measured and drawn with its face, all
// on the primary face's baseline, so that what labels measure is what is drawn.
//
// The fallback file may be missing: those glyphs then come out as the primary's missing-glyph
// boxes, and the missing file is logged once.
#include <array>
#include <filesystem>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine::render {

class FontFallback {
public:
    // Styles index the primary files: regular, bold, oblique, bold oblique. The fallback has one
    // style; bold and oblique are made from it.
    FontFallback(std::array<std::filesystem::path, 4> primary, std::filesystem::path fallback);
    ~FontFallback();
    FontFallback(const FontFallback&) = delete;
    FontFallback& operator=(const FontFallback&) = delete;

    // The primary face (its regular file when the style's is missing); null without any.
    TTF_Font* Primary(int style, int size) const;
    // Null when the fallback file cannot be opened.
    TTF_Font* Fallback(int style, int size) const;
    // The face that draws cp: the primary when it provides the glyph, else the fallback when it
    // does, else the primary (whose missing-glyph box is then drawn). Null without any face.
    TTF_Font* FaceFor(char32_t cp, int style, int size) const;

    // Horizontal advance of cp in pixels, from the face that draws it; negative without a face.
    int Advance(char32_t cp, int style, int size) const;

    struct Piece {
        size_t begin = 0, end = 0;  // byte range of the UTF-8 text
        TTF_Font* face = nullptr;
        int x = 0;  // pixels from the start of the text: the advances of the characters before
    };
    // The text cut where the face drawing its characters changes.
    std::vector<Piece> Split(std::string_view utf8, int style, int size) const;

    // The text in white on transparent, blended, with TTF_STYLE_UNDERLINE / STRIKETHROUGH bits
    // in `decoration`. The pieces sit at their advances on the primary's baseline, which is
    // TTF_FontAscent of the primary below the top. Null when nothing can be drawn.
    SDL_Surface* Render(std::string_view utf8, int style, int size, int decoration) const;

private:
    TTF_Font* Open(bool fallback, int style, int size) const;

    std::array<std::filesystem::path, 4> primary_;
    std::filesystem::path fallback_;
    // (fallback?, style, size) -> face, null kept for files that do not open
    mutable std::map<std::tuple<bool, int, int>, TTF_Font*> faces_;
    mutable bool primaryReported_ = false;
    mutable bool fallbackReported_ = false;
};

}  // namespace engine::render
