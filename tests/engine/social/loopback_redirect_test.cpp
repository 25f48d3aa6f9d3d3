// The pieces of the browser log-in that stand alone: the PKCE challenge, query values and the
// loopback listener that takes the redirect.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/social/FacebookSdk.h"
#include "engine/social/LoopbackListener.h"
#include "engine/system/Log.h"

namespace {

using namespace engine::social;

TEST(Pkce, TheChallengeIsTheUnpaddedBase64UrlOfTheVerifiersSha256) {
    // The published worked example of the code challenge: a known verifier and its S256 challenge.
    EXPECT_EQ(PkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    struct Case {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    for (const Case& c : {Case{{}, ""}, Case{{0xfb}, "-w"}, Case{{0xfb, 0xff}, "-_8"}, Case{{0xfb, 0xff, 0xbf}, "-_-_"},
                          Case{{'h', 'i', '!', '?'}, "aGkhPw"}})
        EXPECT_EQ(Base64Url(c.bytes), c.text);
}

TEST(QueryValues, AreDecodedAndFoundByExactName) {
    const std::string q = "code=a%2Fb%2Bc&state=x+y&error_description=&codex=no&broken=%zz%4";
    EXPECT_EQ(QueryValue(q, "code"), "a/b+c");
    EXPECT_EQ(QueryValue(q, "state"), "x y");
    EXPECT_EQ(QueryValue(q, "error_description"), "");
    EXPECT_EQ(QueryValue(q, "broken"), "%zz%4");
    EXPECT_EQ(QueryValue(q, "error"), std::nullopt);
}

// Sends a raw request to the listener and returns what it answered (after it closed).
std::string Send(uint16_t port, const std::string& request, LoopbackListener& listener,
                 std::optional<LoopbackListener::Received>* got) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::send(fd, request.data(), request.size(), 0);
    for (int i = 0; i < 200 && !(got && *got); ++i) {
        auto r = listener.Poll();
        if (r && got) *got = r;
        if (!got && i > 20) break;
        ::usleep(1000);
    }
    if (got && *got) listener.Respond(200, "done");
    std::string answer;
    char buf[1024];
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return answer;
}

TEST(LoopbackListener, TakesOneRequestOnItsExactPathAndCloses) {
    engine::log::SetEchoToStderr(false);
    LoopbackListener listener;
    ASSERT_TRUE(listener.Open("/callback"));
    EXPECT_EQ(listener.RedirectUri(), "http://127.0.0.1:" + std::to_string(listener.Port()) + "/callback");
    // Other paths and methods are turned away and the listener keeps waiting.
    for (const char* wrong : {"GET /favicon.ico HTTP/1.1\r\n\r\n", "GET /callbackx?code=1 HTTP/1.1\r\n\r\n",
                              "POST /callback?code=1 HTTP/1.1\r\n\r\n"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(Send(listener.Port(), wrong, listener, nullptr).rfind("HTTP/1.1 404", 0), 0u);
        EXPECT_TRUE(listener.IsOpen());
    }
    std::optional<LoopbackListener::Received> got;
    const std::string answer = Send(listener.Port(), "GET /callback?code=c1&state=s HTTP/1.1\r\nHost: x\r\n\r\n", listener, &got);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->query, "code=c1&state=s");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_FALSE(listener.IsOpen());
    // Closed: nobody listens any more.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(listener.Port());
    EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
}

}  // namespace
