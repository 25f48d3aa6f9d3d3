#pragma once
// Numbered placeholders: "{0}", "{1}", ... take the arguments in that position, "{{" and "}}"
// are literal braces. A placeholder without an argument stays in the text as it is (never a
// read past the arguments); `missing`, when given, says whether that happened.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::string FormatPlaceholders(std::string_view format, const std::vector<std::string>& args,
                               bool* missing = nullptr);

}  // namespace engine
