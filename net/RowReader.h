#pragma once
// The one way to read a field of a server record (a row of mixed values). Every read is
// checked: a missing field or a field of another type gives nothing and writes one log
// line naming the record's reader, the field index and what was found, so the caller can
// skip the record. Nothing is ever read by unchecked indexing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Point.h"
#include "engine/peer/Value.h"

class RowReader {
public:
    using Row = engine::peer::Row;
    using Value = engine::peer::Value;

    // context names the reader in log lines, "Class.Method" and the record's name.
    RowReader(const Row& row, std::string_view context) : row_(row), context_(context) {}

    size_t Size() const { return row_.size(); }
    const std::string& Context() const { return context_; }

    // The field of any type (a null included); nullptr, logged, when the row is shorter.
    const Value* At(size_t index) const;

    // The field as T, or nullptr (logged) when it is missing or of another type. T is one of
    // uint8_t, bool, int32_t, int64_t, float, double, std::string, std::vector<int32_t>,
    // std::vector<int64_t>, Row, std::vector<Row> and Point (the map cell's custom type).
    template <typename T>
    const T* Get(size_t index) const;

    // The field as T when it holds one, nullptr when it is null; nothing (logged) when it is
    // missing or of another type.
    template <typename T>
    std::optional<const T*> GetNullable(size_t index) const {
        const Value* v = At(index);
        if (!v) return std::nullopt;
        if (v->IsNull()) return static_cast<const T*>(nullptr);
        const T* typed = Get<T>(index);
        if (!typed) return std::nullopt;
        return typed;
    }

    // Same as Get, without the log line: for a caller that tries more than one type.
    template <typename T>
    const T* Peek(size_t index) const {
        return index < row_.size() ? as<T>(row_[index]) : nullptr;
    }

private:
    template <typename T>
    static const T* as(const Value& v);
    void reportMismatch(size_t index, const char* expected) const;

    const Row& row_;
    std::string context_;
};

template <>
inline const uint8_t* RowReader::as<uint8_t>(const Value& v) { return v.AsByte(); }
template <>
inline const bool* RowReader::as<bool>(const Value& v) { return v.AsBool(); }
template <>
inline const int32_t* RowReader::as<int32_t>(const Value& v) { return v.AsInt32(); }
template <>
inline const int64_t* RowReader::as<int64_t>(const Value& v) { return v.AsInt64(); }
template <>
inline const float* RowReader::as<float>(const Value& v) { return v.AsFloat(); }
template <>
inline const double* RowReader::as<double>(const Value& v) { return v.AsDouble(); }
template <>
inline const std::string* RowReader::as<std::string>(const Value& v) { return v.AsString(); }
template <>
inline const std::vector<int32_t>* RowReader::as<std::vector<int32_t>>(const Value& v) { return v.AsInt32Array(); }
template <>
inline const std::vector<int64_t>* RowReader::as<std::vector<int64_t>>(const Value& v) { return v.AsInt64Array(); }
template <>
inline const engine::peer::Row* RowReader::as<engine::peer::Row>(const Value& v) { return v.AsRow(); }
template <>
inline const std::vector<engine::peer::Row>* RowReader::as<std::vector<engine::peer::Row>>(const Value& v) {
    return v.AsRowArray();
}
template <>
const Point* RowReader::as<Point>(const Value& v);

namespace row_reader_detail {
template <typename T>
constexpr const char* ExpectedName() {
    if constexpr (std::is_same_v<T, uint8_t>) return "byte";
    else if constexpr (std::is_same_v<T, bool>) return "bool";
    else if constexpr (std::is_same_v<T, int32_t>) return "int";
    else if constexpr (std::is_same_v<T, int64_t>) return "long";
    else if constexpr (std::is_same_v<T, float>) return "float";
    else if constexpr (std::is_same_v<T, double>) return "double";
    else if constexpr (std::is_same_v<T, std::string>) return "string";
    else if constexpr (std::is_same_v<T, std::vector<int32_t>>) return "int[]";
    else if constexpr (std::is_same_v<T, std::vector<int64_t>>) return "long[]";
    else if constexpr (std::is_same_v<T, engine::peer::Row>) return "row";
    else if constexpr (std::is_same_v<T, std::vector<engine::peer::Row>>) return "rows";
    else return "cell";
}
}  // namespace row_reader_detail

template <typename T>
const T* RowReader::Get(size_t index) const {
    const Value* v = At(index);
    if (!v) return nullptr;
    const T* typed = as<T>(*v);
    if (!typed) reportMismatch(index, row_reader_detail::ExpectedName<T>());
    return typed;
}
