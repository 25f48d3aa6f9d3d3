#pragma once
// What the area files of net/receive/ share: the test seam's value conversions, the delivery
// to a receiver that may be gone, and the scene test. Included only by net/receive/*.cpp.
//
// The handlers of PacketsReceiver are split by area (session, objects, battle, lobby, profile,
// social); these files are the only ones under net/ that reach into the screens' folders.
// A handler whose receiver (scene controller, window, panel) is not part of the client yet
// reports "not handled"; it becomes a routing body when its receiver arrives.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SceneManager.h"
#include "engine/system/Log.h"
#include "net/PacketsReceiver.h"
#include "net/VoxanProtocol.h"

namespace receive {

using engine::peer::Value;
using Row = engine::peer::Row;
using Rows = std::vector<Row>;

inline Value ToValue(int32_t v) { return Value::Int32(v); }
inline Value ToValue(int64_t v) { return Value::Int64(v); }
inline Value ToValue(ObjectType v) { return Value::Int32(static_cast<int32_t>(v)); }
inline Value ToValue(ObjectProperty v) { return Value::Int32(static_cast<int32_t>(v)); }
inline Value ToValue(const std::string& v) { return Value::String(v); }
inline Value ToValue(Point v) { return Value::Custom<Point>(VoxanProtocol::PointTypeCode, v); }
inline Value ToValue(const std::optional<Point>& v) { return v ? ToValue(*v) : Value::Null(); }
inline Value ToValue(const Value& v) { return v; }
inline Value ToValue(const Row& v) { return Value::MakeRow(v); }
inline Value ToValue(const Rows& v) { return Value::MakeRowArray(v); }
inline Value ToValue(const Row* v) { return v ? ToValue(*v) : Value::Null(); }
inline Value ToValue(const Rows* v) { return v ? ToValue(*v) : Value::Null(); }
inline Value ToValue(const std::vector<int32_t>* v) { return v ? Value::Int32Array(*v) : Value::Null(); }
inline Value ToValue(const std::vector<int64_t>* v) { return v ? Value::Int64Array(*v) : Value::Null(); }

// A message for a receiver that is gone (a scene left, a window closed) is dropped with a note;
// nothing is ever called through a missing receiver.
template <typename T, typename F>
void Deliver(std::string_view handler, T* receiver, F&& action) {
    if (!receiver) {
        engine::log::Info("PacketsReceiver: " + std::string(handler) + " dropped, its receiver is gone");
        return;
    }
    action(*receiver);
}

inline bool InMode(GameMode mode) { return SceneManager::gameMode == mode; }

}  // namespace receive

template <typename... Args>
void PacketsReceiver::observe(std::string_view handler, const Args&... args) {
    const CallObserver& observer = callObserver();
    if (!observer) return;
    HandlerCall call{std::string(handler), {}};
    (call.args.push_back(receive::ToValue(args)), ...);
    observer(call);
}
