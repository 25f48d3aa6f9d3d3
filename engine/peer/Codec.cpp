#include "engine/peer/Codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <sstream>

namespace engine::peer {

// A string's text up to this length is copied as one block of that size: the string's own buffer
// always holds that many bytes (the inline buffer, or a heap block of a greater capacity), and
// what is copied past the text lies beyond the cursor, where later bytes overwrite it.
namespace {
constexpr size_t kShortText = 16;
}  // namespace

// Lets the decoder build values in place, without a temporary per value.
struct detail::ValueAccess {
    // The eight payload bytes of a scalar, as they lie in memory.
    static uint64_t ScalarBits(const Value& v) {
        uint64_t bits;
        std::memcpy(&bits, static_cast<const void*>(&v.u_), 8);
        return bits;
    }
    // Scalars and strings go into a value known to be null, which has nothing to release.
    template <typename T>
    static void FreshScalar(Value& v, ValueType type, T x) {
        std::memcpy(static_cast<void*>(&v.u_), &x, sizeof x);
        v.type_ = type;
    }
    static void FreshString(Value& v, const uint8_t* data, size_t n) {
        new (&v.u_.str) std::string(reinterpret_cast<const char*>(data), n);
        v.type_ = ValueType::String;
    }
    // A text shorter than kShortText with at least kShortText bytes from its start in the input:
    // the string's inline buffer takes a block of one fixed size, copied without a call, and is
    // cut to the text's length (the bytes past it stay unused behind the terminator).
    static void FreshShortString(Value& v, const uint8_t* data, size_t n) {
        new (&v.u_.str) std::string(reinterpret_cast<const char*>(data), kShortText - 1);
        v.u_.str.erase(n);
        v.type_ = ValueType::String;
    }
    static Row& EmptyRow(Value& v) {
        v.reset();
        new (&v.u_.row) Row();
        v.type_ = ValueType::Row;
        return v.u_.row;
    }
    static std::vector<Row>& EmptyRows(Value& v) {
        v.reset();
        new (&v.u_.rows) std::vector<Row>();
        v.type_ = ValueType::RowArray;
        return v.u_.rows;
    }
};

namespace {

using Access = detail::ValueAccess;

// Value tags on the wire.
enum Tag : uint8_t {
    kNull = 0x00,
    kByte = 0x01,
    kBool = 0x02,
    kInt16 = 0x03,
    kInt32 = 0x04,
    kInt64 = 0x05,
    kFloat = 0x06,
    kDouble = 0x07,
    kString = 0x08,
    kByteArray = 0x09,
    kInt32Array = 0x0A,
    kInt64Array = 0x0B,
    kRow = 0x0C,
    kRowArray = 0x0D,
    kCustom = 0x0E,
};

constexpr size_t kMaxMapEntries = 256;  // one per possible key
constexpr uint32_t kReserveLimit = 256;  // elements reserved ahead of reading them
// Columns of a row whose tags are remembered for the next row of its array, and the mark of a
// column that has none (no tag has this value).
constexpr uint32_t kGuessedColumns = 32;
constexpr uint8_t kNoGuess = 0xFF;

// ---------------------------------------------------------------- writing

// Appends to a byte vector through a cursor; the vector grows in large steps and is cut
// back to the written size by Finish(), so a value costs no per-write size bookkeeping.
class Writer {
public:
    explicit Writer(Bytes& out)
        : out_(out), base_(out.data()), cursor_(base_ + out.size()), limit_(cursor_) {}

    void U8(uint8_t v) { *Grow(1) = v; }
    void U16(uint16_t v) {
        uint8_t* p = Grow(2);
        p[0] = static_cast<uint8_t>(v >> 8);
        p[1] = static_cast<uint8_t>(v);
    }
    void U32(uint32_t v) {
        v = __builtin_bswap32(v);
        std::memcpy(Grow(4), &v, 4);
    }
    void U64(uint64_t v) {
        v = __builtin_bswap64(v);
        std::memcpy(Grow(8), &v, 8);
    }
    void Raw(const void* data, size_t n) {
        if (n) std::memcpy(Grow(n), data, n);
    }
    void TagU8(uint8_t tag, uint8_t v) {
        uint8_t* p = Grow(2);
        p[0] = tag;
        p[1] = v;
    }
    void TagU32(uint8_t tag, uint32_t v) {
        uint8_t* p = Grow(5);
        p[0] = tag;
        v = __builtin_bswap32(v);
        std::memcpy(p + 1, &v, 4);
    }
    void TagU64(uint8_t tag, uint64_t v) {
        uint8_t* p = Grow(9);
        p[0] = tag;
        v = __builtin_bswap64(v);
        std::memcpy(p + 1, &v, 8);
    }
    size_t Size() const { return static_cast<size_t>(cursor_ - base_); }
    void PatchU32(size_t at, uint32_t v) {
        v = __builtin_bswap32(v);
        std::memcpy(base_ + at, &v, 4);
    }
    void Finish() { out_.resize(Size()); }

