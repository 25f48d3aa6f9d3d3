// The social facade with a scripted Play Games library: which calls answer, when and with what,
// the time-out that answers a platform that stays silent, the server auth codes handed out once,
// and the friends handed over after a log-in.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <thread>

#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "platform/Facebook.h"
#include "platform/GooglePlayController.h"
#include "platform/SocialController.h"

namespace {

using namespace Orvan::PlatformServices;

// Inherits the base constructors, so a test builds a friend from a name, an id and an image URL,
// in that order.
struct Profile : SocialUserProfileBase {
    using SocialUserProfileBase::SocialUserProfileBase;
};

// The library's own platform: a local user whose log-in and friends load the test answers.
struct ScriptedUser : engine::social::LocalUser {
    // Gates the name and the id: both read as empty text until Answer(true) or the test itself
    // sets this flag, and again after SignOut.
    bool signedIn = false;
    std::string name = "Gus Player", uid = "g-42";
    UserProfiles list;
    std::string userName() const override { return signedIn ? name : ""; }
    std::string id() const override { return signedIn ? uid : ""; }
    bool isFriend() const override { return false; }
    engine::social::UserState state() const override { return engine::social::UserState::Online; }
    std::shared_ptr<engine::render::Image> image() const override { return nullptr; }
    bool authenticated() const override { return signedIn; }
    bool underage() const override { return false; }
    UserProfiles friends() const override { return list; }
    void LoadFriends(std::function<void(bool)> cb) override { cb(true); }
};

// Log-ins wait in a queue until the test calls Answer, so a test can leave one silent for as long
// as it needs. The count of requests shows whether a log-in reached the platform at all.
struct ScriptedPlatform : engine::social::SocialPlatform {
    ScriptedUser user;
    std::deque<std::function<void(bool, std::string)>> waiting;  // log-ins not yet answered
    int authenticates = 0;
    engine::social::LocalUser* localUser() override { return &user; }
    void Authenticate(engine::social::LocalUser*, std::function<void(bool, std::string)> cb) override {
        ++authenticates;
        waiting.push_back(std::move(cb));
    }
    void LoadAchievements(std::function<void(std::vector<std::string>)> cb) override { cb({}); }
    void Answer(bool ok, const std::string& message = "") {
        // The callback leaves the queue before it runs, so a log-in started from inside it would
        // queue normally. The user is signed in before the callback too, because the code behind
        // it goes on to read the friends of a signed-in user. One log-in must be waiting when this
        // is called.
        auto cb = std::move(waiting.front());
        waiting.pop_front();
        if (ok) user.signedIn = true;
        cb(ok, message);
    }
};

// Both ways of asking for a server code draw from the same queue, so the order of the codes in a
// test is the order of the requests, whichever call made them. Once the queue is empty the library
// gives empty text.
struct ScriptedPlayGames : engine::social::PlayGamesLibrary {
    ScriptedPlatform platform;
    std::deque<std::string> codes;  // the server auth codes it gives, in order
    int codeRequests = 0, inits = 0;
    bool IsSupported() const override { return true; }
    void InitializeInstance(const engine::social::PlayGamesClientConfiguration& c) override {
        ++inits;
        // These checks run inside the controller's initialisation, so a test that initialises
        // Google with this library also verifies its configuration.
        EXPECT_TRUE(c.requestServerAuthCode);
        EXPECT_FALSE(c.forceRefresh);
    }
    void Activate() override { engine::social::SetActive(&platform); }
    engine::social::SocialPlatform* Instance() override { return &platform; }
    // The request is counted even when no code is left to give.
    std::string next() {
        ++codeRequests;
        if (codes.empty()) return {};
        std::string c = codes.front();
        codes.pop_front();
        return c;
    }
    std::string GetServerAuthCode() override { return next(); }
    // Answers inside the call, so a repeated log-in in the tests completes without running a
    // frame.
    void GetAnotherServerAuthCode(bool reauth, std::function<void(const std::string&)> h) override {
        EXPECT_TRUE(reauth);
        h(next());
    }
    void SignOut() override { platform.user.signedIn = false; }
    std::string GetUserImageUrl() override { return {}; }
};

class Facade : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        // The facade, its time-outs and the active platform are static and shared by the tests in
        // this process, so they are reset before the world is made and again after the test.
        SocialController::ResetProcessState();
        engine::social::SetActive(nullptr);
        tw = std::make_unique<engine::testing::TestWorld>();
    }
    void TearDown() override {
        GooglePlayController::SetLibrary(nullptr);
        SocialController::ResetProcessState();
        tw.reset();
        engine::social::SetActive(nullptr);
        // Puts the static time-outs back, since a test shortens one of them and the next test
        // would inherit it.
        SocialController::InitTimeout = 30;
        SocialController::LoginTimeout = 240;
    }
    // Initialises a source and returns its answers once the frame of the added controller ended.
    std::vector<InitResultEventArgs> Init(AccountSource source, int frames = 1) {
        // An empty result means that no answer came within the given frames. The callback writes
        // to this local, so the answer has to arrive before the helper returns.
        std::vector<InitResultEventArgs> got;
        SocialController::OnStartInit(source, [&got, source](AccountSource s, const InitResultEventArgs& r) {
            EXPECT_EQ(s, source);
            got.push_back(r);
        });
        tw->RunFrames(frames);
        return got;
    }
    void UseLibrary() { GooglePlayController::SetLibrary(&library); }
    // Logs in to Google through the scripted platform.
    std::vector<LoginResultEventArgs>& LogIn(AccountSource source = AccountSource::Google) {
        // Answers gather in the fixture across calls and are not cleared here, so tests check the
        // size of the list before reading its newest entry. Being a member, the list is still
        // there when an answer comes frames later.
        SocialController::login(source, [this](AccountSource, const LoginResultEventArgs& r) { logins.push_back(r); });
        return logins;
    }

    ScriptedPlayGames library;
    std::vector<LoginResultEventArgs> logins;
    std::unique_ptr<engine::testing::TestWorld> tw;
};

