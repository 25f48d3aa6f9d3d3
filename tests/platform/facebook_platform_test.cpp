// The Facebook platform over a scripted SDK: what the log-in reads, the friends pages (a page that
// does not read, a second load replacing the first), and the feed post that this build refuses.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"
#include "platform/Facebook.h"

namespace {

using namespace Orvan::PlatformServices;
using engine::social::FacebookLoginResult;

// A log-in and a share answer inside the call itself, while a Graph request waits in a queue until
// the test calls Reply. A test can therefore look at the platform while a request is open, or
// start a second load before the first has its answer.
struct ScriptedSdk : engine::social::FacebookSdk {
    bool initialized = true;
    std::optional<engine::social::FacebookAccessToken> token;
    FacebookLoginResult loginAnswer;
    // This list keeps growing while the queue below shrinks with each Reply, so paths.back() is
    // the latest request even when nothing is pending.
    std::vector<std::string> paths;  // Graph requests in order
    std::deque<std::function<void(const std::string&, const std::string&)>> graph;  // unanswered
    std::string feedError;

    bool IsInitialized() const override { return initialized; }
    bool IsLoggedIn() const override { return token.has_value(); }
    void Init(std::function<void()> done, std::function<void(bool)>, std::string) override {
        initialized = true;
        done();
    }
    void LogInWithReadPermissions(std::vector<std::string>, std::function<void(const FacebookLoginResult&)> h) override {
        // An answer without a token leaves the earlier one in place, so a cancelled or failed
        // log-in does not log the player out of the SDK.
        if (loginAnswer.accessToken) token = loginAnswer.accessToken;
        h(loginAnswer);
    }
    void LogInWithPublishPermissions(std::vector<std::string> p, std::function<void(const FacebookLoginResult&)> h) override {
        LogInWithReadPermissions(p, h);
    }
    void LogOut() override { token.reset(); }
    void GraphGet(const std::string& path, std::function<void(const std::string&, const std::string&)> h) override {
        paths.push_back(path);
        graph.push_back(std::move(h));
    }
    void FeedShare(const engine::social::FacebookFeedShare&, std::function<void(const std::string&)> h) override {
        h(feedError);
    }
    std::optional<engine::social::FacebookAccessToken> CurrentAccessToken() const override { return token; }
    void Reply(const std::string& body, const std::string& error = "") {
        // The handler is moved out and popped before it runs, because reading a friends page can
        // queue the request for the next page in this same deque. A request must be pending, since
        // front() of an empty deque is undefined. Note that the handler takes the error first and
        // the body second, the reverse of Reply.
        auto h = std::move(graph.front());
        graph.pop_front();
        h(error, body);
    }
};

class FacebookOverSdk : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        FacebookPlatform::SetSdk(&sdk);
        tw = std::make_unique<engine::testing::TestWorld>();
        platform = tw->GetWorld().CreateGameObject("SocialController")->AddComponent<FacebookPlatform>();
        // The default token carries "user_friends", which the friends tests rely on; the test
        // without that permission installs a token of its own.
        sdk.loginAnswer.accessToken = engine::social::FacebookAccessToken{"tok", "u-9", {"public_profile", "user_friends"}, 0};
    }
    void TearDown() override {
        // The world goes first, so the platform component is destroyed while the SDK pointer still
        // leads to a live object. The sdk member itself outlives both, being destroyed with the
        // fixture.
        tw.reset();
        FacebookPlatform::SetSdk(nullptr);
    }
    // Gives nullopt when the log-in is still waiting for the profile, and a value when it ended
    // inside the call. The callback writes to a local of this helper, so a request left pending
    // here must not be answered once it has returned; a test that wants the profile answer calls
    // the platform directly with its own variable.
    std::optional<std::pair<bool, std::string>> Authenticate() {
        std::optional<std::pair<bool, std::string>> r;
        platform->Authenticate(nullptr, [&](bool ok, std::string m) { r = std::make_pair(ok, m); });
        return r;
    }
    // Page("", false) gives {"data":[],"paging":{}}, and a true flag puts "next":"n" inside
    // paging. The value "n" is a mere marker: the friends test expects the follow-up request to
    // carry an offset, not this text.
    static std::string Page(const std::string& entries, bool next) {
        return R"({"data":[)" + entries + R"(],"paging":{)" + (next ? R"("next":"n")" : "") + "}}";
    }

    ScriptedSdk sdk;
    FacebookPlatform* platform = nullptr;
    std::unique_ptr<engine::testing::TestWorld> tw;
};

