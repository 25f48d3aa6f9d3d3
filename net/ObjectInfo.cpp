/*
 * Stores an object's properties by number and calls the callbacks registered for a property when
 * it is set. The callbacks live in a separate shared Table, which lets a running emission finish
 * cleanly even if a callback destroys the bag. A registration ends either through its Subscription
 * handle or with the death of its owner. Setters store the value before they notify, so a callback
 * that reads the bag sees the new state.
 */
#include "net/ObjectInfo.h"

#include <algorithm>

#include "core/Log.h"

using engine::peer::Value;

// One registered callback. The table's list and any running emission share it, so its flags reach
// an emission that has already copied the list.
struct ObjectInfo::Slot {
    int32_t prop = 0;
    OnPropertyChangedCallBack callback;
    engine::Ptr<engine::Object> owner;
    bool guarded = false;    // tied to owner's life
    bool connected = true;

    // An unguarded slot has no owner to check and lives until it is disconnected.
    bool Live() const { return connected && (!guarded || owner); }
};

struct ObjectInfo::Table {
    std::unordered_map<int32_t, std::vector<std::shared_ptr<Slot>>> byProp;
    bool bagAlive = true;  // cleared when the bag goes, so a running emission stops

    void Remove(const std::shared_ptr<Slot>& slot) {
        // Clearing the flag comes first and matters even when the list entry goes too: an emission
        // in progress works on a copy of the list and skips the slot only because of this flag.
        slot->connected = false;
        auto it = byProp.find(slot->prop);
        if (it == byProp.end()) return;
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), slot), list.end());
    }
};

ObjectInfo::Subscription::Subscription(Subscription&& other) noexcept
    : table_(std::move(other.table_)), slot_(std::move(other.slot_)) {}

ObjectInfo::Subscription& ObjectInfo::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // The subscription held so far is ended before the new one is taken over. Otherwise its
        // callback would stay registered with no handle left to remove it.
        Reset();
        table_ = std::move(other.table_);
        slot_ = std::move(other.slot_);
    }
    return *this;
}

void ObjectInfo::Subscription::Reset() {
    // The handle holds weak references, so it keeps neither table nor slot alive. After the bag is
    // gone, or on a second call, nothing is left to remove and the call does nothing.
    auto table = table_.lock();
    auto slot = slot_.lock();
    if (table && slot) table->Remove(slot);
    table_.reset();
    slot_.reset();
}

bool ObjectInfo::Subscription::Active() const {
    auto table = table_.lock();
    auto slot = slot_.lock();
    // An emission may keep the table alive a little longer than the bag, hence the separate
    // bagAlive check.
    return table && table->bagAlive && slot && slot->connected;
}

ObjectInfo::ObjectInfo() : callbacks_(std::make_shared<Table>()) { info_.reserve(16); }

ObjectInfo::~ObjectInfo() { callbacks_->bagAlive = false; }

bool ObjectInfo::HasProperty(ObjectProperty prop) const { return info_.contains(static_cast<int32_t>(prop)); }

Value ObjectInfo::GetProperty(ObjectProperty prop) const {
    auto it = info_.find(static_cast<int32_t>(prop));
    return it == info_.end() ? Value() : it->second;
}

namespace {
void warnType(const char* getter, ObjectProperty prop, const Value& v) {
    Log::warning("ObjectInfo.{0} prop={1} holds {2}", getter, static_cast<int>(prop), v.ToString());
}
}  // namespace

// Narrower integers are widened. A 64-bit value is not cut down: it gives a warning and 0. An
// absent property gives 0 without a warning.
int32_t ObjectInfo::GetIntProperty(ObjectProperty prop) const {
    auto it = info_.find(static_cast<int32_t>(prop));
    if (it == info_.end()) return 0;
    const Value& v = it->second;
    if (auto p = v.AsInt32()) return *p;
    if (auto p = v.AsInt16()) return *p;
    if (auto p = v.AsByte()) return *p;
    warnType("GetIntProperty", prop, v);
    return 0;
}

int64_t ObjectInfo::GetLongProperty(ObjectProperty prop) const {
    auto it = info_.find(static_cast<int32_t>(prop));
    if (it == info_.end()) return 0;
    const Value& v = it->second;
    if (auto p = v.AsInt64()) return *p;
    if (auto p = v.AsInt32()) return *p;
    if (auto p = v.AsInt16()) return *p;
    if (auto p = v.AsByte()) return *p;
    warnType("GetLongProperty", prop, v);
    return 0;
}

// Accepts each numeric type read here, at the cost of precision: the integer 16777217 comes back
// as 16777216, since a float holds 24 significant bits.
float ObjectInfo::GetFloatProperty(ObjectProperty prop) const {
    auto it = info_.find(static_cast<int32_t>(prop));
    if (it == info_.end()) return 0.0f;
    const Value& v = it->second;
    if (auto p = v.AsFloat()) return *p;
    if (auto p = v.AsDouble()) return static_cast<float>(*p);
    if (auto p = v.AsInt32()) return static_cast<float>(*p);
    if (auto p = v.AsInt16()) return *p;
    if (auto p = v.AsByte()) return *p;
    if (auto p = v.AsInt64()) return static_cast<float>(*p);
    warnType("GetFloatProperty", prop, v);
    return 0.0f;
}