    // A loop that writes many values works on its own copy of the cursor, which stays in a
    // register where the byte stores cannot alias it: Room() makes sure n bytes follow the
    // cursor, At() and Limit() hand it out, MoveTo() takes it back.
    void Room(size_t n) {
        if (static_cast<size_t>(limit_ - cursor_) < n) [[unlikely]] GrowSlow(n);
    }
    uint8_t* At() const { return cursor_; }
    uint8_t* Limit() const { return limit_; }
    void MoveTo(uint8_t* p) { cursor_ = p; }

private:
    [[gnu::always_inline]] uint8_t* Grow(size_t n) {
        if (static_cast<size_t>(limit_ - cursor_) < n) [[unlikely]] GrowSlow(n);
        uint8_t* p = cursor_;
        cursor_ += n;
        return p;
    }
    // The buffer is cut back to the written size after every frame but keeps its capacity, so a
    // frame like the last one grows it once, to that capacity (bounded, so that one huge frame
    // does not make every small one clear a megabyte).
    [[gnu::noinline]] void GrowSlow(size_t n) {
        const size_t pos = Size();
        const size_t kept = std::min(out_.capacity(), size_t{256} * 1024);
        out_.resize(std::max({out_.size() * 2, pos + n + 256, kept}));
        base_ = out_.data();
        cursor_ = base_ + pos;
        limit_ = base_ + out_.size();
    }

