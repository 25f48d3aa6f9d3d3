#pragma once
// FastCast<T>(object): what dynamic_cast<T*>(object) answers, remembered per class of object.
//
// The walks of every frame (the widgets to draw, the colliders under the pointer, the handlers
// of an event, GetComponent) cast each component they pass, thousands of times a frame, and the
// runtime answers a miss by comparing type names as strings. The answer only depends on the
// object's most derived class, and so does where a base class lies inside it: the first cast of
// a class asks dynamic_cast and keeps the offset (or "not a T"), later ones look it up.
// Each thread keeps its own table, so the lookups need no lock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>

namespace engine {

namespace detail {

// An open-addressed table from a class's type_info to the offset of T inside it.
class CastTable {
public:
    static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;

    // The offset for `type`; false when it is not known yet.
    bool Find(const std::type_info* type, std::ptrdiff_t& offset) const {
        if (!slots_) return false;
        for (size_t i = Hash(type) & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.type == type) {
                offset = s.offset;
                return true;
            }
            if (!s.type) return false;
        }
    }

    void Insert(const std::type_info* type, std::ptrdiff_t offset) {
        if ((count_ + 1) * 2 > mask_ + 1) Grow();
        Place(slots_.get(), mask_, type, offset);
        ++count_;
    }

private:
    struct Slot {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
    };

    static size_t Hash(const std::type_info* type) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(type) >> 3) * 0x9E3779B97F4A7C15ull >> 20);
    }
    static void Place(Slot* slots, size_t mask, const std::type_info* type, std::ptrdiff_t offset) {
        size_t i = Hash(type) & mask;
        while (slots[i].type) i = (i + 1) & mask;
        slots[i] = {type, offset};
    }
    void Grow() {
        const size_t capacity = slots_ ? (mask_ + 1) * 2 : 32;
        auto grown = std::make_unique<Slot[]>(capacity);
        for (size_t i = 0; slots_ && i <= mask_; ++i) {
            if (slots_[i].type) Place(grown.get(), capacity - 1, slots_[i].type, slots_[i].offset);
        }
        slots_ = std::move(grown);
        mask_ = capacity - 1;
    }

    std::unique_ptr<Slot[]> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

}  // namespace detail

template <typename T, typename From>
T* FastCast(From* object) {
    static_assert(std::is_polymorphic_v<From> && !std::is_const_v<From> && !std::is_const_v<T>,
                  "FastCast casts pointers to non-const polymorphic objects");
    if constexpr (std::is_base_of_v<T, From>) {
        return object;
    } else {
        if (!object) return nullptr;
        thread_local detail::CastTable table;
        const std::type_info* type = &typeid(*object);
        auto* bytes = reinterpret_cast<char*>(dynamic_cast<void*>(object));
        std::ptrdiff_t offset = 0;
        if (!table.Find(type, offset)) {
            T* cast = dynamic_cast<T*>(object);
            offset = cast ? reinterpret_cast<char*>(cast) - bytes : detail::CastTable::kNotA;
            table.Insert(type, offset);
        }
        return offset == detail::CastTable::kNotA ? nullptr : reinterpret_cast<T*>(bytes + offset);
    }
}

}  // namespace engine
