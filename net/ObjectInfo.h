#pragma once
// ObjectInfo: the property bag of one server object (the player, a tank in battle, a box on the
// map, a hangar tank). The server sends every object as property values keyed by ObjectProperty
// and then updates them one at a time; views attach change callbacks to the bag so that every
// update reaches whatever shows the value.
//
// A bag is shared by whoever holds it (ObjectInfoRef). Values are kept as they came, with their
// wire type: 32-bit ints for ids, counts and money, 64-bit ints for GUIDs, floats for the
// coefficients, strings for names, arrays as arrays.
//
// Callbacks are scoped. A registration either returns a Subscription, which removes the callback
// when it is destroyed or reset, or is tied to an owner object (a widget, a component) and is
// dropped once that owner has been destroyed. So a callback never runs after the thing it points
// into is gone, however long the bag lives.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/peer/Value.h"
#include "engine/scene/Object.h"
#include "net/ObjectProperty.h"

class ObjectInfo;
using ObjectInfoRef = std::shared_ptr<ObjectInfo>;

class ObjectInfo {
    struct Slot;
    struct Table;

public:
    // (prop, the value stored before this change or a null value, the bag).
    using OnPropertyChangedCallBack =
        std::function<void(ObjectProperty prop, const engine::peer::Value& prevValue, ObjectInfo& info)>;

    // Keeps one callback registered while it lives. Move-only; a default one holds nothing.
    class [[nodiscard]] Subscription {
    public:
        Subscription() = default;
        ~Subscription() { Reset(); }
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

        // Removes the callback now (nothing when it is already gone or the bag is destroyed).
        void Reset();
        // Whether the callback is still registered with a living bag.
        bool Active() const;

    private:
        friend class ObjectInfo;
        Subscription(std::weak_ptr<Table> table, std::weak_ptr<Slot> slot)
            : table_(std::move(table)), slot_(std::move(slot)) {}
        std::weak_ptr<Table> table_;
        std::weak_ptr<Slot> slot_;
    };

    ObjectInfo();
    ~ObjectInfo();
    ObjectInfo(const ObjectInfo&) = delete;
    ObjectInfo& operator=(const ObjectInfo&) = delete;

    static ObjectInfoRef Create() { return std::make_shared<ObjectInfo>(); }

    bool HasProperty(ObjectProperty prop) const;
    // The stored value; a null value when prop is not stored.
    engine::peer::Value GetProperty(ObjectProperty prop) const;

    // The stored value read as the getter's type; 0 (or "") when prop is not stored. Integers
    // of a narrower wire type widen (a byte reads as an int, an int as a long) and numbers read
    // as float. A value of another kind is a programming or server error: it is logged as a
    // warning and reads as 0 (or "").
    int32_t GetIntProperty(ObjectProperty prop) const;
    int64_t GetLongProperty(ObjectProperty prop) const;
    float GetFloatProperty(ObjectProperty prop) const;
    std::string GetStringProperty(ObjectProperty prop) const;

    int32_t TemplateId() const { return GetIntProperty(ObjectProperty::TemplateId); }

    // Stores the value and then calls prop's callbacks with the previous value (null when there
    // was none), on every set, also when the value did not change. ObjectProperty::Max names no
    // property: it is refused with a warning.
    void SetProperty(ObjectProperty prop, engine::peer::Value value);
    // Stores the value and calls nothing.
    void SetPropertySilent(ObjectProperty prop, engine::peer::Value value);

    // Adds a callback for prop, after the ones already there. With callNow the new callback alone
    // is called at once with a null previous value, even when the bag holds the property.
    // The callback stays while the returned Subscription lives.
    Subscription RegisterPropertyCallback(ObjectProperty prop, OnPropertyChangedCallBack callback,
                                          bool callNow = false);
    // The same, tied to an owner: the callback stays until the owner is destroyed (a null owner
    // registers nothing). For widgets and components, which need not keep a handle.
    void RegisterPropertyCallback(ObjectProperty prop, engine::Object* owner, OnPropertyChangedCallBack callback,
                                  bool callNow = false);

    // Callbacks currently registered for prop whose owner (if any) is alive.
    size_t CallbackCount(ObjectProperty prop) const;

    // Display order of hangar tanks, as a three-way comparison: a missing bag first (two missing,
    // or the same bag, are equal), then the smaller Class, then the smaller TemplateId; equal
    // class and template id compare equal, so the order is a strict weak one and sorts stay sane.
    static int CompareTank(const ObjectInfo* left, const ObjectInfo* right);
    static int CompareTank(const ObjectInfoRef& left, const ObjectInfoRef& right) {
        return CompareTank(left.get(), right.get());
    }
    // For std::sort and friends (use a stable sort to keep the server's order among equals).
    struct TankOrder {
        bool operator()(const ObjectInfoRef& a, const ObjectInfoRef& b) const { return CompareTank(a, b) < 0; }
    };

private:
    std::shared_ptr<Slot> add(ObjectProperty prop, engine::Object* owner, bool guarded,
                              OnPropertyChangedCallBack callback, bool callNow);
    void fire(ObjectProperty prop, const engine::peer::Value& prevValue);

    std::unordered_map<int32_t, engine::peer::Value> info_;
    std::shared_ptr<Table> callbacks_;
};