    Bytes& out_;
    uint8_t* base_;    // out_.data(), kept beside the cursor so that a write reads no vector
    uint8_t* cursor_;  // where the next byte goes
    uint8_t* limit_;   // the end of out_'s present size
};

struct EncodeContext {
    const CodecOptions& options;
    std::string* error;
    bool Fail(std::string text) {
        if (error) *error = std::move(text);
        return false;
    }
};

bool CountFits(size_t n) { return n <= std::numeric_limits<uint32_t>::max(); }

[[gnu::noinline]] bool WriteComposite(Writer& w, const Value& v, EncodeContext& ctx, int depth);

inline uint8_t* PutTag32(uint8_t* p, uint8_t tag, uint32_t v) {
    p[0] = tag;
    v = __builtin_bswap32(v);
    std::memcpy(p + 1, &v, 4);
    return p + 5;
}
inline uint8_t* PutTag64(uint8_t* p, uint8_t tag, uint64_t v) {
    p[0] = tag;
    v = __builtin_bswap64(v);
    std::memcpy(p + 1, &v, 8);
    return p + 9;
}


// The bytes a scalar or a string needs ahead of the cursor; 0 for the other types.
inline size_t InlineRoom(const Value& v) {
    if (v.Type() < ValueType::String) return 9;
    if (v.Type() == ValueType::String) return 5 + std::max(v.AsString()->size(), kShortText);
    return 0;
}

// The tags of the scalars are their ValueType numbers; after the tag come this many payload
// bytes, big-endian (none for null, one for a byte or a bool).
constexpr uint8_t kScalarSize[8] = {0, 1, 1, 2, 4, 8, 4, 8};
static_assert(static_cast<uint8_t>(ValueType::Double) == kDouble && static_cast<uint8_t>(ValueType::String) == kString);

// Writes a scalar or a string (InlineRoom(v) bytes are free at p) and returns the new cursor.
// A scalar is written without a branch on its type: the tag, then its payload turned big-endian
// as eight bytes, of which the cursor keeps the first `size` (what follows is overwritten).
[[gnu::always_inline]] inline uint8_t* PutInline(uint8_t* p, const Value& v) {
    const auto type = static_cast<uint8_t>(v.Type());
    if (type < kString) {
        const unsigned size = kScalarSize[type];
        p[0] = type;
        const uint64_t bits = __builtin_bswap64(Access::ScalarBits(v) << (((8 - size) & 7) * 8));
        std::memcpy(p + 1, &bits, 8);
        return p + 1 + size;
    }
    switch (v.Type()) {
        case ValueType::Null: *p = kNull; return p + 1;
        case ValueType::Byte:
            p[0] = kByte;
            p[1] = *v.AsByte();
            return p + 2;
        case ValueType::Bool:
            p[0] = kBool;
            p[1] = *v.AsBool() ? 1 : 0;
            return p + 2;
        case ValueType::Int16: {
            const auto x = static_cast<uint16_t>(*v.AsInt16());
            p[0] = kInt16;
            p[1] = static_cast<uint8_t>(x >> 8);
            p[2] = static_cast<uint8_t>(x);
            return p + 3;
        }
        case ValueType::Int32: return PutTag32(p, kInt32, static_cast<uint32_t>(*v.AsInt32()));
        case ValueType::Int64: return PutTag64(p, kInt64, static_cast<uint64_t>(*v.AsInt64()));
        case ValueType::Float: return PutTag32(p, kFloat, std::bit_cast<uint32_t>(*v.AsFloat()));
        case ValueType::Double: return PutTag64(p, kDouble, std::bit_cast<uint64_t>(*v.AsDouble()));
        default: {
            const std::string& text = *v.AsString();
            const size_t n = text.size();
            p = PutTag32(p, kString, static_cast<uint32_t>(n));
            if (n <= kShortText) {
                std::memcpy(p, text.data(), kShortText);
            } else {
                std::memcpy(p, text.data(), n);
            }
            return p + n;
        }
    }
}

// Scalars and strings inline (the loops of rows and maps call this), the rest out of line.
[[gnu::always_inline]] inline bool WriteValue(Writer& w, const Value& v, EncodeContext& ctx, int depth) {
    const size_t room = InlineRoom(v);
    if (room == 0) return WriteComposite(w, v, ctx, depth);
    if (v.IsString() && !CountFits(v.AsString()->size())) return ctx.Fail("string too long");
    w.Room(room);
    w.MoveTo(PutInline(w.At(), v));
    return true;
}

bool WriteRowBody(Writer& w, const Row& row, EncodeContext& ctx, int depth) {
    if (depth > ctx.options.maxDepth) {
        return ctx.Fail("rows nested deeper than " + std::to_string(ctx.options.maxDepth));
    }
    if (!CountFits(row.size())) return ctx.Fail("row too long");
    w.U32(static_cast<uint32_t>(row.size()));
    uint8_t* p = w.At();
    uint8_t* limit = w.Limit();
    for (const Value& item : row) {
        const size_t room = InlineRoom(item);
        if (room != 0 && static_cast<size_t>(limit - p) >= room && room <= std::numeric_limits<uint32_t>::max()) {
            p = PutInline(p, item);
            continue;
        }
        // A composite, a string that needs more room than is left, or one too long to write.
        w.MoveTo(p);
        if (!WriteValue(w, item, ctx, depth)) return false;
        p = w.At();
        limit = w.Limit();
    }
    w.MoveTo(p);
    return true;
}

bool WriteComposite(Writer& w, const Value& v, EncodeContext& ctx, int depth) {
    switch (v.Type()) {
        case ValueType::Null:
        case ValueType::Byte:
        case ValueType::Bool:
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64:
        case ValueType::Float:
        case ValueType::Double:
        case ValueType::String: return WriteValue(w, v, ctx, depth);  // not reached: written inline
        case ValueType::ByteArray: {
            const Bytes& b = *v.AsByteArray();
            if (!CountFits(b.size())) return ctx.Fail("byte array too long");
            w.TagU32(kByteArray, static_cast<uint32_t>(b.size()));
            w.Raw(b.data(), b.size());
            return true;
        }
        case ValueType::Int32Array: {
            const auto& a = *v.AsInt32Array();
            if (!CountFits(a.size())) return ctx.Fail("int32 array too long");
            w.TagU32(kInt32Array, static_cast<uint32_t>(a.size()));
            for (int32_t x : a) w.U32(static_cast<uint32_t>(x));
            return true;
        }
        case ValueType::Int64Array: {
            const auto& a = *v.AsInt64Array();
            if (!CountFits(a.size())) return ctx.Fail("int64 array too long");
            w.TagU32(kInt64Array, static_cast<uint32_t>(a.size()));
            for (int64_t x : a) w.U64(static_cast<uint64_t>(x));
            return true;
        }
        case ValueType::Row:
            w.U8(kRow);
            return WriteRowBody(w, *v.AsRow(), ctx, depth + 1);
        case ValueType::RowArray: {
            const auto& rows = *v.AsRowArray();
            if (depth + 1 > ctx.options.maxDepth) {
                return ctx.Fail("rows nested deeper than " + std::to_string(ctx.options.maxDepth));
            }
            if (!CountFits(rows.size())) return ctx.Fail("row array too long");
            w.TagU32(kRowArray, static_cast<uint32_t>(rows.size()));
            for (const Row& row : rows) {
                if (!WriteRowBody(w, row, ctx, depth + 2)) return false;
            }
            return true;
        }
        case ValueType::Custom: {
            const CustomData& data = *v.AsCustomData();
            w.TagU8(kCustom, data.code);
            if (data.object.has_value()) {
                const CustomTypeRegistry::Entry* entry =
                    ctx.options.registry ? ctx.options.registry->Find(data.code) : nullptr;
                if (!entry) return ctx.Fail("custom type " + std::to_string(data.code) + " is not registered");
                size_t lengthAt = w.Size();
                w.U32(0);
                Bytes bytes;
                if (!entry->serialize(data.object, bytes)) {
                    return ctx.Fail("custom type " + std::to_string(data.code) + " holds another C++ type than " +
                                    entry->typeName);
                }
                if (!CountFits(bytes.size())) return ctx.Fail("custom value too long");
                w.PatchU32(lengthAt, static_cast<uint32_t>(bytes.size()));
                w.Raw(bytes.data(), bytes.size());
                return true;
            }
            if (!data.hasBytes) return ctx.Fail("custom value " + std::to_string(data.code) + " has no content");
            if (!CountFits(data.bytes.size())) return ctx.Fail("custom value too long");
            w.U32(static_cast<uint32_t>(data.bytes.size()));
            w.Raw(data.bytes.data(), data.bytes.size());
            return true;
        }
    }
    return ctx.Fail("unknown value type");
}

bool WriteMap(Writer& w, const ParameterMap& map, EncodeContext& ctx) {
    if (map.Size() > kMaxMapEntries) return ctx.Fail("parameter map has more than 256 entries");
    w.U16(static_cast<uint16_t>(map.Size()));
    for (const auto& [key, value] : map) {
        w.U8(key);
        if (!WriteValue(w, value, ctx, 1)) return false;
    }
    return true;
}

bool WriteShortString(Writer& w, const std::string& s, EncodeContext& ctx, const char* what) {
    if (s.size() > 0xFFFF) return ctx.Fail(std::string(what) + " longer than 65535 bytes");
    w.U16(static_cast<uint16_t>(s.size()));
    w.Raw(s.data(), s.size());
    return true;
}

bool WriteBody(Writer& w, const Message& message, EncodeContext& ctx) {
    struct Visitor {
        Writer& w;
        EncodeContext& ctx;
        bool operator()(const Handshake& m) {
            w.U8(static_cast<uint8_t>(FrameKind::Handshake));
            w.U8(m.protocolVersion);
            return WriteShortString(w, m.applicationName, ctx, "application name");
        }
        bool operator()(const Welcome& m) {
            w.U8(static_cast<uint8_t>(FrameKind::Welcome));
            w.U64(static_cast<uint64_t>(m.serverTime));
            return true;
        }
        bool operator()(const Refuse& m) {
            w.U8(static_cast<uint8_t>(FrameKind::Refuse));
            w.U8(static_cast<uint8_t>(m.reason));
            return WriteShortString(w, m.message, ctx, "refusal text");
        }
        bool operator()(const OperationRequest& m) {
            w.U8(static_cast<uint8_t>(FrameKind::OperationRequest));
            w.U8(m.operationCode);
            w.U8(m.parameters ? 1 : 0);
            return !m.parameters || WriteMap(w, *m.parameters, ctx);
        }
        bool operator()(const OperationResponse& m) {
            w.U8(static_cast<uint8_t>(FrameKind::OperationResponse));
            w.U8(m.operationCode);
            w.U16(static_cast<uint16_t>(m.returnCode));
            if (!WriteShortString(w, m.debugMessage, ctx, "debug message")) return false;
            return WriteMap(w, m.parameters, ctx);
        }
        bool operator()(const EventData& m) {
            w.U8(static_cast<uint8_t>(FrameKind::Event));
            w.U8(m.code);
            return WriteMap(w, m.parameters, ctx);
        }
        bool operator()(const Ping& m) {
            w.U8(static_cast<uint8_t>(FrameKind::Ping));
            w.U32(m.stamp);
            return true;
        }
        bool operator()(const Pong& m) {
            w.U8(static_cast<uint8_t>(FrameKind::Pong));
            w.U32(m.stamp);
            w.U64(static_cast<uint64_t>(m.serverTime));
            return true;
        }
        bool operator()(const TimeRequest& m) {
            w.U8(static_cast<uint8_t>(FrameKind::TimeRequest));
            w.U32(m.stamp);
            return true;
        }
        bool operator()(const TimeAnswer& m) {
            w.U8(static_cast<uint8_t>(FrameKind::TimeAnswer));
            w.U32(m.stamp);
            w.U64(static_cast<uint64_t>(m.serverTime));
            return true;
        }
        bool operator()(const DisconnectNotice& m) {
            w.U8(static_cast<uint8_t>(FrameKind::Disconnect));
            w.U8(static_cast<uint8_t>(m.reason));
            return WriteShortString(w, m.message, ctx, "disconnect text");
        }
    };
    return std::visit(Visitor{w, ctx}, message);
}

// ---------------------------------------------------------------- reading

inline uint32_t Be32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}
inline uint64_t Be64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

class Reader {
public:
    Reader(std::span<const uint8_t> in, const CodecOptions& options, std::string* error)
        : p_(in.data()), end_(in.data() + in.size()), options_(options), error_(error) {}