// Sources that have no controller are answered inside the call, by an initialisation failure and a
// log-in failure, and the queries give empty text or false. No frame is run in this test.
TEST_F(Facade, SourcesWithoutAControllerFailAtOnceAndAnswerEmptyText) {
    for (AccountSource s : {AccountSource::VKontakte, AccountSource::Odnoklassniki, AccountSource::Kongregate,
                            AccountSource::Steam, AccountSource::Apple, AccountSource::Microsoft, AccountSource::Email}) {
        SCOPED_TRACE(AccountSourceMemberName(s));
        std::vector<InitResultEventArgs> got;
        SocialController::OnStartInit(s, [&](AccountSource, const InitResultEventArgs& r) { got.push_back(r); });
        ASSERT_EQ(got.size(), 1u);  // at once
        EXPECT_FALSE(got[0].isSucceeded);
        // The fixture's list would otherwise still hold the answer for the previous source, and
        // the size check below would fail on the second pass.
        logins.clear();
        LogIn(s);
        ASSERT_EQ(logins.size(), 1u);
        EXPECT_EQ(logins[0].error, "Social network is not initialized");
        EXPECT_EQ(SocialController::GetUserId(s), "");
        EXPECT_EQ(SocialController::socialNetwork.Get(), nullptr);
        EXPECT_EQ(SocialController::GetAccessToken(s), "");
        EXPECT_FALSE(SocialController::IsLoggedIn(s));
    }
    // None of the refused sources left a controller object behind in the world.
    EXPECT_EQ(tw->Find("SocialController"), nullptr);
}

TEST_F(Facade, ACallWithoutACallbackIsRefused) {
    UseLibrary();
    engine::testing::LogCapture log;
    SocialController::OnStartInit(AccountSource::Google, nullptr);
    tw->RunFrames(2);
    EXPECT_EQ(tw->Find("SocialController"), nullptr);
    ASSERT_TRUE(Init(AccountSource::Google)[0].isSucceeded);
    SocialController::login(AccountSource::Google, nullptr);
    EXPECT_EQ(library.platform.authenticates, 0);
    // One error for the refused initialisation and one for the refused log-in; the valid
    // initialisation between them adds none.
    EXPECT_EQ(log.Count(engine::log::Level::Error), 2u);
}

