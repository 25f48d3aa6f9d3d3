// The login scene against the loopback game server: the connection and version exchange, the
// guest and e-mail log-ins with every answer, the out-of-date client, a refused connection and a
// link lost after the log-in.
#include "emulator/ServerEmulator.h"
#include "core/PlayerName.h"
#include "tests/login/LoginFlowFixture.h"

namespace {

using namespace logintest;
using engine::KeyCode;
using engine::peer::Value;

// Plays the login scene against a loopback server and checks both the requests received and what
// the device shows and stores. Secrets, preferences and server answers are mostly set before
// Start, because the scene connects and logs in by itself. The usual path is connection, version
// exchange, log-in request and answer, then the server's event that opens the lobby. An emptied
// Login::authParams marks the answer as handled, so stored results are read after that wait. Later
// tests break single steps, such as the connection, its certificate or the credential store.
TEST_F(LoginFlow, AGuestLogsInAndTheEnterLobbyEventLoadsTheLobby) {
    secrets["guest"] = "6f1c2a9e-0000-4000-8000-123456789abc";
    Start("login");
    ASSERT_TRUE(RunUntilAuth(1));
    const auto auth = Auths().front();
    // In a log-in request parameter 5 holds the account source, 6 the identity and 252 the
    // password, which a guest does not have.
    EXPECT_EQ(IntParam(auth, 5), static_cast<int32_t>(AccountSource::Guest));
    EXPECT_EQ(Param(auth, 6), "6f1c2a9e-0000-4000-8000-123456789abc");
    EXPECT_EQ(Param(auth, 252), "");
    // The success is remembered before the lobby is entered.
    ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Guest);
    EXPECT_TRUE(Login::WasSuccessfullyAuthorizedWith(AccountSource::Guest));
    EXPECT_EQ(secrets["guest"], "6f1c2a9e-0000-4000-8000-123456789abc");
    EXPECT_FALSE(GlobalSettings::IsExist("platform_uid_", "Guest"));  // the identity is a secret

    // The accepted log-in alone does not load the lobby. The client waits for this event, so the
    // test sends it itself.
    ASSERT_TRUE(server->SendEvent({kEvEnterLobby, {}}));
    EXPECT_TRUE(InLobby());
    // Nothing of the login scene stays on screen.
    for (const char* name : {"SceneBG", "LoginScreen", "PlatformLoginScreen", "ConfirmAccountScreen"})
        EXPECT_EQ(Helper::FindInScene(name), nullptr) << name;
}

TEST_F(LoginFlow, WithoutAStoredGuestIdentityTheFirstRunCreatesANewGuestAccount) {
    Start("login");
    ASSERT_TRUE(RunUntil([] { return Login::Instance && Login::Instance->CurScreen() == LoginScreen::ConfirmAcc; }));
    // Without an identity there is nothing to log in with, so no request may have left, yet the
    // guest log-in stays pending while the player decides.
    EXPECT_TRUE(Auths().empty());
    ASSERT_TRUE(Login::authParams);
    EXPECT_EQ(Login::authParams->Data, AccountSource::Guest);

    // The screen offers a generated name; its Ok button asks for the account.
    engine::GameObject* screen = Login::Instance->GetLoginScreen(LoginScreen::ConfirmAcc);
    auto* name = Helper::FindChild(screen, "PlayerNameInput")->GetComponent<engine::ui::TextInput>();
    EXPECT_TRUE(IsValidPlayerName(name->Value())) << name->Value();
    // Replaces the generated name, so the request below shows that the field is read when Ok is
    // pressed.
    name->SetValue("Rookie");
    Helper::FindChild(screen, "NewAccountLine")->GetComponent<engine::ui::Toggle>()->Set(true);
    Helper::FindChild(screen, "OkBtn")->GetComponent<engine::ui::Button>()->Clicked.Emit();
    ASSERT_TRUE(RunUntil([&] { return Creates().size() == 1; }));
    const auto create = Creates().front();
    EXPECT_EQ(Param(create, 2), "Rookie");
    EXPECT_EQ(IntParam(create, 5), static_cast<int32_t>(AccountSource::Guest));
    const std::string identity = Param(create, 6);
    EXPECT_TRUE(std::regex_match(identity, std::regex("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"))) << identity;
    // The server's yes makes the identity this device's guest, kept as a secret.
    ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
    EXPECT_EQ(secrets["guest"], identity);
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Guest);
}