    size_t Remaining() const { return static_cast<size_t>(end_ - p_); }
    bool AtEnd() const { return p_ == end_; }

    [[gnu::noinline, gnu::cold]] bool Fail(std::string text) {
        if (error_ && !failed_) *error_ = std::move(text);
        failed_ = true;
        return false;
    }
    [[gnu::noinline, gnu::cold]] bool Truncated(const char* what) { return Fail(std::string("truncated ") + what); }
    bool Need(size_t n, const char* what) {
        if (Remaining() < n) [[unlikely]] return Truncated(what);
        return true;
    }
    uint8_t U8() { return *p_++; }
    uint16_t U16() {
        uint16_t v = static_cast<uint16_t>((p_[0] << 8) | p_[1]);
        p_ += 2;
        return v;
    }
    uint32_t U32() {
        uint32_t v;
        std::memcpy(&v, p_, 4);
        p_ += 4;
        return __builtin_bswap32(v);
    }
    uint64_t U64() {
        uint64_t v;
        std::memcpy(&v, p_, 8);
        p_ += 8;
        return __builtin_bswap64(v);
    }
    const uint8_t* Take(size_t n) {
        const uint8_t* at = p_;
        p_ += n;
        return at;
    }

    // A u32 count of elements each at least `minSize` bytes long, checked against what is left.
    bool Count(uint32_t& count, size_t minSize, const char* what) {
        if (!Need(4, what)) return false;
        count = U32();
        if (minSize > 0 && count > Remaining() / minSize) [[unlikely]] return BadCount(count, what);
        return true;
    }
    [[gnu::noinline, gnu::cold]] bool BadCount(uint32_t count, const char* what) {
        return Fail(std::string("bad count ") + std::to_string(count) + " for " + what + ": only " +
                    std::to_string(Remaining()) + " bytes left");
    }

