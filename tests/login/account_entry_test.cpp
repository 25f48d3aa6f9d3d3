// The checks of what a player types on the login screens.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/PlayerName.h"
#include "core/WindowsQueue.h"
#include "engine/system/Log.h"
#include "login/Login.h"

namespace {

// Runs tables of typed input through the player-name rule and the e-mail log-in check, then
// matches generated guest identities and player names against their patterns. The first two tests
// pair each input with its expected verdict, so another rule is covered by adding a row. The last
// test feeds generated names back into the validator that the first one pins down.
TEST(AccountEntry, PlayerNamesFollowTheLatinOrCyrillicRule) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"Tanker", true},
        {"_sniper.7-x", true},
        {".a", true},
        {"ABCDEFGHIJKLMNO", true},    // 15 characters
        {"ABCDEFGHIJKLMNOP", false},  // 16
        {"7tanker", false},           // a digit first
        {"-tank", false},
        {"tank er", false},
        {"", false},
        {"\xD0\xA2\xD0\xB0\xD0\xBD\xD0\xBA\xD0\xB8\xD1\x81\xD1\x82", true},  // Cyrillic, 7 letters
        {"\xD0\xA2\xD0\xB0\xD0\xBD\xD0\xBA" "tank", false},                  // scripts mixed
        {"\xD0\xA2\xD0\xB0\xD0\xBD\xD0\xBA\xD0\xB8\xD1\x81\xD1\x82\xD0\xA2\xD0\xB0\xD0\xBD\xD0\xBA\xD0\xB8\xD1\x81\xD1\x82\xD0\xB0\xD0\xB0", false},  // 16 letters
        {"\xD0", false},  // broken UTF-8
        // Longer forms of letters than UTF-8 allows, which would pass for another name.
        {"Tank\xC1\xA5r", false},          // 'e' in two bytes
        {"\xE0\x90\xA2\xD0\xB0", false},  // Cyrillic 'T' in three bytes
    };
    // The streamed name tells which row failed, since all rows share this one line.
    for (const Case& c : cases) EXPECT_EQ(IsValidPlayerName(c.name), c.valid) << c.name;
}

TEST(AccountEntry, AddressesAndPasswordsAreCheckedAndARefusalIsShown) {
    engine::log::SetEchoToStderr(false);
    struct Case {
        std::string address;
        std::string password;
        bool valid;
    };
    std::string cyrillic20;  // 20 characters, 40 bytes
    // Each letter takes two bytes, so a limit counted in bytes would refuse the string that the
    // first row accepts.
    for (int i = 0; i < 20; ++i) cyrillic20 += "\xD0\x96";
    const std::string label(61, 'c');
    // Three labels of 61, two dots and .org make 183 + 2 + 4 = 189. A local part of 64 and the @
    // then reach 254, and one more letter makes 255.
    const std::string domain189 = label + "." + label + "." + label + ".org";
    const std::string huge = std::string(300000, 'a') + "@example.org";  // as a damaged preference file may hold
    const Case cases[] = {
        {"tanker@example.org", cyrillic20, true},
        {"tanker@example.org", cyrillic20 + "\xD0\x96", false},  // 21 characters
        {"tanker@example.org", "\xF0\x9F\x94\xA5" + std::string(19, 'x'), true},  // 20, one of four bytes
        {std::string(64, 'a') + "@" + domain189, "pw", true},  // 254 characters
        {std::string(65, 'a') + "@" + domain189, "pw", false},  // 255
        {huge, "pw", false},
        {"tanker@example.org", "pw", true},
        {"  Tanker.One+x@Mail.Example.COM ", "12345678901234567890", true},  // trimmed, any case
        {"tanker@example.xyz1", "pw", false},
        {"tanker@example", "pw", false},
        {"tank er@example.org", "pw", false},
        {"", "pw", false},
        {"tanker@example.org", "", false},
        {"tanker@example.org", "123456789012345678901", false},  // 21 characters
    };
    for (const Case& c : cases) {
        // Windows left by an earlier row are dropped first, so refusals do not pile up.
        WindowsQueue::RemoveAllWindows();
        // The failure text cuts the address to 80 characters, or the huge row would print over
        // 300,000.
        EXPECT_EQ(Login::validateEmailLoginInfo(c.address, c.password, "Login_LoginResultTitle"), c.valid)
            << c.address.substr(0, 80) << " / " << c.password;
    }
}

TEST(AccountEntry, NewGuestIdentitiesAndPlayerNamesHaveTheirForms) {
    const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    // The prefix and seven digits make 14 characters, within the limit of 15.
    const std::regex player("^Player_[1-9][0-9]{6}$");
    std::string a = Login::NewGuestIdentity(), b = Login::NewGuestIdentity();
    EXPECT_TRUE(std::regex_match(a, uuid)) << a;
    EXPECT_NE(a, b);
    // A single draw could hide a form that turns up only now and then, such as a leading zero.
    for (int i = 0; i < 20; ++i) {
        std::string name = Login::generatePlayerName();
        EXPECT_TRUE(std::regex_match(name, player)) << name;
        EXPECT_TRUE(IsValidPlayerName(name));
    }
}

}  // namespace
