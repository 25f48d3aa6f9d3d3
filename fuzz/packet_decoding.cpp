// Decoding any event or response code from an arbitrary parameter map: it never crashes,
// calls a handler exactly when every key the message reads fits, and then only with the
// values the map holds, of the types the handler takes.
//
// Input: byte 0 picks event or response, byte 1 the code, bytes 2-3 a response's return
// code; then entries of (key selector, type selector, payload bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/system/Log.h"
#include "net/PacketDecoder.h"
#include "net/PacketsReceiver.h"
#include "net/VoxanClient.h"

namespace {

using engine::peer::ParameterMap;
using engine::peer::Row;
using engine::peer::Value;
using Kind = PacketDecoder::FieldKind;
using Presence = PacketDecoder::Presence;

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int32_t Int() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
        return static_cast<int32_t>(v);
    }
};

// Keys the catalogue reads, so that most entries land on one.
const uint8_t kKeys[] = {1, 2, 3, 4, 5, 7, 9, 10, 13, 17, 18, 27, 28, 29, 30, 31, 32, 37, 46, 249, 250, 251, 252, 254, 255};

Value MakeValue(Input& in, int depth) {
    switch (in.Byte() % 11) {
        case 0: return Value::Null();
        case 1: return Value::Byte(in.Byte());
        case 2: return Value::Int32(in.Int());
        case 3: return Value::Int64(static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(in.Int())) << (in.Byte() % 33)));
        case 4: return Value::String(std::string(in.Byte() % 4, 'x'));
        case 5: return Value::Int32Array(std::vector<int32_t>(in.Byte() % 3, in.Int()));
        case 6: return Value::Int64Array(std::vector<int64_t>(in.Byte() % 3, 5));
        case 7: {
            Row row;
            size_t n = depth > 1 ? 0 : in.Byte() % 3;
            for (size_t i = 0; i < n; ++i) row.push_back(MakeValue(in, depth + 1));
            return Value::MakeRow(std::move(row));
        }
        case 8: {
            std::vector<Row> rows;
            size_t n = depth > 1 ? 0 : in.Byte() % 3;
            for (size_t i = 0; i < n; ++i) rows.push_back({MakeValue(in, depth + 1)});
            return Value::MakeRowArray(std::move(rows));
        }
        case 9: return Value::Custom<Point>(VoxanClient::PointTypeCode, Point(in.Int(), in.Int()));
        default: return Value::Bool(in.Byte() & 1);
    }
}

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
    Input in{data, size};
    bool isEvent = (in.Byte() & 1) == 0;
    uint8_t selector = in.Byte();
    uint8_t code = selector & 0x80 ? selector : static_cast<uint8_t>(isEvent ? 149 + selector % 52 : 101 + selector % 39);
    auto returnCode = static_cast<int16_t>((in.Byte() << 8) | in.Byte());
    ParameterMap map;
    while (in.More() && map.Size() < 24) {
        uint8_t k = in.Byte();
        uint8_t key = k & 0x80 ? kKeys[k % std::size(kKeys)] : k;
        map.Set(key, MakeValue(in, 0));
    }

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