TEST_F(Facade, PlayGamesIsNotSupportedOnThisBuild) {
    engine::testing::LogCapture log;
    // UseLibrary is not called here, so the controller meets the library this build has by
    // default.
    auto got = Init(AccountSource::Google);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].isSucceeded);
    EXPECT_EQ(got[0].error, "Google Play is not supported");
    // A failed initialisation still hands over the network object; success has to be read from
    // isSucceeded and not from this pointer.
    EXPECT_NE(got[0].socNet, nullptr);
    EXPECT_TRUE(log.Contains("Orvan.PlatformServices.GooglePlayController.Initialize: failed Google Play is not supported"));
    EXPECT_EQ(SocialController::LastInitError(), "Google Play is not supported");
    EXPECT_FALSE(SocialController::CanServe(AccountSource::Google));
    EXPECT_FALSE(SocialController::CanServe(AccountSource::Facebook));  // no SDK installed
}

TEST_F(Facade, AFirstInitialisationWaitsForTheFrameAndASecondAnswersAtOnce) {
    UseLibrary();
    std::vector<InitResultEventArgs> got;
    SocialController::OnStartInit(AccountSource::Google, [&](AccountSource, const InitResultEventArgs& r) { got.push_back(r); });
    EXPECT_TRUE(got.empty());  // the controller was just added
    tw->RunFrames(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].isSucceeded);
    // No frame is run after this call, so the second answer must have come from inside it.
    SocialController::OnStartInit(AccountSource::Google, [&](AccountSource, const InitResultEventArgs& r) { got.push_back(r); });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[1].isSucceeded);
    // Two initialisations leave a single Google controller on the object.
    EXPECT_EQ(tw->Find("SocialController")->GetComponents<GooglePlayController>().size(), 1u);
    EXPECT_EQ(library.inits, 1);  // the second finds the controller initialised
    // Facebook initialises without its SDK (the SDK starts at log-in), on the same object.
    EXPECT_TRUE(Init(AccountSource::Facebook).at(0).isSucceeded);
    // Google and Facebook, both initialised in this test.
    EXPECT_EQ(SocialController::availableNetworks().size(), 2u);
}

TEST_F(Facade, AGoogleLogInThenHandsOutEachServerCodeOnceAndALaterLogInAsksForANewOne) {
    UseLibrary();
    ASSERT_TRUE(Init(AccountSource::Google)[0].isSucceeded);
    // Three codes for four uses: two go to the token queries, the third to the second log-in, and
    // the third log-in finds the queue empty and fails.
    library.codes = {"code-1", "code-2", "code-3"};
    LogIn();
    ASSERT_EQ(library.platform.authenticates, 1);
    // The log-in stays open until the platform answers, even though the request has already been
    // made.
    EXPECT_TRUE(logins.empty());
    library.platform.Answer(true);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0].isSucceeded);
    EXPECT_EQ(SocialController::GetUserId(AccountSource::Google), "g-42");
    EXPECT_EQ(SocialController::GetUserRealName(AccountSource::Google), "Gus Player");

    EXPECT_EQ(SocialController::GetAccessToken(AccountSource::Google), "code-1");
    EXPECT_EQ(SocialController::GetAccessToken(AccountSource::Google), "code-2");  // a spent code is not repeated
    // Logged in: a new log-in fetches a new code, which is the next one handed out.
    LogIn();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_TRUE(logins[1].isSucceeded);
    // Still one: the second log-in asked for a new code and did not go through the platform's
    // sign-in again.
    EXPECT_EQ(library.platform.authenticates, 1);
    EXPECT_EQ(SocialController::GetAccessToken(AccountSource::Google), "code-3");
    // The library gives none: a failure, also the last log-in error.
    LogIn();
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_EQ(logins[2].error, "auth code is null");
    EXPECT_EQ(SocialController::LastLoginError(), "auth code is null");
    engine::testing::LogCapture log;
    // After the failed request nothing is left to hand out, so the query gives empty text and logs
    // it; it does not fall back on "code-3".
    EXPECT_EQ(SocialController::GetAccessToken(AccountSource::Google), "");
    EXPECT_TRUE(log.Contains("GooglePlayController.AccessToken: auth code is empty"));
}

