// The Facebook log-in of the login scene on this desktop build, end to end: the platforms made
// from the settings, the browser log-in against a local platform, the log-in request to the
// loopback game server with the platform's identity, and the lobby.
#include <fstream>
#include <iterator>

#include "core/GlobalSettings.h"
#include "engine/system/Application.h"
#include "engine/testing/LogCapture.h"
#include "platform/DesktopPlatforms.h"
#include "platform/SocialController.h"
#include "tests/login/LoginFlowFixture.h"
#include "tests/platform/FakeFacebook.h"

namespace {

using namespace logintest;
using Orvan::PlatformServices::DesktopPlatforms;
using Orvan::PlatformServices::SocialController;

class FacebookLoginScene : public LoginFlow {
protected:
    void SetUp() override {
        LoginFlow::SetUp();
        prefsFile = dir / "prefs.sqlite";
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenFile(prefsFile));
        SocialController::ResetProcessState();
        GlobalSettings::SetString("facebook_app_id", fbtest::FakeFacebook::kAppId);
        GlobalSettings::SetString("facebook_login_url", platform.LoginUrl());
        GlobalSettings::SetString("facebook_token_url", platform.TokenUrl());
        GlobalSettings::SetString("facebook_graph_url", platform.GraphUrl());
        DesktopPlatforms::HttpCaFile = platform.server.CaFile();
        engine::Application::SetLauncher([this](const std::vector<std::string>& argv) {
            return argv.size() == 2 && argv[0] == "xdg-open" && browser.Open(argv[1]);
        });
    }
    void TearDown() override {
        browser.Join();
        DesktopPlatforms::Uninstall();
        SocialController::ResetProcessState();
        DesktopPlatforms::HttpCaFile.clear();
        LoginFlow::TearDown();
    }
    // The platforms are made before the login scene looks for them.
    void StartWithPlatforms() {
        tw = std::make_unique<engine::testing::TestWorld>(dir);
        DesktopPlatforms::Install(tw->GetWorld());
        Enter("login");
    }
    engine::GameObject* Find(const char* name) const {
        return Helper::FindChild(Login::Instance->GetLoginScreen(LoginScreen::ConfirmAcc), name);
    }

    fbtest::FakeFacebook platform;
    fbtest::HeadlessBrowser browser{platform.server.CaFile()};
    std::filesystem::path prefsFile;
};

TEST_F(FacebookLoginScene, TheConfirmScreensFacebookLineLogsInThroughTheBrowserAndReachesTheLobby) {
    engine::testing::LogCapture log;
    StartWithPlatforms();
    // A fresh device: the guest log-in ends on the confirm screen, which now offers Facebook.
    ASSERT_TRUE(RunUntil([] { return Login::Instance && Login::Instance->CurScreen() == LoginScreen::ConfirmAcc; }));
    ASSERT_TRUE(Find("FacebookLoginLine")->ActiveSelf());
    Find("FacebookLoginLine")->GetComponent<engine::ui::Toggle>()->Set(true);
    Find("OkBtn")->GetComponent<engine::ui::Button>()->Clicked.Emit();

    ASSERT_TRUE(RunUntilAuth(1));
    const auto auth = Auths().front();
    EXPECT_EQ(auth.operationCode, kOpAuth);
    EXPECT_EQ(IntParam(auth, 5), static_cast<int32_t>(AccountSource::Facebook));
    EXPECT_EQ(Param(auth, 6), fbtest::FakeFacebook::kUserId);
    EXPECT_EQ(Param(auth, 252), platform.IssuedToken());
    EXPECT_EQ(Param(auth, 34), "Sam Tanker");
    EXPECT_EQ(browser.opened, 1);
    EXPECT_EQ(platform.ExchangesAccepted(), 1);

    ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
    ASSERT_TRUE(server->SendEvent({kEvEnterLobby, {}}));
    EXPECT_TRUE(InLobby());
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Facebook);

    // No secret of the platform in the log or the preferences.
    engine::prefs::PreferenceStore::Current().Save();
    std::ifstream in(prefsFile, std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find(platform.IssuedToken()), std::string::npos);
    EXPECT_EQ(stored.find(platform.IssuedCode()), std::string::npos);
    for (const auto& e : log.Entries()) {
        EXPECT_EQ(e.text.find(platform.IssuedToken()), std::string::npos) << e.text;
        EXPECT_EQ(e.text.find(platform.IssuedCode()), std::string::npos) << e.text;
    }
}

TEST_F(FacebookLoginScene, WithoutAnApplicationIdFacebookIsNotOffered) {
    GlobalSettings::SetString("facebook_app_id", "");
    StartWithPlatforms();
    ASSERT_TRUE(RunUntil([] { return Login::Instance && Login::Instance->CurScreen() == LoginScreen::ConfirmAcc; }));
    EXPECT_FALSE(Find("FacebookLoginLine")->ActiveSelf());
    EXPECT_FALSE(Login::CanLoginWith(AccountSource::Facebook));
    EXPECT_FALSE(Login::CanLoginWith(AccountSource::Google));  // no Play Games on a desktop
    EXPECT_EQ(browser.opened, 0);
}

}  // namespace
