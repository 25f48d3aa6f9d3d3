// The confirm-account screen against the loopback game server: its choice lines, a new account
// with the chosen avatar, the log-in to an existing e-mail account, the platform lines through a
// stand-in platform service (log-in and binding), and the funnel events of a device that never
// logged in.
#include "core/Log.h"
#include "engine/ui/Tween.h"
#include "tests/login/LoginFlowFixture.h"

namespace {

using namespace logintest;

// Drives the confirm-account screen through its own widgets and checks the requests that reach the
// loopback server. ReachConfirmScreen stores the screen that the other helpers search, so it has
// to succeed before they are used. A test then chooses a line, fills in its fields and presses Ok,
// and reads the outcome from the recorded requests, the dialog text and the app events. The
// parameterised class repeats the platform log-in for a service that works, fails to start or
// refuses.
class ConfirmAccount : public LoginFlow {
protected:
    // A fresh device without a guest identity: the guest log-in ends on the confirm screen.
    void ReachConfirmScreen() {
        Start("login");
        // The instance is tested first because it may not exist yet in the first frames.
        ASSERT_TRUE(RunUntil([] { return Login::Instance && Login::Instance->CurScreen() == LoginScreen::ConfirmAcc; }));
        screen = Login::Instance->GetLoginScreen(LoginScreen::ConfirmAcc);
        ASSERT_NE(screen, nullptr);
    }
    engine::GameObject* Find(const char* name) const { return Helper::FindChild(screen, name); }
    // The name must belong to a child of the confirm screen, since the lookup result is used at
    // once.
    engine::ui::Button* ButtonNamed(const char* name) const { return Find(name)->GetComponent<engine::ui::Button>(); }
    void Choose(const char* line) { Find(line)->GetComponent<engine::ui::Toggle>()->Set(true); }
    void Type(const char* input, const char* text) { Find(input)->GetComponent<engine::ui::TextInput>()->SetValue(text); }
    // Gives null when the line has no tween beneath it, which the first test rules out before it
    // reads the direction.
    engine::ui::Tween* Highlight(const char* line) const {
        return Find(line)->GetComponentInChildren<engine::ui::Tween>(true);
    }
    // Emits the signal itself without asking for the button's enabled state, which lets the first
    // test press Ok while it is disabled.
    void PressOk() { ButtonNamed("OkBtn")->Clicked.Emit(); }
    engine::GameObject* screen = nullptr;
};

TEST_F(ConfirmAccount, AChoiceEnablesOkAndMovesTheHighlight) {
    ReachConfirmScreen();
    EXPECT_FALSE(ButtonNamed("OkBtn")->IsEnabled());
    PressOk();  // nothing without a choice
    // A few frames pass so that a request started by the press would have time to show up.
    tw->RunFrames(5);
    EXPECT_TRUE(Creates().empty());
    // Without a platform service only the new account and the e-mail lines are offered.
    EXPECT_FALSE(Find("FacebookLoginLine")->ActiveSelf());
    EXPECT_FALSE(Find("VKontakteLoginLine")->ActiveSelf());

    Choose("EmailLoginLine");
    EXPECT_TRUE(ButtonNamed("OkBtn")->IsEnabled());
    ASSERT_NE(Highlight("EmailLoginLine"), nullptr);
    EXPECT_TRUE(Highlight("EmailLoginLine")->Enabled());
    EXPECT_EQ(Highlight("EmailLoginLine")->GetDirection(), engine::ui::Tween::Direction::Forward);
    Choose("NewAccountLine");
    // The line that lost the choice plays its tween backwards, so choosing another line is enough
    // to clear the old highlight.
    EXPECT_EQ(Highlight("EmailLoginLine")->GetDirection(), engine::ui::Tween::Direction::Reverse);
    EXPECT_EQ(Highlight("NewAccountLine")->GetDirection(), engine::ui::Tween::Direction::Forward);
}

TEST_F(ConfirmAccount, ANewAccountNeedsAValidNameAndCarriesTheChosenAvatar) {
    ReachConfirmScreen();
    Choose("NewAccountLine");
    // The name begins with a digit, which the name rule refuses, so the creation has to stop on
    // the device.
    Type("PlayerNameInput", "9lives");
    PressOk();
    ASSERT_TRUE(RunUntilShown(Dialog()));
    EXPECT_EQ(DialogText(), Helper::Localize("CreateAccount_WrongName"));
    ConfirmDialog();
    tw->RunFrames(5);
    EXPECT_TRUE(Creates().empty());
    EXPECT_TRUE(Auths().empty());

    Type("PlayerNameInput", "Rookie_2");
    Find("avaIcon_2")->GetComponent<engine::ui::Toggle>()->Set(true);
    PressOk();
    ASSERT_TRUE(RunUntil([&] { return Creates().size() == 1; }));
    EXPECT_EQ(Param(Creates()[0], 2), "Rookie_2");
    // Parameter 4 carries the avatar: the icon named avaIcon_2 is expected to arrive as 1001, not
    // as the number in its name.
    EXPECT_EQ(IntParam(Creates()[0], 4), 1001);
    EXPECT_EQ(IntParam(Creates()[0], 5), static_cast<int32_t>(AccountSource::Guest));
    // The pending log-in is cleared once the answer has been handled, so the event list is read
    // only after this wait.
    ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
    // The first log-in of the device: each screen's Show once, then the creation.
    EXPECT_EQ(appEvents.Names(), (std::vector<std::string>{"PlatformLoginScreen_Show", "ConfirmAccountScreen_Show",
                                                            "ConfirmAccountScreen_CreateSucceeded"}));
    EXPECT_EQ(appEvents.logged.back().second.at("LoginType"), AnalyticsValue(std::string("Guest")));
}

TEST_F(ConfirmAccount, TheEmailLineLogsInToAnExistingAccount) {
    // Set before the scene starts. The way to the confirm screen sends no log-in request, so the
    // first one to get this answer is the e-mail log-in below.
    authAnswer = static_cast<int16_t>(AuthenticationResult::InvalidData);
    ReachConfirmScreen();
    Choose("EmailLoginLine");
    // An address without an @ is refused on the device, which is why the first request seen later
    // already holds the corrected one.
    Type("EmailInput", "bad-address");
    Type("PasswordInput", "pw");
    PressOk();
    ASSERT_TRUE(RunUntilShown(Dialog()));
    EXPECT_EQ(DialogText(), Helper::Localize("AuthResult_Err_21"));
    ConfirmDialog();

    Type("EmailInput", " Old.Hand@Example.org");
    Type("PasswordInput", "hunter2");
    PressOk();
    ASSERT_TRUE(RunUntilAuth(1));
    const auto auth = Auths().front();
    EXPECT_EQ(IntParam(auth, 5), static_cast<int32_t>(AccountSource::Email));
    EXPECT_EQ(Param(auth, 6), " Old.Hand@Example.org");  // sent as typed
    EXPECT_EQ(Param(auth, 252), "hunter2");
    // The server knows no such account: the confirm screen stays, and the password can be reset.
    ASSERT_TRUE(DialogShownWith("AuthResult_Err_3"));
    // Checked while the dialog is still open: the button becomes usable only after the dialog has
    // been confirmed.
    EXPECT_FALSE(ButtonNamed("ForgotPasswordBtn")->IsEnabled());
    ConfirmDialog();
    EXPECT_EQ(Login::Instance->CurScreen(), LoginScreen::ConfirmAcc);
    EXPECT_TRUE(ButtonNamed("ForgotPasswordBtn")->IsEnabled());
    ASSERT_FALSE(appEvents.logged.empty());
    EXPECT_EQ(appEvents.logged.back().first, "ConfirmAccountScreen_LoginFailed");
    EXPECT_EQ(appEvents.logged.back().second.at("Error"), AnalyticsValue(std::string("InvalidData")));
    EXPECT_EQ(appEvents.logged.back().second.at("LoginType"), AnalyticsValue(std::string("Email")));
}

// The Facebook line with a platform service that works, cannot start, or refuses the log-in.
struct PlatformCase {
    const char* name;
    bool initOk;
    bool loginOk;
    const char* textKey;  // the failure dialog, or "" for a log-in request
    const char* reason;   // what the platform said
};
// Gives gtest the case name to print instead of the bytes of the struct.
void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.name; }

