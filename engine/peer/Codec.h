#pragma once
// The wire codec: values, parameter maps and frames to bytes and back. docs/wire-format.md
// is the reference for every byte written here.
//
// Decoding is total: any byte sequence either decodes or yields an error with a reason
// text. It never reads outside its input, never allocates more than the input can fill
// (counts are checked against the remaining bytes before anything is reserved), and bounds
// the nesting of rows so that hostile input cannot exhaust the stack.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/peer/CustomTypes.h"
#include "engine/peer/Messages.h"

namespace engine::peer {

constexpr size_t kFrameHeaderSize = 4;          // u32 big-endian body length
constexpr size_t kDefaultMaxFrameSize = 1 << 20;  // 1 MiB of body
constexpr int kDefaultMaxDepth = 32;            // rows inside rows

struct CodecOptions {
    const CustomTypeRegistry* registry = nullptr;  // nullptr: every custom code stays raw
    size_t maxFrameSize = kDefaultMaxFrameSize;
    int maxDepth = kDefaultMaxDepth;
};

// Encoding appends to `out`. It fails (returning false with a reason in *error) only for
// values it cannot write: a custom object whose code is not registered or whose type does
// not match the registration, nesting deeper than the bound, a frame over the size limit,
// a string or array longer than 2^32-1.
bool EncodeValue(const Value& value, Bytes& out, const CodecOptions& options, std::string* error);
bool EncodeParameterMap(const ParameterMap& map, Bytes& out, const CodecOptions& options, std::string* error);
// A whole frame: the length prefix, the kind byte and the body. On failure `out` is left
// as it was.
bool EncodeFrame(const Message& message, Bytes& out, const CodecOptions& options, std::string* error);

// Decodes exactly one value that fills `in` completely.
bool DecodeValue(std::span<const uint8_t> in, Value& out, const CodecOptions& options, std::string* error);
// Decodes a frame body (kind byte and payload, without the length prefix) that must be
// used up exactly.
bool DecodeFrameBody(std::span<const uint8_t> body, Message& out, const CodecOptions& options,
                     std::string* error);

// Cuts a byte stream that arrives in pieces into frames. Once it has reported an error
// it stays in error: the stream cannot be resynchronised.
class FrameDecoder {
public:
    enum class Result { Message, NeedMore, Error };

    explicit FrameDecoder(CodecOptions options = {});

    // Adds received bytes.
    void Feed(const uint8_t* data, size_t size);
    // The next complete frame, if one is buffered. A length prefix over the limit is
    // reported as soon as its four bytes are in, before the body is awaited.
    Result Next(Message& out);

    const std::string& Error() const { return error_; }
    bool Failed() const { return failed_; }
    size_t Buffered() const { return buffer_.size() - readPos_; }

private:
    CodecOptions options_;
    Bytes buffer_;
    size_t readPos_ = 0;
    bool failed_ = false;
    std::string error_;
};

// A text for logs: "OperationRequest(111, {...})", "Ping(7)", ...
std::string DescribeMessage(const Message& message);

}  // namespace engine::peer
