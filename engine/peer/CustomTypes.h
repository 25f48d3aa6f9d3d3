#pragma once
// The registry of custom value types: a type code byte, the C++ type, a serialiser to
// bytes and a deserialiser from bytes. The client registers its own types (for example
// its map cell) before it connects; the peer uses the registry to encode what it sends
// and to decode what it receives.
//
// On receive, a code that is not registered is not an error: the value keeps its raw
// bytes (Value::CustomRaw), which a later send writes back unchanged. A registered code
// whose deserialiser rejects the bytes is a decode error.
#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <typeindex>

#include "engine/peer/Value.h"

namespace engine::peer {

class CustomTypeRegistry {
public:
    struct Entry {
        std::type_index type = typeid(void);
        std::string typeName;
        // Appends the bytes of the object (which holds the registered type) to out.
        std::function<bool(const std::any& object, Bytes& out)> serialize;
        // Builds the object from exactly these bytes; empty when they do not form one.
        std::function<std::optional<std::any>(std::span<const uint8_t>)> deserialize;
        bool (*equals)(const std::any&, const std::any&) = nullptr;
    };

    // Registers T under code. Returns false (and changes nothing) when the code is taken.
    template <typename T>
    bool Register(uint8_t code, std::function<void(const T&, Bytes&)> serialize,
                  std::function<std::optional<T>(std::span<const uint8_t>)> deserialize) {
        if (!serialize || !deserialize) return false;
        Entry entry;
        entry.type = typeid(T);
        entry.typeName = typeid(T).name();
        entry.serialize = [serialize](const std::any& object, Bytes& out) {
            const T* typed = std::any_cast<T>(&object);
            if (!typed) return false;
            serialize(*typed, out);
            return true;
        };
        entry.deserialize = [deserialize](std::span<const uint8_t> bytes) -> std::optional<std::any> {
            std::optional<T> typed = deserialize(bytes);
            if (!typed) return std::nullopt;
            return std::any(std::move(*typed));
        };
        entry.equals = detail::AnyEqualsFor<T>();
        return Add(code, std::move(entry));
    }

    bool IsRegistered(uint8_t code) const { return entries_[code] != nullptr; }
    const Entry* Find(uint8_t code) const { return entries_[code].get(); }
    bool Unregister(uint8_t code);

private:
    bool Add(uint8_t code, Entry entry);

    std::shared_ptr<const Entry> entries_[256];
};

}  // namespace engine::peer
