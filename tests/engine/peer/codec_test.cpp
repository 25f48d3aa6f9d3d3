/*
 * Pins down the binary peer protocol: how typed values, parameter maps and whole message frames
 * turn into bytes and back. Round trips show that nothing is lost, while literal byte strings fix
 * the layout itself, which a round trip alone cannot do because matching mistakes in encoder and
 * decoder would cancel out. Small helpers encode, decode and frame with a success check, and
 * others build broken frames by hand. The Cell type stands for an application type that plugs into
 * the codec through a registry. A frame is a four-byte big-endian body length followed by the
 * body, and FrameDecoder takes such frames from a stream fed in arbitrary chunks.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "engine/peer/Codec.h"

namespace {

using namespace engine::peer;

// A map cell as the client registers it: X then Y, each a big-endian int32.
struct Cell {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Cell&) const = default;
};
// Appears as 0x50 in the byte strings further down.
constexpr uint8_t kCellCode = 80;

// Appends to the buffer without clearing it, since the tag, code and length already stand before
// the payload. Going through uint32_t keeps the shifts free of sign extension; 256 comes out as 0,
// 0, 1, 0.
void WriteCell(const Cell& c, Bytes& out) {
    for (int32_t v : {c.x, c.y}) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(u >> shift));
    }
}
// Anything but exactly eight bytes is refused by returning nullopt, which the decoder turns into
// its "rejected" error. The check also keeps the indexing in word() within the span.
std::optional<Cell> ReadCell(std::span<const uint8_t> b) {
    if (b.size() != 8) return std::nullopt;
    auto word = [&](size_t at) {
        // Each byte is widened to uint32_t before shifting, because a byte of 0x80 or more
        // promoted to int would be shifted into the sign bit.
        return static_cast<int32_t>((uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) |
                                    (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]));
    };
    return Cell{word(0), word(4)};
}

// Returned by value, while CodecOptions holds only a pointer. Callers therefore keep the registry
// in a local variable that lives as long as the options do.
CustomTypeRegistry CellRegistry() {
    CustomTypeRegistry registry;
    EXPECT_TRUE(registry.Register<Cell>(kCellCode, WriteCell, ReadCell));
    return registry;
}

// EXPECT does not stop the test, so after a failure the caller goes on with whatever the buffer
// holds. With default options no custom types are registered.
Bytes Encode(const Value& v, const CodecOptions& options = {}) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(EncodeValue(v, out, options, &error)) << error;
    return out;
}

// On failure the error text is reported and the caller gets v as the decoder left it, so a
// follow-up failure in the caller can stem from here.
Value Decode(const Bytes& b, const CodecOptions& options = {}) {
    Value v;
    std::string error;
    EXPECT_TRUE(DecodeValue(b, v, options, &error)) << error;
    return v;
}

// The result includes the length header. Code that passes it to DecodeFrameBody has to skip
// kFrameHeaderSize bytes first, while FrameDecoder takes it whole.
Bytes Frame(const Message& m, const CodecOptions& options = {}) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(EncodeFrame(m, out, options, &error)) << error;
    return out;
}

TEST(PeerCodec, EveryValueTypeRoundTripsWithItsType) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Value value;
        ValueType type;
    };
    // Extremes and empty containers sit beside ordinary values. The five-byte string holds a NUL
    // and 0xFF, which is not valid UTF-8, so strings must travel as counted raw bytes.
    const Case cases[] = {
        {Value::Null(), ValueType::Null},
        {Value::Byte(0), ValueType::Byte},
        {Value::Byte(255), ValueType::Byte},
        {Value::Bool(true), ValueType::Bool},
        {Value::Bool(false), ValueType::Bool},
        {Value::Int16(-32768), ValueType::Int16},
        {Value::Int16(12345), ValueType::Int16},
        {Value::Int32(INT32_MIN), ValueType::Int32},
        {Value::Int32(-1), ValueType::Int32},
        {Value::Int64(INT64_MIN), ValueType::Int64},
        {Value::Int64(0x0123456789ABCDEFLL), ValueType::Int64},
        {Value::Float(-1.5f), ValueType::Float},
        {Value::Float(nan), ValueType::Float},
        {Value::Float(-0.0f), ValueType::Float},
        {Value::Double(3.141592653589793), ValueType::Double},
        {Value::Double(std::numeric_limits<double>::infinity()), ValueType::Double},
        {Value::String(""), ValueType::String},
        {Value::String(std::string("z\0\xff\xc3\xa9", 5)), ValueType::String},
        {Value::ByteArray({}), ValueType::ByteArray},
        {Value::ByteArray({0, 1, 254, 255}), ValueType::ByteArray},
        {Value::Int32Array({INT32_MIN, 0, INT32_MAX}), ValueType::Int32Array},
        {Value::Int64Array({INT64_MAX, -2}), ValueType::Int64Array},
        {Value::MakeRow({}), ValueType::Row},
        {Value::MakeRow({Value::Int32(1), Value::String("tank"), Value::Null(), Value::Bool(true),
                         Value::MakeRow({Value::Int64(9)})}),
         ValueType::Row},
        {Value::MakeRowArray({}), ValueType::RowArray},
        {Value::MakeRowArray({{Value::Int32(1), Value::Float(2)}, {}, {Value::Int32Array({4})}}),
         ValueType::RowArray},
        {Value::CustomRaw(99, {1, 2, 3}), ValueType::Custom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.ToString());
        Bytes bytes = Encode(c.value);
        Value back = Decode(bytes);
        EXPECT_EQ(back.Type(), c.type);
        // For the NaN case this requires Value equality to accept a NaN as equal to itself, which
        // a plain float comparison would not.
        EXPECT_EQ(back, c.value);
        // Encoding again compares the bits, so a lost sign on -0.0f shows here even if equality
        // treats both zeros alike.
        EXPECT_EQ(Encode(back), bytes);
    }
}

TEST(PeerCodec, TypesAreKeptApartAndAccessorsAreChecked) {
    // Same numeric value, different types: never equal, never readable as another type.
    Value i32 = Decode(Encode(Value::Int32(1)));
    Value i64 = Decode(Encode(Value::Int64(1)));
    Value byte = Decode(Encode(Value::Byte(1)));
    Value flag = Decode(Encode(Value::Bool(true)));
    EXPECT_NE(i32, i64);
    EXPECT_NE(byte, flag);
    // An accessor returns a pointer, null when the type differs, so it is asserted before the
    // value is read through it.
    ASSERT_NE(i32.AsInt32(), nullptr);
    EXPECT_EQ(*i32.AsInt32(), 1);
    EXPECT_EQ(i32.AsInt64(), nullptr);
    EXPECT_EQ(i64.AsInt32(), nullptr);
    EXPECT_EQ(byte.AsBool(), nullptr);
    EXPECT_EQ(flag.AsByte(), nullptr);
    EXPECT_EQ(i32.AsRow(), nullptr);
    EXPECT_EQ(i32.AsCustom<Cell>(kCellCode), nullptr);
}

TEST(PeerCodec, ParameterMapsKeepArrivalOrderAndReplaceInPlace) {
    ParameterMap map;
    // Keys are set out of numeric order on purpose, so a map that sorted them would give 1, 13, 32
    // instead of 13, 1, 32.
    map.Set(13, Value::Int32(100));
    map.Set(1, Value::Int64(7));
    map.Set(32, Value::Int32(5));
    map.Set(1, Value::Int64(8));  // keeps its second place
    EventData event{197, map};
    Bytes bytes = Frame(event);
    Message back;
    std::string error;
    // DecodeFrameBody expects the body alone, so the length header is cut off here.
    ASSERT_TRUE(DecodeFrameBody(std::span(bytes).subspan(kFrameHeaderSize), back, {}, &error)) << error;
    const EventData& decoded = std::get<EventData>(back);
    std::vector<uint8_t> keys;
    for (const auto& [key, value] : decoded.parameters) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<uint8_t>{13, 1, 32}));
    ASSERT_NE(decoded[1], nullptr);
    // The second Set for key 1 replaced 7 with 8 without adding an entry, which the three keys
    // above confirm.
    EXPECT_EQ(*decoded[1]->AsInt64(), 8);
    // Looking up a key that is not in the map gives null and adds nothing.
    EXPECT_EQ(decoded[2], nullptr);
    EXPECT_EQ(decoded, event);
}

TEST(PeerCodec, CellCustomTypeHasItsExactBytes) {
    CustomTypeRegistry registry = CellRegistry();
    CodecOptions options{&registry};
    struct Case {
        Cell cell;
        Bytes payload;
    };
    // Negative and extreme coordinates show two's complement and byte order: -1 is four 0xFF
    // bytes, and INT_MIN is 0x80 followed by three zeros.
    const Case cases[] = {
        {{3, 7}, {0, 0, 0, 3, 0, 0, 0, 7}},
        {{-1, 256}, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0}},
        {{INT_MIN, INT_MIN}, {0x80, 0, 0, 0, 0x80, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cell.x << "," << c.cell.y);
        Bytes bytes = Encode(Value::Custom(kCellCode, c.cell), options);
        // Value tag 0x0E, the type code, then the payload length as a big-endian 32-bit count,
        // here 8.
        Bytes expected = {0x0E, kCellCode, 0, 0, 0, 8};
        expected.insert(expected.end(), c.payload.begin(), c.payload.end());
        EXPECT_EQ(bytes, expected);
        Value back = Decode(bytes, options);
        const Cell* cell = back.AsCustom<Cell>(kCellCode);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(*cell, c.cell);
        EXPECT_EQ(back, Value::Custom(kCellCode, c.cell));
        // Guards against an equality that compares only the code. The + 1 means a case with y at
        // INT_MAX would overflow, so keep such a cell out of the table.
        EXPECT_NE(back, Value::Custom(kCellCode, Cell{c.cell.x, c.cell.y + 1}));
    }
}

TEST(PeerCodec, CustomValuesWithoutMatchingRegistration) {
    CustomTypeRegistry registry = CellRegistry();
    CodecOptions withCell{&registry};
    std::string error;
    Bytes out;
    // Sending an object whose code nobody registered, or of the wrong C++ type, fails.
    EXPECT_FALSE(EncodeValue(Value::Custom(81, Cell{1, 2}), out, withCell, &error));
    EXPECT_NE(error.find("81"), std::string::npos);
    // The code is registered here, but for Cell, and the value holds an int.
    EXPECT_FALSE(EncodeValue(Value::Custom(kCellCode, 5), out, withCell, &error));
    // Both refused calls shared this buffer, so it also shows that a failed encode leaves no
    // half-written value behind.
    EXPECT_TRUE(out.empty());
    // Receiving an unregistered code keeps the bytes, which go out again unchanged.
    Bytes wire = Encode(Value::Custom(kCellCode, Cell{3, 7}), withCell);
    // Decoded without a registry, so the codec cannot build a Cell and keeps code and payload as
    // they came. That lets a peer pass on types it does not know.
    Value raw = Decode(wire);
    ASSERT_NE(raw.AsCustomData(), nullptr);
    EXPECT_EQ(raw.AsCustom<Cell>(kCellCode), nullptr);
    EXPECT_EQ(raw.AsCustomData()->bytes, (Bytes{0, 0, 0, 3, 0, 0, 0, 7}));
    EXPECT_EQ(Encode(raw), wire);
    // A registered code whose deserialiser rejects the bytes is a decode error.
    Bytes shortCell = {0x0E, kCellCode, 0, 0, 0, 3, 1, 2, 3};
    Value v;
    EXPECT_FALSE(DecodeValue(shortCell, v, withCell, &error));
    EXPECT_NE(error.find("rejected"), std::string::npos);
}

TEST(PeerCodec, EveryMessageKindRoundTrips) {
    ParameterMap params{{1, Value::Int64(42)}, {2, Value::String("Ann")}};
    // A request without parameters and one with an empty map are separate entries because the two
    // must stay distinct after decoding.
    const Message messages[] = {
        Handshake{1, "Game"},
        Welcome{1234567890123},
        Refuse{DisconnectReason::ServerUserLimit, "full"},
        OperationRequest{111, params},
        OperationRequest{112, std::nullopt},
        OperationRequest{113, ParameterMap{}},
        OperationResponse{111, -3, "bad password", params},
        EventData{200, params},
        Ping{7},
        Pong{7, -5},
        TimeRequest{9},
        TimeAnswer{9, 99},
        DisconnectNotice{DisconnectReason::ServerLogic, "kicked"},
    };
    for (const Message& m : messages) {
        SCOPED_TRACE(DescribeMessage(m));
        Bytes bytes = Frame(m);
        FrameDecoder decoder;
        // Feed one byte at a time: the decoder must wait for the rest, never fail early.
        Message back;
        // Starts as NeedMore so the check at the top of the loop also holds before the first byte
        // is fed.
        FrameDecoder::Result result = FrameDecoder::Result::NeedMore;
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Looks at the result of the previous step before feeding more. A message that came
            // out before its last byte would therefore fail here.
            EXPECT_EQ(result, FrameDecoder::Result::NeedMore);
            decoder.Feed(&bytes[i], 1);
            result = decoder.Next(back);
        }
        ASSERT_EQ(result, FrameDecoder::Result::Message) << decoder.Error();
        EXPECT_EQ(back, m);
        // A leftover byte would be taken as the start of the next frame's header and put the
        // stream out of step.
        EXPECT_EQ(decoder.Buffered(), 0u);
    }
}

TEST(PeerCodec, OperationFrameHasTheDocumentedBytes) {
    Bytes bytes = Frame(OperationRequest{111, ParameterMap{{1, Value::String("Ann")}, {2, Value::Int32(5)}}});
    // The length 0x14 is 20 body bytes: five for kind, code 0x6F, parameter flag and the two-byte
    // entry count, nine for key 1 with the string "Ann", and six for key 2 with the int32.
    const Bytes expected = {0x00, 0x00, 0x00, 0x14, 0x04, 0x6F, 0x01, 0x00, 0x02, 0x01, 0x08, 0x00,
                            0x00, 0x00, 0x03, 0x41, 0x6E, 0x6E, 0x02, 0x04, 0x00, 0x00, 0x00, 0x05};
    EXPECT_EQ(bytes, expected);
}

// Spaces are skipped wherever they stand between bytes, and the rest is read two characters at a
// time, so each byte has to be written with both digits, as in "0A".
Bytes Hex(const char* text) {
    Bytes out;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

// Every tag and every frame kind against the bytes the wire format prescribes. Multi-byte fields
// hold distinct bytes, so a swapped byte order shows as well as a swapped tag or kind, in the
// encoder (the bytes differ) or in the decoder (the value or its type differs).
TEST(PeerCodec, ValuesAndFramesHaveTheirExactBytes) {
    const CustomTypeRegistry registry = CellRegistry();
    CodecOptions options;
    options.registry = &registry;
    struct ValueCase {
        Value value;
        const char* bytes;
    };
    // Counts are four bytes wide and count elements, not bytes: two int32 values give 00 00 00 02.
    // Rows inside a row array carry a count but no 0C tag, so the empty second row is just four
    // zero bytes. Custom code 9 is not registered and stays raw even though a registry is present.
    const ValueCase values[] = {
        {Value::Null(), "00"},
        {Value::Byte(0xAB), "01 AB"},
        {Value::Bool(false), "02 00"},
        {Value::Bool(true), "02 01"},
        {Value::Int16(0x0102), "03 01 02"},
        {Value::Int16(-2), "03 FF FE"},
        {Value::Int32(0x01020304), "04 01 02 03 04"},
        {Value::Int64(0x0102030405060708), "05 01 02 03 04 05 06 07 08"},
        {Value::Float(1.5f), "06 3F C0 00 00"},
        {Value::Double(-2.5), "07 C0 04 00 00 00 00 00 00"},
        {Value::String("Ann"), "08 00 00 00 03 41 6E 6E"},
        {Value::ByteArray({0x01, 0x02, 0xFF}), "09 00 00 00 03 01 02 FF"},
        {Value::Int32Array({1, -1}), "0A 00 00 00 02 00 00 00 01 FF FF FF FF"},
        {Value::Int64Array({0x0102030405060708}), "0B 00 00 00 01 01 02 03 04 05 06 07 08"},
        {Value::MakeRow({Value::Int32(7), Value::Null()}), "0C 00 00 00 02 04 00 00 00 07 00"},
        {Value::MakeRowArray({{Value::Byte(5)}, {}}), "0D 00 00 00 02 00 00 00 01 01 05 00 00 00 00"},
        {Value::Custom(kCellCode, Cell{3, 7}), "0E 50 00 00 00 08 00 00 00 03 00 00 00 07"},
        {Value::CustomRaw(9, {0xAA, 0xBB}), "0E 09 00 00 00 02 AA BB"},
    };
    for (const ValueCase& c : values) {
        SCOPED_TRACE(c.value.ToString());
        EXPECT_EQ(Encode(c.value, options), Hex(c.bytes));
        // Decodes the literal bytes and not the encoder's output, so each direction is checked by
        // itself.
        const Value back = Decode(Hex(c.bytes), options);
        EXPECT_EQ(back.Type(), c.value.Type());
        EXPECT_EQ(back, c.value);
    }

    struct FrameCase {
        Message message;
        const char* bytes;
    };
    // The header counts the body without itself. Strings that belong to a message have a two-byte
    // length, unlike the four bytes of a string value. A request without parameters ends at its
    // flag 00, three bytes in all, while an empty map writes flag 01 and a zero count, five bytes.
    // Responses and events carry the map with no flag.
    const FrameCase frames[] = {
        {Handshake{1, "Game"}, "00 00 00 08 01 01 00 04 47 61 6D 65"},
        {Welcome{0x0102030405060708}, "00 00 00 09 02 01 02 03 04 05 06 07 08"},
        {Refuse{DisconnectReason::ServerUserLimit, "full"}, "00 00 00 08 03 02 00 04 66 75 6C 6C"},
        {OperationRequest{111, ParameterMap{{1, Value::String("Ann")}, {2, Value::Int32(5)}}},
         "00 00 00 14 04 6F 01 00 02 01 08 00 00 00 03 41 6E 6E 02 04 00 00 00 05"},
        {OperationRequest{112, std::nullopt}, "00 00 00 03 04 70 00"},
        {OperationRequest{113, ParameterMap{}}, "00 00 00 05 04 71 01 00 00"},
        {OperationResponse{111, -3, "bad", ParameterMap{{1, Value::Byte(1)}}},
         "00 00 00 0E 05 6F FF FD 00 03 62 61 64 00 01 01 01 01"},
        {EventData{200, ParameterMap{{254, Value::Int32(0x01020304)}}}, "00 00 00 0A 06 C8 00 01 FE 04 01 02 03 04"},
        {Ping{0x01020304}, "00 00 00 05 07 01 02 03 04"},
        {Pong{0x01020304, 0x0102030405060708}, "00 00 00 0D 08 01 02 03 04 01 02 03 04 05 06 07 08"},
        {TimeRequest{0x0A0B0C0D}, "00 00 00 05 09 0A 0B 0C 0D"},
        {TimeAnswer{0x01020304, 0x0102030405060708}, "00 00 00 0D 0A 01 02 03 04 01 02 03 04 05 06 07 08"},
        {DisconnectNotice{DisconnectReason::ServerLogic, "bye"}, "00 00 00 07 0B 03 00 03 62 79 65"},
    };
    for (const FrameCase& c : frames) {
        SCOPED_TRACE(DescribeMessage(c.message));
        const Bytes expected = Hex(c.bytes);
        EXPECT_EQ(Frame(c.message, options), expected);
        Message back;
        std::string error;
        // An ASSERT ends the whole test at the first frame that does not decode, since back would
        // hold nothing worth comparing.
        ASSERT_TRUE(DecodeFrameBody(std::span<const uint8_t>(expected).subspan(kFrameHeaderSize), back, options,
                                    &error))
            << error;
        EXPECT_EQ(back, c.message);
    }
}

// Decoded arrays of rows keep their rows in one buffer of their own; copies and moves of the
// value, and of single rows, stay whole after the original is gone.
TEST(PeerCodec, DecodedRowsOutliveTheirFrameAndCopyFreely) {
    std::vector<Row> rows;
    // Text past the small-string buffer lives in its own allocation, so a shallow copy or an early
    // release would damage it where a short string might survive.
    for (int i = 0; i < 40; ++i)
        rows.push_back({Value::Int32(i), Value::String("a string too long for the small-string buffer " +
                                                      std::to_string(i))});
    const Value original = Value::MakeRowArray(rows);
    Row firstRow;
    Value copied;
    Value moved;
    {
        // Both decoded values live only in this block. What was copied or moved out of them is
        // checked after they are destroyed.
        Value decoded = Decode(Encode(original));
        ASSERT_EQ(decoded, original);
        // Takes one row out of the array by copy, so it must not go on depending on the buffer
        // that holds its neighbours.
        firstRow = decoded.AsRowArray()->front();
        copied = decoded;
        Value temporary = Decode(Encode(original));
        // The moved-from value is destroyed at the end of the block and must not take the rows
        // with it.
        moved = std::move(temporary);
        decoded = Value::Int32(1);  // the arena goes with the old payload
    }
    // The comparisons wait until the sources are gone; made inside the block they could pass on
    // memory that is still held by the decoded values.
    EXPECT_EQ(copied, original);
    EXPECT_EQ(moved, original);
    EXPECT_EQ(firstRow, rows.front());
}

// Rows of one array are read faster where a column keeps its type from the row before; these
// arrays change what a column holds from row to row, so every value must still come back with
// its own type.
TEST(PeerCodec, RowsOfAnArrayKeepTheirTypesWhereColumnsChangeFromRowToRow) {
    const Row everyScalar = {Value::Null(),     Value::Byte(7),        Value::Bool(true),
                             Value::Int16(-3),  Value::Int32(70000),   Value::Int64(-5000000000LL),
                             Value::Float(0.5f), Value::Double(-2.25), Value::String("Tank 1")};
    // Forty columns, with every third a string whose length is its index, so column 0 is empty and
    // column 39 has 39 letters. The turned row swaps the types, so each column changes between
    // string and int32 from one row to the next.
    Row wide;
    for (int i = 0; i < 40; ++i)
        wide.push_back(i % 3 == 0 ? Value::String(std::string(static_cast<size_t>(i), 'w')) : Value::Int32(i));
    Row wideTurned;
    for (int i = 0; i < 40; ++i)
        wideTurned.push_back(i % 3 == 0 ? Value::Int32(i) : Value::String(std::to_string(i)));
    struct Case {
        const char* name;
        std::vector<Row> rows;
    };
    // In the second case the middle row is the first one shifted by a column: the null column
    // turns into a byte, the byte into a bool, and so on until the string column holds null. Byte
    // 200 after a bool checks that the value is not held to the 0 or 1 of the row before. An empty
    // row between full ones checks that remembered types do not reach past a row's end.
    const Case cases[] = {
        {"the same types in every row", {everyScalar, everyScalar, everyScalar}},
        {"each scalar column turns into another type",
         {everyScalar,
          {Value::Byte(1), Value::Bool(false), Value::Int16(2), Value::Int32(3), Value::Int64(4), Value::Float(5),
           Value::Double(6), Value::String("seven"), Value::Null()},
          everyScalar}},
        {"a string column turns into a scalar and back",
         {{Value::String("a"), Value::Int32(1)}, {Value::Int64(2), Value::Int32(3)}, {Value::String(""), Value::Int32(4)}}},
        {"a bool column holds other small values",
         {{Value::Bool(true)}, {Value::Byte(200)}, {Value::Bool(false)}, {Value::Null()}}},
        {"rows of different lengths", {everyScalar, {}, {Value::Int32(1)}, everyScalar, {Value::Int32(2)}}},
        {"rows wider than the remembered columns", {wide, wideTurned, wide}},
        {"composites in a column",
         {{Value::Int32(1), Value::MakeRow({Value::Bool(true), Value::Int32(2)})},
          {Value::Int32Array({3, 4}), Value::MakeRow({Value::Bool(false)})},
          {Value::Int32(5), Value::String("row gone")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value original = Value::MakeRowArray(c.rows);
        const Bytes bytes = Encode(original);
        const Value back = Decode(bytes);
        ASSERT_TRUE(back.IsRowArray());
        // Row counts are asserted before the loop indexes both sides, and the row lengths likewise
        // before their columns are read.
        ASSERT_EQ(back.AsRowArray()->size(), c.rows.size());
        for (size_t r = 0; r < c.rows.size(); ++r) {
            const Row& row = (*back.AsRowArray())[r];
            ASSERT_EQ(row.size(), c.rows[r].size()) << "row " << r;
            for (size_t i = 0; i < row.size(); ++i) {
                // Checked apart from the value so that a failure says whether the type or the
                // content went wrong.
                EXPECT_EQ(row[i].Type(), c.rows[r][i].Type()) << "row " << r << ", column " << i;
                EXPECT_EQ(row[i], c.rows[r][i]) << "row " << r << ", column " << i;
            }
        }
        EXPECT_EQ(Encode(back), bytes);
    }
}

TEST(PeerCodec, SeveralFramesInOneChunkComeOutInOrder) {
    Bytes stream;
    // Each frame is 11 bytes, four of header and seven of body. The code doubles as the position
    // in the stream, so a lost or swapped frame shows up as a wrong code.
    for (uint8_t code = 0; code < 20; ++code) {
        Bytes f = Frame(EventData{code, ParameterMap{{0, Value::Byte(code)}}});
        stream.insert(stream.end(), f.begin(), f.end());
    }
    FrameDecoder decoder;
    // Holding back three bytes leaves 19 whole frames and eight bytes of the twentieth, so the
    // header of the last one is there but its body is not.
    decoder.Feed(stream.data(), stream.size() - 3);
    Message m;
    uint8_t expected = 0;
    while (decoder.Next(m) == FrameDecoder::Result::Message) EXPECT_EQ(std::get<EventData>(m).code, expected++);
    EXPECT_EQ(expected, 19);
    // The decoder must have kept the partial frame, as only the missing tail is fed now.
    decoder.Feed(stream.data() + stream.size() - 3, 3);
    ASSERT_EQ(decoder.Next(m), FrameDecoder::Result::Message);
    EXPECT_EQ(std::get<EventData>(m).code, 19);
}

// Writes the true length of the given body, so a frame built here can fail only for what is inside
// it.
Bytes WithHeader(Bytes body) {
    uint32_t n = static_cast<uint32_t>(body.size());
    Bytes out = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Writes the headers of nested one-element rows, then a null as the innermost value. DeepRow(2) is
// 0C 00 00 00 01 twice and a final 00, 11 bytes. Building it by hand gets past the encoder, which
// refuses deep nesting itself.
Bytes DeepRow(int depth) {
    Bytes v;
    for (int i = 0; i < depth; ++i) v.insert(v.end(), {0x0C, 0, 0, 0, 1});
    v.push_back(0x00);
    return v;
}

// An event frame (code 1) whose map holds one entry (key 5) with the given value bytes.
Bytes EventWith(Bytes value) {
    Bytes body = {0x06, 1, 0, 1, 5};
    body.insert(body.end(), value.begin(), value.end());
    return WithHeader(body);
}

TEST(PeerCodec, MalformedFramesAreErrorsWithAReason) {
    struct Case {
        const char* name;
        Bytes stream;
        const char* reason;  // a fragment of the error text
    };
    // The first case is a bare header claiming 1048577 bytes, so the refusal must come before any
    // body arrives. Huge counts such as FF FF FF FF have to be checked against the bytes that are
    // left, not allocated. The map count 01 01 is 257, more than one-byte keys can tell apart. The
    // later-row cases first give a column a good value, so the faster path for repeated types is
    // held to the same checks.
    const Case cases[] = {
        {"over the limit", {0x00, 0x10, 0x00, 0x01}, "over the limit"},
        {"empty frame", {0, 0, 0, 0}, "empty"},
        {"unknown frame kind", WithHeader({0x7F}), "unknown frame kind"},
        {"unknown value tag", EventWith({0x42}), "unknown value tag"},
        {"truncated int32", EventWith({0x04, 0, 0}), "truncated"},
        {"truncated map", WithHeader({0x06, 1, 0, 2, 5, 0x00, 6, 0x04, 0}), "truncated"},
        {"wrong length (longer body)", WithHeader({0x07, 0, 0, 0, 1, 0xAA}), "trailing"},
        {"trailing bytes after a value", EventWith({0x00, 0x00}), "trailing"},
        {"string count past the end", EventWith({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), "bad count"},
        {"int64 array count past the end", EventWith({0x0B, 0, 0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8}), "bad count"},
        {"row array count past the end", EventWith({0x0D, 0x10, 0, 0, 0, 0, 0, 0, 0}), "bad count"},
        {"row count past the end", EventWith({0x0C, 0, 0, 1, 0, 0}), "bad count"},
        {"map count past the end", WithHeader({0x06, 1, 0, 200, 1, 0}), "bad count"},
        {"map over 256 entries", WithHeader({0x06, 1, 0x01, 0x01}), "claims"},
        {"duplicate key", WithHeader({0x06, 1, 0, 2, 5, 0x00, 5, 0x00}), "duplicate"},
        {"bad bool", EventWith({0x02, 2}), "bool"},
        {"bad bool with more values after it",
         EventWith({0x0C, 0, 0, 0, 3, 0x02, 2, 0x04, 0, 0, 0, 1, 0x04, 0, 0, 0, 2}), "bool"},
        // A column that held a bool, or a string, in the row before.
        {"bad bool in a later row of an array",
         EventWith({0x0D, 0, 0, 0, 2, 0, 0, 0, 2, 0x02, 1, 0x05, 0, 0, 0, 0, 0, 0, 0, 1,  //
                    0, 0, 0, 2, 0x02, 7, 0x05, 0, 0, 0, 0, 0, 0, 0, 2}),
         "bool"},
        {"string count past the end in a later row of an array",
         EventWith({0x0D, 0, 0, 0, 2, 0, 0, 0, 1, 0x08, 0, 0, 0, 1, 'a', 0, 0, 0, 1, 0x08, 0, 0, 0, 9, 'b'}),
         "bad count"},
        {"value cut short in a later row of an array",
         EventWith({0x0D, 0, 0, 0, 2, 0, 0, 0, 1, 0x05, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0x05, 0, 0}), "truncated"},
        {"bad parameter flag", WithHeader({0x04, 111, 2}), "flag"},
        {"unknown disconnect reason", WithHeader({0x0B, 9, 0, 0}), "reason"},
        {"nesting too deep", EventWith(DeepRow(40)), "deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own decoder because an error is final. The limit of 4096 is well
        // above every body in the table, so only the first case can run into it.
        FrameDecoder decoder(CodecOptions{nullptr, 4096});
        decoder.Feed(c.stream.data(), c.stream.size());
        Message m;
        EXPECT_EQ(decoder.Next(m), FrameDecoder::Result::Error);
        // Checking the reason matters: without it a case could pass because the frame broke on
        // some other rule.
        EXPECT_NE(decoder.Error().find(c.reason), std::string::npos) << decoder.Error();
        // The error sticks: nothing more comes out of a broken stream.
        Bytes good = Frame(Ping{1});
        decoder.Feed(good.data(), good.size());
        EXPECT_EQ(decoder.Next(m), FrameDecoder::Result::Error);
    }
}

TEST(PeerCodec, NestingBoundHoldsBothWays) {
    // 31 rows inside a map value is within the bound; the encoder refuses what the decoder would.
    FrameDecoder decoder;
    // Here the bytes are handmade, so only the decoder is tested at the permitted depth; the
    // encoder's side follows below.
    Bytes ok = EventWith(DeepRow(31));
    decoder.Feed(ok.data(), ok.size());
    Message m;
    EXPECT_EQ(decoder.Next(m), FrameDecoder::Result::Message) << decoder.Error();

    // Grows from the inside out: each pass wraps the value so far in a new one-element row, ending
    // 40 rows deep.
    Value deep = Value::Null();
    for (int i = 0; i < 40; ++i) deep = Value::MakeRow({deep});
    Bytes out;
    std::string error;
    EXPECT_FALSE(EncodeFrame(EventData{1, ParameterMap{{5, deep}}}, out, {}, &error));
    EXPECT_NE(error.find("deeper"), std::string::npos);
    // The depth error turns up only after outer rows were entered, yet nothing of the frame may
    // remain in the buffer.
    EXPECT_TRUE(out.empty());
}

TEST(PeerCodec, OutgoingFrameOverTheLimitIsRefused) {
    // The second option is the frame limit in bytes. The 100-letter string alone exceeds 64,
    // before the event and map fields are added.
    CodecOptions small{nullptr, 64};
    Bytes out;
    std::string error;
    EXPECT_FALSE(EncodeFrame(EventData{1, ParameterMap{{1, Value::String(std::string(100, 'x'))}}}, out, small,
                             &error));
    // An unfinished frame left here could be sent by a caller that appends several frames to one
    // buffer.
    EXPECT_TRUE(out.empty());
    EXPECT_NE(error.find("over the limit"), std::string::npos);
}

TEST(PeerCodec, ToStringShowsTypesAndNesting) {
    Value v = Value::MakeRow({Value::Int32(5), Value::String("a"), Value::Int64Array({1, 2}),
                              Value::CustomRaw(80, {0, 1})});
    // The text carries the type of each value, so Int32(5) and Int64(5) can be told apart in a log
    // or test trace. Raw custom data prints its code and then its payload in hex.
    EXPECT_EQ(v.ToString(), "Row[Int32(5), String(\"a\"), Int64Array[1, 2], Custom(80, 00 01)]");
    ParameterMap map{{3, Value::Bool(true)}, {1, Value::Null()}};
    // Entries print in the order they were given, 3 before 1, just as they would be sent.
    EXPECT_EQ(map.ToString(), "{3: Bool(true), 1: Null}");
}

}  // namespace