    bool ShortString(std::string& out, const char* what) {
        if (!Need(2, what)) return false;
        uint16_t n = U16();
        if (!Need(n, what)) return false;
        out.assign(reinterpret_cast<const char*>(Take(n)), n);
        return true;
    }

    // Reads one value into `out`, which must be null. Scalars and strings inline (the loops of
    // rows and maps call this), the rest out of line.
    [[gnu::always_inline]] inline bool ReadValue(Value& out, int depth) {
        const uint8_t* p = p_;
        const bool ok = ReadValueAt(out, p, end_, depth);
        p_ = p;
        return ok;
    }
    // The same on a cursor held by the caller: a loop keeps it and the end in registers, where
    // the value's byte stores cannot alias them, and stores it back once.
    [[gnu::always_inline]] inline bool ReadValueAt(Value& out, const uint8_t*& cursor, const uint8_t* end, int depth);
    [[gnu::noinline]] bool ReadComposite(uint8_t tag, Value& out, int depth);
    // `columns` holds, per column, the tag the row before had there (kNoGuess when there was
    // none), and is brought up to date; see ReadRowBody.
    bool ReadRowBody(Row& row, int depth, uint8_t* columns);
    bool ReadMap(ParameterMap& map);

    const CodecOptions& options() const { return options_; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    const CodecOptions& options_;
    std::string* error_;
    bool failed_ = false;
};

bool Reader::ReadRowBody(Row& row, int depth, uint8_t* columns) {
    if (depth > options_.maxDepth) return Fail("rows nested deeper than " + std::to_string(options_.maxDepth));
    uint32_t count;
    if (!Count(count, 1, "row")) return false;
    // Grow with what was actually read: reserving the claimed count at every nesting
    // level could hold depth times the input in memory before a byte of it is checked.
    if (count <= kReserveLimit) {
        row.resize(count);
        const uint8_t* p = p_;
        const uint8_t* const end = end_;
        Value* const items = row.data();
        const uint32_t guessed = std::min<uint32_t>(count, kGuessedColumns);
        uint32_t i = 0;
        // The rows of an array mostly repeat the types of the row before. Where the tag is the
        // one the column had, the value's size is known without waiting for the tag's load, so
        // the cursor moves on while the value is still being read: the values of a row are no
        // longer read one after the other. What does not match goes the general way, which
        // also gives every error.
        for (; i < guessed; ++i) {
            const uint8_t guess = columns[i];
            const size_t left = static_cast<size_t>(end - p);
            if (guess <= kDouble) {
                unsigned size = kScalarSize[guess];
                // Once the tag matched, the compiler would take the size by the tag it loaded;
                // hiding where the size came from keeps it off the cursor's chain.
                asm("" : "+r"(size));
                if (left >= 9 && p[0] == guess) [[likely]] {
                    uint64_t wire;
                    std::memcpy(&wire, p + 1, 8);
                    const uint64_t bits = size == 0 ? 0 : __builtin_bswap64(wire) >> ((8 - size) * 8);
                    if (guess != kBool || bits <= 1) [[likely]] {
                        Access::FreshScalar(items[i], static_cast<ValueType>(guess), bits);
                        p += 1 + size;
                        continue;
                    }
                }
            } else if (guess == kString && left >= 5 && p[0] == kString) [[likely]] {
                const uint32_t n = Be32(p + 1);
                if (n <= left - 5) [[likely]] {
                    if (n < kShortText && left - 5 >= kShortText) {
                        Access::FreshShortString(items[i], p + 5, n);
                    } else {
                        Access::FreshString(items[i], p + 5, n);
                    }
                    p += 5 + n;
                    continue;
                }
            }
            if (left > 0) columns[i] = p[0];
            if (!ReadValueAt(items[i], p, end, depth)) [[unlikely]] {
                p_ = p;
                return false;
            }
        }
        for (; i < count; ++i) {
            if (!ReadValueAt(items[i], p, end, depth)) [[unlikely]] {
                p_ = p;
                return false;
            }
        }
        p_ = p;
        return true;
    }
    row.reserve(kReserveLimit);
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadValue(row.emplace_back(), depth)) return false;
    }
    return true;
}

