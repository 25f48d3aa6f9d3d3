// Writes one input of the packet-decoding fuzz target per message layout, built so that the
// message fits its layout: every key the layout reads is present with a value of its type. Each
// input is read back through the target's own parser and checked against the layout before it
// is written, so a seed that stops fitting (a layout changed) is reported instead of kept.
//
//   make_packet_seeds DIR
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/system/Log.h"
#include "fuzz/PacketInput.h"
#include "net/PacketDecoder.h"

namespace {

using Kind = PacketDecoder::FieldKind;

// Type selectors of PacketInput's MakeValue.
enum Selector : uint8_t { kNull = 0, kByte = 1, kInt = 2, kLong = 3, kString = 4, kInts = 5, kLongs = 6, kRow = 7, kRows = 8 };

void PutInt(std::vector<uint8_t>& out, int32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
}

// The key selector that names `key`: keys below 128 stand for themselves, the others are found
// in the target's key table.
bool PutKey(std::vector<uint8_t>& out, uint8_t key) {
    if (key < 0x80) {
        out.push_back(key);
        return true;
    }
    for (int k = 0x80; k <= 0xFF; ++k)
        if (packet_input::kKeys[k % std::size(packet_input::kKeys)] == key) {
            out.push_back(static_cast<uint8_t>(k));
            return true;
        }
    return false;
}

void PutValue(std::vector<uint8_t>& out, Kind kind) {
    switch (kind) {
        case Kind::Long: out.insert(out.end(), {kLong, 0, 0, 0, 7, 0}); break;
        case Kind::String: out.insert(out.end(), {kString, 2}); break;
        case Kind::IntArray: out.insert(out.end(), {kInts, 1, 0, 0, 0, 3}); break;
        case Kind::LongArray: out.insert(out.end(), {kLongs, 1}); break;
        case Kind::Row: out.insert(out.end(), {kRow, 1, kInt, 0, 0, 0, 1}); break;
        case Kind::Rows:
        case Kind::FirstRow: out.insert(out.end(), {kRows, 1, kInt, 0, 0, 0, 1}); break;
        case Kind::PropertyKey: out.insert(out.end(), {kByte, 1}); break;
        default: out.push_back(kInt), PutInt(out, 5); break;
    }
}

std::string FileName(const PacketDecoder::Layout& layout, bool event) {
    return std::string(event ? "event_" : "response_") + std::to_string(layout.code) + "_" + layout.name;
}

bool Write(const std::string& dir, const PacketDecoder::Layout& layout, bool event) {
    std::vector<uint8_t> bytes;
    bytes.push_back(event ? 0 : 1);
    // Codes from 128 up are taken as they are; the target maps smaller selectors into the
    // response codes 101 to 139.
    bytes.push_back(layout.code >= 0x80 ? layout.code : static_cast<uint8_t>(layout.code - 101));
    bytes.insert(bytes.end(), {0, 0});
    for (const PacketDecoder::Field& field : layout.fields) {
        if (field.kind == Kind::Constant || field.kind == Kind::PropertyRows) continue;
        if (field.kind == Kind::Cell) {
            for (uint8_t key : {uint8_t{27}, uint8_t{28}}) {
                PutKey(bytes, key);
                PutValue(bytes, Kind::Int);
            }
            continue;
        }
        if (!PutKey(bytes, field.key)) {
            std::fprintf(stderr, "%s: key %d cannot be named\n", layout.name, field.key);
            return false;
        }
        PutValue(bytes, field.kind);
    }

    const packet_input::Packet packet = packet_input::ReadPacket(bytes.data(), bytes.size());
    const PacketDecoder::Layout* read = event ? PacketDecoder::EventLayout(packet.code) : PacketDecoder::ResponseLayout(packet.code);
    if (read != &layout || !PacketDecoder::ReadArguments(layout, packet.map, packet.returnCode, layout.name)) {
        std::fprintf(stderr, "%s: the seed does not fit its layout\n", layout.name);
        return false;
    }
    std::ofstream file(dir + "/" + FileName(layout, event), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_packet_seeds DIR\n");
        return 2;
    }
    engine::log::SetEchoToStderr(false);
    bool ok = true;
    int written = 0;
    for (const PacketDecoder::Layout& layout : PacketDecoder::EventLayouts()) ok = Write(argv[1], layout, true) && ok, ++written;
    for (const PacketDecoder::Layout& layout : PacketDecoder::ResponseLayouts()) ok = Write(argv[1], layout, false) && ok, ++written;
    std::printf("%d layouts, %s\n", written, ok ? "every seed fits" : "some seeds do not fit");
    return ok ? 0 : 1;
}
