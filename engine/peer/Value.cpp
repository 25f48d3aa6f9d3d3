/*
 * Does the out-of-line work of a tagged union: rendering a value as one line of log text,
 * comparing two values, and constructing or destroying the payloads that are more than plain
 * bytes. The header handles scalars inline and calls the payload functions here for the other
 * types. The type tag decides which union member is alive, so each switch may touch only the
 * member matching that tag. Rendering and comparison recurse through nested rows.
 */
#include "engine/peer/Value.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace engine::peer {

// The switch has no default, so a compiler can point out an enumerator that was added without a
// name. The text after it covers a tag outside the enumeration.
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

// hasBytes is set even when the array is empty, which keeps an empty wire payload distinct from a
// locally built object. The object and its equals function stay unset, so such values compare by
// bytes.
Value Value::CustomRaw(uint8_t code, Bytes bytes) {
    auto data = std::make_shared<CustomData>();
    data->code = code;
    data->bytes = std::move(bytes);
    data->hasBytes = true;
    return FromCustomData(std::move(data));
}

namespace {

// The high nibble goes first and a space only between bytes: {0x0A, 0xFF} becomes "0A FF", and an
// empty array adds nothing.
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
    // Seventeen significant digits are enough to read the same double back, at the price of texts
    // such as 0.10000000000000001 for 0.1. The longest result is about 24 characters, well within
    // the buffer.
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

// Prefix, body and suffix joined by appending (the operator+ chains trip a false
// -Wrestrict in g++ 12 at -O2).
std::string Wrap(const char* prefix, const std::string& body, const char* suffix) {
    std::string out(prefix);
    out.append(body);
    out.append(suffix);
    return out;
}

// Calls ToString() on each element, which comes back here for a nested row, so the recursion is as
// deep as the nesting.
std::string JoinRow(const Row& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        if (i) out += ", ";
        out += row[i].ToString();
    }
    return out;
}

}  // namespace