// The platform's own message reaches the callback unchanged and also appears in the log. The user
// stays signed out, so the real name reads as empty text.
TEST_F(Facade, ARefusedLogInIsLoggedAndPassedOn) {
    UseLibrary();
    ASSERT_TRUE(Init(AccountSource::Google)[0].isSucceeded);
    engine::testing::LogCapture log;
    LogIn();
    library.platform.Answer(false, "player closed the sign-in");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].error, "player closed the sign-in");
    EXPECT_TRUE(log.Contains("Orvan.PlatformServices.SocialController.login: OAuth login error player closed the sign-in"));
    EXPECT_EQ(SocialController::LastLoginError(), "SocialController (Orvan.PlatformServices.GooglePlayController)");
    EXPECT_EQ(SocialController::GetUserRealName(AccountSource::Google), "");
}

TEST_F(Facade, APlatformThatStaysSilentIsAnsweredByTheTimeOutAndItsLateAnswerIsDropped) {
    UseLibrary();
    ASSERT_TRUE(Init(AccountSource::Google)[0].isSucceeded);
    // Set after the initialisation, so the short limit applies to the log-in alone.
    SocialController::LoginTimeout = 0.05;
    int friendsHandedOver = 0;
    SocialController::SetFriendsReceiver([&](AccountSource, const auto&) { ++friendsHandedOver; });
    LogIn();
    ASSERT_TRUE(tw->RunUntil([&] {
        // Lets real time pass between frames, so that the time-out can be reached before the
        // frames of RunUntil are used up.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return !logins.empty();
    }));
    EXPECT_FALSE(logins[0].isSucceeded);
    EXPECT_NE(logins[0].error->find("timed out"), std::string::npos);
    // This signs the scripted user in and runs the callback of a log-in that has already been
    // answered. The caller must not get a second answer, and the friends must not be handed over
    // either.
    library.platform.Answer(true);  // too late
    // Gives a delayed effect of the late answer a chance to show before the counts are checked.
    tw->RunFrames(2);
    EXPECT_EQ(logins.size(), 1u);
    EXPECT_EQ(friendsHandedOver, 0);
}

// The friends arrive as a map keyed by id. Of the three profiles two share "p1", so the map has
// two entries, and "p1" holds the name and picture of the later one.
TEST_F(Facade, AfterALogInTheFriendsAreHandedOverByIdTheLaterOfTwoWinning) {
    UseLibrary();
    ASSERT_TRUE(Init(AccountSource::Google)[0].isSucceeded);
    library.platform.user.list = {std::make_shared<Profile>("Ann", "p1", "https://pic/1"),
                                  std::make_shared<Profile>("Bob", "p2", ""),
                                  std::make_shared<Profile>("Ann again", "p1", "https://pic/1b")};
    std::vector<std::map<std::string, SocialFriend>> handed;
    SocialController::SetFriendsReceiver([&](AccountSource s, const std::map<std::string, SocialFriend>& f) {
        EXPECT_EQ(s, AccountSource::Google);
        handed.push_back(f);
    });
    LogIn();
    library.platform.Answer(true);
    // No frame is run in between: the scripted friends load answers at once, so the receiver has
    // been called by the time Answer returns.
    ASSERT_EQ(handed.size(), 1u);
    ASSERT_EQ(handed[0].size(), 2u);
    EXPECT_EQ(handed[0].at("p1").profile->userName(), "Ann again");
    EXPECT_EQ(handed[0].at("p1").imageUrl, "https://pic/1b");
    EXPECT_EQ(handed[0].at("p2").source, AccountSource::Google);

    library.platform.user.list.clear();
    // The user is already signed in, so this log-in needs a server code to succeed; without one it
    // would fail.
    library.codes = {"c"};
    LogIn();  // logged in: a new code, then the friends again
    ASSERT_EQ(handed.size(), 2u);
    // An empty list is handed over as well, so the receiver learns that no friends are left and
    // does not keep the old ones.
    EXPECT_TRUE(handed[1].empty());
}

