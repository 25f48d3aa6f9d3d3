#include "engine/peer/Value.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace engine::peer {

const char* ValueTypeName(ValueType type) {
    switch (type) {
        case ValueType::Null: return "Null";
        case ValueType::Byte: return "Byte";
        case ValueType::Bool: return "Bool";
        case ValueType::Int16: return "Int16";
        case ValueType::Int32: return "Int32";
        case ValueType::Int64: return "Int64";
        case ValueType::Float: return "Float";
        case ValueType::Double: return "Double";
        case ValueType::String: return "String";
        case ValueType::ByteArray: return "ByteArray";
        case ValueType::Int32Array: return "Int32Array";
        case ValueType::Int64Array: return "Int64Array";
        case ValueType::Row: return "Row";
        case ValueType::RowArray: return "RowArray";
        case ValueType::Custom: return "Custom";
    }
    return "?";
}

Value Value::CustomRaw(uint8_t code, Bytes bytes) {
    auto data = std::make_shared<CustomData>();
    data->code = code;
    data->bytes = std::move(bytes);
    data->hasBytes = true;
    return FromCustomData(std::move(data));
}

namespace {

void AppendHex(std::string& out, const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
}

std::string FloatText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

template <typename T>
std::string JoinNumbers(const std::vector<T>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(items[i]);
    }
    return out;
}

std::string JoinRow(const Row& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        if (i) out += ", ";
        out += row[i].ToString();
    }
    return out;
}

}  // namespace

std::string Value::ToString() const {
    switch (Type()) {
        case ValueType::Null: return "Null";
        case ValueType::Byte: return "Byte(" + std::to_string(*AsByte()) + ")";
        case ValueType::Bool: return *AsBool() ? "Bool(true)" : "Bool(false)";
        case ValueType::Int16: return "Int16(" + std::to_string(*AsInt16()) + ")";
        case ValueType::Int32: return "Int32(" + std::to_string(*AsInt32()) + ")";
        case ValueType::Int64: return "Int64(" + std::to_string(*AsInt64()) + ")";
        case ValueType::Float: return "Float(" + FloatText(*AsFloat()) + ")";
        case ValueType::Double: return "Double(" + FloatText(*AsDouble()) + ")";
        case ValueType::String: return "String(\"" + *AsString() + "\")";
        case ValueType::ByteArray: {
            std::string out = "ByteArray[";
            AppendHex(out, *AsByteArray());
            return out + "]";
        }
        case ValueType::Int32Array: return "Int32Array[" + JoinNumbers(*AsInt32Array()) + "]";
        case ValueType::Int64Array: return "Int64Array[" + JoinNumbers(*AsInt64Array()) + "]";
        case ValueType::Row: return "Row[" + JoinRow(*AsRow()) + "]";
        case ValueType::RowArray: {
            std::string out = "RowArray[";
            const auto& rows = *AsRowArray();
            for (size_t i = 0; i < rows.size(); ++i) {
                if (i) out += ", ";
                out += "[" + JoinRow(rows[i]) + "]";
            }
            return out + "]";
        }
        case ValueType::Custom: {
            const CustomData& data = *AsCustomData();
            std::string out = "Custom(" + std::to_string(data.code);
            if (data.hasBytes) {
                out += ", ";
                AppendHex(out, data.bytes);
            } else if (data.object.has_value()) {
                out += ", ";
                out += data.object.type().name();
            }
            return out + ")";
        }
    }
    return "?";
}

bool operator==(const Value& a, const Value& b) {
    if (a.storage_.index() != b.storage_.index()) return false;
    switch (a.Type()) {
        case ValueType::Float:
            return std::bit_cast<uint32_t>(*a.AsFloat()) == std::bit_cast<uint32_t>(*b.AsFloat());
        case ValueType::Double:
            return std::bit_cast<uint64_t>(*a.AsDouble()) == std::bit_cast<uint64_t>(*b.AsDouble());
        case ValueType::Custom: {
            const CustomData& x = *a.AsCustomData();
            const CustomData& y = *b.AsCustomData();
            if (&x == &y) return true;
            if (x.code != y.code) return false;
            if (x.object.has_value() && y.object.has_value() && x.object.type() == y.object.type() && x.equals) {
                return x.equals(x.object, y.object);
            }
            return x.hasBytes && y.hasBytes && x.bytes == y.bytes;
        }
        default: return a.storage_ == b.storage_;
    }
}

}  // namespace engine::peer
