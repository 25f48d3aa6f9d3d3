/*
 * Checks the text side of the IRC client: parsing and writing protocol lines, cleaning and
 * splitting message text, and reading server addresses, sender masks and nicks. Most tests walk a
 * table of inputs and expected results, with the input or a reason streamed into the failure text
 * so a broken row can be found. The functions under test report refusal through an empty optional
 * or false, so the tests assert success before they look inside a result. The tests share no state
 * and can run in any order.
 */
#include "engine/irc/IrcMessage.h"

#include <gtest/gtest.h>

#include "engine/irc/IrcClient.h"

namespace {

using engine::irc::FormatLine;
using engine::irc::ParseLine;

TEST(IrcLine, ReadsPrefixCommandParametersAndTrailingText) {
    struct Case {
        const char* line;
        const char* nick;
        const char* user;
        const char* host;
        const char* command;
        std::vector<std::string> params;
    };
    // Absent prefix parts come back as empty strings, and "a@h" fills the host while the user
    // stays empty. Commands are raised to upper case, runs of spaces count as one separator and
    // the line ending is dropped. Only the first parameter that starts with a colon opens the
    // trailing text, so "CMD a :b :c d" yields "a" and "b :c d".
    const Case cases[] = {
        {":Pilot|4711!~4711@127.0.0.1 PRIVMSG #Vazad_Adad :hello there", "Pilot|4711", "~4711", "127.0.0.1", "PRIVMSG",
         {"#Vazad_Adad", "hello there"}},
        {"PING :irc.chat.test", "", "", "", "PING", {"irc.chat.test"}},
        {":irc.chat.test 001 me :Welcome", "irc.chat.test", "", "", "001", {"me", "Welcome"}},
        {":a@h join #x", "a", "", "h", "JOIN", {"#x"}},
        {":srv 353 me = #x :@a +b c", "srv", "", "", "353", {"me", "=", "#x", "@a +b c"}},
        {"TOPIC #x :", "", "", "", "TOPIC", {"#x", ""}},
        {"NICK  new\r\n", "", "", "", "NICK", {"new"}},
        {"CMD a :b :c d", "", "", "", "CMD", {"a", "b :c d"}},
    };
    for (const Case& c : cases) {
        auto m = ParseLine(c.line);
        // Must be an ASSERT: the lines below dereference m, which is empty when the parse failed.
        ASSERT_TRUE(m) << c.line;
        EXPECT_EQ(m->nick, c.nick) << c.line;
        EXPECT_EQ(m->user, c.user) << c.line;
        EXPECT_EQ(m->host, c.host) << c.line;
        EXPECT_EQ(m->command, c.command) << c.line;
        EXPECT_EQ(m->params, c.params) << c.line;
    }
}

TEST(IrcLine, FoldsParametersPastTheFifteenthIntoTheLast) {
    // Seventeen words go in: fourteen become parameters of their own, and the fifteenth takes the
    // rest of the line with its spaces, without needing a colon.
    auto m = ParseLine("CMD 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->params.size(), 15u);
    EXPECT_EQ(m->params[13], "14");
    EXPECT_EQ(m->params[14], "15 16 17");
}

TEST(IrcLine, RefusesWhatIsNoLine) {
    // A prefix needs a name and a command after it, and a command is either letters alone or
    // exactly three digits, which is why "12" and "1234" both fail.
    for (const char* line : {"", ":", ":prefix", ": PRIVMSG x", "12 x", "PRIV-MSG x", "1234 x", ":p  "}) {
        EXPECT_FALSE(ParseLine(line)) << line;
    }
}

TEST(IrcLine, TellsTheServerFromAUser) {
    struct Case {
        const char* line;
        bool fromServer;
    };
    const Case cases[] = {
        {"NOTICE * :x", true},
        {":irc.chat.test NOTICE * :x", true},
        {":SUPPORT!~u@h PRIVMSG #c :x", false},
        {":SUPPORT PRIVMSG #c :x", false},  // a bare nick is no server name
    };
    // The result is dereferenced unchecked, so each line put in this table has to parse.
    for (const Case& c : cases) EXPECT_EQ(ParseLine(c.line)->FromServer(), c.fromServer) << c.line;
}

TEST(IrcLine, WritesOnlyLinesTheServerReadsBackAsMeant) {
    EXPECT_EQ(FormatLine("PRIVMSG", {"#c"}, "hi :) there"), "PRIVMSG #c :hi :) there\r\n");
    EXPECT_EQ(FormatLine("USER", {"42", "0", "*"}, "Pilot|"), "USER 42 0 * :Pilot|\r\n");
    EXPECT_EQ(FormatLine("LIST", {}), "LIST\r\n");
    struct Case {
        const char* why;
        std::string command;
        std::vector<std::string> middle;
        std::optional<std::string> trailing;
    };
    // A CR, LF or NUL would end or split the line, letting the rest run as a second command. A
    // space, a leading colon or an empty string in a middle parameter would shift the parameters
    // when read back. The text counts as a parameter too, so fifteen middles plus "x" make
    // sixteen.
    const Case refused[] = {
        {"CR in the text", "PRIVMSG", {"#c"}, "a\rQUIT"},
        {"LF in the text", "PRIVMSG", {"#c"}, "a\nQUIT :x"},
        {"NUL in the text", "PRIVMSG", {"#c"}, std::string("a\0b", 3)},
        {"LF in a middle", "JOIN", {"#c\nQUIT"}, std::nullopt},
        {"space in a middle", "PRIVMSG", {"#c other"}, "x"},
        {"leading colon", "PRIVMSG", {":#c"}, "x"},
        {"empty middle", "JOIN", {""}, std::nullopt},
        {"bad command", "PRIV MSG", {"#c"}, "x"},
        {"sixteen parameters", "CMD", std::vector<std::string>(15, "p"), "x"},
        {"over 512 bytes", "PRIVMSG", {"#c"}, std::string(510, 'a')},
    };
    for (const Case& c : refused) EXPECT_FALSE(FormatLine(c.command, c.middle, c.trailing)) << c.why;
    // The limit counts CR LF: 512 bytes pass, 513 do not.
    const std::string head = "PRIVMSG #c :";
    // The head is 12 bytes, so 512 - 12 - 2 gives 498 letters for a full line; one more letter
    // must be refused.
    EXPECT_TRUE(FormatLine("PRIVMSG", {"#c"}, std::string(512 - head.size() - 2, 'a')));
    EXPECT_FALSE(FormatLine("PRIVMSG", {"#c"}, std::string(512 - head.size() - 1, 'a')));
}

TEST(IrcText, RepairsUtf8AndBlanksControls) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Each byte that belongs to no valid sequence becomes its own U+FFFD, so the three surrogate
    // bytes give three of them. Controls turn into one space each, hence two for CR LF. Literals
    // such as "a\xFF" "b" are split because the hex escape would otherwise swallow the b.
    const Case cases[] = {
        {"plain", "plain"},
        {"\xD0\x9F\xD0\xB8", "\xD0\x9F\xD0\xB8"},          // valid Cyrillic stays
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},                // a stray byte
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"cut \xD0", "cut \xEF\xBF\xBD"},                  // a sequence cut at the end
        {"a\r\nJOIN #x\tb\x7F", "a  JOIN #x b "},
        {std::string("n\0l", 3), "n l"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::irc::CleanText(c.in), c.out) << c.in;
}

