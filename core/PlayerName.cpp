#include "core/PlayerName.h"

#include <string>

namespace {

// Decodes UTF-8 into code points; false for a malformed sequence, and for a code point written
// longer than it needs, which would spell a name the same as another with other bytes.
bool Decode(std::string_view text, std::u32string& out) {
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return false;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < kLeast[extra]) return false;
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

}  // namespace

bool IsValidPlayerName(std::string_view name) {
    std::u32string cps;
    if (!Decode(name, cps) || cps.empty() || cps.size() > 15) return false;
    auto latin = [](char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto cyrillic = [](char32_t c) { return c >= 0x410 && c <= 0x44F; };
    auto digitOrDash = [](char32_t c) { return (c >= '0' && c <= '9') || c == '-'; };
    auto mark = [](char32_t c) { return c == '_' || c == '.'; };
    for (auto letters : {+latin, +cyrillic}) {
        if (!(letters(cps[0]) || mark(cps[0]))) continue;
        bool ok = true;
        for (size_t i = 1; i < cps.size() && ok; ++i) ok = letters(cps[i]) || mark(cps[i]) || digitOrDash(cps[i]);
        if (ok) return true;
    }
    return false;
}
