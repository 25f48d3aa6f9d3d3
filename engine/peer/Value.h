#pragma once
// A typed value as it travels between the client and the game server. The value keeps
// the type it was built or received with: an int32 never reads as an int64, a byte never
// as a bool. Readers use the checked accessors (AsInt32() and friends), which return a
// pointer to the payload or nullptr when the type differs, so a decoder can log and skip
// a record that does not fit without any exception.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

namespace engine::peer {

class Value;

// An array of values of mixed types: one record of a server reply.
using Row = std::vector<Value>;
using Bytes = std::vector<uint8_t>;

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
    Value() = default;

    static Value Null() { return Value(); }
    static Value Byte(uint8_t v) { return Value(Storage(std::in_place_index<1>, v)); }
    static Value Bool(bool v) { return Value(Storage(std::in_place_index<2>, v)); }
    static Value Int16(int16_t v) { return Value(Storage(std::in_place_index<3>, v)); }
    static Value Int32(int32_t v) { return Value(Storage(std::in_place_index<4>, v)); }
    static Value Int64(int64_t v) { return Value(Storage(std::in_place_index<5>, v)); }
    static Value Float(float v) { return Value(Storage(std::in_place_index<6>, v)); }
    static Value Double(double v) { return Value(Storage(std::in_place_index<7>, v)); }
    static Value String(std::string v) { return Value(Storage(std::in_place_index<8>, std::move(v))); }
    static Value ByteArray(Bytes v) { return Value(Storage(std::in_place_index<9>, std::move(v))); }
    static Value Int32Array(std::vector<int32_t> v) {
        return Value(Storage(std::in_place_index<10>, std::move(v)));
    }
    static Value Int64Array(std::vector<int64_t> v) {
        return Value(Storage(std::in_place_index<11>, std::move(v)));
    }
    static Value MakeRow(Row v) { return Value(Storage(std::in_place_index<12>, std::move(v))); }
    static Value MakeRowArray(std::vector<Row> v) {
        return Value(Storage(std::in_place_index<13>, std::move(v)));
    }
    // A custom value holding a C++ object; it is serialised with the serialiser registered
    // for `code` in the peer's CustomTypeRegistry when it is sent.
    template <typename T>
    static Value Custom(uint8_t code, T object) {
        auto data = std::make_shared<CustomData>();
        data->code = code;
        data->object = std::move(object);
        data->equals = detail::AnyEqualsFor<T>();
        return Value(Storage(std::in_place_index<14>, std::shared_ptr<const CustomData>(std::move(data))));
    }
    // A custom value known only by its wire bytes (what an unregistered code decodes to).
    static Value CustomRaw(uint8_t code, Bytes bytes);
    // A custom value from an already built payload (used by the registry when decoding).
    static Value FromCustomData(std::shared_ptr<const CustomData> data) {
        return Value(Storage(std::in_place_index<14>, std::move(data)));
    }

    ValueType Type() const { return static_cast<ValueType>(storage_.index()); }

    bool IsNull() const { return Type() == ValueType::Null; }
    bool IsByte() const { return Type() == ValueType::Byte; }
    bool IsBool() const { return Type() == ValueType::Bool; }
    bool IsInt16() const { return Type() == ValueType::Int16; }
    bool IsInt32() const { return Type() == ValueType::Int32; }
    bool IsInt64() const { return Type() == ValueType::Int64; }
    bool IsFloat() const { return Type() == ValueType::Float; }
    bool IsDouble() const { return Type() == ValueType::Double; }
    bool IsString() const { return Type() == ValueType::String; }
    bool IsByteArray() const { return Type() == ValueType::ByteArray; }
    bool IsInt32Array() const { return Type() == ValueType::Int32Array; }
    bool IsInt64Array() const { return Type() == ValueType::Int64Array; }
    bool IsRow() const { return Type() == ValueType::Row; }
    bool IsRowArray() const { return Type() == ValueType::RowArray; }
    bool IsCustom() const { return Type() == ValueType::Custom; }

    // Checked access: a pointer to the payload, or nullptr when the value has another type.
    // The pointer lives as long as this value is neither changed nor destroyed.
    const uint8_t* AsByte() const { return std::get_if<1>(&storage_); }
    const bool* AsBool() const { return std::get_if<2>(&storage_); }
    const int16_t* AsInt16() const { return std::get_if<3>(&storage_); }
    const int32_t* AsInt32() const { return std::get_if<4>(&storage_); }
    const int64_t* AsInt64() const { return std::get_if<5>(&storage_); }
    const float* AsFloat() const { return std::get_if<6>(&storage_); }
    const double* AsDouble() const { return std::get_if<7>(&storage_); }
    const std::string* AsString() const { return std::get_if<8>(&storage_); }
    const Bytes* AsByteArray() const { return std::get_if<9>(&storage_); }
    const std::vector<int32_t>* AsInt32Array() const { return std::get_if<10>(&storage_); }
    const std::vector<int64_t>* AsInt64Array() const { return std::get_if<11>(&storage_); }
    const Row* AsRow() const { return std::get_if<12>(&storage_); }
    const std::vector<Row>* AsRowArray() const { return std::get_if<13>(&storage_); }

    // The custom payload, or nullptr when this is not a custom value.
    const CustomData* AsCustomData() const {
        auto p = std::get_if<14>(&storage_);
        return p ? p->get() : nullptr;
    }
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
    using Storage = std::variant<std::monostate, uint8_t, bool, int16_t, int32_t, int64_t, float, double,
                                 std::string, Bytes, std::vector<int32_t>, std::vector<int64_t>, Row,
                                 std::vector<Row>, std::shared_ptr<const CustomData>>;
    explicit Value(Storage s) : storage_(std::move(s)) {}

    Storage storage_;
};

}  // namespace engine::peer
