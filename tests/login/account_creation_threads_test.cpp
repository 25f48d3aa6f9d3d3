// Account creation and the log-ins that lead to it, against the loopback game server: what the
// server receives, what is remembered, the refusals, the log-ins that find no account, the
// question about another platform identity and the wait before a log-in is sent.
#include "core/Log.h"
#include "tests/login/LoginFlowFixture.h"

namespace {

using namespace logintest;

// Buttons and fields are driven through their components, so these tests depend on the widgets'
// names and not on where they are drawn.
class AccountCreation : public LoginFlow {
protected:
    // Starts on the e-mail screen (the last log-in was an e-mail one) with the version known.
    engine::GameObject* StartOnEmailScreen() {
        // Stored before Start because the login scene picks its first screen from it.
        GlobalSettings::SetInt("last_login_type", static_cast<int>(AccountSource::Email));
        Start("login");
        // The version arrives over the socket some frames later. EXPECT is used because ASSERT
        // returns without a value, which a function returning a pointer does not allow.
        EXPECT_TRUE(RunUntil([] { return Login::serverGameVersion.has_value(); }));
        EXPECT_EQ(Login::Instance->CurScreen(), LoginScreen::EmailLogin);
        return Login::Instance->GetLoginScreen(LoginScreen::EmailLogin);
    }
    // Emits the button's signal directly, with no pointer or frame involved, so whatever the
    // handler does at once can be checked on the next line.
    static void Click(engine::GameObject* root, const char* name) {
        Helper::FindChild(root, name)->GetComponent<engine::ui::Button>()->Clicked.Emit();
    }
    static void Type(engine::GameObject* root, const char* name, const std::string& text) {
        Helper::FindChild(root, name)->GetComponent<engine::ui::TextInput>()->SetValue(text);
    }
    // Fills the create-account screen and presses its button.
    void CreateWith(const std::string& address, const std::string& password, const std::string& player) {
        // Shows the screen itself, so it can be called from any screen, for example after a
        // refusal that went back to the e-mail one. Both password fields get the same text, so a
        // mismatch never stops the request.
        Login* login = Login::Instance.Get();
        login->ShowScreen(LoginScreen::CreateEmailAcc);
        engine::GameObject* screen = login->GetLoginScreen(LoginScreen::CreateEmailAcc);
        Type(screen, "EmailInput", address);
        Type(screen, "PasswordInput", password);
        Type(screen, "Password2Input", password);
        Type(screen, "PlayerNameInput", player);
        Click(screen, "CreateBtn");
    }
};

// Six two-byte UTF-8 letters and three ASCII characters: 15 bytes for 9 characters, so a length
// mix-up or a re-encoding would show. The hyphen also ends the last hex escape, which would
// swallow a digit placed there.
const std::string kCyrillicPassword = "\xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C-42";  // "Пароль-42"

TEST_F(AccountCreation, TheServerReceivesTheAccountAsTypedAndItsPasswordIsRemembered) {
    engine::GameObject* email = StartOnEmailScreen();
    Click(email, "CreateAccountBtn");
    ASSERT_EQ(Login::Instance->CurScreen(), LoginScreen::CreateEmailAcc);
    CreateWith(" New.Tanker@Example.org", kCyrillicPassword, "Rookie_1");
    // Checked before any frame runs: the press itself must take the lock.
    EXPECT_TRUE(SceneManager::LockControls());
    ASSERT_TRUE(RunUntil([&] { return Creates().size() == 1; }));
    const auto create = Creates().front();
    EXPECT_EQ(Param(create, 2), "Rookie_1");
    EXPECT_EQ(IntParam(create, 5), static_cast<int32_t>(AccountSource::Email));
    EXPECT_EQ(Param(create, 6), " New.Tanker@Example.org");  // as typed; only the check trims
    EXPECT_EQ(Param(create, 252), kCyrillicPassword);
    // The part of the address before the @, with its leading space kept.
    EXPECT_EQ(Param(create, 34), " New.Tanker");
    EXPECT_EQ(IntParam(create, 8), static_cast<int32_t>(AccountSource::Email));
    EXPECT_EQ(Param(create, 30), "");
    EXPECT_EQ(Param(create, 255), "");
    EXPECT_EQ(IntParam(create, 4), 1);

    // The server having the request does not mean the client has handled the answer. The cleared
    // authParams marks that, and what is remembered is checked after it.
    ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
    EXPECT_EQ(secrets["password"], kCyrillicPassword);
    EXPECT_FALSE(GlobalSettings::IsExist("password"));
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Email);
    EXPECT_EQ(Login::GetLastLoginUID(AccountSource::Email), " New.Tanker@Example.org");
    EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
}