// The limit of 101 is odd while the letters take two bytes, so cutting at exactly 101 bytes would
// split a letter.
TEST(IrcText, SplitsOnCharacterBoundaries) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "\xD0\xAF";  // 600 bytes of two-byte letters
    text += "!";
    const auto pieces = engine::irc::SplitUtf8(text, 101);
    std::string joined;
    for (const std::string& p : pieces) {
        EXPECT_LE(p.size(), 101u);
        // Repair leaves valid UTF-8 as it is, so a changed piece must hold part of a character.
        EXPECT_EQ(engine::irc::RepairUtf8(p), p) << "a piece cuts a character";
        joined += p;
    }
    EXPECT_EQ(joined, text);
    EXPECT_TRUE(engine::irc::SplitUtf8("", 10).empty());
}

TEST(IrcText, MatchesSenderMasksInIrcCase) {
    EXPECT_TRUE(engine::irc::MaskMatches("SUPPORT!*@staff.example", "support!~u@staff.example"));
    EXPECT_TRUE(engine::irc::MaskMatches("*!*@10.0.0.?", "a!b@10.0.0.7"));
    // IRC case folding treats [ ] and { } as the same letters in two cases.
    EXPECT_TRUE(engine::irc::MaskMatches("Nick[1]!*@*", "nick{1}!u@h"));
    EXPECT_FALSE(engine::irc::MaskMatches("SUPPORT!*@staff.example", "SUPPORT!~u@evil.example"));
    EXPECT_FALSE(engine::irc::MaskMatches("", "a!b@c"));
}

TEST(IrcServerAddress, ReadsTheFormsOfTheSetting) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
        bool tls;
    };
    // Without a scheme the connection is plain, and without a port it is 6667, even for tls. An
    // IPv6 host needs brackets, which are stripped from the result; a bare "::1" is refused.
    const Case cases[] = {
        {"tls://chat.example:6697", true, "chat.example", 6697, true},
        {"tcp://127.0.0.1:16667", true, "127.0.0.1", 16667, false},
        {"chat.example:7000", true, "chat.example", 7000, false},
        {"chat.example", true, "chat.example", 6667, false},
        {"tls://chat.example", true, "chat.example", 6667, true},
        {"[::1]:6667", true, "::1", 6667, false},
        {"", false, "", 0, false},
        {"tls://", false, "", 0, false},
        {"chat.example:0", false, "", 0, false},
        {"chat.example:99999", false, "", 0, false},
        {"chat example", false, "", 0, false},
        {"::1", false, "", 0, false},
    };
    for (const Case& c : cases) {
        auto a = engine::irc::ParseServerAddress(c.text);
        ASSERT_EQ(a.has_value(), c.ok) << c.text;
        // A refused address has no fields to compare; the ASSERT has already confirmed that
        // refusal was expected.
        if (!a) continue;
        EXPECT_EQ(a->host, c.host) << c.text;
        EXPECT_EQ(a->port, c.port) << c.text;
        EXPECT_EQ(a->tls, c.tls) << c.text;
    }
}

TEST(IrcNick, AcceptsOnlyProtocolNicks) {
    EXPECT_TRUE(engine::irc::IsValidNick("Pilot_2|4711", 31));
    EXPECT_TRUE(engine::irc::IsValidNick("|4711", 31));
    EXPECT_FALSE(engine::irc::IsValidNick("2Pac|1", 31));
    // This nick has 10 characters, one more than the limit of 9 passed here.
    EXPECT_FALSE(engine::irc::IsValidNick("Pilot|4711", 9));
    EXPECT_FALSE(engine::irc::IsValidNick("\xD0\x9F|1", 31));
    EXPECT_FALSE(engine::irc::IsValidNick("", 31));
}

}  // namespace