inline bool Reader::ReadValueAt(Value& out, const uint8_t*& cursor, const uint8_t* const end, int depth) {
    const uint8_t* const p = cursor;
    const size_t left = static_cast<size_t>(end - p);
    if (left < 1) [[unlikely]] return Truncated("value tag");
    const uint8_t tag = p[0];
    if (tag <= kDouble && left >= 9) {
        // A scalar with eight bytes after its tag in the input is read without a branch on its
        // type: eight bytes big-endian, of which the first `size` are its payload.
        const unsigned size = kScalarSize[tag];
        uint64_t wire;
        std::memcpy(&wire, p + 1, 8);
        const uint64_t bits = size == 0 ? 0 : __builtin_bswap64(wire) >> ((8 - size) * 8);
        if (tag == kBool && bits > 1) [[unlikely]] {
            cursor = p + 2;
            return Fail("bad bool byte " + std::to_string(bits));
        }
        Access::FreshScalar(out, static_cast<ValueType>(tag), bits);
        cursor = p + 1 + size;
        return true;
    }
    switch (tag) {
        case kNull:
            cursor = p + 1;
            return true;
        case kByte:
            if (left < 2) [[unlikely]] return Truncated("byte");
            Access::FreshScalar(out, ValueType::Byte, p[1]);
            cursor = p + 2;
            return true;
        case kBool: {
            if (left < 2) [[unlikely]] return Truncated("bool");
            const uint8_t b = p[1];
            cursor = p + 2;
            if (b > 1) return Fail("bad bool byte " + std::to_string(b));
            Access::FreshScalar(out, ValueType::Bool, b == 1);
            return true;
        }
        case kInt16:
            if (left < 3) [[unlikely]] return Truncated("int16");
            Access::FreshScalar(out, ValueType::Int16, static_cast<int16_t>((p[1] << 8) | p[2]));
            cursor = p + 3;
            return true;
        case kInt32:
            if (left < 5) [[unlikely]] return Truncated("int32");
            Access::FreshScalar(out, ValueType::Int32, static_cast<int32_t>(Be32(p + 1)));
            cursor = p + 5;
            return true;
        case kInt64:
            if (left < 9) [[unlikely]] return Truncated("int64");
            Access::FreshScalar(out, ValueType::Int64, static_cast<int64_t>(Be64(p + 1)));
            cursor = p + 9;
            return true;
        case kFloat:
            if (left < 5) [[unlikely]] return Truncated("float");
            Access::FreshScalar(out, ValueType::Float, std::bit_cast<float>(Be32(p + 1)));
            cursor = p + 5;
            return true;
        case kDouble:
            if (left < 9) [[unlikely]] return Truncated("double");
            Access::FreshScalar(out, ValueType::Double, std::bit_cast<double>(Be64(p + 1)));
            cursor = p + 9;
            return true;
        case kString: {
            if (left < 5) [[unlikely]] return Truncated("string");
            const uint32_t n = Be32(p + 1);
            if (n > left - 5) [[unlikely]] {
                cursor = p + 5;
                return BadCount(n, "string");
            }
            Access::FreshString(out, p + 5, n);
            cursor = p + 5 + n;
            return true;
        }
        default: {
            p_ = p + 1;
            const bool ok = ReadComposite(tag, out, depth);
            cursor = p_;
            return ok;
        }
    }
}

bool Reader::ReadComposite(uint8_t tag, Value& out, int depth) {
    switch (tag) {
        case kByteArray: {
            uint32_t n;
            if (!Count(n, 1, "byte array")) return false;
            const uint8_t* at = Take(n);
            out = Value::ByteArray(Bytes(at, at + n));
            return true;
        }
        case kInt32Array: {
            uint32_t n;
            if (!Count(n, 4, "int32 array")) return false;
            std::vector<int32_t> a(n);
            for (auto& x : a) x = static_cast<int32_t>(U32());
            out = Value::Int32Array(std::move(a));
            return true;
        }
        case kInt64Array: {
            uint32_t n;
            if (!Count(n, 8, "int64 array")) return false;
            std::vector<int64_t> a(n);
            for (auto& x : a) x = static_cast<int64_t>(U64());
            out = Value::Int64Array(std::move(a));
            return true;
        }
        case kRow: {
            uint8_t columns[kGuessedColumns];
            std::memset(columns, kNoGuess, sizeof columns);
            return ReadRowBody(Access::EmptyRow(out), depth + 1, columns);
        }
        case kRowArray: {
            if (depth + 1 > options_.maxDepth) {
                return Fail("rows nested deeper than " + std::to_string(options_.maxDepth));
            }
            uint32_t n;
            if (!Count(n, 4, "row array")) return false;
            std::vector<Row>& rows = Access::EmptyRows(out);
            if (n == 0) return true;
            rows.reserve(std::min<uint32_t>(n, kReserveLimit));
            // One buffer for all the rows' values, sized for what the rest of the frame could
            // hold at a few bytes a value and growing from there; the first row hands it to
            // the array, which frees it (Value).
            const size_t guess = std::clamp<size_t>(Remaining() / 4 * sizeof(Value), 1024, 64 * 1024);
            auto* arena = new RowArena(guess);
            rows.emplace_back(arena);
            uint8_t columns[kGuessedColumns];
            std::memset(columns, kNoGuess, sizeof columns);
            if (!ReadRowBody(rows.back(), depth + 2, columns)) return false;
            for (uint32_t i = 1; i < n; ++i) {
                if (!ReadRowBody(rows.emplace_back(arena), depth + 2, columns)) return false;
            }
            return true;
        }
        case kCustom: {
            if (!Need(1, "custom type code")) return false;
            uint8_t code = U8();
            uint32_t n;
            if (!Count(n, 1, "custom value")) return false;
            std::span<const uint8_t> bytes(Take(n), n);
            auto data = std::make_shared<CustomData>();
            data->code = code;
            data->bytes.assign(bytes.begin(), bytes.end());
            data->hasBytes = true;
            const CustomTypeRegistry::Entry* entry = options_.registry ? options_.registry->Find(code) : nullptr;
            if (entry) {
                std::optional<std::any> object = entry->deserialize(bytes);
                if (!object) {
                    return Fail("custom type " + std::to_string(code) + " rejected its " + std::to_string(n) +
                                " bytes");
                }
                data->object = std::move(*object);
                data->equals = entry->equals;
            }
            out = Value::FromCustomData(std::move(data));
            return true;
        }
        default: return Fail("unknown value tag " + std::to_string(tag));
    }
}

