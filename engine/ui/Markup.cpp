#include "engine/ui/Markup.h"

#include "engine/ui/Types.h"

namespace engine::ui {

namespace {
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The code point that starts at byte i, and the number of bytes it takes. A byte that does
// not start a whole sequence is U+FFFD on its own, the rule DecodeUtf8 follows. The text is
// parsed as bytes, so that no decoded copy of it is made: the tags are ASCII, and ASCII bytes
// never occur inside a sequence.
size_t CodePointAt(std::string_view s, size_t i, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(s[i]);
    cp = lead;
    if (lead < 0x80) return 1;
    size_t len = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        len = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4;
        value = lead & 0x07;
    }
    cp = U'\uFFFD';
    if (len == 0 || i + len > s.size()) return 1;
    for (size_t k = 1; k < len; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) return 1;
        value = (value << 6) | (next & 0x3F);
    }
    cp = value;
    return len;
}

// Length of a tag at byte i (including the brackets), 0 when there is none. Every tag is
// ASCII, so a bracketed text with other characters in it is never one, whatever its length.
size_t TagAt(std::string_view s, size_t i, TextStyle& style, std::vector<glm::vec4>& colors) {
    size_t close = s.find(']', i + 1);
    if (close == std::string_view::npos || close - i > 10) return 0;
    std::string_view tag = s.substr(i + 1, close - i - 1);
    if (tag == "-") {
        if (!colors.empty()) colors.pop_back();
        style.hasColor = !colors.empty();
        if (style.hasColor) style.color = colors.back();
        return close - i + 1;
    }
    if (tag.size() == 6 || tag.size() == 8) {
        bool hex = true;
        for (char c : tag) hex = hex && IsHex(c);
        if (hex) {
            colors.push_back(ColorFromHex(tag));
            style.hasColor = true;
            style.color = colors.back();
            return close - i + 1;
        }
        return 0;
    }
    struct Flag {
        std::string_view name;
        bool TextStyle::*member;
    };
    static const Flag flags[] = {
        {"b", &TextStyle::bold}, {"i", &TextStyle::italic}, {"u", &TextStyle::underline}, {"s", &TextStyle::strike}};
    for (const Flag& f : flags) {
        if (tag == f.name) {
            style.*f.member = true;
            return close - i + 1;
        }
        if (tag.size() == 2 && tag[0] == '/' && tag.substr(1) == f.name) {
            style.*f.member = false;
            return close - i + 1;
        }
    }
    return 0;
}
}  // namespace

void ParseMarkup(std::string_view text, bool markup, StyledText& out) {
    out.chars.clear();
    out.styles.clear();
    // The colours open at this point, innermost last; kept so that parsing reuses its storage.
    thread_local std::vector<glm::vec4> colors;
    colors.clear();
    TextStyle style;
    for (size_t i = 0; i < text.size();) {
        if (markup && text[i] == '[') {
            if (i + 1 < text.size() && text[i + 1] == '[') {
                out.chars += U'[';
                out.styles.push_back(style);
                i += 2;
                continue;
            }
            if (size_t n = TagAt(text, i, style, colors); n > 0) {
                i += n;
                continue;
            }
        }
        char32_t cp = 0;
        i += CodePointAt(text, i, cp);
        out.chars += cp;
        out.styles.push_back(style);
    }
}

StyledText ParseMarkup(std::string_view text, bool markup) {
    StyledText out;
    ParseMarkup(text, markup, out);
    return out;
}

std::string EscapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '[') out += '[';
    }
    return out;
}

std::string StripMarkup(std::string_view text) { return EncodeUtf8(ParseMarkup(text).chars); }

}  // namespace engine::ui