// A remembered e-mail log-in, answered with each result.
struct EmailCase {
    const char* name;
    int16_t code;
    const char* textKey;       // "" for no dialog
    const char* secondKey;     // appended after a blank line, or ""
    // Compared after the dialog has been confirmed. The success row never gets that far, so its
    // value is not used.
    bool backToEmailScreen;
};

void PrintTo(const EmailCase& c, std::ostream* os) { *os << c.name; }

class EmailLogin : public LoginFlow, public ::testing::WithParamInterface<EmailCase> {};

TEST_P(EmailLogin, TheAnswerDecidesWhatThePlayerSees) {
    const EmailCase& c = GetParam();
    authAnswer = c.code;
    // A remembered log-in is spread over two places: the type and the address in the preferences,
    // the password among the secrets. With all three present the scene logs in without a click.
    GlobalSettings::SetInt("last_login_type", static_cast<int>(AccountSource::Email));
    GlobalSettings::SetString("platform_uid_", "Email", "tanker@example.org");
    secrets["password"] = "s3cret";
    // The capture begins before the scene starts, so the search for the password below covers the
    // whole start.
    engine::testing::LogCapture log;
    Start("login");
    ASSERT_TRUE(RunUntilAuth(1));
    const auto auth = Auths().front();
    EXPECT_EQ(IntParam(auth, 5), static_cast<int32_t>(AccountSource::Email));
    EXPECT_EQ(Param(auth, 6), "tanker@example.org");
    EXPECT_EQ(Param(auth, 252), "s3cret");
    for (const auto& e : log.Entries()) EXPECT_EQ(e.text.find("s3cret"), std::string::npos) << e.text;

    if (c.code == 0) {
        ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
        EXPECT_EQ(Login::LastLoginType(), AccountSource::Email);
        EXPECT_EQ(secrets["password"], "s3cret");
        // The password belongs among the secrets, and a successful log-in must not leave a copy in
        // the preferences.
        EXPECT_FALSE(GlobalSettings::IsExist("password"));
        EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
        return;
    }
    std::string text = Helper::Localize(c.textKey);
    // InvalidData, for example, shows AuthResult_Err_3, a blank line and the offer to create an
    // account, while Banned shows its one text alone.
    if (*c.secondKey) text += "\n\n" + Helper::Localize(c.secondKey);
    ASSERT_TRUE(RunUntil([&] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }));
    EXPECT_EQ(DialogText(), text);
    EXPECT_EQ(frametest::FrameworkScene::DialogTitle(), Helper::Localize("Login_LoginResultTitle"));
    ConfirmDialog();
    // One comparison serves both kinds of row: the refusals that lead back to the e-mail screen
    // and the unknown code that does not.
    EXPECT_EQ(Login::Instance->CurScreen() == LoginScreen::EmailLogin, c.backToEmailScreen);
    // A second answer to the same request changes nothing.
    Login::OnAuthResult(c.code);
    // A dialog opened by the second answer would have appeared within these frames.
    tw->RunFrames(30);
    EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
    // A refusal does not forget the remembered type.
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Email);
    // The unknown code shows the player a general text, so the number itself has to be found in
    // the log.
    if (c.code == 99) {
        bool warned = false;
        for (const auto& e : log.Entries()) warned = warned || e.text == "Entrance.OnLoginResult code=99 - unknown error code";
        EXPECT_TRUE(warned);
    }
}

