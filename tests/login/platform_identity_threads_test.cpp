// The build's own platform account in the requests that reach the loopback game server: while that
// platform is logged in, its source, user id and token go with every log-in (its own, an e-mail
// one) and with an account made on the confirm screen; while it is not, the request names the
// source tried and no identity.
#include "tests/login/LoginFlowFixture.h"

namespace {

using namespace logintest;

constexpr uint8_t kPlatformSource = 8, kPlatformUser = 30, kPlatformToken = 255;
constexpr uint8_t kSource = 5, kUser = 6;

// A build whose own platform is Steam, served by the stand-in.
class OwnPlatform : public LoginFlow {
protected:
    void SetUp() override {
        LoginFlow::SetUp();
        // The platforms are detected once a process: this build's, not an earlier test's.
        Login::ResetProcessState();
        Login::buildAccountSource = AccountSource::Steam;
        platforms.served = {AccountSource::Steam};
        LoginPlatformFacade::Install(&platforms);
        Login::FirstLoginTextWait = 0;
        Login::BeforeLoginWait = 0;
    }
    void TearDown() override {
        LoginFlow::TearDown();
        Login::buildAccountSource = Helper::GetAccountSource();
        Login::ResetProcessState();
    }
    struct Identity {
        int32_t source;
        std::string user, token;
        bool operator==(const Identity&) const = default;
    };
    static Identity IdentityOf(const OperationRequest& r) {
        return {IntParam(r, kPlatformSource), Param(r, kPlatformUser), Param(r, kPlatformToken)};
    }
    // An e-mail log-in typed on its screen once the own platform's log-in, started with the
    // connection, has been answered; the identity the request carried.
    Identity EmailLogIn(bool platformLogsIn) {
        platforms.loginOk = platformLogsIn;
        GlobalSettings::SetInt("last_login_type", static_cast<int>(AccountSource::Email));
        Start("login");
        EXPECT_TRUE(RunUntil([] { return Login::serverGameVersion.has_value(); }));
        EXPECT_TRUE(RunUntil([] { return Login::Instance && Login::Instance->CurScreen() == LoginScreen::EmailLogin; }));
        EXPECT_TRUE(RunUntil([] {
            return Login::needLoginPlatform && Login::needLoginPlatform->logined != PlatformProcessState::NotProcessed &&
                   Login::needLoginPlatform->logined != PlatformProcessState::InProcess;
        }));
        engine::GameObject* screen = Login::Instance ? Login::Instance->GetLoginScreen(LoginScreen::EmailLogin) : nullptr;
        if (!screen) return {};
        Helper::FindChild(screen, "EmailInput")->GetComponent<engine::ui::TextInput>()->SetValue("sam@example.org");
        Helper::FindChild(screen, "PasswordInput")->GetComponent<engine::ui::TextInput>()->SetValue("typed-pw");
        Helper::FindChild(screen, "LoginBtn")->GetComponent<engine::ui::Button>()->Clicked.Emit();
        if (!RunUntilAuth(1)) return {};
        const OperationRequest auth = Auths().back();
        EXPECT_EQ(IntParam(auth, kSource), static_cast<int32_t>(AccountSource::Email));
        EXPECT_EQ(Param(auth, kUser), "sam@example.org");
        return IdentityOf(auth);
    }
    static constexpr int32_t Steam = static_cast<int32_t>(AccountSource::Steam);
    const Identity steamLoggedIn{Steam, "fb-user-7", "fb-token-7"};
    StandInPlatforms platforms;
};

TEST_F(OwnPlatform, ItsIdentityGoesWithItsOwnLogInAndWithTheAccountMadeOnTheConfirmScreen) {
    authAnswer = static_cast<int16_t>(AuthenticationResult::InvalidData);  // no account yet
    Start("login");
    ASSERT_TRUE(RunUntilAuth(1));
    const OperationRequest auth = Auths().front();
    EXPECT_EQ(IntParam(auth, kSource), Steam);
    EXPECT_EQ(Param(auth, kUser), "fb-user-7");
    EXPECT_EQ(IdentityOf(auth), steamLoggedIn);

    // The server knows no such account: the confirm screen makes one.
    ASSERT_TRUE(RunUntil([] { return Login::Instance && Login::Instance->CurScreen() == LoginScreen::ConfirmAcc; }));
    engine::GameObject* screen = Login::Instance->GetLoginScreen(LoginScreen::ConfirmAcc);
    Helper::FindChild(screen, "PlayerNameInput")->GetComponent<engine::ui::TextInput>()->SetValue("Rookie");
    Helper::FindChild(screen, "NewAccountLine")->GetComponent<engine::ui::Toggle>()->Set(true);
    Helper::FindChild(screen, "OkBtn")->GetComponent<engine::ui::Button>()->Clicked.Emit();
    ASSERT_TRUE(RunUntil([&] { return Creates().size() == 1; }));
    EXPECT_EQ(IdentityOf(Creates().front()), steamLoggedIn);
}

TEST_F(OwnPlatform, AnEMailLogInCarriesItWhileItIsLoggedIn) {
    EXPECT_EQ(EmailLogIn(true), steamLoggedIn);
}

TEST_F(OwnPlatform, AnEMailLogInNamesTheEMailAndNoIdentityWhenThePlatformRefused) {
    EXPECT_EQ(EmailLogIn(false), (Identity{static_cast<int32_t>(AccountSource::Email), "", ""}));
}

}  // namespace
