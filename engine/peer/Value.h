#pragma once
// A typed value as it travels between the client and the game server. The value keeps
// the type it was built or received with: an int32 never reads as an int64, a byte never
// as a bool. Readers use the checked accessors (AsInt32() and friends), which return a
// pointer to the payload or nullptr when the type differs, so a decoder can log and skip
// a record that does not fit without any exception.
#include <any>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <cstring>
#include <new>
#include <typeinfo>
#include <vector>

namespace engine::peer {

class Value;
namespace detail {
struct ValueAccess;
}

// An array of values of mixed types: one record of a server reply. Rows built by the client use
// the ordinary heap; the rows of a received array of rows share one growing buffer (a RowArena)
// that the value holding the array owns, and copies of them use the ordinary heap again.
using Row = std::pmr::vector<Value>;
using Bytes = std::vector<uint8_t>;

// The buffer the rows of one decoded array of rows are allocated from, freed with the array.
class RowArena final : public std::pmr::monotonic_buffer_resource {
public:
    using std::pmr::monotonic_buffer_resource::monotonic_buffer_resource;
};

enum class ValueType : uint8_t {
    Null,
    Byte,
    Bool,
    Int16,
    Int32,
    Int64,
    Float,
    Double,
    String,
    ByteArray,
    Int32Array,
    Int64Array,
    Row,       // array of values
    RowArray,  // array of rows
    Custom,    // a registered custom type (or its raw bytes when the code is not registered)
};

const char* ValueTypeName(ValueType type);

// The payload of a custom value. It holds the C++ object when the type code was known
// (built locally, or decoded through a registry that knows the code) and the wire bytes
// when it came from the wire. Immutable once built; shared between copies of a Value.
struct CustomData {
    uint8_t code = 0;
    std::any object;            // empty when the code was not registered on receive
    Bytes bytes;                // the wire bytes, empty for a value built locally
    bool hasBytes = false;
    // Compares two objects of the same C++ type; nullptr when the type has no operator==.
    bool (*equals)(const std::any&, const std::any&) = nullptr;
};

namespace detail {
template <typename T>
bool AnyEquals(const std::any& a, const std::any& b) {
    if constexpr (requires(const T& x, const T& y) { { x == y } -> std::convertible_to<bool>; }) {
        const T* pa = std::any_cast<T>(&a);
        const T* pb = std::any_cast<T>(&b);
        return pa && pb && *pa == *pb;
    } else {
        return false;
    }
}
template <typename T>
constexpr auto AnyEqualsFor() -> bool (*)(const std::any&, const std::any&) {
    if constexpr (requires(const T& x, const T& y) { { x == y } -> std::convertible_to<bool>; }) {
        return &AnyEquals<T>;
    } else {
        return nullptr;
    }
}
}  // namespace detail

class Value {
public:
    // A default value is null.
    Value() noexcept {}
    Value(const Value& other) { copyFrom(other); }
    Value(Value&& other) noexcept { moveFrom(std::move(other)); }
    Value& operator=(const Value& other) {
        if (this != &other) {
            Value copy(other);
            reset();
            moveFrom(std::move(copy));
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (holdsScalar() && other.holdsScalar()) {  // the common case while decoding
            std::memcpy(static_cast<void*>(&u_), static_cast<const void*>(&other.u_), 8);
            type_ = other.type_;
        } else if (this != &other) {
            reset();
            moveFrom(std::move(other));
        }
        return *this;
    }
    ~Value() { reset(); }

    static Value Null() { return Value(); }
    static Value Byte(uint8_t v) {
        Value x(ValueType::Byte);
        x.u_.u8 = v;
        return x;
    }
    static Value Bool(bool v) {
        Value x(ValueType::Bool);
        x.u_.b = v;
        return x;
    }
    static Value Int16(int16_t v) {
        Value x(ValueType::Int16);
        x.u_.i16 = v;
        return x;
    }
    static Value Int32(int32_t v) {
        Value x(ValueType::Int32);
        x.u_.i32 = v;
        return x;
    }
    static Value Int64(int64_t v) {
        Value x(ValueType::Int64);
        x.u_.i64 = v;
        return x;
    }
    static Value Float(float v) {
        Value x(ValueType::Float);
        x.u_.f = v;
        return x;
    }
    static Value Double(double v) {
        Value x(ValueType::Double);
        x.u_.d = v;
        return x;
    }
    static Value String(std::string v) {
        Value x;
        new (&x.u_.str) std::string(std::move(v));
        x.type_ = ValueType::String;
        return x;
    }
    static Value ByteArray(Bytes v) {
        Value x;
        new (&x.u_.bytes) Bytes(std::move(v));
        x.type_ = ValueType::ByteArray;
        return x;
    }
    static Value Int32Array(std::vector<int32_t> v) {
        Value x;
        new (&x.u_.a32) std::vector<int32_t>(std::move(v));
        x.type_ = ValueType::Int32Array;
        return x;
    }
    static Value Int64Array(std::vector<int64_t> v) {
        Value x;
        new (&x.u_.a64) std::vector<int64_t>(std::move(v));
        x.type_ = ValueType::Int64Array;
        return x;
    }
    static Value MakeRow(Row v) {
        Value x;
        new (&x.u_.row) Row(std::move(v));
        x.type_ = ValueType::Row;
        return x;
    }
    static Value MakeRowArray(std::vector<Row> v) {
        Value x;
        new (&x.u_.rows) std::vector<Row>(std::move(v));
        x.type_ = ValueType::RowArray;
        return x;
    }
    // A custom value holding a C++ object; it is serialised with the serialiser registered
    // for `code` in the peer's CustomTypeRegistry when it is sent.
    template <typename T>
    static Value Custom(uint8_t code, T object) {
        auto data = std::make_shared<CustomData>();
        data->code = code;
        data->object = std::move(object);
        data->equals = detail::AnyEqualsFor<T>();
        return FromCustomData(std::move(data));
    }
    // A custom value known only by its wire bytes (what an unregistered code decodes to).
    static Value CustomRaw(uint8_t code, Bytes bytes);
    // A custom value from an already built payload (used by the registry when decoding).
    static Value FromCustomData(std::shared_ptr<const CustomData> data) {
        Value x;
        new (&x.u_.custom) std::shared_ptr<const CustomData>(std::move(data));
        x.type_ = ValueType::Custom;
        return x;
    }

    ValueType Type() const { return type_; }

    bool IsNull() const { return type_ == ValueType::Null; }
    bool IsByte() const { return type_ == ValueType::Byte; }
    bool IsBool() const { return type_ == ValueType::Bool; }
    bool IsInt16() const { return type_ == ValueType::Int16; }
    bool IsInt32() const { return type_ == ValueType::Int32; }
    bool IsInt64() const { return type_ == ValueType::Int64; }
    bool IsFloat() const { return type_ == ValueType::Float; }
    bool IsDouble() const { return type_ == ValueType::Double; }
    bool IsString() const { return type_ == ValueType::String; }
    bool IsByteArray() const { return type_ == ValueType::ByteArray; }
    bool IsInt32Array() const { return type_ == ValueType::Int32Array; }
    bool IsInt64Array() const { return type_ == ValueType::Int64Array; }
    bool IsRow() const { return type_ == ValueType::Row; }
    bool IsRowArray() const { return type_ == ValueType::RowArray; }
    bool IsCustom() const { return type_ == ValueType::Custom; }

    // Checked access: a pointer to the payload, or nullptr when the value has another type.
    // The pointer lives as long as this value is neither changed nor destroyed.
    const uint8_t* AsByte() const { return type_ == ValueType::Byte ? &u_.u8 : nullptr; }
    const bool* AsBool() const { return type_ == ValueType::Bool ? &u_.b : nullptr; }
    const int16_t* AsInt16() const { return type_ == ValueType::Int16 ? &u_.i16 : nullptr; }
    const int32_t* AsInt32() const { return type_ == ValueType::Int32 ? &u_.i32 : nullptr; }
    const int64_t* AsInt64() const { return type_ == ValueType::Int64 ? &u_.i64 : nullptr; }
    const float* AsFloat() const { return type_ == ValueType::Float ? &u_.f : nullptr; }
    const double* AsDouble() const { return type_ == ValueType::Double ? &u_.d : nullptr; }
    const std::string* AsString() const { return type_ == ValueType::String ? &u_.str : nullptr; }
    const Bytes* AsByteArray() const { return type_ == ValueType::ByteArray ? &u_.bytes : nullptr; }
    const std::vector<int32_t>* AsInt32Array() const { return type_ == ValueType::Int32Array ? &u_.a32 : nullptr; }
    const std::vector<int64_t>* AsInt64Array() const { return type_ == ValueType::Int64Array ? &u_.a64 : nullptr; }
    const Row* AsRow() const { return type_ == ValueType::Row ? &u_.row : nullptr; }
    const std::vector<Row>* AsRowArray() const { return type_ == ValueType::RowArray ? &u_.rows : nullptr; }

    // The custom payload, or nullptr when this is not a custom value.
    const CustomData* AsCustomData() const { return type_ == ValueType::Custom ? u_.custom.get() : nullptr; }
    // The C++ object of a custom value when it has this code and holds a T, else nullptr.
    template <typename T>
    const T* AsCustom(uint8_t code) const {
        const CustomData* data = AsCustomData();
        if (!data || data->code != code) return nullptr;
        return std::any_cast<T>(&data->object);
    }

    // A one-line text for logs, e.g. "Int32(5)", "Row[Int32(1), String(\"a\")]".
    std::string ToString() const;

    // Same type and same payload. Floating-point values compare by their bits (so NaN equals
    // the same NaN, and 0.0 differs from -0.0). Custom values compare their objects when both
    // hold one of the same type with operator==, otherwise their wire bytes.
    friend bool operator==(const Value& a, const Value& b);

private:
    friend struct detail::ValueAccess;
    explicit Value(ValueType scalarType) noexcept : type_(scalarType) {}

    // Scalars (Null to Double) live in the first eight bytes and need no destruction.
    bool holdsScalar() const { return type_ < ValueType::String; }
    void reset() noexcept {
        if (type_ == ValueType::String) {
            // The commonest payload, and mostly one without a heap block: not worth a call.
            u_.str.~basic_string();
        } else if (!holdsScalar()) {
            destroyPayload();
        }
        type_ = ValueType::Null;
    }
    void moveFrom(Value&& other) noexcept {
        if (other.holdsScalar()) {
            std::memcpy(static_cast<void*>(&u_), static_cast<const void*>(&other.u_), 8);
            type_ = other.type_;
        } else {
            movePayload(std::move(other));
        }
    }
    void copyFrom(const Value& other) {
        if (other.holdsScalar()) {
            std::memcpy(static_cast<void*>(&u_), static_cast<const void*>(&other.u_), 8);
            type_ = other.type_;
        } else {
            copyPayload(other);
        }
    }
    void destroyPayload() noexcept;
    void movePayload(Value&& other) noexcept;
    void copyPayload(const Value& other);

    union Payload {
        Payload() noexcept : i64(0) {}
        ~Payload() {}
        uint8_t u8;
        bool b;
        int16_t i16;
        int32_t i32;
        int64_t i64;
        float f;
        double d;
        std::string str;
        Bytes bytes;
        std::vector<int32_t> a32;
        std::vector<int64_t> a64;
        Row row;
        std::vector<Row> rows;
        std::shared_ptr<const CustomData> custom;
    } u_;
    ValueType type_ = ValueType::Null;
};

}  // namespace engine::peer