class ConfirmWithPlatform : public ConfirmAccount, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(ConfirmWithPlatform, TheFacebookLineLogsInThroughThePlatform) {
    const PlatformCase& c = GetParam();
    StandInPlatforms platforms;
    platforms.served = {AccountSource::Facebook};
    platforms.initOk = c.initOk;
    platforms.loginOk = c.loginOk;
    // Installed before the scene starts, so that the Facebook line, hidden without a service, is
    // offered.
    LoginPlatformFacade::Install(&platforms);
    ReachConfirmScreen();
    ASSERT_TRUE(Find("FacebookLoginLine")->ActiveSelf());
    Choose("FacebookLoginLine");
    PressOk();
    // An empty key marks the working platform. The two failing cases end inside this branch, and
    // the code after it checks the log-in request.
    if (*c.textKey) {
        ASSERT_TRUE(RunUntilShown(Dialog()));
        EXPECT_EQ(DialogText(), Log::FormatArgs(Helper::Localize(c.textKey),
                                                Helper::AccountSourceName(AccountSource::Facebook), c.reason));
        EXPECT_EQ(platforms.inits, c.initOk ? 1 : 2);  // two tries at most
        // CannotStart gives two starts and no log-in. RefusesTheLogIn gives one start followed by
        // two log-ins.
        EXPECT_EQ(platforms.logins, !c.initOk ? 0 : c.loginOk ? 1 : 2);
        ConfirmDialog();
        tw->RunFrames(5);
        EXPECT_TRUE(Auths().empty());
        // The controls have to be free again after a failure, or the player could not choose
        // another line.
        EXPECT_FALSE(SceneManager::LockControls());
        return;
    }
    ASSERT_TRUE(RunUntilAuth(1));
    const auto auth = Auths().front();
    EXPECT_EQ(IntParam(auth, 5), static_cast<int32_t>(AccountSource::Facebook));
    // The platform's user id, token and real name travel as parameters 6, 252 and 34, and after
    // the success the id and the name are remembered for Facebook.
    EXPECT_EQ(Param(auth, 6), "fb-user-7");
    EXPECT_EQ(Param(auth, 252), "fb-token-7");
    EXPECT_EQ(Param(auth, 34), "Sam Tanker");
    ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Facebook);
    EXPECT_EQ(Login::GetLastLoginUID(AccountSource::Facebook), "fb-user-7");
    EXPECT_EQ(Login::getLoginUserRealName(AccountSource::Facebook), "Sam Tanker");
    EXPECT_EQ(appEvents.logged.back().first, "ConfirmAccountScreen_LoginSucceeded");
}

