// Encoding and decoding of the peer's wire format beside msgpack-c doing the same work
// on the same content: (a) an object event of 30 properties, (b) an array of 50 tank rows; apart,
// and as round trips of both side by side (their ratio is the figure to quote).
#include <benchmark/benchmark.h>
#include <msgpack.h>

#include <chrono>
#include <cstring>
#include <string>

#include "engine/peer/Codec.h"

namespace {

using namespace engine::peer;

// ------------------------------------------------------------ the content

enum class Kind { I32, I64, Str, F32, Bool };

// 30 properties: 12 int32, 6 int64, 6 strings, 4 floats, 2 bools, interleaved.
Kind PropertyKind(int i) {
    // The table holds six I32, three I64, three Str, two F32 and one Bool, and the 30 properties
    // run through it twice, which gives the counts above: property 18 takes entry 3, a Str.
    // ObjectEvent and PackObjectEvent both ask here, so a change of the table alters both messages
    // alike.
    static const Kind pattern[15] = {Kind::I32, Kind::I64, Kind::I32, Kind::Str, Kind::F32,
                                     Kind::I32, Kind::I64, Kind::Str, Kind::I32, Kind::Bool,
                                     Kind::I32, Kind::I64, Kind::Str, Kind::I32, Kind::F32};
    return pattern[i % 15];
}
std::string PropertyText(int i) { return "property-text-" + std::to_string(i); }

// A tank row: guid, template, name, level, health, max health, health %, selected, owner, model name.
std::string TankName(int i) { return "Tank " + std::to_string(i); }
std::string ModelName(int i) { return "model_heavy_" + std::to_string(i % 7); }

// Must build the same content as PackObjectEvent: the code, the keys 1 to 30 and the value
// formulas are written out in both places. A change in only one of them would leave the two codecs
// encoding different messages and make the comparison meaningless.
EventData ObjectEvent() {
    EventData e;
    e.code = 199;
    for (int i = 0; i < 30; ++i) {
        uint8_t key = static_cast<uint8_t>(i + 1);
        switch (PropertyKind(i)) {
            case Kind::I32: e.parameters.Set(key, Value::Int32(i * 1000 + 7)); break;
            // The LL constant makes the product 64-bit. The first I64 property is i = 1, so each
            // of these values lies above the 32-bit range: i = 1 gives 4294967296 + 12345 =
            // 4294979641.
            case Kind::I64: e.parameters.Set(key, Value::Int64(0x100000000LL * i + 12345)); break;
            case Kind::Str: e.parameters.Set(key, Value::String(PropertyText(i))); break;
            case Kind::F32: e.parameters.Set(key, Value::Float(0.25f * i)); break;
            case Kind::Bool: e.parameters.Set(key, Value::Bool(i % 2 == 0)); break;
        }
    }
    return e;
}

EventData TankList() {
    std::vector<Row> rows;
    for (int i = 0; i < 50; ++i) {
        rows.push_back({Value::Int64(7000000000LL + i), Value::Int32(100 + i), Value::String(TankName(i)),
                        Value::Int32(i % 10), Value::Int32(1200 + i), Value::Int32(1500), Value::Float(0.8f),
                        Value::Bool(i == 3), Value::Int64(9000000000LL), Value::String(ModelName(i))});
    }
    EventData e;
    e.code = 176;
    e.parameters.Set(254, Value::MakeRowArray(std::move(rows)));
    return e;
}

// ------------------------------------------------------------ ours

void OursEncode(benchmark::State& state, const EventData& event) {
    // Buffer, options and message are set up before the loop, so that only clearing and encoding
    // are timed. Since out lives across the iterations, it keeps its capacity and later ones need
    // not grow it again.
    Bytes out;
    CodecOptions options;
    Message message = event;
    for (auto _ : state) {
        out.clear();
        EncodeFrame(message, out, options, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
    // The frame of the last iteration, header included; msgpack's counter of the same name has no
    // frame header in it.
    state.counters["bytes"] = static_cast<double>(out.size());
}

void OursDecode(benchmark::State& state, const EventData& event) {
    Bytes frame;
    CodecOptions options;
    EncodeFrame(Message(event), frame, options, nullptr);
    // DecodeFrameBody takes what follows the header, so the view skips kFrameHeaderSize bytes. The
    // span only points into frame, which therefore must stay alive and unchanged during the loop.
    std::span<const uint8_t> body(frame.data() + kFrameHeaderSize, frame.size() - kFrameHeaderSize);
    for (auto _ : state) {
        Message m;
        bool ok = DecodeFrameBody(body, m, options, nullptr);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Ours_Encode_ObjectEvent(benchmark::State& s) { OursEncode(s, ObjectEvent()); }
void BM_Ours_Decode_ObjectEvent(benchmark::State& s) { OursDecode(s, ObjectEvent()); }
void BM_Ours_Encode_TankRows(benchmark::State& s) { OursEncode(s, TankList()); }
void BM_Ours_Decode_TankRows(benchmark::State& s) { OursDecode(s, TankList()); }

// ------------------------------------------------------------ msgpack-c, same content

void PackStr(msgpack_packer* pk, const std::string& s) {
    // A msgpack string goes out in two calls, the length header first and the bytes second; both
    // need the same size, or a reader loses its place in the stream.
    msgpack_pack_str(pk, s.size());
    msgpack_pack_str_body(pk, s.data(), s.size());
}

// [code, {key: value, ...}]
void PackObjectEvent(msgpack_packer* pk, const std::vector<std::string>& texts) {
    // The packer does not check counts: the array header must be followed by exactly two elements
    // and the map header by exactly 30 pairs of key and value. More properties in the loop need a
    // larger number here as well.
    msgpack_pack_array(pk, 2);
    msgpack_pack_uint8(pk, 199);
    msgpack_pack_map(pk, 30);
    for (int i = 0; i < 30; ++i) {
        msgpack_pack_uint8(pk, static_cast<uint8_t>(i + 1));
        switch (PropertyKind(i)) {
            case Kind::I32: msgpack_pack_int32(pk, i * 1000 + 7); break;
            case Kind::I64: msgpack_pack_int64(pk, 0x100000000LL * i + 12345); break;
            case Kind::Str: PackStr(pk, texts[i]); break;
            case Kind::F32: msgpack_pack_float(pk, 0.25f * i); break;
            case Kind::Bool:
                if (i % 2 == 0) {
                    msgpack_pack_true(pk);
                } else {
                    msgpack_pack_false(pk);
                }
                break;
        }
    }
}

// [code, {254: [[10 values] x 50]}]
void PackTankList(msgpack_packer* pk, const std::vector<std::string>& names, const std::vector<std::string>& models) {
    msgpack_pack_array(pk, 2);
    msgpack_pack_uint8(pk, 176);
    msgpack_pack_map(pk, 1);
    msgpack_pack_uint8(pk, 254);
    // The map's only value is the array of 50 rows, and each row announces its own ten values; a
    // further column needs the 10 below raised and the same column in TankList.
    msgpack_pack_array(pk, 50);
    for (int i = 0; i < 50; ++i) {
        msgpack_pack_array(pk, 10);
        msgpack_pack_int64(pk, 7000000000LL + i);
        msgpack_pack_int32(pk, 100 + i);
        PackStr(pk, names[i]);
        msgpack_pack_int32(pk, i % 10);
        msgpack_pack_int32(pk, 1200 + i);
        msgpack_pack_int32(pk, 1500);
        msgpack_pack_float(pk, 0.8f);
        if (i == 3) {
            msgpack_pack_true(pk);
        } else {
            msgpack_pack_false(pk);
        }
        msgpack_pack_int64(pk, 9000000000LL);
        PackStr(pk, models[i]);
    }
}

// Holds the strings ready made, so that the timed Pack does not build any std::string; the event
// given to our encoder has its strings built beforehand too.
struct MsgpackContent {
    std::vector<std::string> texts, names, models;
    MsgpackContent() {
        for (int i = 0; i < 30; ++i) texts.push_back(PropertyText(i));
        for (int i = 0; i < 50; ++i) {
            names.push_back(TankName(i));
            models.push_back(ModelName(i));
        }
    }
    void Pack(msgpack_packer* pk, bool tanks) const {
        if (tanks) {
            PackTankList(pk, names, models);
        } else {
            PackObjectEvent(pk, texts);
        }
    }
};

void MsgpackEncode(benchmark::State& state, bool tanks) {
    MsgpackContent content;
    msgpack_sbuffer buffer;
    msgpack_sbuffer_init(&buffer);
    msgpack_packer pk;
    msgpack_packer_init(&pk, &buffer, msgpack_sbuffer_write);
    for (auto _ : state) {
        buffer.size = 0;  // keep the allocation, as our encoder keeps its vector
        content.Pack(&pk, tanks);
        benchmark::DoNotOptimize(buffer.data);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(buffer.size);
    msgpack_sbuffer_destroy(&buffer);
}

void MsgpackDecode(benchmark::State& state, bool tanks) {
    MsgpackContent content;
    msgpack_sbuffer buffer;
    msgpack_sbuffer_init(&buffer);
    msgpack_packer pk;
    msgpack_packer_init(&pk, &buffer, msgpack_sbuffer_write);
    content.Pack(&pk, tanks);
    // The arrays and maps of the unpacked object are allocated in the zone, while its strings
    // point into buffer, so the object is usable only while both keep their contents.
    msgpack_zone zone;
    msgpack_zone_init(&zone, 8192);
    for (auto _ : state) {
        msgpack_object object;
        // msgpack_unpack starts at offset and moves it past what it has read. Without the reset to
        // zero the second iteration would find no data left.
        size_t offset = 0;
        msgpack_unpack_return r = msgpack_unpack(buffer.data, buffer.size, &offset, &zone, &object);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(object);
        // Releases what the unpacking took, so that the zone does not grow with the iterations. It
        // ends the life of the object's contents and so comes after their last use.
        msgpack_zone_clear(&zone);
    }
    state.SetItemsProcessed(state.iterations());
    msgpack_zone_destroy(&zone);
    msgpack_sbuffer_destroy(&buffer);
}

// Encode and decode of both codecs in turn, a hundred round trips of each per iteration, so that
// the ratio holds while the machine's speed drifts: the counter is msgpack-c's time over ours
// (above 1, ours is faster).
void RoundTripsSideBySide(benchmark::State& state, const EventData& event, bool tanks) {
    // The caller must pair event and tanks: the event feeds our codec, while tanks only picks what
    // Pack writes for msgpack, so TankList() goes with true and ObjectEvent() with false.
    Bytes out;
    CodecOptions options;
    const Message message = event;
    MsgpackContent content;
    msgpack_sbuffer buffer;
    msgpack_sbuffer_init(&buffer);
    msgpack_packer pk;
    msgpack_packer_init(&pk, &buffer, msgpack_sbuffer_write);
    msgpack_zone zone;
    msgpack_zone_init(&zone, 8192);
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int k = 0; k < 100; ++k) {
            out.clear();
            EncodeFrame(message, out, options, nullptr);
            // The message is built and destroyed inside the timed part, just as the zone is
            // cleared inside msgpack's, so both sides pay for releasing what they decoded.
            Message m;
            const bool ok = DecodeFrameBody(std::span<const uint8_t>(out).subspan(kFrameHeaderSize), m, options, nullptr);
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(m);
        }
        // One clock reading ends our part and starts msgpack's, so no time falls between them.
        const auto t1 = Clock::now();
        for (int k = 0; k < 100; ++k) {
            buffer.size = 0;
            content.Pack(&pk, tanks);
            msgpack_object object;
            size_t offset = 0;
            msgpack_unpack_return r = msgpack_unpack(buffer.data, buffer.size, &offset, &zone, &object);
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(object);
            msgpack_zone_clear(&zone);
        }
        theirs += Clock::now() - t1;
        ours += t1 - t0;
    }
    // The time reported per iteration covers 200 round trips, a hundred of each codec, so it says
    // nothing about either alone. This quotient of the summed times does: 3 s for msgpack over 2 s
    // for ours gives 1.5.
    state.counters["msgpack/ours"] =
        std::chrono::duration<double>(theirs).count() / std::chrono::duration<double>(ours).count();
    msgpack_zone_destroy(&zone);
    msgpack_sbuffer_destroy(&buffer);
}

void BM_RoundTrip_ObjectEvent_SideBySide(benchmark::State& s) { RoundTripsSideBySide(s, ObjectEvent(), false); }
void BM_RoundTrip_TankRows_SideBySide(benchmark::State& s) { RoundTripsSideBySide(s, TankList(), true); }

void BM_Msgpack_Encode_ObjectEvent(benchmark::State& s) { MsgpackEncode(s, false); }
void BM_Msgpack_Decode_ObjectEvent(benchmark::State& s) { MsgpackDecode(s, false); }
void BM_Msgpack_Encode_TankRows(benchmark::State& s) { MsgpackEncode(s, true); }
void BM_Msgpack_Decode_TankRows(benchmark::State& s) { MsgpackDecode(s, true); }

}  // namespace

// Registered in pairs on the same content, ours before msgpack, so that the rows to compare stand
// next to each other in the report.
BENCHMARK(BM_Ours_Encode_ObjectEvent);
BENCHMARK(BM_Msgpack_Encode_ObjectEvent);
BENCHMARK(BM_Ours_Decode_ObjectEvent);
BENCHMARK(BM_Msgpack_Decode_ObjectEvent);
BENCHMARK(BM_Ours_Encode_TankRows);
BENCHMARK(BM_Msgpack_Encode_TankRows);
BENCHMARK(BM_Ours_Decode_TankRows);
BENCHMARK(BM_Msgpack_Decode_TankRows);
BENCHMARK(BM_RoundTrip_ObjectEvent_SideBySide);
BENCHMARK(BM_RoundTrip_TankRows_SideBySide);
