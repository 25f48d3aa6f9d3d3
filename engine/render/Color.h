#pragma once
// Colours as the skin, the widgets and the 3D layer write them: RGBA with components 0..1,
// read from and written as hexadecimal text.
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine::render {

// "rrggbb" or "rrggbbaa", '#' optional. Anything else gives white and *ok false.
glm::vec4 ColorFromHex(std::string_view hex, bool* ok = nullptr);
// Upper-case digits, without '#'.
std::string ColorToHex(const glm::vec4& color, bool withAlpha = false);

}  // namespace engine::render
