#pragma once
// A list of callbacks. Connect returns a handle; Disconnect by handle.
// Emitting is safe against callbacks that connect or disconnect while it runs:
// a callback disconnected during an emission is not called after that point,
// and one connected during it is first called by the next emission. An emission works on a
// copy of the list of slots, which keeps them (and itself) alive whatever the callbacks do; up
// to kInlineSlots it lives on the stack, since some signals are emitted every frame and a
// frame should allocate nothing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

struct Connection {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

template <typename... Args>
class Signal {
public:
    using Callback = std::function<void(Args...)>;

    Connection Connect(Callback callback) {
        auto slot = std::make_shared<Slot>(Slot{nextId_++, std::move(callback), true});
        slots_.push_back(slot);
        return Connection{slot->id};
    }

    // Returns whether a callback was connected under the handle.
    bool Disconnect(Connection connection) {
        auto it = std::find_if(slots_.begin(), slots_.end(),
                               [&](const auto& s) { return s->id == connection.id; });
        if (it == slots_.end()) return false;
        (*it)->connected = false;
        slots_.erase(it);
        return true;
    }

    void DisconnectAll() {
        for (auto& s : slots_) s->connected = false;
        slots_.clear();
    }

    void Emit(Args... args) const {
        const size_t n = slots_.size();
        if (n > kInlineSlots) {
            auto snapshot = slots_;
            for (const auto& s : snapshot) {
                if (s->connected) s->callback(args...);
            }
            return;
        }
        std::array<std::shared_ptr<Slot>, kInlineSlots> snapshot;
        std::copy(slots_.begin(), slots_.end(), snapshot.begin());
        for (size_t i = 0; i < n; ++i) {
            if (snapshot[i]->connected) snapshot[i]->callback(args...);
        }
    }
    void operator()(Args... args) const { Emit(args...); }

    size_t Size() const { return slots_.size(); }
    bool Empty() const { return slots_.empty(); }

    static constexpr size_t kInlineSlots = 8;

private:
    struct Slot {
        uint64_t id;
        Callback callback;
        bool connected;
    };
    std::vector<std::shared_ptr<Slot>> slots_;
    uint64_t nextId_ = 1;
};

}  // namespace engine
