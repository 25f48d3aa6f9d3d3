// The login scene against the loopback game server: the connection and version exchange, the
// guest and e-mail log-ins with every answer, the out-of-date client, a refused connection and a
// link lost after the log-in.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/Time.h"
#include "engine/system/Application.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextInput.h"
#include "login/Login.h"
#include "net/ClientManager.h"
#include "net/VoxanClient.h"
#include "tests/core/FrameworkScene.h"
#include "tests/fixtures/LoopbackGameServer.h"

namespace {

using engine::peer::EventData;
using engine::peer::OperationRequest;
using engine::peer::OperationResponse;
using engine::peer::Value;
using engine::peer::testing::LoopbackGameServer;
using engine::KeyCode;
using namespace std::chrono_literals;

constexpr uint8_t kOpGameVersion = 109, kOpCreateAccount = 110, kOpAuth = 111;
constexpr uint8_t kEvEnterLobby = 181, kEvGameVersion = 184;

class LoginFlow : public frametest::FrameworkScene {
protected:
    void SetUp() override {
        FrameworkScene::SetUp();
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        Login::SetSecrets({[this](std::string_view k) { return secrets[std::string(k)]; },
                           [this](std::string_view k, std::string_view v) {
                               if (v.empty()) secrets.erase(std::string(k));
                               else secrets[std::string(k)] = std::string(v);
                           }});
        LoopbackGameServer::Options options;
        options.tls = false;
        options.applicationName = VoxanClient::ApplicationName;
        server = std::make_unique<LoopbackGameServer>(options);
        // The version request is answered with the version event; everything else by the table.
        server->SetOperationHandler([this](const OperationRequest& r) -> std::optional<OperationResponse> {
            if (r.operationCode == kOpGameVersion) {
                versionRequests++;
                server->SendEvent({kEvGameVersion, {{252, Value::String(serverVersion)}}});
                return std::nullopt;
            }
            if (r.operationCode == kOpCreateAccount) {
                std::lock_guard lock(authMutex);
                creates.push_back(r);
                return OperationResponse{kOpCreateAccount, 0, "", {}};
            }
            if (r.operationCode == kOpAuth) {
                std::lock_guard lock(authMutex);
                auths.push_back(r);
                return OperationResponse{kOpAuth, authAnswer, "", {}};
            }
            return std::nullopt;
        });
        VoxanClient::ServerPort = server->Port();
        VoxanClient::TransportSettings.useTls = false;
        // Chosen the way the console adds a server, so release builds (without the built-in
        // loopback entry) run the same.
        Login::AddServer(Login::TestServerAddress, Login::TestServerName);
        engine::Application::SetLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }
    void TearDown() override {
        tw.reset();
        server.reset();
        engine::Application::SetLauncher(nullptr);
        FrameworkScene::TearDown();
    }

    // Frames with a little real time between them, until pred holds or the deadline passes.
    bool RunUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 30s) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            tw->RunFrames(1);
            if (pred()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return pred();
    }
    bool DialogShownWith(const std::string& textKey) {
        return RunUntil([&] {
            return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown && DialogText() == Helper::Localize(textKey);
        });
    }
    std::string DialogText() const {
        auto* go = tw->FindAny(std::string(frametest::kDialog) + "/AnimationContainer/MultiTextRoot/text");
        return go ? go->GetComponent<engine::ui::Label>()->Text() : "<none>";
    }
    void ConfirmDialog() {
        tw->PressKey(KeyCode::Return);
        ASSERT_TRUE(RunUntilNoWindow());
    }
    std::vector<OperationRequest> Auths() {
        std::lock_guard lock(authMutex);
        return auths;
    }
    std::vector<OperationRequest> Creates() {
        std::lock_guard lock(authMutex);
        return creates;
    }
    bool RunUntilAuth(size_t n) {
        return RunUntil([&] { return Auths().size() >= n; });
    }
    bool InLobby() {
        return RunUntil([&] { return tw->GetWorld().SceneName() == "lobby" && SceneManager::Instance; });
    }

    std::unique_ptr<LoopbackGameServer> server;
    std::map<std::string, std::string> secrets;
    std::string serverVersion = "0.0.1";
    std::atomic<int> versionRequests{0};
    std::atomic<int16_t> authAnswer{0};
    std::mutex authMutex;
    std::vector<OperationRequest> auths;
    std::vector<OperationRequest> creates;
    std::vector<std::vector<std::string>> launched;
};

std::string Param(const OperationRequest& r, uint8_t key) {
    const Value* v = r.parameters ? r.parameters->Find(key) : nullptr;
    return v && v->AsString() ? *v->AsString() : "<none>";
}
int32_t IntParam(const OperationRequest& r, uint8_t key) {
    const Value* v = r.parameters ? r.parameters->Find(key) : nullptr;
    return v && v->AsInt32() ? *v->AsInt32() : -999;
}

