/*
 * Turns key/value pairs into a percent-encoded query string and splices it into an address:
 * WithQuery calls BuildQuery, which passes each key and value through PercentEncode.
 */
#include "engine/http/Query.h"

namespace engine::http {

namespace {
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}
}  // namespace

std::string PercentEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        // A plain char can be negative for UTF-8 bytes, and the shift below would then index
        // outside kHex. As unsigned, 0xE9 gives 14 and 9, so "%E9".
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string BuildQuery(const QueryParams& params) {
    std::string out;
    for (const auto& [key, value] : params) {
        if (!out.empty()) out.push_back('&');
        out += PercentEncode(key);
        out.push_back('=');
        out += PercentEncode(value);
    }
    return out;
}

std::string WithQuery(std::string_view url, const QueryParams& params) {
    if (params.empty()) return std::string(url);
    std::string_view fragment;
    if (auto hash = url.find('#'); hash != std::string_view::npos) {
        fragment = url.substr(hash);
        url = url.substr(0, hash);
    }
    std::string out(url);
    // The fragment is already cut off, so a '?' inside it does not count. An address ending in '?'
    // or '&' gets no second separator: "/a?" with x=1 becomes "/a?x=1".
    if (url.find('?') == std::string_view::npos) {
        out.push_back('?');
    } else if (!url.ends_with('?') && !url.ends_with('&')) {
        out.push_back('&');
    }
    out += BuildQuery(params);
    out += fragment;
    return out;
}

}  // namespace engine::http
