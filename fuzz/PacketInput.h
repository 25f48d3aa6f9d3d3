/*
 * Turns an arbitrary byte string into a packet for the decoder under test. ReadPacket takes the
 * header and then fills the map, with MakeValue building each value from the same Input cursor.
 * Since reading past the end gives zeros, input of any length yields a packet.
 */
#pragma once
// The input language of the packet-decoding fuzz target, shared with the program that writes its
// seeds: byte 0 picks event or response, byte 1 the code, bytes 2-3 a response's return code; then
// entries of (key selector, type selector, payload bytes), at most 24.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Point.h"
#include "engine/peer/ParameterMap.h"
#include "engine/peer/Value.h"
#include "net/VoxanClient.h"

namespace packet_input {

using engine::peer::Row;
using engine::peer::Value;

// Only points at the bytes, which must outlive it. Int reads the high byte first: 0, 0, 1, 2 gives
// 258.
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
inline const uint8_t kKeys[] = {1, 2, 3, 4, 5, 7, 9, 10, 13, 17, 18, 27, 28, 29, 30, 31, 32, 37, 46, 249, 250, 251, 252, 254, 255};

// Rows and row arrays nest through depth. From depth 2 on they stay empty and read no count byte,
// which bounds the recursion.
inline Value MakeValue(Input& in, int depth) {
    switch (in.Byte() % 11) {
        case 0: return Value::Null();
        case 1: return Value::Byte(in.Byte());
        case 2: return Value::Int32(in.Int());
        // Shifting by 0 to 32 bits reaches values beyond 32 bits: 1 shifted by 32 gives
        // 4294967296.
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

struct Packet {
    bool isEvent = true;
    uint8_t code = 0;
    int16_t returnCode = 0;
    engine::peer::ParameterMap map;
};

inline Packet ReadPacket(const uint8_t* data, size_t size) {
    Input in{data, size};
    Packet p;
    p.isEvent = (in.Byte() & 1) == 0;
    const uint8_t selector = in.Byte();
    // A selector with the high bit set is the code itself. Otherwise it is folded into 149 to 200
    // for events or 101 to 139 for responses: 60 gives 157 or 122.
    p.code = selector & 0x80 ? selector : static_cast<uint8_t>(p.isEvent ? 149 + selector % 52 : 101 + selector % 39);
    p.returnCode = static_cast<int16_t>((in.Byte() << 8) | in.Byte());
    // Each round consumes at least the key byte, so the loop ends with the input.
    while (in.More() && p.map.Size() < 24) {
        const uint8_t k = in.Byte();
        // With the high bit set the key comes from the table: 130 % 25 is 5, which picks key 7.
        // Lower selectors are used as they are, so keys outside the table occur too.
        const uint8_t key = k & 0x80 ? kKeys[k % std::size(kKeys)] : k;
        p.map.Set(key, MakeValue(in, 0));
    }
    return p;
}

}  // namespace packet_input