bool Reader::ReadMap(ParameterMap& map) {
    if (!Need(2, "parameter count")) return false;
    uint16_t count = U16();
    if (count > kMaxMapEntries) return Fail("parameter map claims " + std::to_string(count) + " entries");
    if (count > Remaining() / 2) {
        return Fail("bad count " + std::to_string(count) + " for parameter map: only " +
                    std::to_string(Remaining()) + " bytes left");
    }
    map.Clear();
    map.Reserve(count);
    bool seen[256] = {};
    for (uint16_t i = 0; i < count; ++i) {
        if (!Need(1, "parameter key")) return false;
        uint8_t key = U8();
        if (seen[key]) return Fail("duplicate parameter key " + std::to_string(key));
        seen[key] = true;
        map.AppendUnchecked(key, Value());
        if (!ReadValue(map.LastValue(), 1)) return false;
    }
    return true;
}

bool ReadReason(Reader& r, DisconnectReason& reason) {
    if (!r.Need(1, "reason")) return false;
    uint8_t b = r.U8();
    if (b > static_cast<uint8_t>(DisconnectReason::UnknownApplication)) {
        return r.Fail("unknown disconnect reason " + std::to_string(b));
    }
    reason = static_cast<DisconnectReason>(b);
    return true;
}

bool ReadBody(Reader& r, Message& out) {
    if (!r.Need(1, "frame kind")) return false;
    uint8_t kind = r.U8();
    switch (static_cast<FrameKind>(kind)) {
        case FrameKind::Handshake: {
            Handshake m;
            if (!r.Need(1, "handshake")) return false;
            m.protocolVersion = r.U8();
            if (!r.ShortString(m.applicationName, "application name")) return false;
            out = std::move(m);
            return true;
        }
        case FrameKind::Welcome: {
            if (!r.Need(8, "welcome")) return false;
            out = Welcome{static_cast<int64_t>(r.U64())};
            return true;
        }
        case FrameKind::Refuse: {
            Refuse m;
            if (!ReadReason(r, m.reason) || !r.ShortString(m.message, "refusal text")) return false;
            out = std::move(m);
            return true;
        }
        case FrameKind::OperationRequest: {
            OperationRequest m;
            if (!r.Need(2, "operation request")) return false;
            m.operationCode = r.U8();
            uint8_t hasMap = r.U8();
            if (hasMap > 1) return r.Fail("bad parameter flag " + std::to_string(hasMap));
            if (hasMap) {
                m.parameters.emplace();
                if (!r.ReadMap(*m.parameters)) return false;
            }
            out = std::move(m);
            return true;
        }
        case FrameKind::OperationResponse: {
            OperationResponse m;
            if (!r.Need(3, "operation response")) return false;
            m.operationCode = r.U8();
            m.returnCode = static_cast<int16_t>(r.U16());
            if (!r.ShortString(m.debugMessage, "debug message") || !r.ReadMap(m.parameters)) return false;
            out = std::move(m);
            return true;
        }
        case FrameKind::Event: {
            EventData m;
            if (!r.Need(1, "event")) return false;
            m.code = r.U8();
            if (!r.ReadMap(m.parameters)) return false;
            out = std::move(m);
            return true;
        }
        case FrameKind::Ping:
            if (!r.Need(4, "ping")) return false;
            out = Ping{r.U32()};
            return true;
        case FrameKind::Pong: {
            if (!r.Need(12, "pong")) return false;
            Pong m;
            m.stamp = r.U32();
            m.serverTime = static_cast<int64_t>(r.U64());
            out = m;
            return true;
        }
        case FrameKind::TimeRequest:
            if (!r.Need(4, "time request")) return false;
            out = TimeRequest{r.U32()};
            return true;
        case FrameKind::TimeAnswer: {
            if (!r.Need(12, "time answer")) return false;
            TimeAnswer m;
            m.stamp = r.U32();
            m.serverTime = static_cast<int64_t>(r.U64());
            out = m;
            return true;
        }
        case FrameKind::Disconnect: {
            DisconnectNotice m;
            if (!ReadReason(r, m.reason) || !r.ShortString(m.message, "disconnect text")) return false;
            out = std::move(m);
            return true;
        }
    }
    return r.Fail("unknown frame kind " + std::to_string(kind));
}

}  // namespace

bool EncodeValue(const Value& value, Bytes& out, const CodecOptions& options, std::string* error) {
    size_t before = out.size();
    Writer w(out);
    EncodeContext ctx{options, error};
    if (!WriteValue(w, value, ctx, 0)) {
        out.resize(before);
        return false;
    }
    w.Finish();
    return true;
}

