#pragma once
// Base of everything the scene owns, and the weak handle that outlives it.
//
// Objects are owned by the World (game objects) or by their game object
// (components). Code that keeps a reference past the current call keeps a
// Ptr<T>: it reads as null once the target has been destroyed, whether by
// Destroy at the end of a frame or by a scene load. A raw pointer is for the
// duration of one call only.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

namespace detail {
// Shared between an object and every Ptr to it; outlives the object.
struct ObjectControl {
    bool alive = true;
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t InstanceId() const { return id_; }
    // True from the call of Destroy until the object is gone.
    bool IsDestroyPending() const { return destroyPending_; }

    const std::shared_ptr<detail::ObjectControl>& Control() const { return control_; }

protected:
    void MarkDestroyPending() { destroyPending_ = true; }

private:
    friend class World;
    std::shared_ptr<detail::ObjectControl> control_;
    uint64_t id_;
    bool destroyPending_ = false;
};

// Weak handle to an Object (or to any interface an Object implements).
template <typename T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    template <typename U>
        requires std::is_convertible_v<U*, T*> && std::is_base_of_v<Object, U>
    Ptr(U* target) : ptr_(target), control_(target ? target->Control() : nullptr) {}
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ptr(const Ptr<U>& other) : ptr_(other.ptr_), control_(other.control_) {}

    T* Get() const { return control_ && control_->alive ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    void Reset() {
        ptr_ = nullptr;
        control_.reset();
    }

    friend bool operator==(const Ptr& a, const Ptr& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ptr& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ptr& a, const T* b) { return a.Get() == b; }

    // The handle's target as a more derived type, or null when it is not one.
    template <typename U>
    Ptr<U> DynamicCast() const {
        Ptr<U> out;
        if (U* u = dynamic_cast<U*>(Get())) {
            out.ptr_ = u;
            out.control_ = control_;
        }
        return out;
    }

private:
    template <typename U>
    friend class Ptr;
    T* ptr_ = nullptr;
    std::shared_ptr<detail::ObjectControl> control_;
};

}  // namespace engine
