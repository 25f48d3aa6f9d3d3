#pragma once
// Parameters of an operation, response or event: one-byte keys to typed values. The map
// keeps the order in which entries were inserted (or arrived from the wire); iteration
// runs in that order. Messages hold a handful of entries, so a vector of pairs with a
// linear lookup is both the simplest and the fastest form.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/peer/Value.h"

namespace engine::peer {

class ParameterMap {
public:
    using Entry = std::pair<uint8_t, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    ParameterMap() = default;
    ParameterMap(std::initializer_list<Entry> entries);

    // Sets the value of a key. A new key goes to the end; an existing key keeps its
    // position and takes the new value.
    void Set(uint8_t key, Value value);
    // Appends without looking for the key: the caller guarantees it is new (the decoder,
    // which has already checked). Keeps building large maps linear.
    void AppendUnchecked(uint8_t key, Value value) { entries_.emplace_back(key, std::move(value)); }
    // The value of the entry appended last (the map must not be empty).
    Value& LastValue() { return entries_.back().second; }
    // The value of a key, or nullptr when the key is absent.
    const Value* Find(uint8_t key) const;
    Value* Find(uint8_t key);
    bool Contains(uint8_t key) const { return Find(key) != nullptr; }
    // Removes a key; the others keep their order. Returns whether it was present.
    bool Remove(uint8_t key);
    void Clear() { entries_.clear(); }
    void Reserve(size_t n) { entries_.reserve(n); }

    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const std::vector<Entry>& Entries() const { return entries_; }

    // "{1: Int32(5), 2: String(\"x\")}" in arrival order.
    std::string ToString() const;

    // Equal when both hold the same entries in the same order.
    friend bool operator==(const ParameterMap& a, const ParameterMap& b) { return a.entries_ == b.entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace engine::peer
