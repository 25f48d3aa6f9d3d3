// The Facebook log-in through the social facade on this desktop: the browser flow against a local
// platform (log-in page, code exchange, Graph), what goes over the wire, the failures a player or
// a platform can cause, the held token on a second log-in and after a restart, and the friends
// pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/social/FacebookSdk.h"
#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "platform/Facebook.h"
#include "platform/SocialController.h"
#include "tests/platform/FakeFacebook.h"

namespace {

using namespace Orvan::PlatformServices;
using fbtest::FakeFacebook;
using fbtest::Mode;

class BrowserLogin : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        SocialController::ResetProcessState();
        tw = std::make_unique<engine::testing::TestWorld>();
        MakeSdk();
    }
    void TearDown() override {
        browser.Join();
        FacebookPlatform::SetSdk(nullptr);
        SocialController::ResetProcessState();
        sdk.reset();
        tw.reset();
    }
    // A fresh SDK, as after a restart: only the kept token survives.
    void MakeSdk(std::chrono::milliseconds loginTimeout = std::chrono::seconds(20)) {
        engine::social::DesktopFacebookSettings s;
        s.appId = FakeFacebook::kAppId;
        s.authorizeUrl = platform.LoginUrl();
        s.tokenUrl = platform.TokenUrl();
        s.graphUrl = platform.GraphUrl();
        s.caFile = platform.server.CaFile();
        s.loginTimeout = loginTimeout;
        FacebookPlatform::SetSdk(nullptr);
        sdk.reset();
        sdk = std::make_unique<engine::social::DesktopFacebookSdk>(
            s, [this](const std::string& url) { return browser.Open(url); }, credentials.Hooks());
        sdk->AttachTo(tw->GetWorld());
        FacebookPlatform::SetSdk(sdk.get());
    }

    // Initialises Facebook, then logs in and runs frames until the answer (or gives up).
    std::optional<LoginResultEventArgs> LogIn() {
        bool inited = false;
        SocialController::OnStartInit(AccountSource::Facebook,
                                      [&](AccountSource, const InitResultEventArgs& r) { inited = r.isSucceeded; });
        EXPECT_TRUE(tw->RunUntil([&] { return inited; }, 5));
        std::optional<LoginResultEventArgs> result;
        int answers = 0;
        SocialController::login(AccountSource::Facebook, [&](AccountSource s, const LoginResultEventArgs& r) {
            EXPECT_EQ(s, AccountSource::Facebook);
            result = r;
            ++answers;
        });
        RunUntil([&] { return result.has_value(); });
        tw->RunFrames(3);
        EXPECT_LE(answers, 1);
        return result;
    }
    bool RunUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            tw->RunFrames(1);
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }

    FakeFacebook platform;
    fbtest::HeadlessBrowser browser{platform.server.CaFile()};
    fbtest::FakeCredentialStore credentials;
    std::unique_ptr<engine::testing::TestWorld> tw;
    std::unique_ptr<engine::social::DesktopFacebookSdk> sdk;
};