// Codes 21, 22 and 23 share both texts, so those rows differ in the code alone.
INSTANTIATE_TEST_SUITE_P(
    Results, EmailLogin,
    ::testing::Values(EmailCase{"Success", 0, "", "", false},
                      EmailCase{"InvalidData", 3, "AuthResult_Err_3", "AuthResult_CreateAccAsk", true},
                      EmailCase{"Banned", 4, "AuthResult_Err_4", "", true},
                      EmailCase{"EmailEmpty", 21, "AuthResult_Err_21", "AuthResult_CreateAccAsk", true},
                      EmailCase{"EmailLong", 22, "AuthResult_Err_21", "AuthResult_CreateAccAsk", true},
                      EmailCase{"EmailErr", 23, "AuthResult_Err_21", "AuthResult_CreateAccAsk", true},
                      EmailCase{"Unknown", 99, "AuthResult_Err", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginFlow, TypedCredentialsLogInAndWithoutRememberingNoPasswordIsKept) {
    // The type is remembered but no address or password, so the scene stops on the e-mail screen
    // instead of logging in by itself.
    GlobalSettings::SetInt("last_login_type", static_cast<int>(AccountSource::Email));
    Start("login");
    // The value stays unset until the server has answered, so the screen is used only once the
    // version exchange is over.
    ASSERT_TRUE(RunUntil([] { return Login::serverGameVersion.has_value(); }));
    ASSERT_EQ(Login::Instance->CurScreen(), LoginScreen::EmailLogin);
    engine::GameObject* screen = Login::Instance->GetLoginScreen(LoginScreen::EmailLogin);
    Helper::FindChild(screen, "EmailInput")->GetComponent<engine::ui::TextInput>()->SetValue("new@example.org");
    Helper::FindChild(screen, "PasswordInput")->GetComponent<engine::ui::TextInput>()->SetValue("typed-pw");
    Helper::FindChild(screen, "RememberChk")->GetComponent<engine::ui::Toggle>()->Set(false);
    EXPECT_FALSE(Login::RememberLogin());
    Helper::FindChild(screen, "LoginBtn")->GetComponent<engine::ui::Button>()->Clicked.Emit();
    EXPECT_EQ(Login::Instance->CurScreen(), LoginScreen::PlatformLogin);
    ASSERT_TRUE(RunUntilAuth(1));
    EXPECT_EQ(Param(Auths().front(), 6), "new@example.org");
    EXPECT_EQ(Param(Auths().front(), 252), "typed-pw");
    ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
    // The address is kept even without remembering. Only the password is left out.
    EXPECT_EQ(Login::GetLastLoginUID(AccountSource::Email), "new@example.org");
    // Counting looks without inserting, whereas indexing the map would create the very entry it
    // asks about.
    EXPECT_EQ(secrets.count("password"), 0u);
}

TEST_F(LoginFlow, ANewerServerVersionStopsTheLogInAndOpensTheStorePage) {
    // Far ahead, so that the client counts as out of date.
    serverVersion = "999.0.0";
    secrets["guest"] = "known-guest";
    Start("login");
    ASSERT_TRUE(DialogShownWith("Login_OutOfDateMsg"));
    ConfirmDialog();
    ASSERT_EQ(launched.size(), 1u);
    // Each launch is recorded as a list of arguments, with the address as the last one.
    EXPECT_EQ(launched[0].back(), Login::GetUrlToUpdateGame());
    // A backward search from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(launched[0].back().rfind("https://", 0), 0u);
    EXPECT_EQ(Login::Instance->CurScreen(), LoginScreen::EmailLogin);
    // The guest identity is known, so a log-in would start by itself. These frames show that the
    // version check holds it back.
    tw->RunFrames(120);
    EXPECT_TRUE(Auths().empty());
}

TEST_F(LoginFlow, ARefusedConnectionShowsTheConnectingErrorAndTriesAgainAfterThreeSeconds) {
    server->StopListening();
    Start("login");
    ASSERT_TRUE(DialogShownWith("Login_ErrorConnecting"));
    const std::string reason = ClientManager::OfflineReason();
    EXPECT_FALSE(reason.empty());
    ConfirmDialog();
    // The wait is measured from the closing of the dialog, so the time is taken right after it.
    const double closedAt = engine::Time::GameTime();
    // The next attempt fails the same way and brings the dialog back, no sooner than 3 s later.
    ASSERT_TRUE(DialogShownWith("Login_ErrorConnecting"));
    // The small tolerance absorbs the rounding that adds up over many frame times.
    EXPECT_GE(engine::Time::GameTime() - closedAt, 3.0 - 1e-6);
}

TEST_F(LoginFlow, ALinkLostInTheLobbyReturnsToLoginAndReconnectsAfterThreeSeconds) {
    secrets["guest"] = "known-guest";
    Start("login");
    ASSERT_TRUE(RunUntilAuth(1));
    ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
    ASSERT_TRUE(server->SendEvent({kEvEnterLobby, {}}));
    ASSERT_TRUE(InLobby());
    ASSERT_EQ(SceneManager::gameMode, GameMode::Lobby);

    ASSERT_TRUE(server->CloseAbruptly());
    // Both conditions are needed: the scene must be the login one again, and its Login object must
    // exist before the dialog is looked for.
    ASSERT_TRUE(RunUntil([&] { return tw->GetWorld().SceneName() == "login" && Login::Instance; }));
    ASSERT_TRUE(DialogShownWith("Login_Disconnect"));
    // Counted before the dialog is confirmed, so a larger number afterwards can come only from the
    // new connection.
    const size_t handshakes = server->HandshakeNames().size();
    ConfirmDialog();
    const double closedAt = engine::Time::GameTime();
    ASSERT_TRUE(RunUntil([&] { return server->HandshakeNames().size() > handshakes; }));
    EXPECT_GE(engine::Time::GameTime() - closedAt, 3.0 - 1e-6);
    // The new connection asks for the version again and logs the guest in again.
    ASSERT_TRUE(RunUntil([&] { return versionRequests >= 2; }));
    EXPECT_TRUE(RunUntilAuth(2));
}

TEST_F(LoginFlow, SecretsOfAnEarlierVersionMoveOutOfThePreferences) {
    GlobalSettings::SetString("guest", "old-guest-id");
    GlobalSettings::SetString("password", "old-password");
    GlobalSettings::SetString("email", "old@example.org");
    GlobalSettings::SetInt("platform_login", 0);
    // No server is needed, as the old keys are moved while the scene starts: the checks follow at
    // once, without running a frame.
    server->StopListening();
    Start("login");
    EXPECT_EQ(secrets["guest"], "old-guest-id");
    EXPECT_EQ(secrets["password"], "old-password");
    for (const char* key : {"guest", "password", "email", "platform_login"}) {
        // The old keys have to go, otherwise a copy of the password would stay behind in the
        // preferences.
        EXPECT_FALSE(engine::prefs::PreferenceStore::Current().HasKey(key)) << key;
    }
    EXPECT_EQ(GlobalSettings::GetString("platform_uid_", "Email", ""), "old@example.org");
    // No last type was stored under its present key, so this one is drawn from the old ones.
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Email);
}

}  // namespace

