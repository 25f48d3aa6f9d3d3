#pragma once
// The client's reporting facade: warnings, errors and exceptions to the engine log.
// Texts use numbered placeholders, "{0}", "{1}", ...; "{{" and "}}" are literal braces.
#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace detail_log {

template <typename T>
std::string ToText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
        std::ostringstream out;
        out << +value;
        return out.str();
    } else if constexpr (requires(const T& v) { v.ToString(); }) {
        return value.ToString();
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

}  // namespace detail_log

class Log {
public:
    // Messages with a priority above this level are not written.
    static int sPriorityLevel;

    // Replaces "{N}" with the N-th argument. A placeholder without an argument stays as it is.
    static std::string Format(std::string_view pattern, const std::vector<std::string>& args);

    template <typename... Args>
    static std::string FormatArgs(std::string_view pattern, const Args&... args) {
        return Format(pattern, {detail_log::ToText(args)...});
    }

    template <typename... Args>
    static void warning(std::string_view pStr, const Args&... pArgs) {
        warning(-1, pStr, pArgs...);
    }
    template <typename... Args>
    static void warning(int pPriorityLevel, std::string_view pStr, const Args&... pArgs) {
        if (sPriorityLevel < pPriorityLevel) return;
        writeWarning(sizeof...(Args) == 0 ? std::string(pStr) : FormatArgs(pStr, pArgs...));
    }
    template <typename... Args>
    static void error(std::string_view pStr, const Args&... pArgs) {
        writeError(sizeof...(Args) == 0 ? std::string(pStr) : FormatArgs(pStr, pArgs...));
    }
    static void exception(const std::exception& e);

private:
    static void writeWarning(const std::string& text);
    static void writeError(const std::string& text);
};
