#pragma once
// Colours as the skin, the widgets and the 3D layer write them: RGBA with components 0..1,
// read from and written as hexadecimal text.
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine::content {
class Fields;
}

namespace engine::render {

// "rrggbb" or "rrggbbaa", '#' optional. Anything else gives white and *ok false.
glm::vec4 ColorFromHex(std::string_view hex, bool* ok = nullptr);
// Upper-case digits, without '#'.
std::string ColorToHex(const glm::vec4& color, bool withAlpha = false);

// A colour field of content: "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1. Leaves out
// unchanged when the key is missing; reports a bad value through the fields.
bool ReadColor(content::Fields& fields, std::string_view key, glm::vec4& out);

}  // namespace engine::render