TEST_F(LoginFlow, AGuestLogsInAndTheEnterLobbyEventLoadsTheLobby) {
    secrets["guest"] = "6f1c2a9e-0000-4000-8000-123456789abc";
    Start("login");
    ASSERT_TRUE(RunUntilAuth(1));
    const auto auth = Auths().front();
    EXPECT_EQ(IntParam(auth, 5), static_cast<int32_t>(AccountSource::Guest));
    EXPECT_EQ(Param(auth, 6), "6f1c2a9e-0000-4000-8000-123456789abc");
    EXPECT_EQ(Param(auth, 252), "");
    // The success is remembered before the lobby is entered.
    ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Guest);
    EXPECT_TRUE(Login::WasSuccessfullyAuthorizedWith(AccountSource::Guest));
    EXPECT_EQ(secrets["guest"], "6f1c2a9e-0000-4000-8000-123456789abc");
    EXPECT_FALSE(GlobalSettings::IsExist("platform_uid_", "Guest"));  // the identity is a secret

    ASSERT_TRUE(server->SendEvent({kEvEnterLobby, {}}));
    EXPECT_TRUE(InLobby());
}

TEST_F(LoginFlow, WithoutAStoredGuestIdentityTheFirstRunCreatesANewGuestAccount) {
    Start("login");
    ASSERT_TRUE(RunUntil([] { return Login::Instance && Login::Instance->CurScreen() == LoginScreen::ConfirmAcc; }));
    EXPECT_TRUE(Auths().empty());
    ASSERT_TRUE(Login::authParams);
    EXPECT_EQ(Login::authParams->Data, AccountSource::Guest);

    // The screen offers a generated name; its Ok button asks for the account.
    engine::GameObject* screen = Login::Instance->GetLoginScreen(LoginScreen::ConfirmAcc);
    auto* name = Helper::FindChild(screen, "PlayerNameInput")->GetComponent<engine::ui::TextInput>();
    EXPECT_TRUE(Login::IsValidPlayerName(name->Value())) << name->Value();
    name->SetValue("Rookie");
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
    bool backToEmailScreen;
};

void PrintTo(const EmailCase& c, std::ostream* os) { *os << c.name; }

class EmailLogin : public LoginFlow, public ::testing::WithParamInterface<EmailCase> {};

TEST_P(EmailLogin, TheAnswerDecidesWhatThePlayerSees) {
    const EmailCase& c = GetParam();
    authAnswer = c.code;
    GlobalSettings::SetInt("last_login_type", static_cast<int>(AccountSource::Email));
    GlobalSettings::SetString("platform_uid_", "Email", "tanker@example.org");
    secrets["password"] = "s3cret";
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
        EXPECT_FALSE(GlobalSettings::IsExist("password"));
        EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
        return;
    }
    std::string text = Helper::Localize(c.textKey);
    if (*c.secondKey) text += "\n\n" + Helper::Localize(c.secondKey);
    ASSERT_TRUE(RunUntil([&] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }));
    EXPECT_EQ(DialogText(), text);
    EXPECT_EQ(frametest::FrameworkScene::DialogTitle(), Helper::Localize("Login_LoginResultTitle"));
    ConfirmDialog();
    EXPECT_EQ(Login::Instance->CurScreen() == LoginScreen::EmailLogin, c.backToEmailScreen);
    // A second answer to the same request changes nothing.
    Login::OnAuthResult(c.code);
    tw->RunFrames(30);
    EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Email);
    if (c.code == 99) {
        bool warned = false;
        for (const auto& e : log.Entries()) warned = warned || e.text == "Entrance.OnLoginResult code=99 - unknown error code";
        EXPECT_TRUE(warned);
    }
}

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
    GlobalSettings::SetInt("last_login_type", static_cast<int>(AccountSource::Email));
    Start("login");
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
    EXPECT_EQ(Login::GetLastLoginUID(AccountSource::Email), "new@example.org");
    EXPECT_EQ(secrets.count("password"), 0u);
}

TEST_F(LoginFlow, ANewerServerVersionStopsTheLogInAndOpensTheStorePage) {
    serverVersion = "999.0.0";
    secrets["guest"] = "known-guest";
    Start("login");
    ASSERT_TRUE(DialogShownWith("Login_OutOfDateMsg"));
    ConfirmDialog();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].back(), Login::GetUrlToUpdateGame());
    EXPECT_EQ(launched[0].back().rfind("https://", 0), 0u);
    EXPECT_EQ(Login::Instance->CurScreen(), LoginScreen::EmailLogin);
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
    const double closedAt = engine::Time::GameTime();
    // The next attempt fails the same way and brings the dialog back, no sooner than 3 s later.
    ASSERT_TRUE(DialogShownWith("Login_ErrorConnecting"));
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
    ASSERT_TRUE(RunUntil([&] { return tw->GetWorld().SceneName() == "login" && Login::Instance; }));
    ASSERT_TRUE(DialogShownWith("Login_Disconnect"));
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
    server->StopListening();
    Start("login");
    EXPECT_EQ(secrets["guest"], "old-guest-id");
    EXPECT_EQ(secrets["password"], "old-password");
    for (const char* key : {"guest", "password", "email", "platform_login"}) {
        EXPECT_FALSE(engine::prefs::PreferenceStore::Current().HasKey(key)) << key;
    }
    EXPECT_EQ(GlobalSettings::GetString("platform_uid_", "Email", ""), "old@example.org");
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Email);
}

}  // namespace
