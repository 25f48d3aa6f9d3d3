#pragma once
// IntEqualityComparer: equality and hash for 32-bit integer keys, with no per-call cost beyond one
// comparison; the hash is the key itself. Stateless; IntEqualityComparer::Instance is the shared
// one. It is both the Hash and the KeyEqual of a standard hash map:
//   std::unordered_map<int32_t, V, IntEqualityComparer, IntEqualityComparer> visited(
//       64, IntEqualityComparer::Instance, IntEqualityComparer::Instance);
#include <cstddef>
#include <cstdint>

class IntEqualityComparer {
public:
    static const IntEqualityComparer Instance;

    constexpr bool Equals(int32_t x, int32_t y) const { return x == y; }
    constexpr int32_t GetHashCode(int32_t v) const { return v; }

    // Hash form for standard containers (the key's bits, widened without sign extension).
    constexpr size_t operator()(int32_t v) const noexcept { return static_cast<size_t>(static_cast<uint32_t>(v)); }
    // KeyEqual form for standard containers.
    constexpr bool operator()(int32_t x, int32_t y) const noexcept { return x == y; }
};

inline constexpr IntEqualityComparer IntEqualityComparer::Instance{};
