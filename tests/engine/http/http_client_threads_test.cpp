#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/http/HttpClient.h"
#include "engine/http/Query.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "tests/fixtures/LocalHttpsServer.h"

namespace engine::http {
namespace {

using engine::testing::LogCapture;
using engine::testing::TestWorld;
using Server = testing::LocalHttpsServer;
using namespace std::chrono_literals;

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest() { log::SetEchoToStderr(false); }

    Settings Trusting() const {
        Settings s;
        s.caFile = server.CaFile();
        return s;
    }

    // Runs frames (a fixed step each) until pred holds, for up to `timeout` of wall time.
    bool RunFramesUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 20s) {
        return pred() || world.RunUntilRealTime(pred, timeout, 2ms);
    }

    // Sends one GET and runs frames until its completion is delivered.
    std::optional<Response> Fetch(Client& client, const std::string& url) {
        std::optional<Response> result;
        client.AttachTo(world.GetWorld());
        client.Get(url, [&](const Response& r) { result = r; });
        RunFramesUntil([&] { return result.has_value(); });
        return result;
    }

    Server server;
    TestWorld world;
};

TEST_F(HttpClientTest, CompletionArrivesOnTheMainThreadOnlyInsideAFrame) {
    server.SetHandler([](const Server::ReceivedRequest&) {
        Server::Reply reply;
        reply.headers = {{"X-Answer", "yes"}};
        reply.body = "restored";
        return reply;
    });
    Client client(Trusting());
    client.AttachTo(world.GetWorld());
    int calls = 0;
    std::thread::id calledOn;
    Response response;
    std::string url = WithQuery(server.Url("/WebStatistics/forgot_password.aspx"),
                                {{"uid", "First+Last@Mail.example"}, {"screen", "EmailLogin"}});
    RequestId id = client.Get(url, [&](const Response& r) {
        ++calls;
        calledOn = std::this_thread::get_id();
        response = r;
    });
    EXPECT_NE(id, 0u);
    EXPECT_EQ(client.Pending(), 1u);

    // The transfer finishes on the worker while no frame runs: nothing is delivered yet.
    ASSERT_TRUE(Server::WaitUntil([&] { return client.Ready() == 1; }));
    EXPECT_EQ(calls, 0);

    world.RunFrames(1);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_FALSE(response.TransportFailed());
    EXPECT_TRUE(response.Succeeded());
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "restored");
    EXPECT_EQ(response.Header("x-answer"), "yes");
    EXPECT_EQ(client.Pending(), 0u);

    world.RunFrames(3);
    EXPECT_EQ(calls, 1);  // delivered once

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/WebStatistics/forgot_password.aspx?uid=First%2BLast%40Mail.example&screen=EmailLogin");
    EXPECT_EQ(requests[0].body, "");
}

TEST_F(HttpClientTest, ErrorStatusesAreAnswersNotTransportFailures) {
    for (int status : {404, 500, 503}) {
        server.SetHandler([status](const Server::ReceivedRequest&) {
            Server::Reply reply;
            reply.status = status;
            reply.headers = {{"INVOCATION-ERROR", "3"}};
            reply.body = "nope";
            return reply;
        });
        Client client(Trusting());
        auto r = Fetch(client, server.Url("/x"));
        ASSERT_TRUE(r) << status;
        EXPECT_EQ(r->error, Error::None) << status;
        EXPECT_FALSE(r->Succeeded()) << status;
        EXPECT_EQ(r->status, status);
        EXPECT_EQ(r->body, "nope");
        EXPECT_EQ(r->Header("invocation-error"), "3");
    }
}