TEST_F(AccountCreation, EachRefusalOfTheServerIsShownAndTheRequestCanBeMadeAgain) {
    struct Case {
        int16_t code;
        const char* textKey;
        bool backToEmailScreen;
    };
    // Several codes share a text but not a screen: 3, 4, 5 and 25 all show AuthResult_Err_5, yet 5
    // stays on the create screen while the others go back to the e-mail one.
    const Case cases[] = {
        {1, "AuthResult_Err_1", false},  {2, "AuthResult_Err_2", false},  {3, "AuthResult_Err_5", true},
        {5, "AuthResult_Err_5", false},  {12, "AuthResult_Err_11", false}, {22, "AuthResult_Err_21", false},
        {32, "AuthResult_Err_31", false}, {4, "AuthResult_Err_5", true},   {25, "AuthResult_Err_5", true},
    };
    StartOnEmailScreen();
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Set before the press, since the handler reads it on the server's thread when the request
        // arrives.
        createAnswer = c.code;
        CreateWith("tanker@example.org", "pw-" + std::to_string(c.code), "Rookie");
        // The recorded requests are not cleared between cases, so the third case starts with sent
        // at 2 and waits for 3.
        ASSERT_TRUE(RunUntil([&] { return Creates().size() == sent + 1; }));
        ++sent;
        ASSERT_TRUE(DialogShownWith(c.textKey));
        EXPECT_EQ(DialogTitle(), Helper::Localize("CreateAccount_CreateAccount"));
        EXPECT_FALSE(SceneManager::LockControls());
        ConfirmDialog();
        EXPECT_EQ(Login::Instance->CurScreen(),
                  c.backToEmailScreen ? LoginScreen::EmailLogin : LoginScreen::CreateEmailAcc);
        // Looking up a missing key in the map yields an empty string, so this holds when nothing
        // was stored.
        EXPECT_EQ(secrets["password"], "");
        // Email here comes from StartOnEmailScreen, not from the refused request; the empty user
        // id below shows that nothing was remembered.
        EXPECT_EQ(Login::LastLoginType(), AccountSource::Email);
        EXPECT_EQ(Login::GetLastLoginUID(AccountSource::Email), "");
    }
}

TEST_F(AccountCreation, AGuestTheServerDoesNotKnowIsSentToTheConfirmScreen) {
    // A stored guest id is enough for the log-in to be sent without a click, so it and the answer
    // are set before Start.
    secrets["guest"] = "7d0c7b1e-1111-4000-8000-000000000001";
    authAnswer = static_cast<int16_t>(AuthenticationResult::InvalidData);
    Start("login");
    ASSERT_TRUE(RunUntilAuth(1));
    ASSERT_TRUE(RunUntil([] { return Login::Instance->CurScreen() == LoginScreen::ConfirmAcc; }));
    EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
    ASSERT_TRUE(Login::authParams);
    EXPECT_EQ(Login::authParams->Data, AccountSource::Guest);

    // A new account from there keeps the identity the server was asked about.
    engine::GameObject* screen = Login::Instance->GetLoginScreen(LoginScreen::ConfirmAcc);
    Helper::FindChild(screen, "NewAccountLine")->GetComponent<engine::ui::Toggle>()->Set(true);
    Click(screen, "OkBtn");
    ASSERT_TRUE(RunUntil([&] { return Creates().size() == 1; }));
    EXPECT_EQ(IntParam(Creates().front(), 5), static_cast<int32_t>(AccountSource::Guest));
    EXPECT_EQ(Param(Creates().front(), 6), "7d0c7b1e-1111-4000-8000-000000000001");
}