// The accessors are dereferenced unchecked because each case has already established the type for
// which its accessor returns non-null.
std::string Value::ToString() const {
    switch (Type()) {
        case ValueType::Null: return "Null";
        case ValueType::Byte: return Wrap("Byte(", std::to_string(*AsByte()), ")");
        case ValueType::Bool: return *AsBool() ? "Bool(true)" : "Bool(false)";
        case ValueType::Int16: return Wrap("Int16(", std::to_string(*AsInt16()), ")");
        case ValueType::Int32: return Wrap("Int32(", std::to_string(*AsInt32()), ")");
        case ValueType::Int64: return Wrap("Int64(", std::to_string(*AsInt64()), ")");
        case ValueType::Float: return Wrap("Float(", FloatText(*AsFloat()), ")");
        case ValueType::Double: return Wrap("Double(", FloatText(*AsDouble()), ")");
        case ValueType::String: return Wrap("String(\"", *AsString(), "\")");
        case ValueType::ByteArray: {
            std::string out = "ByteArray[";
            AppendHex(out, *AsByteArray());
            return out + "]";
        }
        case ValueType::Int32Array: return Wrap("Int32Array[", JoinNumbers(*AsInt32Array()), "]");
        case ValueType::Int64Array: return Wrap("Int64Array[", JoinNumbers(*AsInt64Array()), "]");
        case ValueType::Row: return Wrap("Row[", JoinRow(*AsRow()), "]");
        case ValueType::RowArray: {
            std::string out = "RowArray[";
            const auto& rows = *AsRowArray();
            for (size_t i = 0; i < rows.size(); ++i) {
                if (i) out += ", ";
                out += Wrap("[", JoinRow(rows[i]), "]");
            }
            return out + "]";
        }
        case ValueType::Custom: {
            const CustomData& data = *AsCustomData();
            std::string out = Wrap("Custom(", std::to_string(data.code), "");
            // Wire bytes take precedence over the object: code 7 with bytes {1, 2} gives
            // "Custom(7, 01 02)". Without bytes the object's implementation-defined type name is
            // shown, and with neither just "Custom(7)".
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

// Ends the lifetime of the live member but leaves type_ alone; reset() sets it to Null afterwards,
// without which the payload would be destroyed twice.
void Value::destroyPayload() noexcept {
    switch (type_) {
        case ValueType::String: u_.str.~basic_string(); break;
        case ValueType::ByteArray: u_.bytes.~vector(); break;
        case ValueType::Int32Array: u_.a32.~vector(); break;
        case ValueType::Int64Array: u_.a64.~vector(); break;
        case ValueType::Row: u_.row.~vector(); break;
        case ValueType::RowArray: {
            // Decoded rows live in an arena owned by the array (see RowArena).
            std::pmr::memory_resource* memory =
                u_.rows.empty() ? nullptr : u_.rows.front().get_allocator().resource();
            // The resource was fetched above because the rows that know it are gone after this
            // line. The arena must outlive them, as their storage lies in it. Rows on the ordinary
            // heap make the cast yield null, and deleting null does nothing. Only the first row is
            // asked, so all rows of an array must share one arena.
            u_.rows.~vector();
            delete dynamic_cast<RowArena*>(memory);
            break;
        }
        case ValueType::Custom: u_.custom.~shared_ptr(); break;
        default: break;
    }
}

// Expects this value to hold no payload, since placement new overwrites the storage without
// destroying anything. The source keeps its type and a moved-from member, which its own destructor
// still has to destroy.
void Value::movePayload(Value&& o) noexcept {
    switch (o.type_) {
        case ValueType::String: new (&u_.str) std::string(std::move(o.u_.str)); break;
        case ValueType::ByteArray: new (&u_.bytes) Bytes(std::move(o.u_.bytes)); break;
        case ValueType::Int32Array: new (&u_.a32) std::vector<int32_t>(std::move(o.u_.a32)); break;
        case ValueType::Int64Array: new (&u_.a64) std::vector<int64_t>(std::move(o.u_.a64)); break;
        case ValueType::Row: new (&u_.row) Row(std::move(o.u_.row)); break;
        // Moving the outer vector hands over its buffer, so the rows stay in their arena and
        // ownership goes with them. The source is left empty, finds no first row when destroyed,
        // and so does not delete the arena.
        case ValueType::RowArray: new (&u_.rows) std::vector<Row>(std::move(o.u_.rows)); break;
        case ValueType::Custom: new (&u_.custom) std::shared_ptr<const CustomData>(std::move(o.u_.custom)); break;
        default: break;
    }
    type_ = o.type_;
}

// Needs an empty destination, like movePayload, but can throw while allocating. The tag is
// therefore set last, so it never names a member that was not constructed.
void Value::copyPayload(const Value& o) {
    switch (o.type_) {
        case ValueType::String: new (&u_.str) std::string(o.u_.str); break;
        case ValueType::ByteArray: new (&u_.bytes) Bytes(o.u_.bytes); break;
        case ValueType::Int32Array: new (&u_.a32) std::vector<int32_t>(o.u_.a32); break;
        case ValueType::Int64Array: new (&u_.a64) std::vector<int64_t>(o.u_.a64); break;
        case ValueType::Row: new (&u_.row) Row(o.u_.row); break;
        // A copied pmr vector takes the default memory resource rather than the source's, so the
        // copies do not depend on the arena and outlive the original array.
        case ValueType::RowArray: new (&u_.rows) std::vector<Row>(o.u_.rows); break;
        // Copies just the pointer; both values then share one immutable CustomData.
        case ValueType::Custom: new (&u_.custom) std::shared_ptr<const CustomData>(o.u_.custom); break;
        default: break;
    }
    type_ = o.type_;
}

bool operator==(const Value& a, const Value& b) {
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
        case ValueType::Null: return true;
        case ValueType::Byte: return a.u_.u8 == b.u_.u8;
        case ValueType::Bool: return a.u_.b == b.u_.b;
        case ValueType::Int16: return a.u_.i16 == b.u_.i16;
        case ValueType::Int32: return a.u_.i32 == b.u_.i32;
        case ValueType::Int64: return a.u_.i64 == b.u_.i64;
        case ValueType::Float: return std::bit_cast<uint32_t>(a.u_.f) == std::bit_cast<uint32_t>(b.u_.f);
        case ValueType::Double: return std::bit_cast<uint64_t>(a.u_.d) == std::bit_cast<uint64_t>(b.u_.d);
        case ValueType::String: return a.u_.str == b.u_.str;
        case ValueType::ByteArray: return a.u_.bytes == b.u_.bytes;
        case ValueType::Int32Array: return a.u_.a32 == b.u_.a32;
        case ValueType::Int64Array: return a.u_.a64 == b.u_.a64;
        // Elements are compared through this same operator and allocators play no part, so a row
        // in an arena can equal one on the heap.
        case ValueType::Row: return a.u_.row == b.u_.row;
        case ValueType::RowArray: return a.u_.rows == b.u_.rows;
        case ValueType::Custom: {
            const CustomData& x = *a.u_.custom;
            const CustomData& y = *b.u_.custom;
            // Copies share their payload and are equal at once, even if the object's type has no
            // operator== and there are no wire bytes.
            if (&x == &y) return true;
            if (x.code != y.code) return false;
            if (x.object.has_value() && y.object.has_value() && x.object.type() == y.object.type() && x.equals) {
                return x.equals(x.object, y.object);
            }
            // Reached when the objects cannot be compared. Both sides need wire bytes, so a
            // locally built object never equals a raw value of the same code.
            return x.hasBytes && y.hasBytes && x.bytes == y.bytes;
        }
    }
    return false;
}

}  // namespace engine::peer
