#pragma once
// One IRC protocol line: reading a received line into its parts, and
// writing a line that the server reads back exactly as meant.
//
// Everything here treats the line as outside input: a received line may carry anything, and a
// text to be sent may carry CR, LF or NUL that would otherwise start a second command.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::irc {

// A line is at most 512 bytes, CR LF included.
inline constexpr size_t kMaxLineBytes = 512;
// At most 15 parameters (14 middle ones and a trailing one, or 15 middle ones).
inline constexpr size_t kMaxParams = 15;

struct Message {
    std::string prefix;  // the sender as given, without the leading ':'; empty when absent
    std::string nick;    // the prefix split at '!' and '@': "nick!user@host"
    std::string user;
    std::string host;
    std::string command;  // upper-cased letters, or a three-digit numeric
    std::vector<std::string> params;
    bool hasTrailing = false;  // whether the last parameter came after " :"

    bool IsNumeric() const;
    // The parameter at i, empty when there is none.
    const std::string& Param(size_t i) const;
    // The last parameter (the trailing text of most commands), empty when there is none.
    const std::string& Last() const;
    // Whether the sender is the server itself: no prefix, or a server name (with a '.', without
    // '!' and '@').
    bool FromServer() const;
};

// Reads one line without its CR LF (a trailing CR or LF is tolerated and dropped). Nothing for an
// empty line, a missing command, a command that is neither letters nor three digits, or an empty
// prefix. Parameters past the fifteenth are folded into the fifteenth as the protocol says.
std::optional<Message> ParseLine(std::string_view line);

// Writes a line, CR LF included, from a command, middle parameters and an optional trailing text.
// Nothing when the command is not letters or three digits, when any parameter holds CR, LF or
// NUL, when a middle parameter is empty, holds a space or begins with ':', when there are more
// than 15 parameters, or when the line would exceed 512 bytes.
std::optional<std::string> FormatLine(std::string_view command, const std::vector<std::string>& middle,
                                      const std::optional<std::string>& trailing = std::nullopt);

// Text made fit to travel as a parameter: invalid UTF-8 repaired (each bad byte becomes U+FFFD),
// then CR, LF, NUL and every other control character turned into a space.
std::string CleanText(std::string_view text);

// Invalid UTF-8 sequences (bad bytes, overlong forms, surrogates, cut sequences) replaced by
// U+FFFD; valid text comes back unchanged.
std::string RepairUtf8(std::string_view text);

// Splits valid UTF-8 into pieces of at most maxBytes bytes each, never inside a character.
// An empty text gives no piece.
std::vector<std::string> SplitUtf8(std::string_view text, size_t maxBytes);

// Whether a nick is one the protocol allows: a letter or one of "[]\`_^{|}" first, then
// letters, digits, those specials and '-'; not longer than maxLength.
bool IsValidNick(std::string_view nick, size_t maxLength);

// Which characters a server takes as the same in nicks and channel names (its 005 CASEMAPPING):
// ascii folds the ASCII letters only; rfc1459, the protocol's default, also "[]\~" to "{}|^";
// strict-rfc1459 the same but for "~".
enum class CaseMapping { Ascii, Rfc1459, StrictRfc1459 };
std::optional<CaseMapping> ParseCaseMapping(std::string_view name);

std::string FoldCase(std::string_view text, CaseMapping mapping = CaseMapping::Rfc1459);

// Whether a sender "nick!user@host" matches a mask with '*' and '?' wildcards, case-folded.
bool MaskMatches(std::string_view mask, std::string_view sender, CaseMapping mapping = CaseMapping::Rfc1459);

}  // namespace engine::irc
