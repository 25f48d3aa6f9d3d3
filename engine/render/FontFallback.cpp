/*
 * Opens font faces on demand, picks one for each character, and measures and draws text that mixes
 * them. Open caches faces by fallback flag, style and size, and the other methods reach them
 * through it. Split asks FaceFor about each code point and groups neighbours with the same face;
 * Render draws those pieces and joins them into one surface. The cached faces belong to the object
 * and close with it, so pointers handed out must not outlive it.
 */
#include "engine/render/FontFallback.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <set>

#include "engine/system/Log.h"

namespace engine::render {

namespace {

// The code point at text[i] and the length of its sequence; a broken sequence reads as U+FFFD
// over one byte, as the renderer reads it.
char32_t NextCodePoint(std::string_view text, size_t i, size_t& length) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The top bits of the lead byte give the sequence length; 0 marks a byte that cannot start
    // one, such as a stray continuation byte.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) {
        length = 1;
        return 0xFFFD;
    }
    // The mask strips the length bits from the lead byte. For C3 A9, n is 2 and the mask 0x1F: C3
    // leaves 3, then (3 << 6) | 0x29 gives U+00E9.
    char32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c >> 6) != 2) {
            length = 1;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    length = n;
    return cp;
}

int SyntheticStyle(int style) { return (style & 1 ? TTF_STYLE_BOLD : 0) | (style & 2 ? TTF_STYLE_ITALIC : 0); }

}  // namespace

FontFallback::FontFallback(std::array<std::filesystem::path, 4> primary, std::filesystem::path fallback)
    : primary_(std::move(primary)), fallback_(std::move(fallback)) {}

FontFallback::~FontFallback() {
    // A style without its own file shares the regular face.
    std::set<TTF_Font*> open;
    // The set matters because one face can sit under several keys, and closing it twice would free
    // it twice.
    for (auto& [key, face] : faces_)
        if (face) open.insert(face);
    for (TTF_Font* face : open) TTF_CloseFont(face);
}

TTF_Font* FontFallback::Open(bool fallback, int style, int size) const {
    // Clamped before the key is built, so sizes 600 and 512 share one face. The mask on style
    // keeps it a valid index into the four primary files.
    size = std::clamp(size, 1, 512);
    style &= 3;
    auto key = std::make_tuple(fallback, style, size);
    // A null entry counts as a hit too, so a file that failed is not tried again for the same
    // style and size.
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (fallback) {
        f = TTF_OpenFont(fallback_.c_str(), size);
        if (f) {
            TTF_SetFontStyle(f, SyntheticStyle(style));
        } else if (!fallbackReported_) {
            fallbackReported_ = true;
            log::Warning("FontFallback - no fallback font " + fallback_.string() +
                         ": Chinese and Japanese text shows boxes (" + TTF_GetError() + ")");
        }
    } else {
        f = TTF_OpenFont(primary_[style].c_str(), size);
        // Goes one level deep at most, since the inner call has style 0. If the regular file fails
        // as well, the inner call has already logged it and set primaryReported_, so there is no
        // second message here.
        if (!f && style != 0) f = Open(false, 0, size);
        if (!f && !primaryReported_) {
            primaryReported_ = true;
            log::Error("FontFallback - cannot open the font " + primary_[style].string() + ": " + TTF_GetError());
        }
    }
    faces_[key] = f;
    return f;
}

TTF_Font* FontFallback::Primary(int style, int size) const { return Open(false, style, size); }

TTF_Font* FontFallback::Fallback(int style, int size) const { return Open(true, style, size); }

TTF_Font* FontFallback::FaceFor(char32_t cp, int style, int size) const {
    TTF_Font* primary = Primary(style, size);
    // Controls and spaces stay with the primary whatever its table says.
    if (cp < 0x80 || (primary && TTF_GlyphIsProvided32(primary, static_cast<Uint32>(cp)))) return primary;
    TTF_Font* fallback = Fallback(style, size);
    if (fallback && TTF_GlyphIsProvided32(fallback, static_cast<Uint32>(cp))) return fallback;
    // Neither face has the glyph, or the primary did not open.
    return primary ? primary : fallback;
}

