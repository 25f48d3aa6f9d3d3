/*
 * Builds the result in one pass over the format, copying text, collapsing doubled braces and
 * inserting arguments, which are not scanned again for placeholders.
 */
#include "engine/system/Format.h"

namespace engine {

std::string FormatPlaceholders(std::string_view format, const std::vector<std::string>& args, bool* missing) {
    std::string out;
    out.reserve(format.size());
    bool lacking = false;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Checked before placeholders, so "{{0}}" comes out as the literal text {0}.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            // At most eight digits: an index that large is no argument anyway, and it cannot overflow.
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && j - i < 9) {
                index = index * 10 + static_cast<size_t>(format[j] - '0');
                digits = true;
                ++j;
            }
            // Without digits and a closing brace this is no placeholder: the brace is copied as
            // text and missing stays unaffected.
            if (digits && j < format.size() && format[j] == '}') {
                if (index < args.size()) {
                    out += args[index];
                } else {
                    out.append(format.substr(i, j - i + 1));
                    lacking = true;
                }
                // Leaves i on the closing brace; the loop's increment then passes it.
                i = j;
                continue;
            }
        }
        out += c;
    }
    if (missing) *missing = lacking;
    return out;
}

}  // namespace engine