bool EncodeParameterMap(const ParameterMap& map, Bytes& out, const CodecOptions& options, std::string* error) {
    size_t before = out.size();
    Writer w(out);
    EncodeContext ctx{options, error};
    if (!WriteMap(w, map, ctx)) {
        out.resize(before);
        return false;
    }
    w.Finish();
    return true;
}

bool EncodeFrame(const Message& message, Bytes& out, const CodecOptions& options, std::string* error) {
    size_t before = out.size();
    Writer w(out);
    EncodeContext ctx{options, error};
    w.U32(0);
    if (!WriteBody(w, message, ctx)) {
        out.resize(before);
        return false;
    }
    size_t body = w.Size() - before - kFrameHeaderSize;
    if (body > options.maxFrameSize) {
        out.resize(before);
        return ctx.Fail("frame of " + std::to_string(body) + " bytes is over the limit of " +
                        std::to_string(options.maxFrameSize));
    }
    w.PatchU32(before, static_cast<uint32_t>(body));
    w.Finish();
    return true;
}

bool DecodeValue(std::span<const uint8_t> in, Value& out, const CodecOptions& options, std::string* error) {
    Reader r(in, options, error);
    out = Value();
    if (!r.ReadValue(out, 0)) return false;
    if (!r.AtEnd()) return r.Fail(std::to_string(r.Remaining()) + " trailing bytes after the value");
    return true;
}

bool DecodeFrameBody(std::span<const uint8_t> body, Message& out, const CodecOptions& options,
                     std::string* error) {
    Reader r(body, options, error);
    if (!ReadBody(r, out)) return false;
    if (!r.AtEnd()) return r.Fail(std::to_string(r.Remaining()) + " trailing bytes inside the frame");
    return true;
}

FrameDecoder::FrameDecoder(CodecOptions options) : options_(options) {}

void FrameDecoder::Feed(const uint8_t* data, size_t size) {
    if (failed_ || size == 0) return;
    if (readPos_ > 0 && readPos_ >= buffer_.size() / 2) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(readPos_));
        readPos_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

FrameDecoder::Result FrameDecoder::Next(Message& out) {
    if (failed_) return Result::Error;
    size_t available = buffer_.size() - readPos_;
    if (available < kFrameHeaderSize) return Result::NeedMore;
    uint32_t length;
    std::memcpy(&length, buffer_.data() + readPos_, 4);
    length = __builtin_bswap32(length);
    if (length == 0) {
        failed_ = true;
        error_ = "empty frame";
        return Result::Error;
    }
    if (length > options_.maxFrameSize) {
        failed_ = true;
        error_ = "frame of " + std::to_string(length) + " bytes is over the limit of " +
                 std::to_string(options_.maxFrameSize);
        return Result::Error;
    }
    if (available - kFrameHeaderSize < length) return Result::NeedMore;
    std::span<const uint8_t> body(buffer_.data() + readPos_ + kFrameHeaderSize, length);
    readPos_ += kFrameHeaderSize + length;
    if (!DecodeFrameBody(body, out, options_, &error_)) {
        failed_ = true;
        return Result::Error;
    }
    if (readPos_ == buffer_.size()) {
        buffer_.clear();
        readPos_ = 0;
    }
    return Result::Message;
}

std::string DescribeMessage(const Message& message) {
    struct Visitor {
        std::string operator()(const Handshake& m) {
            return "Handshake(v" + std::to_string(m.protocolVersion) + ", \"" + m.applicationName + "\")";
        }
        std::string operator()(const Welcome& m) { return "Welcome(" + std::to_string(m.serverTime) + ")"; }
        std::string operator()(const Refuse& m) {
            return std::string("Refuse(") + DisconnectReasonName(m.reason) + ", \"" + m.message + "\")";
        }
        std::string operator()(const OperationRequest& m) {
            return "OperationRequest(" + std::to_string(m.operationCode) + ", " +
                   (m.parameters ? m.parameters->ToString() : std::string("no parameters")) + ")";
        }
        std::string operator()(const OperationResponse& m) {
            return "OperationResponse(" + std::to_string(m.operationCode) + ", " + std::to_string(m.returnCode) +
                   ", \"" + m.debugMessage + "\", " + m.parameters.ToString() + ")";
        }
        std::string operator()(const EventData& m) {
            return "Event(" + std::to_string(m.code) + ", " + m.parameters.ToString() + ")";
        }
        std::string operator()(const Ping& m) { return "Ping(" + std::to_string(m.stamp) + ")"; }
        std::string operator()(const Pong& m) {
            return "Pong(" + std::to_string(m.stamp) + ", " + std::to_string(m.serverTime) + ")";
        }
        std::string operator()(const TimeRequest& m) { return "TimeRequest(" + std::to_string(m.stamp) + ")"; }
        std::string operator()(const TimeAnswer& m) {
            return "TimeAnswer(" + std::to_string(m.stamp) + ", " + std::to_string(m.serverTime) + ")";
        }
        std::string operator()(const DisconnectNotice& m) {
            return std::string("Disconnect(") + DisconnectReasonName(m.reason) + ", \"" + m.message + "\")";
        }
    };
    return std::visit(Visitor{}, message);
}

}  // namespace engine::peer