TEST_F(FacebookOverSdk, TheLogInTakesTheIdFromTheTokenAndTheNameFromTheProfile) {
    EXPECT_EQ(platform->AccessToken(), "");
    Authenticate();
    ASSERT_EQ(sdk.paths.size(), 1u);
    EXPECT_EQ(sdk.paths[0], FacebookPlatform::ProfilePath);
    std::optional<std::pair<bool, std::string>> r;
    // Drops the unanswered profile request, whose callback refers to a variable that is gone, and
    // the token, so the next log-in starts logged out with a callback that outlives the reply.
    sdk.graph.clear();
    sdk.token.reset();
    platform->Authenticate(nullptr, [&](bool ok, std::string m) { r = std::make_pair(ok, m); });
    // An empty picture object and a missing last name are both accepted: the log-in succeeds, with
    // an empty image URL and the first name alone.
    sdk.Reply(R"({"first_name":"Ivy","picture":{"data":{}}})");
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->first);
    EXPECT_EQ(platform->User().id(), "u-9");
    EXPECT_EQ(platform->User().userName(), "Ivy");  // no last name: the first name alone
    EXPECT_EQ(platform->User().userImageUrl(), "");
    EXPECT_EQ(platform->AccessToken(), "tok");

    // Cancelled: a failure "Cancelled", and the id stays.
    sdk.loginAnswer = FacebookLoginResult{true, "", std::nullopt};
    // No Reply is needed here: without a token in the answer the log-in ends before any profile
    // request, so the helper already holds the result.
    r = Authenticate();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, std::make_pair(false, std::string("Cancelled")));
    EXPECT_EQ(platform->User().id(), "u-9");
    // The SDK's own error.
    sdk.loginAnswer = FacebookLoginResult{false, "network down", std::nullopt};
    EXPECT_EQ(*Authenticate(), std::make_pair(false, std::string("network down")));
}

TEST_F(FacebookOverSdk, FriendsPagesGatherTheInstalledOnesAndABadPageFailsTheLoad) {
    sdk.token = sdk.loginAnswer.accessToken;
    std::optional<bool> done;
    platform->LoadFriends(nullptr, [&](bool ok) { done = ok; });
    // Three entries, one kept: "1" is installed, "2" is not, and the empty object is skipped
    // without failing the page. The second page adds "3", which makes the two friends expected
    // below.
    sdk.Reply(Page(R"({"id":"1","installed":true,"first_name":"Al"},{"id":"2","installed":false},{})", true));
    ASSERT_EQ(sdk.paths.back(), std::string(FacebookPlatform::FriendsPath) + "&offset=10");
    sdk.Reply(Page(R"({"id":"3","installed":true,"first_name":"Cy","last_name":"Dee"})", false));
    // An optional compared with true also fails when no answer came, so this checks both that the
    // load ended and that it succeeded.
    ASSERT_EQ(done, true);
    auto friends = platform->Friends();
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0]->userName(), "Al ");
    EXPECT_EQ(friends[1]->userName(), "Cy Dee");

    // Malformed answers: a failure, not a short list.
    for (const char* bad : {"not json", R"({"paging":{}})", R"({"data":[{"installed":true}],"paging":{}})",
                            R"({"data":[{"id":"5","installed":"yes"}],"paging":{}})"}) {
        SCOPED_TRACE(bad);
        // Clears the previous outcome, so an earlier false cannot pass for the answer to this
        // body.
        done.reset();
        platform->LoadFriends(nullptr, [&](bool ok) { done = ok; });
        // The four bodies fail for different reasons: not JSON, no data array, an installed friend
        // without an id, and an "installed" that is text and not a boolean.
        sdk.Reply(bad);
        EXPECT_EQ(done, false);
    }
    // An empty first page: success with no friends.
    done.reset();
    platform->LoadFriends(nullptr, [&](bool ok) { done = ok; });
    // The answer has no "paging" at all, which counts as the last page and not as a malformed one.
    sdk.Reply(R"({"data":[]})");
    EXPECT_EQ(done, true);
    EXPECT_TRUE(platform->Friends().empty());
}

