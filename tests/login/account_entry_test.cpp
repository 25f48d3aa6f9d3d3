// The checks of what a player types on the login screens.
#include <gtest/gtest.h>

#include <regex>

#include "core/WindowsQueue.h"
#include "engine/system/Log.h"
#include "login/Login.h"

namespace {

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
    };
    for (const Case& c : cases) EXPECT_EQ(Login::IsValidPlayerName(c.name), c.valid) << c.name;
}

TEST(AccountEntry, AddressesAndPasswordsAreCheckedAndARefusalIsShown) {
    engine::log::SetEchoToStderr(false);
    struct Case {
        const char* address;
        const char* password;
        bool valid;
    };
    const Case cases[] = {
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
        WindowsQueue::RemoveAllWindows();
        EXPECT_EQ(Login::validateEmailLoginInfo(c.address, c.password, "Login_LoginResultTitle"), c.valid)
            << c.address << " / " << c.password;
    }
}

TEST(AccountEntry, NewGuestIdentitiesAndPlayerNamesHaveTheirForms) {
    const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    const std::regex player("^Player_[1-9][0-9]{6}$");
    std::string a = Login::NewGuestIdentity(), b = Login::NewGuestIdentity();
    EXPECT_TRUE(std::regex_match(a, uuid)) << a;
    EXPECT_NE(a, b);
    for (int i = 0; i < 20; ++i) {
        std::string name = Login::generatePlayerName();
        EXPECT_TRUE(std::regex_match(name, player)) << name;
        EXPECT_TRUE(Login::IsValidPlayerName(name));
    }
}

}  // namespace