namespace {

TEST_F(LoginFlow, TheServerButtonsChooseTheNextServerRoundTheListAndReconnect) {
    // The fixture's server, a second one on another loopback address where nobody listens, and
    // the local emulator that the list always offers.
    ServerEmulator::Install();
    Login::AddServer(ServerEntryText("127.0.0.2"), "SECOND");
    Login::AddServer(ServerEntryText(), Login::TestServerName);
    // A remembered type without an address keeps the scene on the e-mail screen, where the server
    // arrows are.
    GlobalSettings::SetInt("last_login_type", static_cast<int>(AccountSource::Email));
    Start("login");
    ASSERT_TRUE(RunUntil([] { return Login::serverGameVersion.has_value(); }));
    Login* login = Login::Instance.Get();
    // The clicks below count on this order: SECOND stands last although it was added before the
    // entry for the fixture's server.
    ASSERT_EQ(login->ServerNamesList(),
              (std::vector<std::string>{ClientManager::EmulatorServer, Login::TestServerName, "SECOND"}));
    engine::GameObject* screen = login->GetLoginScreen(LoginScreen::EmailLogin);
    auto click = [&](const char* name) { Helper::FindChild(screen, name)->GetComponent<engine::ui::Button>()->Clicked.Emit(); };
    auto shown = [&] { return Helper::FindChild(screen, "ServerText")->GetComponent<engine::ui::Label>()->Text(); };
    EXPECT_EQ(shown(), Login::TestServerName);

    click("ServerPrevBtn");
    EXPECT_EQ(Login::ServerName(), ClientManager::EmulatorServer);
    // The name changes with the click, but the switch of the connection takes frames, hence a
    // plain check for the one and a wait for the other.
    ASSERT_TRUE(RunUntil([] { return ClientManager::IsServerEmulation(); }));
    click("ServerPrevBtn");  // before the first: the last
    EXPECT_EQ(Login::ServerName(), "SECOND");
    EXPECT_EQ(shown(), "SECOND");
    // The choice is stored with the click itself, without waiting for a connection to succeed.
    EXPECT_EQ(GlobalSettings::GetString("server_name", ""), "SECOND");
    // Waits until the client really aims at the second address. Nobody listens there, so an error
    // dialog follows and is closed before the arrows are used again.
    ASSERT_TRUE(RunUntil([&] { return VoxanClient::ServerIP == ServerEntryText("127.0.0.2"); }));
    ASSERT_TRUE(RunUntil([&] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }));
    ConfirmDialog();

