/*
 * Turns a raw IRC line into a Message and builds outgoing lines, with the text helpers both
 * directions need. ParseLine and FormatLine share one command check and the parameter limit, so
 * neither accepts a command the other would refuse. Outgoing text is meant to go through
 * CleanText, then SplitUtf8, then FormatLine, because repairing can lengthen a text and splitting
 * relies on valid UTF-8. Names and masks are compared by folding both sides with the same
 * CaseMapping. The functions keep no state between calls, and malformed input comes back as an
 * empty optional.
 */
#include "engine/irc/IrcMessage.h"

#include <cstdint>

namespace engine::irc {

namespace {

// Plain ranges instead of <cctype>, so the result depends on no locale and a negative char is no
// problem.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool validCommand(std::string_view command) {
    if (command.empty()) return false;
    // The first character decides the form: "001" passes, while "01", "1AB" and "P1" are refused.
    if (isDigit(command[0])) {
        return command.size() == 3 && isDigit(command[1]) && isDigit(command[2]);
    }
    for (char c : command) {
        if (!isLetter(c)) return false;
    }
    return true;
}

bool hasForbidden(std::string_view text) {
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\0') return true;
    }
    return false;
}

// Param and Last return references, so the empty result needs an object that outlives the call.
const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

// Length of the valid UTF-8 sequence at the start of s, or 0 when it is not one.
size_t validSequence(std::string_view s) {
    // Reads s[0] unchecked, so s must not be empty; RepairUtf8 calls this only while bytes remain.
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return 1;
    size_t len;
    uint32_t cp;
    // Starting at 0xC2 leaves out 0xC0 and 0xC1, which could only begin overlong two-byte forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07u;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // Refuses values that fit a shorter form (E0 80 80 would give 0) and the surrogate range.
    if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
    if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
    return len;
}

char foldChar(char c, CaseMapping mapping) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    if (mapping == CaseMapping::Ascii) return c;
    switch (c) {
        case '[': return '{';
        case ']': return '}';
        case '\\': return '|';
        case '~': return mapping == CaseMapping::Rfc1459 ? '^' : c;
        default: return c;
    }
}

