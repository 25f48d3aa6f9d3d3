#pragma once
// The client's reporting facade: warnings, errors and exceptions to the engine log.
// Texts use numbered placeholders, "{0}", "{1}", ...; "{{" and "}}" are literal braces.
#include <exception>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/TextOf.h"

namespace detail_log {

template <typename T>
std::string ToText(const T& value) {
    return text_of::Of(value);
}

// A collection for LogArray: any range except a string (which is text, not a list).
template <typename T>
concept Collection = std::ranges::input_range<T> && !std::is_convertible_v<const T&, std::string_view>;

// A map-like collection: its elements are key-value pairs.
template <typename T>
concept PairCollection = Collection<T> && requires(const std::ranges::range_value_t<T>& e) {
    e.first;
    e.second;
};

template <typename T>
struct IsNullable : std::false_type {};
template <typename T>
struct IsNullable<T*> : std::true_type {};
template <typename T>
struct IsNullable<std::optional<T>> : std::true_type {};
template <typename T>
struct IsNullable<std::shared_ptr<T>> : std::true_type {};
template <typename T>
struct IsNullable<std::unique_ptr<T>> : std::true_type {};

// The text of one element of a collection: a null element is "null", an inner collection
// its own braced list.
template <typename T>
std::string ElementText(const T& element);

template <typename R>
std::string ListText(const R& range) {
    std::string out = "{ ";
    bool first = true;
    for (const auto& element : range) {
        if (!first) out += ", ";
        first = false;
        out += ElementText(element);
    }
    out += " }";
    return out;
}

template <typename T>
std::string ElementText(const T& element) {
    if constexpr (IsNullable<T>::value) {
        if (!element) return "null";
        return ElementText(*element);
    } else if constexpr (Collection<T>) {
        return ListText(element);
    } else if constexpr (requires { element.IsNull(); }) {
        return element.IsNull() ? std::string("null") : ToText(element);
    } else {
        return ToText(element);
    }
}

}  // namespace detail_log

namespace engine {
class GameObject;
}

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

    // One-line texts of collections for log messages:
    //   a list (array, vector, span, list of arrays ...): "{ a, b }", inner lists in braces,
    //   a null element "null", an empty list "{  }";
    //   a map (any range of key-value pairs, in its own order): "{ { k : v } { k2 : v2 }  }";
    //   a null collection (a null pointer or an empty optional): "null".
    template <detail_log::Collection R>
    static std::string LogArray(const R& collection) {
        if constexpr (detail_log::PairCollection<R>) {
            std::string out = "{ ";
            for (const auto& entry : collection) {
                out += FormatArgs("{{ {0} : {1} }} ", detail_log::ElementText(entry.first),
                                  detail_log::ElementText(entry.second));
            }
            out += " }";
            return out;
        } else {
            return detail_log::ListText(collection);
        }
    }
    template <detail_log::Collection R>
    static std::string LogArray(const R* collection) {
        return collection ? LogArray(*collection) : std::string("null");
    }
    template <detail_log::Collection R>
    static std::string LogArray(const std::optional<R>& collection) {
        return collection ? LogArray(*collection) : std::string("null");
    }
    // A two-dimensional array stored row after row: "{ { a, b }, { c, d } }".
    template <typename T>
    static std::string LogArray2D(std::span<const T> cells, size_t columns) {
        std::string out = "{ ";
        for (size_t row = 0; columns > 0 && row * columns < cells.size(); ++row) {
            if (row > 0) out += ", ";
            out += detail_log::ListText(cells.subspan(row * columns, std::min(columns, cells.size() - row * columns)));
        }
        out += " }";
        return out;
    }

    // Creates the debug console once per process (no-op when one exists).
    // Creates the debug console once per process, under parent (the interface root): from the
    // template "GUI/ConsoleWindow" when the content has it, else a console without widgets.
    static void InitLogger(engine::GameObject* parent = nullptr);
    static bool isLogInited();

private:
    static void writeWarning(const std::string& text);
    static void writeError(const std::string& text);
};
