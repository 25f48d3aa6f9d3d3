// Fuzzes the frame and value decoder with a round-trip oracle: whatever decodes must
// encode back to exactly the bytes it came from (the format has one encoding per value),
// and decoding that again must give an equal message.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/peer/Codec.h"

namespace {

using namespace engine::peer;

// A custom value for the codec to decode, registered below under code 80 so that inputs can reach
// the custom-type path as well.
struct Cell {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Cell&) const = default;
};

// Built on first use and kept for the whole process, so the pointer placed in CodecOptions stays
// valid from one input to the next.
const CustomTypeRegistry& Registry() {
    static const CustomTypeRegistry registry = [] {
        CustomTypeRegistry r;
        r.Register<Cell>(
            80,
            [](const Cell& c, Bytes& out) {
                // Big-endian, x before y: x = 1 becomes 00 00 00 01. The reader below must mirror
                // this exactly, or the byte comparison in CheckMessage fails.
                for (int32_t v : {c.x, c.y}) {
                    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(uint32_t(v) >> shift));
                }
            },
            [](std::span<const uint8_t> b) -> std::optional<Cell> {
                // Exactly eight bytes or nothing. Taking a longer body would drop its tail, and
                // the re-encoded frame would differ from the input.
                if (b.size() != 8) return std::nullopt;
                auto word = [&](size_t i) {
                    return int32_t((uint32_t(b[i]) << 24) | (uint32_t(b[i + 1]) << 16) | (uint32_t(b[i + 2]) << 8) |
                                   b[i + 3]);
                };
                return Cell{word(0), word(4)};
            });
        return r;
    }();
    return registry;
}

[[noreturn]] void Mismatch(const char* what, const std::string& detail) {
    std::fprintf(stderr, "round trip mismatch: %s: %s\n", what, detail.c_str());
    std::abort();
}

// original must point at the frame's header and originalSize must cover header and body, because
// EncodeFrame's whole output is compared with it.
void CheckMessage(const Message& m, const uint8_t* original, size_t originalSize, const CodecOptions& options) {
    Bytes first;
    std::string error;
    if (!EncodeFrame(m, first, options, &error)) Mismatch("re-encode failed", error + " for " + DescribeMessage(m));
    if (first.size() != originalSize || std::memcmp(first.data(), original, originalSize) != 0) {
        Mismatch("bytes differ from the input", DescribeMessage(m));
    }
    Message again;
    if (!DecodeFrameBody(std::span(first).subspan(kFrameHeaderSize), again, options, &error)) {
        Mismatch("re-decode failed", error);
    }
    if (!(again == m)) Mismatch("messages differ", DescribeMessage(m) + " vs " + DescribeMessage(again));
    Bytes second;
    if (!EncodeFrame(again, second, options, &error) || second != first) Mismatch("second encoding differs", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CodecOptions options{&Registry(), 64 * 1024, kDefaultMaxDepth};

    // The stream, fed in two pieces split where the first byte says.
    FrameDecoder decoder(options);
    // Modulo size + 1 lets the split fall anywhere from 0 to size, both included: 10 bytes
    // starting with 25 give 25 % 11 = 3. An empty input has no first byte to read.
    size_t split = size ? data[0] % (size + 1) : 0;
    decoder.Feed(data, split);
    size_t frameStart = 0;
    bool fedRest = false;
    while (true) {
        Message m;
        FrameDecoder::Result r = decoder.Next(m);
        // The first NeedMore releases the second piece; the next one means the input has run out,
        // and the loop ends.
        if (r == FrameDecoder::Result::NeedMore && !fedRest) {
            decoder.Feed(data + split, size - split);
            fedRest = true;
            continue;
        }
        if (r != FrameDecoder::Result::Message) break;
        // The length is read from the input itself, so frameStart follows the frame borders
        // independently of the decoder.
        uint32_t length = (uint32_t(data[frameStart]) << 24) | (uint32_t(data[frameStart + 1]) << 16) |
                          (uint32_t(data[frameStart + 2]) << 8) | data[frameStart + 3];
        size_t frameSize = kFrameHeaderSize + length;
        CheckMessage(m, data + frameStart, frameSize, options);
        frameStart += frameSize;
    }

    // The same bytes as one standalone value.
    Value v;
    // A value that decoded with bytes left over would re-encode shorter than size and be reported.
    if (DecodeValue(std::span(data, size), v, options, nullptr)) {
        Bytes out;
        std::string error;
        if (!EncodeValue(v, out, options, &error)) Mismatch("value re-encode failed", error);
        if (out.size() != size || std::memcmp(out.data(), data, size) != 0) Mismatch("value bytes differ", v.ToString());
        Value again;
        if (!DecodeValue(out, again, options, &error) || !(again == v)) Mismatch("value differs", v.ToString());
    }
    return 0;
}