TEST_F(Facade, QueriesForEmailAndGuestLeaveTheCurrentNetwork) {
    UseLibrary();
    ASSERT_TRUE(Init(AccountSource::Google)[0].isSucceeded);
    // Kept to compare by identity: the queries for sources without a network of their own must
    // leave this same controller as the current one.
    SocialNetworkBase* google = SocialController::socialNetwork.Get();
    ASSERT_NE(google, nullptr);
    EXPECT_EQ(SocialController::GetUserRealName(AccountSource::Email), "");
    EXPECT_EQ(SocialController::GetUserRealName(AccountSource::Guest), "");
    EXPECT_EQ(SocialController::socialNetwork.Get(), google);
    // Availability is judged for the source asked about and not for the current network, which is
    // Google in both checks.
    EXPECT_TRUE(SocialController::IsNetworkAvailable(AccountSource::Google));
    EXPECT_FALSE(SocialController::IsNetworkAvailable(AccountSource::Steam));
}

TEST_F(Facade, TheControllersBaseReadsTheActivePlatform) {
    UseLibrary();
    ASSERT_TRUE(Init(AccountSource::Google)[0].isSucceeded);
    // The facade gives the base type, so the cast confirms that the Google entry really holds the
    // Google controller.
    auto* google = dynamic_cast<GooglePlayController*>(SocialController::getSocialNetwork(AccountSource::Google));
    ASSERT_NE(google, nullptr);
    // Before the log-in: no friends, a white picture and an error.
    std::optional<GetAppUsersEventArgs> users;
    google->GetAppUsers([&](const GetAppUsersEventArgs& r) { users = r; });
    ASSERT_TRUE(users.has_value());
    // The friends are absent, not an empty list, so a caller can tell a refused query from a
    // player without friends.
    EXPECT_FALSE(users->friends.has_value());
    EXPECT_EQ(users->error, "Orvan.PlatformServices.GooglePlayController.GetAppUsers: localUser is not authenticated");
    engine::testing::LogCapture log;
    auto photo = google->UserPhoto();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->PixelAt(0, 0), 0xFFFFFFFFu);
    EXPECT_TRUE(log.Contains("User is null or non-authenticated"));
    // Already authenticated: the log-in succeeds without asking the platform.
    library.platform.user.signedIn = true;
    std::optional<LoginResultEventArgs> r;
    google->Login([&](const LoginResultEventArgs& x) { r = x; });
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->isSucceeded);
    EXPECT_EQ(library.platform.authenticates, 0);
    bool shown = false;
    google->ShowInviteBox("m", "t", [&](bool b) { shown = b; });
    // The invitation reports true inside the call, without the platform being involved.
    EXPECT_TRUE(shown);
}

// The form of construction decides the outcome: no arguments give a success with code 0 and no
// error, and a text gives a failure that carries it. A profile made from three texts counts as an
// online friend, and has an image URL but no loaded image.
TEST(SocialRecords, SuccessAndFailureForms) {
    ErrorEventArgs ok;
    EXPECT_TRUE(ok.isSucceeded);
    EXPECT_FALSE(ok.error.has_value());
    EXPECT_EQ(ok.code, 0);
    LoginResultEventArgs failed("no");
    EXPECT_FALSE(failed.isSucceeded);
    EXPECT_EQ(failed.error, "no");
    Profile p("Name", "id-1", "https://pic");
    EXPECT_TRUE(p.isFriend());
    EXPECT_EQ(p.state(), engine::social::UserState::Online);
    EXPECT_EQ(p.image(), nullptr);
    EXPECT_EQ(p.userImageUrl(), "https://pic");
}

}  // namespace
