#pragma once
// Transliteration: Cyrillic letters and a few typographic signs to Latin text, in two fixed
// schemes. The chat uses the ISO scheme for the nick-safe form of display names.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class TransliterationType { Gost = 0, ISO = 1 };

class Transliteration {
public:
    // One character (as UTF-8) and its replacement, which may be empty. The table keeps the
    // order in which its pairs are listed.
    using Pair = std::pair<std::string, std::string>;
    using Table = std::vector<Pair>;

    static std::string Front(std::string_view text) { return Front(text, TransliterationType::ISO); }
    static std::string Front(std::string_view text, TransliterationType type);
    // The Gost table for Gost, the ISO table for any other value.
    static const Table& GetDictionaryByType(TransliterationType type);
};