TEST_F(HttpClientTest, RedirectsAreNotFollowed) {
    server.SetHandler([](const Server::ReceivedRequest&) {
        Server::Reply reply;
        reply.status = 302;
        reply.headers = {{"Location", "https://elsewhere.example/"}};
        return reply;
    });
    Client client(Trusting());
    auto r = Fetch(client, server.Url("/moved"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->error, Error::None);
    EXPECT_EQ(r->status, 302);
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(HttpClientTest, RefusedRequestsNeverConnectAndLogNoQuery) {
    struct Case {
        const char* name;
        bool httpsOnly;
        std::vector<std::string> allowedHosts;
        std::string url;
        Error expected;
    };
    std::string port = std::to_string(server.Port());
    const std::vector<Case> cases = {
        {"plain http in https-only mode", true, {}, "http://127.0.0.1:" + port + "/p?uid=me", Error::SchemeRefused},
        {"other scheme with http allowed", false, {}, "ftp://127.0.0.1:" + port + "/p?uid=me", Error::SchemeRefused},
        {"host not allowed", true, {"localhost"}, server.Url("/p?uid=me", "127.0.0.1"), Error::HostRefused},
        {"host that only ends like the allowed one", true, {"localhost"}, "https://evil-localhost:" + port + "/p?uid=me",
         Error::HostRefused},
        {"not an address", true, {}, "web host /p?uid=me", Error::InvalidUrl},
    };
    for (const auto& c : cases) {
        Settings settings = Trusting();
        settings.httpsOnly = c.httpsOnly;
        settings.allowedHosts = c.allowedHosts;
        Client client(settings);
        LogCapture log;
        auto r = Fetch(client, c.url);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->error, c.expected) << c.name << ": " << ErrorName(r->error);
        EXPECT_TRUE(r->TransportFailed()) << c.name;
        EXPECT_EQ(r->status, 0) << c.name;
        EXPECT_TRUE(log.Contains(log::Level::Warning, ErrorName(c.expected))) << c.name;
        EXPECT_FALSE(log.Contains("uid=me")) << c.name;
    }
    EXPECT_EQ(server.AcceptedConnections(), 0u);
}

TEST_F(HttpClientTest, AllowedHostMatchesWithoutCaseOrPort) {
    Settings settings = Trusting();
    settings.allowedHosts = {"LocalHost"};
    Client client(settings);
    auto r = Fetch(client, server.Url("/ok", "localhost"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Succeeded()) << ErrorName(r->error) << " " << r->errorText;
}

TEST_F(HttpClientTest, UntrustedCertificatesAreRefused) {
    Settings system;  // the system's store does not know the test certificate
    Settings wrongCa;
    wrongCa.caFile = server.UntrustedCaFile();
    for (const Settings& settings : {system, wrongCa}) {
        Client client(settings);
        auto r = Fetch(client, server.Url("/secret"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->error, Error::Certificate) << ErrorName(r->error) << " " << r->errorText;
    }
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpClientTest, TotalTimeOutAbortsAHeldAnswer) {
    server.SetHandler([](const Server::ReceivedRequest&) {
        Server::Reply reply;
        reply.hold = true;
        return reply;
    });
    Settings settings = Trusting();
    settings.totalTimeout = 300ms;
    Client client(settings);
    LogCapture log;
    auto r = Fetch(client, server.Url("/slow"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->error, Error::Timeout) << ErrorName(r->error) << " " << r->errorText;
    EXPECT_TRUE(log.Contains(log::Level::Warning, "Timeout"));
    EXPECT_TRUE(Server::WaitUntil([&] { return server.ClosedByClientWhileHeld() == 1; }));
}

TEST_F(HttpClientTest, BodyPastTheLimitAbortsTheTransfer) {
    struct Case {
        const char* name;
        size_t bodySize;
        bool announceLength;
        bool accepted;
    };
    const Case cases[] = {
        {"announced and too large", 64 * 1024, true, false},
        {"unannounced and too large", 64 * 1024, false, false},
        {"exactly the limit", 1000, false, true},
    };
    for (const auto& c : cases) {
        server.SetHandler([&c](const Server::ReceivedRequest&) {
            Server::Reply reply;
            reply.body.assign(c.bodySize, 'x');
            reply.noContentLength = !c.announceLength;
            return reply;
        });
        Settings settings = Trusting();
        settings.maxResponseBytes = 1000;
        Client client(settings);
        auto r = Fetch(client, server.Url("/big"));
        ASSERT_TRUE(r) << c.name;
        if (c.accepted) {
            EXPECT_TRUE(r->Succeeded()) << c.name << ": " << ErrorName(r->error);
            EXPECT_EQ(r->body.size(), c.bodySize) << c.name;
        } else {
            EXPECT_EQ(r->error, Error::TooLarge) << c.name << ": " << ErrorName(r->error) << " " << r->errorText;
            EXPECT_TRUE(r->body.empty()) << c.name;
        }
    }
}

TEST_F(HttpClientTest, CancelAbortsTheTransferAndDropsTheCallback) {
    server.SetHandler([](const Server::ReceivedRequest&) {
        Server::Reply reply;
        reply.hold = true;
        return reply;
    });
    Client client(Trusting());
    client.AttachTo(world.GetWorld());
    int calls = 0;
    RequestId id = client.Get(server.Url("/held"), [&](const Response&) { ++calls; });
    ASSERT_TRUE(RunFramesUntil([&] { return server.HeldConnections() == 1; }));

    EXPECT_TRUE(client.Cancel(id));
    EXPECT_FALSE(client.Cancel(id));
    EXPECT_EQ(client.Pending(), 0u);
    EXPECT_TRUE(RunFramesUntil([&] { return server.ClosedByClientWhileHeld() == 1; }));
    world.RunFrames(5);
    EXPECT_EQ(calls, 0);

    // The client goes on working after a cancel.
    server.SetHandler([](const Server::ReceivedRequest&) { return Server::Reply{}; });
    auto r = Fetch(client, server.Url("/after"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST_F(HttpClientTest, ShutdownAbortsEverythingAndRefusesLaterRequests) {
    server.SetHandler([](const Server::ReceivedRequest&) {
        Server::Reply reply;
        reply.hold = true;
        return reply;
    });
    int calls = 0;
    {
        Client client(Trusting());
        client.AttachTo(world.GetWorld());
        client.Get(server.Url("/one"), [&](const Response&) { ++calls; });
        client.Get(server.Url("/two"), [&](const Response&) { ++calls; });
        ASSERT_TRUE(RunFramesUntil([&] { return server.HeldConnections() == 2; }));

        client.Shutdown();
        EXPECT_EQ(client.Pending(), 0u);
        EXPECT_EQ(client.Get(server.Url("/three"), [&](const Response&) { ++calls; }), 0u);
        world.RunFrames(3);
    }
    // The destructor after Shutdown is harmless, and the world no longer calls the client.
    world.RunFrames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Server::WaitUntil([&] { return server.ClosedByClientWhileHeld() == 2; }));
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(HttpClientTest, DestroyingTheClientWithATransferRunningJoinsCleanly) {
    server.SetHandler([](const Server::ReceivedRequest&) {
        Server::Reply reply;
        reply.hold = true;
        return reply;
    });
    int calls = 0;
    {
        Client client(Trusting());
        client.AttachTo(world.GetWorld());
        client.Get(server.Url("/held"), [&](const Response&) { ++calls; });
        ASSERT_TRUE(RunFramesUntil([&] { return server.HeldConnections() == 1; }));
    }
    world.RunFrames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Server::WaitUntil([&] { return server.ClosedByClientWhileHeld() == 1; }));
}

TEST_F(HttpClientTest, PollOffTheOwningThreadDeliversNothing) {
    Client client(Trusting());
    int calls = 0;
    client.Get(server.Url("/x"), [&](const Response&) { ++calls; });
    ASSERT_TRUE(Server::WaitUntil([&] { return client.Ready() == 1; }));
    LogCapture log;
    std::thread([&] { client.Poll(); }).join();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.Contains(log::Level::Error, "Poll called off the thread"));
    client.Poll();
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, PostSendsBodyTypeAndHeaders) {
    Client client(Trusting());
    client.AttachTo(world.GetWorld());
    Request request;
    request.method = Method::Post;
    request.url = server.Url("/form");
    request.body = BuildQuery({{"name", "a b"}});
    request.headers = {{"X-Client", "test"}};
    std::optional<Response> result;
    client.Send(request, [&](const Response& r) { result = r; });
    ASSERT_TRUE(RunFramesUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->status, 200);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "name=a%20b");
    EXPECT_EQ(requests[0].Header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Header("x-client"), "test");
}

TEST_F(HttpClientTest, ACallbackMaySendAgainAndAThrowingOneIsLogged) {
    Client client(Trusting());
    client.AttachTo(world.GetWorld());
    LogCapture log;
    int tries = 0;
    std::function<void(const Response&)> retry = [&](const Response&) {
        if (++tries < 3) client.Get(server.Url("/again"), retry);
    };
    client.Get(server.Url("/again"), retry);
    client.Get(server.Url("/throws"), [](const Response&) { throw std::runtime_error("boom"); });
    ASSERT_TRUE(RunFramesUntil([&] { return tries == 3 && client.Pending() == 0; }));
    EXPECT_EQ(server.RequestCount(), 4u);
    EXPECT_TRUE(log.Contains(log::Level::Error, "boom"));
}

}  // namespace
}  // namespace engine::http
