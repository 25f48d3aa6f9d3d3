#pragma once
// The text form of a value, shared by the records' ToString, the queue's debug trace and
// the log's arguments: numbers in decimal (floating point in the shortest form that reads
// back), booleans as True/False, enumerations as their number, objects through their
// ToString(), a missing object as the empty text.
#include <charconv>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace text_of {

template <typename T>
struct IsSharedOrUnique : std::false_type {};
template <typename T>
struct IsSharedOrUnique<std::shared_ptr<T>> : std::true_type {};
template <typename T, typename D>
struct IsSharedOrUnique<std::unique_ptr<T, D>> : std::true_type {};
template <typename T>
struct IsSharedOrUnique<std::weak_ptr<T>> : std::true_type {};

// The text of one field: numbers in decimal (floating point in the shortest form that reads back),
// booleans as True/False, objects through their ToString(), a missing object as the empty text.
template <typename T>
std::string Of(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(+value);
    } else if constexpr (std::is_floating_point_v<T>) {
        char buf[64];
        auto result = std::to_chars(buf, buf + sizeof buf, value);
        return std::string(buf, result.ptr);
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return std::string();
    } else if constexpr (IsSharedOrUnique<T>::value && requires { value.lock(); }) {
        auto locked = value.lock();
        return locked ? Of(*locked) : std::string();
    } else if constexpr (IsSharedOrUnique<T>::value || std::is_pointer_v<T>) {
        return value ? Of(*value) : std::string();
    } else if constexpr (requires(const T& v) { v.ToString(); }) {
        return value.ToString();
    } else if constexpr (requires(std::ostream& o, const T& v) { o << v; }) {
        std::ostringstream out;
        out << value;
        return out.str();
    } else {
        return std::string(typeid(T).name());
    }
}

}  // namespace text_of