TEST_F(FacebookOverSdk, ASecondLoadReplacesTheFirstAndItsAnswersAreDropped) {
    sdk.token = sdk.loginAnswer.accessToken;
    std::vector<std::string> outcome;
    platform->LoadFriends(nullptr, [&](bool ok) { outcome.push_back(ok ? "first ok" : "first failed"); });
    sdk.Reply(Page(R"({"id":"1","installed":true})", true));  // the first load asks for page 2
    platform->LoadFriends(nullptr, [&](bool ok) { outcome.push_back(ok ? "second ok" : "second failed"); });
    // The queue now holds page 2 of the first load and then page 1 of the second. Reply serves the
    // oldest, so the stale page is delivered first, while the second load is still open.
    ASSERT_EQ(sdk.graph.size(), 2u);
    sdk.Reply(Page(R"({"id":"stale","installed":true})", false));  // page 2 of the first load
    sdk.Reply(Page(R"({"id":"9","installed":true})", false));
    // One outcome per load: the replaced load reports a failure, and its late page neither reports
    // again nor adds "stale" to the list.
    EXPECT_EQ(outcome, (std::vector<std::string>{"first failed", "second ok"}));
    ASSERT_EQ(platform->Friends().size(), 1u);
    EXPECT_EQ(platform->Friends()[0]->id(), "9");
}

TEST_F(FacebookOverSdk, WithoutTheFriendsPermissionTheListIsEmpty) {
    sdk.token = engine::social::FacebookAccessToken{"tok", "u-9", {"public_profile"}, 0};
    std::optional<bool> done;
    platform->LoadFriends(nullptr, [&](bool ok) { done = ok; });
    EXPECT_EQ(done, true);
    // The answer comes without any Graph request, so a missing permission counts as a success with
    // an empty list and not as an error.
    EXPECT_TRUE(sdk.paths.empty());
    EXPECT_TRUE(platform->Friends().empty());
}

// A post runs in two steps: it reads me/permissions, then shares once publish_actions is granted.
// The first share meets an empty feedError and reports true; the second meets a text and reports
// false, although the permission was granted both times.
TEST_F(FacebookOverSdk, TheFeedPostChecksPermissionsAndReportsTheShare) {
    sdk.token = sdk.loginAnswer.accessToken;
    std::vector<bool> posted;
    platform->PostMessage("gg", "https://pic", [&](bool b) { posted.push_back(b); });
    ASSERT_EQ(sdk.paths.back(), "me/permissions");
    sdk.Reply(R"({"data":[{"permission":"publish_actions","status":"granted"}]})");
    sdk.feedError = "feed posts are not available on this build";
    platform->PostMessage("gg", "https://pic", [&](bool b) { posted.push_back(b); });
    sdk.Reply(R"({"data":[{"permission":"publish_actions","status":"granted"}]})");
    EXPECT_EQ(posted, (std::vector<bool>{true, false}));

    // This build's desktop SDK refuses every share.
    engine::social::DesktopFacebookSdk desktop({}, nullptr);
    std::string error;
    // The refusal arrives inside the call, which is why the text can be checked on the next line
    // without running a frame.
    desktop.FeedShare({}, [&](const std::string& e) { error = e; });
    EXPECT_FALSE(error.empty());
}

}  // namespace