std::string ObjectInfo::GetStringProperty(ObjectProperty prop) const {
    auto it = info_.find(static_cast<int32_t>(prop));
    if (it == info_.end()) return std::string();
    if (auto p = it->second.AsString()) return *p;
    warnType("GetStringProperty", prop, it->second);
    return std::string();
}

void ObjectInfo::SetProperty(ObjectProperty prop, Value value) {
    if (prop == ObjectProperty::Max) {
        Log::warning("ObjectInfo.SetProperty: Max is not a property");
        return;
    }
    // Indexing creates an absent entry, so the first set reports an empty previous value.
    // Callbacks fire even when the new value equals the old one. Going from 3 to 7, they receive 3
    // as the previous value and read 7 from the bag.
    Value& slot = info_[static_cast<int32_t>(prop)];
    Value prevValue = std::move(slot);
    slot = std::move(value);
    fire(prop, prevValue);
}

void ObjectInfo::SetPropertySilent(ObjectProperty prop, Value value) {
    if (prop == ObjectProperty::Max) {
        Log::warning("ObjectInfo.SetPropertySilent: Max is not a property");
        return;
    }
    info_[static_cast<int32_t>(prop)] = std::move(value);
}

ObjectInfo::Subscription ObjectInfo::RegisterPropertyCallback(ObjectProperty prop, OnPropertyChangedCallBack callback,
                                                              bool callNow) {
    auto slot = add(prop, nullptr, false, std::move(callback), callNow);
    // An empty callback yields an inactive handle. With callNow the first call happens before the
    // caller has the handle, so the callback cannot use it yet.
    return slot ? Subscription(callbacks_, slot) : Subscription();
}

void ObjectInfo::RegisterPropertyCallback(ObjectProperty prop, engine::Object* owner,
                                          OnPropertyChangedCallBack callback, bool callNow) {
    if (!owner) {
        Log::warning("ObjectInfo.RegisterPropertyCallback: no owner for prop={0}", static_cast<int>(prop));
        return;
    }
    // No handle: the slot stays in the table until its owner is gone.
    add(prop, owner, true, std::move(callback), callNow);
}

std::shared_ptr<ObjectInfo::Slot> ObjectInfo::add(ObjectProperty prop, engine::Object* owner, bool guarded,
                                                   OnPropertyChangedCallBack callback, bool callNow) {
    if (!callback) return nullptr;
    auto slot = std::make_shared<Slot>();
    slot->prop = static_cast<int32_t>(prop);
    slot->callback = std::move(callback);
    slot->owner = engine::Ptr<engine::Object>(owner);
    slot->guarded = guarded;

    // Only this property's list is swept; dead slots under other properties wait for their own
    // next registration or emission.
    auto& list = callbacks_->byProp[slot->prop];
    // Owners that died since the last emission leave their slots here; drop them now so that a
    // bag that outlives many views does not collect them.
    std::erase_if(list, [](const std::shared_ptr<Slot>& s) { return !s->Live(); });
    list.push_back(slot);

    // The slot is already in the list, so a set made inside this first call reaches the callback
    // again. The previous value is empty, and the call is made even if the property was never set.
    if (callNow) slot->callback(prop, Value(), *this);
    return slot;
}

void ObjectInfo::fire(ObjectProperty prop, const Value& prevValue) {
    std::shared_ptr<Table> table = callbacks_;  // a callback may drop the last holder of the bag
    auto it = table->byProp.find(static_cast<int32_t>(prop));
    if (it == table->byProp.end() || it->second.empty()) return;
    // Callbacks added while this runs are first called by the next set; removed ones are not called.
    const std::vector<std::shared_ptr<Slot>> snapshot = it->second;
    for (const auto& slot : snapshot) {
        // Checked before every call because the previous callback may have destroyed the bag,
        // after which *this must not be touched.
        if (!table->bagAlive) return;
        if (!slot->connected) continue;
        if (slot->guarded && !slot->owner) {
            // This edits the table's list, not the snapshot being walked, so the loop's iterators
            // stay valid.
            table->Remove(slot);
            continue;
        }
        slot->callback(prop, prevValue, *this);
    }
}

size_t ObjectInfo::CallbackCount(ObjectProperty prop) const {
    auto it = callbacks_->byProp.find(static_cast<int32_t>(prop));
    if (it == callbacks_->byProp.end()) return 0;
    // Slots of dead owners may still sit in the list, so its size would count too many.
    return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(),
                                             [](const std::shared_ptr<Slot>& s) { return s->Live(); }));
}

// Three-way order for sorting: null first, then Class, then TemplateId. Class 2 with template 9
// comes before class 3 with template 1. A result of 0 means equal rank, not the same tank, and a
// missing Class sorts as 0.
int ObjectInfo::CompareTank(const ObjectInfo* left, const ObjectInfo* right) {
    if (left == right) return 0;
    if (!left) return -1;
    if (!right) return 1;
    int32_t leftClass = left->GetIntProperty(ObjectProperty::Class);
    int32_t rightClass = right->GetIntProperty(ObjectProperty::Class);
    if (leftClass != rightClass) return leftClass < rightClass ? -1 : 1;
    int32_t leftTemplate = left->TemplateId();
    int32_t rightTemplate = right->TemplateId();
    if (leftTemplate != rightTemplate) return leftTemplate < rightTemplate ? -1 : 1;
    return 0;
}
