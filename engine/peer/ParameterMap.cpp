/*
 * Keeps parameters in a vector and finds a key by scanning it; Set() replaces or appends depending
 * on what Find() returns. A pointer from Find() must not be kept across an append or a removal,
 * which can move the entries.
 */
#include "engine/peer/ParameterMap.h"

namespace engine::peer {

ParameterMap::ParameterMap(std::initializer_list<Entry> entries) {
    entries_.reserve(entries.size());
    // Going through Set() settles repeated keys: {1: a, 2: b, 1: c} becomes {1: c, 2: b}.
    for (const Entry& e : entries) Set(e.first, e.second);
}

void ParameterMap::Set(uint8_t key, Value value) {
    if (Value* existing = Find(key)) {
        *existing = std::move(value);
        return;
    }
    entries_.emplace_back(key, std::move(value));
}

const Value* ParameterMap::Find(uint8_t key) const {
    for (const Entry& e : entries_) {
        if (e.first == key) return &e.second;
    }
    return nullptr;
}

Value* ParameterMap::Find(uint8_t key) {
    for (Entry& e : entries_) {
        if (e.first == key) return &e.second;
    }
    return nullptr;
}

bool ParameterMap::Remove(uint8_t key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

std::string ParameterMap::ToString() const {
    std::string out = "{";
    bool first = true;
    for (const Entry& e : entries_) {
        if (!first) out += ", ";
        first = false;
        out += std::to_string(e.first) + ": " + e.second.ToString();
    }
    return out + "}";
}

}  // namespace engine::peer