// The row names become part of the test names, where gtest accepts only letters, digits and
// underscores, hence no spaces in them.
INSTANTIATE_TEST_SUITE_P(Platform, ConfirmWithPlatform,
                         ::testing::Values(PlatformCase{"Works", true, true, "", ""},
                                           PlatformCase{"CannotStart", false, true, "PlatformInit_CantInit", "no service"},
                                           PlatformCase{"RefusesTheLogIn", true, false, "PlatformLogin_CantLogin", "refused"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfirmAccount, BindingAPlatformSendsItsIdentity) {
    StandInPlatforms platforms;
    platforms.served = {AccountSource::Facebook};
    LoginPlatformFacade::Install(&platforms);
    ReachConfirmScreen();
    Login::Instance->StartRoutine(Login::ConfirmLoginWithPlatformName,
                                  Login::ConfirmLoginWithPlatform({AccountSource::Facebook, 2}));
    constexpr uint8_t kOpBindAccount = 131;
    // A bind request is neither a log-in nor a creation, so it is looked for by operation code
    // among the other requests.
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& r : Others())
            if (r.operationCode == kOpBindAccount) return true;
        return false;
    }));
    // The wait above proved that a bind request exists, so this loop cannot pass without checking
    // one.
    for (const auto& r : Others()) {
        if (r.operationCode != kOpBindAccount) continue;
        EXPECT_EQ(IntParam(r, 5), static_cast<int32_t>(AccountSource::Facebook));
        EXPECT_EQ(Param(r, 2), "fb-user-7");
        EXPECT_EQ(Param(r, 252), "fb-token-7");
    }
    EXPECT_TRUE(Auths().empty());

    // A source this device cannot log in with ends the sequence with an error and no request.
    engine::testing::LogCapture log;
    // The service here serves Facebook alone, which makes VKontakte such a source.
    Login::Instance->StartRoutine(Login::ConfirmLoginWithPlatform({AccountSource::VKontakte, 2}));
    tw->RunFrames(3);
    bool logged = false;
    for (const auto& e : log.Entries())
        logged = logged || e.text == "Login.LoginSocialPlatform pls == null for pAccSource = VKontakte";
    EXPECT_TRUE(logged);
}

}  // namespace
