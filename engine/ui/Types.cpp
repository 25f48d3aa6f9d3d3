/*
 * Implements the rectangle, pivot, UTF-8 and enum-reading helpers shared by the widget code. The
 * functions keep no state: text conversion loops over the single code point routines, and
 * ReadPivot goes through ReadEnum to ReadEnumIndex, where names and numbers are checked.
 */
#include "engine/ui/Types.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Fields.h"

namespace engine::ui {

Rect Rect::Intersect(const Rect& o) const {
    return {std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax), std::min(yMax, o.yMax)};
}

// An empty rectangle still counts: joining with a default one stretches the result to the origin.
Rect Rect::Union(const Rect& o) const {
    return {std::min(xMin, o.xMin), std::min(yMin, o.yMin), std::max(xMax, o.xMax), std::max(yMax, o.yMax)};
}

glm::vec2 PivotOffset(Pivot pivot) {
    switch (pivot) {
        case Pivot::TopLeft: return {0.f, 1.f};
        case Pivot::Top: return {0.5f, 1.f};
        case Pivot::TopRight: return {1.f, 1.f};
        case Pivot::Left: return {0.f, 0.5f};
        case Pivot::Center: return {0.5f, 0.5f};
        case Pivot::Right: return {1.f, 0.5f};
        case Pivot::BottomLeft: return {0.f, 0.f};
        case Pivot::Bottom: return {0.5f, 0.f};
        case Pivot::BottomRight: return {1.f, 0.f};
    }
    // A value cast from outside the enumerators is treated as the centre.
    return {0.5f, 0.5f};
}

// The lead byte carries the length and the top bits, each following byte six more: U+00E9 becomes
// C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t DecodeUtf8At(std::string_view s, size_t i, char32_t& cp) {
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
    // Set before the checks so that every early return below reports the replacement character.
    // Those returns consume one byte, so decoding resumes at the very next one.
    cp = U'\uFFFD';
    if (len == 0 || i + len > s.size()) return 1;
    for (size_t k = 1; k < len; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) return 1;
        // Six bits per byte: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    cp = value;
    return len;
}

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    // Enough for any input, as each code point consumes at least one byte.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        i += DecodeUtf8At(s, i, cp);
        out += cp;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    // Only a lower bound; text beyond ASCII makes the string grow.
    out.reserve(text.size());
    for (char32_t cp : text) AppendUtf8(out, cp);
    return out;
}

bool ReadEnumIndex(content::Fields& fields, std::string_view key, int& out,
                   std::initializer_list<std::string_view> names) {
    const nlohmann::json* v = fields.Raw(key);
    // A missing key is not an error: out stays as it was and nothing is reported.
    if (!v) return false;
    // Only integers count as indices; a number such as 1.0 falls through to the error below.
    if (v->is_number_integer()) {
        long long n = v->get<long long>();
        if (n < 0 || n >= static_cast<long long>(names.size())) {
            fields.Error(key, "value out of range");
            return false;
        }
        out = static_cast<int>(n);
        return true;
    }
    if (v->is_string()) {
        std::string s = v->get<std::string>();
        int i = 0;
        // The position in the list is the enumerator's value, so names must follow the enum's
        // order, without gaps. Matching is case-sensitive.
        for (std::string_view name : names) {
            if (name == s) {
                out = i;
                return true;
            }
            ++i;
        }
    }
    std::string allowed;
    for (std::string_view name : names) allowed += (allowed.empty() ? "" : ", ") + std::string(name);
    fields.Error(key, "expected one of " + allowed);
    return false;
}

bool ReadPivot(content::Fields& fields, std::string_view key, Pivot& out) {
    return ReadEnum(fields, key, out,
                    {"TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"});
}

}  // namespace engine::ui
