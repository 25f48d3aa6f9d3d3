// The pieces of the browser log-in that stand alone: the PKCE challenge, query values and the
// loopback listener that takes the redirect.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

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

int Connect(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

// Everything the listener wrote on the connection until it closed it.
std::string ReadAnswer(int fd) {
    std::string answer;
    char buf[1024];
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return answer;
}

// Sends a raw request and polls the listener until it hands the request out (answered then with
// decide) or, when the listener answers on its own, a few rounds; returns the listener's answer.
std::string Send(LoopbackListener& listener, const std::string& request,
                 std::optional<LoopbackListener::Received>* got = nullptr,
                 const std::function<void(LoopbackListener&)>& decide = {}) {
    int fd = Connect(listener.Port());
    ::send(fd, request.data(), request.size(), 0);
    for (int i = 0; i < 200; ++i) {
        if (auto r = listener.Poll()) {
            if (got) *got = r;
            if (decide) decide(listener);
            break;
        }
        if (!got && i > 20) break;
        ::usleep(1000);
    }
    return ReadAnswer(fd);
}

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// Whether the listener has closed its end of the connection (waits a little for the news).
bool ClosedByListener(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) return false;
    char c;
    return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
}
bool StillOpen(int fd) {
    char c;
    return ::recv(fd, &c, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
}

TEST(LoopbackListener, TakesOneRequestOnItsExactPathAndCloses) {
    engine::log::SetEchoToStderr(false);
    LoopbackListener listener;
    ASSERT_TRUE(listener.Open("/callback"));
    EXPECT_EQ(listener.RedirectUri(), "http://127.0.0.1:" + std::to_string(listener.Port()) + "/callback");
    // Other paths and methods, and requests that are not HTTP/1.x, are turned away and the
    // listener keeps waiting.
    struct Wrong {
        const char* request;
        const char* status;
    };
    for (const Wrong& w : {Wrong{"GET /favicon.ico HTTP/1.1\r\n\r\n", "404"},
                           Wrong{"GET /callbackx?code=1 HTTP/1.1\r\n\r\n", "404"},
                           Wrong{"POST /callback?code=1 HTTP/1.1\r\n\r\n", "404"},
                           Wrong{"HELLO\r\n\r\n", "400"},
                           Wrong{"GET /callback?code=1\r\n\r\n", "400"},
                           Wrong{"GET /callback?code=1 HTTP/2.0\r\n\r\n", "400"},
                           Wrong{" /callback?code=1 HTTP/1.1\r\n\r\n", "400"}}) {
        SCOPED_TRACE(w.request);
        EXPECT_TRUE(StartsWith(Send(listener, w.request), std::string("HTTP/1.1 ") + w.status));
        EXPECT_TRUE(listener.IsOpen());
    }
    std::optional<LoopbackListener::Received> got;
    const std::string answer = Send(listener, "GET /callback?code=c1&state=s HTTP/1.1\r\nHost: x\r\n\r\n", &got,
                                    [](LoopbackListener& l) { l.Respond(200, "done"); });
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->query, "code=c1&state=s");
    EXPECT_TRUE(StartsWith(answer, "HTTP/1.1 200"));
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

TEST(LoopbackListener, ARejectedRequestIsAnswered400AndTheNextOneIsStillTaken) {
    LoopbackListener listener;
    ASSERT_TRUE(listener.Open("/callback"));
    std::optional<LoopbackListener::Received> forged, genuine;
    const std::string refused = Send(listener, "GET /callback?code=x&state=forged HTTP/1.1\r\n\r\n", &forged,
                                     [](LoopbackListener& l) { l.Reject("no"); });
    ASSERT_TRUE(forged.has_value());
    EXPECT_TRUE(StartsWith(refused, "HTTP/1.1 400"));
    EXPECT_TRUE(listener.IsOpen());
    EXPECT_EQ(listener.Connections(), 0u);
    const std::string accepted = Send(listener, "GET /callback?code=c&state=real HTTP/1.1\r\n\r\n", &genuine,
                                      [](LoopbackListener& l) { l.Respond(200, "yes"); });
    ASSERT_TRUE(genuine.has_value());
    EXPECT_EQ(genuine->query, "code=c&state=real");
    EXPECT_TRUE(StartsWith(accepted, "HTTP/1.1 200"));
}

// Silent connections cannot shut the browser out: past the slots the oldest give way to the
// newcomer, and each is closed when it has not sent a whole request within the idle time-out.
TEST(LoopbackListener, IdleConnectionsGiveWayToNewOnesAndTimeOut) {
    LoopbackListener listener;
    ASSERT_TRUE(listener.Open("/callback"));
    const auto t0 = LoopbackListener::Clock::now();
    std::vector<int> idle;
    for (int i = 0; i < 12; ++i) idle.push_back(Connect(listener.Port()));
    EXPECT_FALSE(listener.Poll(t0).has_value());
    EXPECT_EQ(listener.Connections(), LoopbackListener::MaxConnections);
    for (size_t i = 0; i < idle.size(); ++i) {
        SCOPED_TRACE(i);
        if (i < 12 - LoopbackListener::MaxConnections) EXPECT_TRUE(ClosedByListener(idle[i]));
        else EXPECT_TRUE(StillOpen(idle[i]));
    }

    // The real redirect arrives while every slot is taken, and is taken.
    int real = Connect(listener.Port());
    const std::string request = "GET /callback?code=c HTTP/1.1\r\n\r\n";
    ::send(real, request.data(), request.size(), 0);
    std::optional<LoopbackListener::Received> got;
    for (int i = 0; i < 200 && !got; ++i) {
        got = listener.Poll(t0);
        if (!got) ::usleep(1000);
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->query, "code=c");
    listener.Reject("not this one");
    EXPECT_TRUE(StartsWith(ReadAnswer(real), "HTTP/1.1 400"));

    // The idle ones left are closed once their time is up, not before.
    const size_t left = listener.Connections();
    EXPECT_EQ(left, LoopbackListener::MaxConnections - 1);
    listener.Poll(t0 + LoopbackListener::IdleTimeout - std::chrono::milliseconds(1));
    EXPECT_EQ(listener.Connections(), left);
    EXPECT_TRUE(StillOpen(idle.back()));
    listener.Poll(t0 + LoopbackListener::IdleTimeout);
    EXPECT_EQ(listener.Connections(), 0u);
    for (int fd : idle) {
        EXPECT_TRUE(ClosedByListener(fd));
        ::close(fd);
    }
    EXPECT_TRUE(listener.IsOpen());
}

}  // namespace