// The build's own source here is Google; a stand-in platform serves it.
class PlatformAccount : public AccountCreation {
protected:
    void SetUp() override {
        AccountCreation::SetUp();
        platforms.served = {AccountSource::Google};
        LoginPlatformFacade::Install(&platforms);
        Login::BeforeLoginWait = 0.2;
    }
    // Installed by plain pointer. LoginFlow's TearDown uninstalls it, and that runs before this
    // member is destroyed.
    StandInPlatforms platforms;
};

TEST_F(PlatformAccount, APlatformUserTheServerDoesNotKnowIsSentToTheConfirmScreen) {
    authAnswer = static_cast<int16_t>(AuthenticationResult::InvalidData);
    Start("login");
    ASSERT_TRUE(RunUntilAuth(1));
    const auto auth = Auths().front();
    EXPECT_EQ(IntParam(auth, 5), static_cast<int32_t>(AccountSource::Google));
    EXPECT_EQ(Param(auth, 6), "fb-user-7");
    EXPECT_EQ(Param(auth, 252), "fb-token-7");
    EXPECT_EQ(Param(auth, 34), "Sam Tanker");
    ASSERT_TRUE(RunUntil([] { return Login::Instance->CurScreen() == LoginScreen::ConfirmAcc; }));
    EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
    EXPECT_EQ(Login::authParams->Data, AccountSource::Google);
    // No log-in type was stored before Start, and the refused log-in must not store one.
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Max);
}

// The device last logged in with Google as another user: the player is asked before the new
// identity is used; declining goes back to the e-mail screen without a request.
class OtherIdentity : public PlatformAccount, public ::testing::WithParamInterface<bool> {};

TEST_P(OtherIdentity, IsUsedOnlyWhenThePlayerSaysYes) {
    GlobalSettings::SetInt("last_login_type", static_cast<int>(AccountSource::Google));
    // One bit per source, at the position of its enum value: a source numbered 3 would give 8.
    GlobalSettings::SetInt("successfully_authorized_with", 1 << static_cast<int>(AccountSource::Google));
    GlobalSettings::SetString("platform_uid_", "Google", "old-user");
    GlobalSettings::SetString("platform_username_", "Google", "Old Name");
    Start("login");
    // The arguments go in as source, remembered name, new name. DialogShownWith compares against a
    // bare localized key, so the filled-in text is matched by hand below.
    const std::string question = Log::FormatArgs(Helper::Localize("Login_OtherPlatformUID"),
                                                 Helper::AccountSourceName(AccountSource::Google), "Old Name",
                                                 "Sam Tanker");
    ASSERT_TRUE(RunUntil([&] {
        return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown && DialogText() == question;
    }));
    EXPECT_TRUE(Auths().empty());
    if (GetParam()) {
        ConfirmDialog();
        ASSERT_TRUE(RunUntilAuth(1));
        EXPECT_EQ(Param(Auths().front(), 6), "fb-user-7");
        return;
    }
    tw->PressKey(engine::KeyCode::Escape);
    ASSERT_TRUE(RunUntilNoWindow());
    ASSERT_TRUE(RunUntil([] { return Login::Instance->CurScreen() == LoginScreen::EmailLogin; }));
    // A request that must not come cannot be waited for, so 60 more frames give a late one time to
    // show up.
    tw->RunFrames(60);
    EXPECT_TRUE(Auths().empty());
}

// The generator names the cases, so they run as .../No and .../Yes instead of /0 and /1.
INSTANTIATE_TEST_SUITE_P(Answer, OtherIdentity, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Yes" : "No"); });

TEST_F(AccountCreation, AnEmailLogInWaitsOnTheWaitingScreenBeforeItIsSent) {
    engine::GameObject* email = StartOnEmailScreen();
    Type(email, "EmailInput", "tanker@example.org");
    Type(email, "PasswordInput", "pw");
    // Taken before the click, so the measured span covers the whole wait. Network time can only
    // lengthen it, hence a lower bound, with 1e-6 for rounding.
    const double clickedAt = engine::Time::GameTime();
    Click(email, "LoginBtn");
    EXPECT_EQ(Login::Instance->CurScreen(), LoginScreen::PlatformLogin);
    ASSERT_TRUE(RunUntilAuth(1));
    EXPECT_GE(engine::Time::GameTime() - clickedAt, Login::BeforeLoginWait - 1e-6);
    EXPECT_EQ(Param(Auths().front(), 6), "tanker@example.org");
}

}  // namespace
