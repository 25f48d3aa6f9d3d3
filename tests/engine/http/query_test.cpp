#include <gtest/gtest.h>

#include "engine/http/HttpClient.h"
#include "engine/http/Query.h"

namespace engine::http {
namespace {

TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
    struct Case {
        const char* value;
        const char* encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"Az09-._~", "Az09-._~"},
        {"first+last@mail.example", "first%2Blast%40mail.example"},  // '+' must not read as a blank
        {"a b", "a%20b"},
        {"&=?/#%:", "%26%3D%3F%2F%23%25%3A"},
        {"\xC3\xA9", "%C3%A9"},  // UTF-8, byte by byte
        {"\x01\x7F\xFF", "%01%7F%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(PercentEncode(c.value), c.encoded) << c.value;
}

TEST(BuildQuery, EncodesKeysAndValuesInOrder) {
    EXPECT_EQ(BuildQuery({}), "");
    EXPECT_EQ(BuildQuery({{"uid", "A+b@x.io"}, {"screen", "EmailLogin"}, {"a key", ""}}),
              "uid=A%2Bb%40x.io&screen=EmailLogin&a%20key=");
}

TEST(WithQuery, AppendsWithTheRightSeparatorAndKeepsTheFragment) {
    struct Case {
        const char* url;
        const char* result;
    };
    const QueryParams params = {{"k", "v w"}};
    const Case cases[] = {
        {"https://h/p", "https://h/p?k=v%20w"},
        {"https://h/p?x=1", "https://h/p?x=1&k=v%20w"},
        {"https://h/p?", "https://h/p?k=v%20w"},
        {"https://h/p?x=1&", "https://h/p?x=1&k=v%20w"},
        {"https://h/p#top", "https://h/p?k=v%20w#top"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithQuery(c.url, params), c.result) << c.url;
    EXPECT_EQ(WithQuery("https://h/p?x=1", {}), "https://h/p?x=1");
}

TEST(LoggableUrl, DropsUserInfoQueryAndFragment) {
    struct Case {
        const char* url;
        const char* logged;
    };
    const Case cases[] = {
        {"https://web.example/WebStatistics/forgot.aspx?uid=me%40mail.example&screen=EmailLogin",
         "https://web.example/WebStatistics/forgot.aspx"},
        {"https://user:hunter2@Web.Example:8443/a#frag", "https://Web.Example:8443/a"},
        {"https://web.example", "https://web.example/"},
        {"not an address", "(invalid address)"},
        {"", "(invalid address)"},
    };
    for (const auto& c : cases) EXPECT_EQ(LoggableUrl(c.url), c.logged) << c.url;
}

TEST(Response, HeaderLookupIgnoresCaseAndTakesTheFirst) {
    Response r;
    r.headers = {{"Content-Type", "text/plain"}, {"INVOCATION-ERROR", "3"}, {"invocation-error", "7"}};
    EXPECT_EQ(r.Header("invocation-error"), "3");
    EXPECT_EQ(r.Header("content-type"), "text/plain");
    EXPECT_EQ(r.Header("X-Missing"), std::nullopt);
}

}  // namespace
}  // namespace engine::http
