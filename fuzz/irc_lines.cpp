// Fuzzes the IRC line reader and the text cleaning with oracles: a line that reads has at most
// 15 parameters and a valid command, writing it back and reading that again gives the same
// message, and cleaned text is valid UTF-8 without control characters that survives splitting.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/irc/IrcMessage.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool hasControl(std::string_view s) {
    for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    using namespace engine::irc;

    if (auto m = ParseLine(input)) {
        check(m->params.size() <= kMaxParams);
        check(!m->command.empty());
        std::vector<std::string> middle = m->params;
        std::optional<std::string> trailing;
        if (m->hasTrailing) {
            trailing = middle.back();
            middle.pop_back();
        }
        if (auto line = FormatLine(m->command, middle, trailing)) {
            check(line->size() <= kMaxLineBytes);
            check(line->find('\n') == line->size() - 1);
            auto again = ParseLine(*line);
            check(again.has_value());
            check(again->command == m->command);
            check(again->params == m->params);
        }
    }

    const std::string clean = CleanText(input);
    check(RepairUtf8(clean) == clean);
    check(!hasControl(clean));
    for (size_t limit : {4u, 17u, 100u}) {
        std::string joined;
        for (const std::string& piece : SplitUtf8(clean, limit)) {
            check(!piece.empty() && piece.size() <= limit);
            check(RepairUtf8(piece) == piece);
            joined += piece;
        }
        check(joined == clean);
    }
    (void)MaskMatches(input.substr(0, input.size() / 2), input.substr(input.size() / 2));
    return 0;
}