int FontFallback::Advance(char32_t cp, int style, int size) const {
    TTF_Font* face = FaceFor(cp, style, size);
    int advance = 0;
    if (!face || TTF_GlyphMetrics32(face, static_cast<Uint32>(cp), nullptr, nullptr, nullptr, nullptr, &advance) != 0)
        return -1;
    return advance;
}

// The pieces are contiguous and cover every byte. If only the fallback has the middle character of
// "A漢B", the ranges are 0..1, 1..4 and 4..5, and the x of each later piece is the sum of the
// advances before it.
std::vector<FontFallback::Piece> FontFallback::Split(std::string_view utf8, int style, int size) const {
    std::vector<Piece> pieces;
    int x = 0;
    for (size_t i = 0, length = 0; i < utf8.size(); i += length) {
        const char32_t cp = NextCodePoint(utf8, i, length);
        TTF_Font* face = FaceFor(cp, style, size);
        if (pieces.empty() || pieces.back().face != face) pieces.push_back({i, i, face, x});
        pieces.back().end = i + length;
        int advance = 0;
        if (face && TTF_GlyphMetrics32(face, static_cast<Uint32>(cp), nullptr, nullptr, nullptr, nullptr, &advance) == 0)
            x += advance;
    }
    return pieces;
}

SDL_Surface* FontFallback::Render(std::string_view utf8, int style, int size, int decoration) const {
    TTF_Font* primary = Primary(style, size);
    const std::vector<Piece> pieces = Split(utf8, style, size);
    auto draw = [&](TTF_Font* face, std::string_view text) -> SDL_Surface* {
        if (!face) return nullptr;
        const int own = TTF_GetFontStyle(face);
        // The face is shared through the cache, so its own style is put back after drawing;
        // otherwise an underline would leak into later text.
        TTF_SetFontStyle(face, own | decoration);
        // Copied to a string because the view need not end in a null character, which SDL_ttf
        // relies on.
        SDL_Surface* s = TTF_RenderUTF8_Blended(face, std::string(text).c_str(), SDL_Color{255, 255, 255, 255});
        TTF_SetFontStyle(face, own);
        return s;
    };
    // Text in one face is drawn whole, with its kerning, as it always was.
    if (pieces.size() <= 1) return draw(pieces.empty() ? primary : pieces[0].face, utf8);

    TTF_Font* base = primary ? primary : pieces[0].face;
    const int ascent = TTF_FontAscent(base);
    struct Drawn {
        SDL_Surface* surface;
        int x, y;
    };
    std::vector<Drawn> drawn;
    int w = 0, h = TTF_FontHeight(base);
    for (const Piece& p : pieces) {
        SDL_Surface* s = draw(p.face, utf8.substr(p.begin, p.end - p.begin));
        // A piece that could not be drawn leaves a gap: the later ones keep the x that Split gave
        // them.
        if (!s) continue;
        // Each face's own baseline is its ascent below its top; they are made to meet.
        const int y = ascent - TTF_FontAscent(p.face);
        // With a primary ascent of 15 and a fallback ascent of 12, the fallback piece moves down
        // by 3.
        drawn.push_back({s, p.x, y});
        // The surface grows to the furthest edge, as a glyph may reach beyond its advance.
        w = std::max(w, p.x + s->w);
        h = std::max(h, y + s->h);
    }
    SDL_Surface* out = w > 0 && h > 0 ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (out) {
        // Transparent white underneath, so that blending keeps the edges of the glyphs white.
        SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
        for (const Drawn& d : drawn) {
            SDL_SetSurfaceBlendMode(d.surface, SDL_BLENDMODE_BLEND);
            SDL_Rect at{d.x, d.y, d.surface->w, d.surface->h};
            SDL_BlitSurface(d.surface, nullptr, out, &at);
        }
    }
    // Runs even when the joined surface could not be created. The caller owns the surface
    // returned.
    for (const Drawn& d : drawn) SDL_FreeSurface(d.surface);
    return out;
}

}  // namespace engine::render
