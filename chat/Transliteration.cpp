/*
 * Turns Cyrillic text into Latin letters by replacing characters from one of two fixed tables.
 * Front copies its input, gets the table for the requested type from GetDictionaryByType, and
 * applies the pairs one after another to the whole copy. Characters without a key in the chosen
 * table, plain ASCII among them, pass through unchanged. Matching compares bytes, so the text has
 * to be in the same encoding as the compiled key literals.
 */
#include "chat/Transliteration.h"

// The tables are written by code point so that the source stays plain ASCII. Every key is one
// character that appears in no replacement, so applying the pairs in order gives the same text
// as replacing each character once.
namespace {

const Transliteration::Table& gostTable() {
    // Built on the first call and shared by later ones, so the returned reference stays usable
    // after the function ends.
    static const Transliteration::Table table{
        {"\u0404", "EH"}, {"\u0406", "I"}, {"\u0456", "i"}, {"\u2116", "#"}, {"\u0454", "eh"}, {"\u0410", "A"},
        {"\u0411", "B"}, {"\u0412", "V"}, {"\u0413", "G"}, {"\u0414", "D"}, {"\u0415", "E"}, {"\u0401", "JO"},
        {"\u0416", "ZH"}, {"\u0417", "Z"}, {"\u0418", "I"}, {"\u0419", "JJ"}, {"\u041A", "K"}, {"\u041B", "L"},
        {"\u041C", "M"}, {"\u041D", "N"}, {"\u041E", "O"}, {"\u041F", "P"}, {"\u0420", "R"}, {"\u0421", "S"},
        {"\u0422", "T"}, {"\u0423", "U"}, {"\u0424", "F"}, {"\u0425", "KH"}, {"\u0426", "C"}, {"\u0427", "CH"},
        {"\u0428", "SH"}, {"\u0429", "SHH"}, {"\u042A", "'"}, {"\u042B", "Y"}, {"\u042C", ""}, {"\u042D", "EH"},
        {"\u042E", "YU"}, {"\u042F", "YA"}, {"\u0430", "a"}, {"\u0431", "b"}, {"\u0432", "v"}, {"\u0433", "g"},
        {"\u0434", "d"}, {"\u0435", "e"}, {"\u0451", "jo"}, {"\u0436", "zh"}, {"\u0437", "z"}, {"\u0438", "i"},
        {"\u0439", "jj"}, {"\u043A", "k"}, {"\u043B", "l"}, {"\u043C", "m"}, {"\u043D", "n"}, {"\u043E", "o"},
        {"\u043F", "p"}, {"\u0440", "r"}, {"\u0441", "s"}, {"\u0442", "t"}, {"\u0443", "u"}, {"\u0444", "f"},
        {"\u0445", "kh"}, {"\u0446", "c"}, {"\u0447", "ch"}, {"\u0448", "sh"}, {"\u0449", "shh"}, {"\u044A", ""},
        {"\u044B", "y"}, {"\u044C", ""}, {"\u044D", "eh"}, {"\u044E", "yu"}, {"\u044F", "ya"}, {"\u00AB", ""},
        {"\u00BB", ""}, {"\u2014", "-"},
    };
    return table;
}

// Unlike the other table, this one has keys for U+0403 and U+0453, which the Gost type leaves as
// they are.
const Transliteration::Table& isoTable() {
    static const Transliteration::Table table{
        {"\u0404", "YE"}, {"\u0406", "I"}, {"\u0403", "G"}, {"\u0456", "i"}, {"\u2116", "#"}, {"\u0454", "ye"},
        {"\u0453", "g"}, {"\u0410", "A"}, {"\u0411", "B"}, {"\u0412", "V"}, {"\u0413", "G"}, {"\u0414", "D"},
        {"\u0415", "E"}, {"\u0401", "YO"}, {"\u0416", "ZH"}, {"\u0417", "Z"}, {"\u0418", "I"}, {"\u0419", "J"},
        {"\u041A", "K"}, {"\u041B", "L"}, {"\u041C", "M"}, {"\u041D", "N"}, {"\u041E", "O"}, {"\u041F", "P"},
        {"\u0420", "R"}, {"\u0421", "S"}, {"\u0422", "T"}, {"\u0423", "U"}, {"\u0424", "F"}, {"\u0425", "X"},
        {"\u0426", "C"}, {"\u0427", "CH"}, {"\u0428", "SH"}, {"\u0429", "SHH"}, {"\u042A", "'"}, {"\u042B", "Y"},
        {"\u042C", ""}, {"\u042D", "E"}, {"\u042E", "YU"}, {"\u042F", "YA"}, {"\u0430", "a"}, {"\u0431", "b"},
        {"\u0432", "v"}, {"\u0433", "g"}, {"\u0434", "d"}, {"\u0435", "e"}, {"\u0451", "yo"}, {"\u0436", "zh"},
        {"\u0437", "z"}, {"\u0438", "i"}, {"\u0439", "j"}, {"\u043A", "k"}, {"\u043B", "l"}, {"\u043C", "m"},
        {"\u043D", "n"}, {"\u043E", "o"}, {"\u043F", "p"}, {"\u0440", "r"}, {"\u0441", "s"}, {"\u0442", "t"},
        {"\u0443", "u"}, {"\u0444", "f"}, {"\u0445", "x"}, {"\u0446", "c"}, {"\u0447", "ch"}, {"\u0448", "sh"},
        {"\u0449", "shh"}, {"\u044A", ""}, {"\u044B", "y"}, {"\u044C", ""}, {"\u044D", "e"}, {"\u044E", "yu"},
        {"\u044F", "ya"}, {"\u00AB", ""}, {"\u00BB", ""}, {"\u2014", "-"},
    };
    return table;
}

}  // namespace

const Transliteration::Table& Transliteration::GetDictionaryByType(TransliterationType type) {
    // Any value other than Gost falls to the ISO table, so a new enum value would use it silently
    // until it gets a branch here.
    return type == TransliterationType::Gost ? gostTable() : isoTable();
}

std::string Transliteration::Front(std::string_view text, TransliterationType type) {
    std::string out(text);
    for (const auto& [from, to] : GetDictionaryByType(type)) {
        // The search resumes just past the inserted text. When the replacement is empty it resumes
        // at the same position, so a second removed character right behind the first is still
        // found.
        for (size_t pos = out.find(from); pos != std::string::npos; pos = out.find(from, pos + to.size())) {
            // The length may change here: in UTF-8 with the Gost table, U+0429 U+0438 starts as 4
            // bytes, becomes 5 once "SHH" replaces the first character, and ends as "SHHi". That
            // is why the loop steps by to.size() and not from.size().
            out.replace(pos, from.size(), to);
        }
    }
    return out;
}
