#include "engine/ui/Markup.h"

#include "engine/ui/Types.h"

namespace engine::ui {

namespace {
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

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
    // Read as bytes, with no decoded copy of the text: the tags are ASCII, and ASCII bytes never
    // occur inside a multi-byte sequence.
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
        i += DecodeUtf8At(text, i, cp);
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
