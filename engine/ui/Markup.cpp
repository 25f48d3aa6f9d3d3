#include "engine/ui/Markup.h"

#include "engine/ui/Types.h"

namespace engine::ui {

namespace {
bool IsHex(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); }

// Length of a tag at position i (including the brackets), 0 when there is none.
size_t TagAt(const std::u32string& s, size_t i, TextStyle& style, std::vector<glm::vec4>& colors) {
    size_t close = s.find(U']', i + 1);
    if (close == std::u32string::npos || close - i > 10) return 0;
    std::u32string tag = s.substr(i + 1, close - i - 1);
    if (tag == U"-") {
        if (!colors.empty()) colors.pop_back();
        style.hasColor = !colors.empty();
        if (style.hasColor) style.color = colors.back();
        return close - i + 1;
    }
    if (tag.size() == 6 || tag.size() == 8) {
        bool hex = true;
        for (char32_t c : tag) hex = hex && IsHex(c);
        if (hex) {
            std::string ascii(tag.begin(), tag.end());
            colors.push_back(ColorFromHex(ascii));
            style.hasColor = true;
            style.color = colors.back();
            return close - i + 1;
        }
        return 0;
    }
    struct Flag {
        std::u32string_view name;
        bool TextStyle::*member;
    };
    static const Flag flags[] = {{U"b", &TextStyle::bold},
                                 {U"i", &TextStyle::italic},
                                 {U"u", &TextStyle::underline},
                                 {U"s", &TextStyle::strike}};
    for (const Flag& f : flags) {
        if (tag == f.name) {
            style.*f.member = true;
            return close - i + 1;
        }
        if (tag.size() == 2 && tag[0] == U'/' && tag.substr(1) == f.name) {
            style.*f.member = false;
            return close - i + 1;
        }
    }
    return 0;
}
}  // namespace

StyledText ParseMarkup(std::string_view text, bool markup) {
    StyledText out;
    std::u32string s = DecodeUtf8(text);
    out.chars.reserve(s.size());
    out.styles.reserve(s.size());
    TextStyle style;
    std::vector<glm::vec4> colors;
    for (size_t i = 0; i < s.size();) {
        if (markup && s[i] == U'[') {
            if (i + 1 < s.size() && s[i + 1] == U'[') {
                out.chars += U'[';
                out.styles.push_back(style);
                i += 2;
                continue;
            }
            if (size_t n = TagAt(s, i, style, colors); n > 0) {
                i += n;
                continue;
            }
        }
        out.chars += s[i];
        out.styles.push_back(style);
        ++i;
    }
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
