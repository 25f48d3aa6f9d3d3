#pragma once
// Colour and style markup in label text:
//   [rrggbb] or [rrggbbaa] ... [-]   a colour, until [-] returns to the one before
//   [b]...[/b] bold, [i]...[/i] italic, [u]...[/u] underline, [s]...[/s] strike-through
//   [[                               a literal "["
// Anything else in brackets is plain text. Text that players supply goes through
// EscapeMarkup first, so that it shows as typed and cannot restyle the interface.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine::ui {

struct TextStyle {
    bool hasColor = false;  // false: the label's own colour
    glm::vec4 color{1.f};
    bool bold = false, italic = false, underline = false, strike = false;
    bool operator==(const TextStyle&) const = default;
};

struct StyledText {
    std::u32string chars;
    std::vector<TextStyle> styles;  // one per character
};

// With markup false, the text is taken as it is, every character in the default style.
StyledText ParseMarkup(std::string_view text, bool markup = true);
// The same into out, reusing its storage: parsing again allocates nothing once out has held
// text as long.
void ParseMarkup(std::string_view text, bool markup, StyledText& out);
std::string EscapeMarkup(std::string_view text);
// The text without its tags, as it prints.
std::string StripMarkup(std::string_view text);

}  // namespace engine::ui