bool globMatch(std::string_view mask, std::string_view text) {
    size_t m = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == text[t])) {
            ++m;
            ++t;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // On a mismatch, go back to the latest '*' and let it take one more byte. For "a*c" on
            // "abcc" the star first takes "b", then "bc", and the last 'c' matches at the end.
            m = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace

// Looking at one digit is enough for a parsed message, since validCommand has checked the other
// two.
bool Message::IsNumeric() const { return command.size() == 3 && isDigit(command[0]); }

const std::string& Message::Param(size_t i) const { return i < params.size() ? params[i] : emptyText(); }

const std::string& Message::Last() const { return params.empty() ? emptyText() : params.back(); }

bool Message::FromServer() const {
    // A nick cannot hold '.', a server name does; users' lines always come with nick!user@host.
    return prefix.empty() || (prefix.find_first_of("!@") == std::string::npos && prefix.find('.') != std::string::npos);
}

std::optional<Message> ParseLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    Message out;
    size_t pos = 0;
    if (!line.empty() && line[0] == ':') {
        const size_t end = line.find(' ');
        // A prefix with no space after it leaves no command, and end == 1 means the ':' stands
        // alone.
        if (end == std::string_view::npos || end == 1) return std::nullopt;
        out.prefix = std::string(line.substr(1, end - 1));
        pos = end;
        const size_t bang = out.prefix.find('!');
        const size_t at = out.prefix.find('@');
        // npos is the largest size_t, so the minimum is whichever separator comes first; with
        // neither present, the nick is the whole prefix.
        const size_t nickEnd = std::min(bang, at);
        out.nick = out.prefix.substr(0, nickEnd);
        if (bang != std::string::npos) {
            // The user ends at an '@' only when that follows the '!'; otherwise it runs to the end
            // of the prefix.
            out.user = out.prefix.substr(bang + 1, at == std::string::npos || at < bang ? std::string::npos : at - bang - 1);
        }
        if (at != std::string::npos) out.host = out.prefix.substr(at + 1);
    }
    while (pos < line.size() && line[pos] == ' ') ++pos;
    size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    std::string_view command = line.substr(pos, end - pos);
    // Also catches an empty line or a prefix followed only by spaces, as the command is then
    // empty.
    if (!validCommand(command)) return std::nullopt;
    out.command.reserve(command.size());
    for (char c : command) out.command.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    pos = end;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        // Spaces at the end of a line add no parameter, whereas a final " :" adds an empty one.
        if (pos >= line.size()) break;
        // "PRIVMSG #a :hi there" gives "#a" and "hi there". With fourteen parameters read, the
        // rest is taken whole even without a ':', and hasTrailing is set then too.
        if (line[pos] == ':' || out.params.size() == kMaxParams - 1) {
            // The trailing text; past the fourteenth middle parameter the rest is one parameter.
            if (line[pos] == ':') ++pos;
            out.params.emplace_back(line.substr(pos));
            out.hasTrailing = true;
            break;
        }
        end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        out.params.emplace_back(line.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

std::optional<std::string> FormatLine(std::string_view command, const std::vector<std::string>& middle,
                                      const std::optional<std::string>& trailing) {
    if (!validCommand(command)) return std::nullopt;
    if (middle.size() + (trailing ? 1 : 0) > kMaxParams) return std::nullopt;
    std::string out(command);
    for (const std::string& p : middle) {
        // An empty parameter would vanish when read back, a space would split it in two, and a
        // leading ':' would swallow the parameters after it. The trailing text may have all three,
        // so only the line-breaking bytes and NUL are refused there.
        if (p.empty() || p[0] == ':' || p.find(' ') != std::string::npos || hasForbidden(p)) return std::nullopt;
        out += ' ';
        out += p;
    }
    if (trailing) {
        if (hasForbidden(*trailing)) return std::nullopt;
        out += " :";
        out += *trailing;
    }
    out += "\r\n";
    // Checked with CR LF already added, which leaves 510 bytes for the content.
    if (out.size() > kMaxLineBytes) return std::nullopt;
    return out;
}

std::string RepairUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t len = validSequence(text.substr(i));
        if (len == 0) {
            // Only one byte is skipped, so a valid character right after a bad one survives: E2 82
            // 41 becomes two U+FFFD and "A". Each bad byte grows to three, so sizes must be
            // measured after the repair.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string CleanText(std::string_view text) {
    std::string out = RepairUtf8(text);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes of multi-byte characters are 0x80 or higher, so this one-for-one replacement keeps
        // the UTF-8 valid and the length unchanged. Tabs become spaces too.
        if (b < 0x20 || b == 0x7F) c = ' ';
    }
    return out;
}

std::vector<std::string> SplitUtf8(std::string_view text, size_t maxBytes) {
    std::vector<std::string> out;
    // A limit below 4 is raised, so pieces may then be longer than the caller asked for.
    if (maxBytes < 4) maxBytes = 4;  // room for the longest character
    size_t start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.size(), start + maxBytes);
        // Step back over continuation bytes so that no character is cut.
        while (end < text.size() && end > start && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
        // Only a run of continuation bytes, which is not valid UTF-8, steps back to start; cutting
        // at full width keeps the loop advancing.
        if (end == start) end = std::min(text.size(), start + maxBytes);
        out.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return out;
}

bool IsValidNick(std::string_view nick, size_t maxLength) {
    if (nick.empty() || nick.size() > maxLength) return false;
    auto special = [](char c) { return std::string_view("[]\\`_^{|}").find(c) != std::string_view::npos; };
    // Digits and '-' are allowed later in a nick but not first.
    if (!isLetter(nick[0]) && !special(nick[0])) return false;
    for (char c : nick) {
        if (!isLetter(c) && !isDigit(c) && !special(c) && c != '-') return false;
    }
    return true;
}

// Folds byte by byte, so the length stays the same: "Nick[1]" becomes "nick{1}" under rfc1459 and
// "nick[1]" under ascii.
std::string FoldCase(std::string_view text, CaseMapping mapping) {
    std::string out(text);
    for (char& c : out) c = foldChar(c, mapping);
    return out;
}

// The match is exact and case-sensitive; an unknown name gives nothing, which leaves the fallback
// to the caller.
std::optional<CaseMapping> ParseCaseMapping(std::string_view name) {
    if (name == "ascii") return CaseMapping::Ascii;
    if (name == "rfc1459") return CaseMapping::Rfc1459;
    if (name == "strict-rfc1459") return CaseMapping::StrictRfc1459;
    return std::nullopt;
}

bool MaskMatches(std::string_view mask, std::string_view sender, CaseMapping mapping) {
    // Folding leaves '*' and '?' alone, so the wildcards survive it. '?' stands for one byte, not
    // one UTF-8 character.
    return globMatch(FoldCase(mask, mapping), FoldCase(sender, mapping));
}

}  // namespace engine::irc