TEST_F(BrowserLogin, TheBrowserFlowLogsInWithPkceAndReadsTheUserFromTheGraph) {
    engine::testing::LogCapture log;
    auto r = LogIn();
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(r->isSucceeded) << r->error.value_or("");
    EXPECT_EQ(browser.opened, 1);
    browser.Join();  // the browser has read the page the listener answered
    EXPECT_EQ(browser.lastLoopbackStatus, 200);

    // The request the browser carried.
    const auto a = platform.LastAuthorize();
    EXPECT_EQ(a.at("client_id"), FakeFacebook::kAppId);
    EXPECT_EQ(a.at("response_type"), "code");
    EXPECT_EQ(a.at("scope"), "public_profile,user_friends");
    EXPECT_EQ(a.at("code_challenge_method"), "S256");
    EXPECT_EQ(a.at("code_challenge").size(), 43u);
    EXPECT_EQ(a.at("state").size(), 32u);  // 128 bits
    EXPECT_EQ(a.at("redirect_uri").rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_TRUE(a.at("redirect_uri").ends_with("/callback"));
    // One exchange, accepted: the verifier matched the challenge and the code was spent.
    EXPECT_EQ(platform.Exchanges(), 1);
    EXPECT_EQ(platform.ExchangesAccepted(), 1);
    EXPECT_EQ(platform.LastExchange().at("code"), platform.IssuedCode());

    // What the login reads for the game server.
    EXPECT_EQ(SocialController::GetUserId(AccountSource::Facebook), FakeFacebook::kUserId);
    EXPECT_EQ(SocialController::GetAccessToken(AccountSource::Facebook), platform.IssuedToken());
    EXPECT_EQ(SocialController::GetUserRealName(AccountSource::Facebook), "Sam Tanker");
    EXPECT_EQ(FacebookPlatform::Instance()->User().userImageUrl(), "https://pics.example/sam.png");

    // The token went out only in the authorization header, never in an address.
    for (const auto& req : platform.server.Requests()) EXPECT_EQ(req.target.find(platform.IssuedToken()), std::string::npos);
    // Neither the token nor the code nor the state reached the log; the token is kept for the
    // next run only through the credential store hook.
    for (const auto& e : log.Entries()) {
        EXPECT_EQ(e.text.find(platform.IssuedToken()), std::string::npos) << e.text;
        EXPECT_EQ(e.text.find(platform.IssuedCode()), std::string::npos) << e.text;
        EXPECT_EQ(e.text.find(a.at("state")), std::string::npos) << e.text;
    }
    ASSERT_TRUE(credentials.item.has_value());
    EXPECT_NE(credentials.item->find(platform.IssuedToken()), std::string::npos);
}

struct FailureCase {
    const char* name;
    Mode mode;
    const char* error;  // a part of the failure's text
    bool forgeForever = false;  // another process keeps sending forged redirects instead
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class BrowserLoginFails : public BrowserLogin, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BrowserLoginFails, WithItsReasonAndNoTokenHeld) {
    const FailureCase& c = GetParam();
    if (c.mode == Mode::ReplayCode) {
        // A first log-in spends a code; the platform then hands the same code out again.
        ASSERT_TRUE(LogIn()->isSucceeded);
        sdk->LogOut();
    }
    // Without a redirect that belongs to the log-in, the flow waits until its deadline.
    if (c.mode == Mode::NoRedirect || c.mode == Mode::WrongState || c.forgeForever)
        MakeSdk(std::chrono::milliseconds(400));
    browser.forgeForever = c.forgeForever;
    platform.mode = c.mode;
    const int acceptedBefore = platform.ExchangesAccepted();
    auto r = LogIn();
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->isSucceeded);
    EXPECT_NE(r->error.value_or("").find(c.error), std::string::npos) << r->error.value_or("<none>");
    if (c.mode != Mode::ProfileError) {
        EXPECT_EQ(platform.ExchangesAccepted(), acceptedBefore);
        EXPECT_FALSE(sdk->IsLoggedIn());
        EXPECT_EQ(SocialController::GetAccessToken(AccountSource::Facebook), "");
    }
    EXPECT_EQ(SocialController::GetUserRealName(AccountSource::Facebook), "");
    if (c.mode == Mode::WrongState) {
        browser.Join();
        EXPECT_EQ(browser.lastLoopbackStatus, 400);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserLoginFails,
    ::testing::Values(FailureCase{"StateMismatchIsRefusedUntilTheTimeOut", Mode::WrongState, "timed out"},
                      FailureCase{"AccessDenied", Mode::Deny, "Cancelled"},
                      FailureCase{"ReplayedCode", Mode::ReplayCode, "the code is not valid"},
                      FailureCase{"NoRedirectBeforeTheTimeOut", Mode::NoRedirect, "timed out"},
                      FailureCase{"ForgedRedirectsWithoutEndStillTimeOut", Mode::Grant, "timed out", true},
                      FailureCase{"ExchangeAnswers500", Mode::Exchange500, "status 500"},
                      FailureCase{"ExchangeAnswersNoJson", Mode::ExchangeJunk, "malformed"},
                      FailureCase{"GraphError", Mode::ProfileError, "Graph says no"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another process on the machine reaches the listener before the player's browser: forged
// redirects (another state, no state, not HTTP) are answered 400 and twelve silent connections
// give way; the player's own redirect still logs in.
TEST_F(BrowserLogin, TheLogInSurvivesForgedRedirectsAndIdleConnectionsBeforeTheGenuineOne) {
    struct Case {
        const char* name;
        bool forge;
        int idle;
    };
    for (const Case& c : {Case{"forged redirects", true, 0}, Case{"twelve idle connections", false, 12}}) {
        SCOPED_TRACE(c.name);
        browser.forgeFirst = c.forge;
        browser.idleFirst = c.idle;
        engine::testing::LogCapture log;
        auto r = LogIn();
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(r->isSucceeded) << r->error.value_or("");
        browser.Join();
        EXPECT_EQ(browser.lastLoopbackStatus, 200);
        if (c.forge) {
            EXPECT_EQ(browser.ForgedStatuses(), (std::vector<int>{400, 400, 400}));
            // Said once for the log-in, however many arrive.
            const auto entries = log.Entries();
            EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                                    [](const auto& e) { return e.text.find("does not belong to this log-in") != std::string::npos; }),
                      1);
        }
        EXPECT_EQ(SocialController::GetUserId(AccountSource::Facebook), FakeFacebook::kUserId);
        sdk->LogOut();
        browser.forgeFirst = false;
        browser.idleFirst = 0;
        browser.lastLoopbackStatus = 0;
    }
}

// A token that is no longer held leaves the credential store: the item is deleted, never
// overwritten with an empty text.
TEST_F(BrowserLogin, ATokenThatIsGoneIsDeletedFromTheCredentialStore) {
    enum class Gone { LogOut, ExpiredAtStart, RefusedAtStart };
    struct Case {
        const char* name;
        Gone how;
    };
    for (const Case& c : {Case{"log-out", Gone::LogOut}, Case{"expired when the game starts", Gone::ExpiredAtStart},
                          Case{"refused by the platform when the game starts", Gone::RefusedAtStart}}) {
        SCOPED_TRACE(c.name);
        credentials = {};
        if (c.how == Gone::LogOut) {
            ASSERT_TRUE(LogIn()->isSucceeded);
            ASSERT_TRUE(credentials.item.has_value());
            sdk->LogOut();
            EXPECT_FALSE(credentials.item.has_value());
        } else {
            // What an earlier run kept: expired, or still in date but unknown to the platform.
            const int64_t expires = c.how == Gone::ExpiredAtStart ? 1 : 4102444800;  // 1970 / 2100
            const std::string kept = R"({"token":"OLD-TOKEN","user":"fb-1001","permissions":["public_profile","user_friends"],"expires":)" +
                                     std::to_string(expires) + "}";
            credentials.item = kept;
            SocialController::ResetProcessState();
            FacebookPlatform::SetSdk(nullptr);
            sdk.reset();
            tw = std::make_unique<engine::testing::TestWorld>();
            MakeSdk();
            platform.mode = Mode::NoRedirect;  // the browser is asked again, and never answers
            bool initDone = false;
            SocialController::OnStartInit(AccountSource::Facebook, [&](AccountSource, const InitResultEventArgs&) { initDone = true; });
            ASSERT_TRUE(tw->RunUntil([&] { return initDone; }, 5));
            const int opened = browser.opened;
            SocialController::login(AccountSource::Facebook, [](AccountSource, const LoginResultEventArgs&) {});
            EXPECT_TRUE(RunUntil([&] { return browser.opened > opened; }));  // the player is asked instead
            EXPECT_FALSE(credentials.item.has_value());
            browser.Join();
            platform.mode = Mode::Grant;
        }
        EXPECT_EQ(credentials.emptySaves, 0);
    }
}

TEST_F(BrowserLogin, ASecondLogInAndARestartUseTheHeldTokenWithoutTheBrowser) {
    ASSERT_TRUE(LogIn()->isSucceeded);
    ASSERT_EQ(browser.opened, 1);
    // The reconnection logs in again while the token is valid: success, no browser.
    std::optional<LoginResultEventArgs> again;
    SocialController::login(AccountSource::Facebook, [&](AccountSource, const LoginResultEventArgs& r) { again = r; });
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->isSucceeded);
    EXPECT_EQ(browser.opened, 1);

    // A restart: a new SDK finds the kept token, checks it with the platform and logs in.
    const int checks = platform.IdChecks();
    SocialController::ResetProcessState();
    sdk.reset();
    tw = std::make_unique<engine::testing::TestWorld>();
    MakeSdk();
    auto r = LogIn();
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->isSucceeded) << r->error.value_or("");
    EXPECT_EQ(browser.opened, 1);
    EXPECT_EQ(platform.IdChecks(), checks + 1);
    EXPECT_EQ(SocialController::GetUserId(AccountSource::Facebook), FakeFacebook::kUserId);
}