    const size_t handshakes = server->HandshakeNames().size();
    click("ServerNextBtn");  // past the last: the first
    EXPECT_EQ(Login::ServerName(), ClientManager::EmulatorServer);
    // No frame runs between these two clicks, so the list moves on at once and only the last
    // choice has to end in a connection.
    click("ServerNextBtn");
    EXPECT_EQ(Login::ServerName(), Login::TestServerName);
    ASSERT_TRUE(RunUntil([&] { return server->HandshakeNames().size() > handshakes; }));
    EXPECT_EQ(VoxanClient::ServerIP, ServerEntryText());
}

}  // namespace

namespace {

TEST_F(LoginFlow, ACertificateThatCannotBeTrustedIsToldApartFromAServerThatCannotBeReached) {
    LoopbackGameServer::Options options;
    options.tls = true;
    options.applicationName = VoxanClient::ApplicationName;
    LoopbackGameServer tlsServer(options);
    // The client is told to trust an authority that did not sign this server's certificate, so the
    // secure connection cannot be set up.
    VoxanClient::TransportSettings.caFile = tlsServer.UntrustedCaFile();
    Login::AddServer("tls://127.0.0.1:" + std::to_string(tlsServer.Port()), "SECURE");
    Start("login");
    ASSERT_TRUE(DialogShownWith("Login_ErrorSecureConnection"));
    // No operation arrived, so the client sent nothing over a link it could not verify.
    EXPECT_EQ(tlsServer.OperationCount(), 0u);

    // The same server with its own certificate trusted: the version exchange begins.
    VoxanClient::TransportSettings.caFile = tlsServer.CaFile();
    // Closing the dialog leads to the next attempt, which picks up the changed file without a
    // restart of the scene.
    ConfirmDialog();
    ASSERT_TRUE(RunUntil([&] { return !tlsServer.HandshakeNames().empty(); }));
}

TEST_F(LoginFlow, AServerThatNeverAnswersTheVersionLeadsToTheConnectionErrorAndAnotherTry) {
    answerVersion = false;
    // Bounds the wait for an answer that never comes, so the error dialog is reached soon.
    Login::VersionAnswerWait = 2.0;
    secrets["guest"] = "known-guest";
    Start("login");
    ASSERT_TRUE(RunUntil([&] { return versionRequests == 1; }));
    EXPECT_TRUE(SceneManager::LockControls());  // waiting for the answer
    ASSERT_TRUE(DialogShownWith("Login_ErrorConnecting"));
    // The controls locked for the wait are released together with the error, or the dialog could
    // not lead anywhere.
    EXPECT_FALSE(SceneManager::LockControls());
    // Set before the dialog is closed, because closing it sets the next attempt going.
    answerVersion = true;
    ConfirmDialog();
    ASSERT_TRUE(RunUntil([&] { return versionRequests >= 2; }));
    // The new version exchange is followed by the guest log-in without any click, as after a
    // normal start.
    EXPECT_TRUE(RunUntilAuth(1));
}

TEST_F(LoginFlow, TheFirstLoginWelcomeStaysOnTheWaitingScreen) {
    answerVersion = false;  // the waiting screen stays up
    Start("login");
    ASSERT_TRUE(RunUntil([&] { return versionRequests == 1; }));
    // A later text would have replaced the welcome within these frames.
    tw->RunFrames(10);
    ASSERT_EQ(Login::Instance->CurScreen(), LoginScreen::PlatformLogin);
    engine::GameObject* screen = Login::Instance->GetLoginScreen(LoginScreen::PlatformLogin);
    EXPECT_EQ(Helper::FindChild(screen, "PlatformLoginTextLbl")->GetComponent<engine::ui::Label>()->Text(),
              Helper::Localize("PlatformLoginScreen_FirstLoginText"));
}

TEST_F(LoginFlow, AnOutOfDateDesktopClientIsSentToTheConfiguredUpdatePage) {
    serverVersion = "999.0.0";
    secrets["guest"] = "known-guest";
    GlobalSettings::SetString("update_url", "https://updates.example.org/hextanks");
    Start("login");
    ASSERT_TRUE(DialogShownWith("Login_OutOfDateMsg"));
    ConfirmDialog();
    ASSERT_EQ(launched.size(), 1u);
    // A configured page takes the place of the default one and is opened as it was written.
    EXPECT_EQ(launched[0].back(), "https://updates.example.org/hextanks");
}

// Without a credential store the guest identity is kept where earlier versions kept it, and a
// legacy password waits in the preferences until a store can take it.
TEST_F(LoginFlow, WithoutACredentialStoreTheGuestKeepsHisIdentityAndNoSecretIsLost) {
    // Set before Start, so that the move out of the old keys finds no store to write to.
    secretsAvailable = false;
    GlobalSettings::SetString("guest", "old-guest-id");
    GlobalSettings::SetString("password", "old-password");
    Start("login");
    ASSERT_TRUE(RunUntilAuth(1));
    EXPECT_EQ(Param(Auths().front(), 6), "old-guest-id");
    EXPECT_TRUE(secrets.empty());
    EXPECT_EQ(GlobalSettings::GetString("password", ""), "old-password");
    // The identity leaves its old key but not the preferences: it waits under platform_uid_ with
    // Guest, while the password stays under the key it had.
    EXPECT_FALSE(engine::prefs::PreferenceStore::Current().HasKey("guest"));
    ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
    EXPECT_EQ(Login::GetLastLoginUID(AccountSource::Guest), "old-guest-id");

    // A store that answers later takes both, and only then do they leave the preferences.
    secretsAvailable = true;
    // Reading the identity is what moves it: the same value comes back, and by the next line it is
    // among the secrets.
    EXPECT_EQ(Login::GetLastLoginUID(AccountSource::Guest), "old-guest-id");
    EXPECT_EQ(secrets["guest"], "old-guest-id");
    EXPECT_FALSE(GlobalSettings::IsExist("platform_uid_", "Guest"));
}

TEST_F(LoginFlow, WithoutACredentialStoreANewGuestIdentityIsKeptInThePreferences) {
    secretsAvailable = false;
    Start("login");
    ASSERT_TRUE(RunUntil([] { return Login::Instance && Login::Instance->CurScreen() == LoginScreen::ConfirmAcc; }));
    engine::GameObject* screen = Login::Instance->GetLoginScreen(LoginScreen::ConfirmAcc);
    Helper::FindChild(screen, "NewAccountLine")->GetComponent<engine::ui::Toggle>()->Set(true);
    Helper::FindChild(screen, "OkBtn")->GetComponent<engine::ui::Button>()->Clicked.Emit();
    ASSERT_TRUE(RunUntil([&] { return Creates().size() == 1; }));
    // The identity is generated on the device, so the test takes it from the request and compares
    // what is stored with that.
    const std::string identity = Param(Creates().front(), 6);
    ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
    EXPECT_EQ(GlobalSettings::GetString("platform_uid_", "Guest", ""), identity);
    // The raw entry and the normal way of reading it must agree, or the next start would log in as
    // another guest.
    EXPECT_EQ(Login::GetLastLoginUID(AccountSource::Guest), identity);
    EXPECT_TRUE(secrets.empty());
}

}  // namespace
