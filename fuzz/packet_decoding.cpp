// Decoding any event or response code from an arbitrary parameter map: it never crashes,
// calls a handler exactly when every key the message reads fits, and then only with the
// values the map holds, of the types the handler takes.
//
// Input: see fuzz/PacketInput.h. fuzz/seeds/fuzz_packet_decoding holds one input per message
// layout that fits it (written by fuzz/tools/make_packet_seeds.cpp), so every layout is reached at
// once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/system/Log.h"
#include "fuzz/PacketInput.h"
#include "net/PacketDecoder.h"
#include "net/PacketsReceiver.h"
#include "net/VoxanClient.h"

namespace {

using engine::peer::ParameterMap;
using engine::peer::Value;
using Kind = PacketDecoder::FieldKind;
using Presence = PacketDecoder::Presence;

bool TypeFits(Kind kind, const Value& v) {
    switch (kind) {
        case Kind::Int: return v.IsInt32();
        case Kind::Long: return v.IsInt64();
        case Kind::String: return v.IsString();
        case Kind::IntArray: return v.IsInt32Array();
        case Kind::LongArray: return v.IsInt64Array();
        case Kind::Row: return v.IsRow();
        case Kind::Rows: return v.IsRowArray();
        case Kind::Any: return true;
        case Kind::PropertyKey: return v.IsByte();
        case Kind::FirstRow: return v.IsRowArray() && !v.AsRowArray()->empty();
        default: return false;
    }
}

// The argument the handler must receive for one field, worked out on its own; nothing when
// the map does not fit.
std::optional<Value> Expected(const PacketDecoder::Field& f, const ParameterMap& map) {
    switch (f.kind) {
        case Kind::Constant: return f.fallback;
        case Kind::PropertyRows: return Value::MakeRowArray(VoxanClient::ConvertCreatePacketData(map, nullptr));
        case Kind::Cell: {
            const Value* x = map.Find(27);
            const Value* y = map.Find(28);
            if (!x || !y || !x->IsInt32() || !y->IsInt32()) return std::nullopt;
            return Value::Custom<Point>(VoxanClient::PointTypeCode, Point(*x->AsInt32(), *y->AsInt32()));
        }
        default: break;
    }
    const Value* v = map.Find(f.key);
    if (!v) return f.presence == Presence::Optional ? std::optional<Value>(f.fallback) : std::nullopt;
    if (v->IsNull()) {
        bool allowed = f.kind == Kind::Any || f.presence == Presence::MayBeNull ||
                       (f.presence == Presence::Optional && f.fallback.IsNull());
        return allowed ? std::optional<Value>(Value::Null()) : std::nullopt;
    }
    if (!TypeFits(f.kind, *v)) return std::nullopt;
    if (f.kind == Kind::PropertyKey)
        return Value::Int32(static_cast<int32_t>(VoxanClient::ConvertEnum(static_cast<VoxanClient::ParameterKey>(*v->AsByte()))));
    if (f.kind == Kind::FirstRow) return Value::MakeRow(v->AsRowArray()->front());
    return *v;
}

std::vector<PacketsReceiver::HandlerCall> gCalls;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetEchoToStderr(false);
    PacketsReceiver::SetCallObserver([](const PacketsReceiver::HandlerCall& c) { gCalls.push_back(c); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const packet_input::Packet packet = packet_input::ReadPacket(data, size);
    const bool isEvent = packet.isEvent;
    const uint8_t code = packet.code;
    const int16_t returnCode = packet.returnCode;
    const ParameterMap& map = packet.map;

    gCalls.clear();
    const PacketDecoder::Layout* layout;
    bool decoded;
    if (isEvent) {
        layout = PacketDecoder::EventLayout(code);
        decoded = PacketDecoder::DecodeEvent(engine::peer::EventData{code, map});
    } else {
        layout = PacketDecoder::ResponseLayout(code);
        decoded = PacketDecoder::DecodeResponse(engine::peer::OperationResponse{code, returnCode, "", map});
    }
    if (!layout) {
        if (!decoded || !gCalls.empty()) abort();  // a message the client ignores
        return 0;
    }
    std::vector<Value> expected;
    if (layout->passesReturnCode) expected.push_back(Value::Int32(returnCode));
    bool fits = true;
    for (const auto& field : layout->fields) {
        std::optional<Value> v = Expected(field, map);
        if (!v) {
            fits = false;
            break;
        }
        expected.push_back(std::move(*v));
    }
    if (decoded != fits) abort();
    if (!fits) {
        if (!gCalls.empty()) abort();  // no handler for a message that does not fit
        return 0;
    }
    if (gCalls.empty() || gCalls.front().handler != layout->handler || gCalls.front().args != expected) abort();
    return 0;
}
