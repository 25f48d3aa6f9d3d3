/*
 * Converts colours between hexadecimal text and float RGBA vectors, and reads colour fields of
 * content. ReadColor hands strings to ColorFromHex and takes number arrays itself, component by
 * component. ColorToHex goes the other way.
 */
#include "engine/render/Color.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/content/Fields.h"

namespace engine::render {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Each pair of digits fills the component at index i / 2: "#FF8000" loses its '#' and gives 255,
// 128 and 0, each divided by 255. With only six digits, alpha keeps its starting value of 1.
glm::vec4 ColorFromHex(std::string_view hex, bool* ok) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    glm::vec4 out{1.f};
    // Both accepted lengths are even, so hex[i + 1] below stays inside the text.
    bool good = hex.size() == 6 || hex.size() == 8;
    for (size_t i = 0; good && i < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            good = false;
            break;
        }
        out[static_cast<int>(i / 2)] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    if (ok) *ok = good;
    return good ? out : glm::vec4{1.f};
}

std::string ColorToHex(const glm::vec4& color, bool withAlpha) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < (withAlpha ? 4 : 3); ++i) {
        // The clamp keeps v within 0..255, so both digit indices stay within 0..15.
        int v = static_cast<int>(std::clamp(color[i], 0.f, 1.f) * 255.f);
        out += digits[v / 16];
        out += digits[v % 16];
    }
    return out;
}

bool ReadColor(content::Fields& fields, std::string_view key, glm::vec4& out) {
    const nlohmann::json* v = fields.Raw(key);
    if (!v) return false;
    if (v->is_string()) {
        bool ok = false;
        glm::vec4 c = ColorFromHex(v->get<std::string>(), &ok);
        if (!ok) {
            fields.Error(key, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
            return false;
        }
        out = c;
        return true;
    }
    if (v->is_array() && (v->size() == 3 || v->size() == 4)) {
        // Filled aside and copied once every component has passed, so a bad array leaves out as it
        // was.
        glm::vec4 c{1.f};
        for (size_t i = 0; i < v->size(); ++i) {
            if (!(*v)[i].is_number()) {
                fields.Error(key, "expected colour components as numbers 0..1");
                return false;
            }
            c[static_cast<int>(i)] = (*v)[i].get<float>();
        }
        out = c;
        return true;
    }
    fields.Error(key, "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
    return false;
}

}  // namespace engine::render