TEST_F(BrowserLogin, TheFriendsWhoPlayArriveOverThePagesAndEndlessPagingStops) {
    std::vector<std::pair<std::string, bool>> first, second;
    for (int i = 0; i < 10; ++i) first.emplace_back("a" + std::to_string(i), true);
    for (int i = 0; i < 10; ++i) second.emplace_back("b" + std::to_string(i), i < 6);
    platform.SetFriendPages({first, second, {}});
    std::optional<std::map<std::string, SocialFriend>> friends;
    SocialController::SetFriendsReceiver(
        [&](AccountSource s, const std::map<std::string, SocialFriend>& f) {
            EXPECT_EQ(s, AccountSource::Facebook);
            friends = f;
        });
    ASSERT_TRUE(LogIn()->isSucceeded);
    ASSERT_TRUE(RunUntil([&] { return friends.has_value(); }));
    EXPECT_EQ(friends->size(), 16u);
    EXPECT_EQ(friends->at("b5").profile->userName(), "Fb5 L");
    EXPECT_EQ(friends->count("b6"), 0u);  // not installed
    EXPECT_EQ(platform.FriendOffsets(), (std::vector<std::string>{"", "10", "20"}));

    // A platform that always says "next" is followed a bounded number of pages, then the load
    // fails and nothing is handed over.
    platform.endlessFriends = true;
    friends.reset();
    engine::testing::LogCapture log;
    bool done = false, ok = true;
    FacebookPlatform::Instance()->LoadFriends(nullptr, [&](bool b) {
        done = true;
        ok = b;
    });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(platform.FriendOffsets().size(), 3u + FacebookPlatform::MaxFriendPages);
}

}  // namespace
