// The e-mail log-in screen without a game server: the row of platform buttons as the device's
// sources decide it, the server buttons with a single server, and the funnel events of a device
// that never logged in (the link and the server version taken as known).
#include <gtest/gtest.h>

#include "core/GlobalSettings.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "login/Login.h"
#include "net/ClientManager.h"
#include "platform/AnalyticsController.h"
#include "tests/core/FrameworkScene.h"
#include "tests/login/StandInPlatforms.h"

namespace {

// Checks what the e-mail log-in screen offers and reports while no game server is contacted. SetUp
// replaces the preferences, the secret store and the event service. StartOnEmailScreen, used
// unless a test wants the link down, starts the scene, declares the link up and the version known,
// and only then shows the screen. Platform services and changes to the server list are arranged
// before the scene starts. Clicks are emitted on the buttons themselves, and results are read from
// the button row, labels, dialogs and recorded events.
class EmailScreen : public frametest::FrameworkScene {
protected:
    void SetUp() override {
        FrameworkScene::SetUp();
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        Login::SetSecrets({[](std::string_view) { return std::string(); }, [](std::string_view, std::string_view) {}});
        // The recorder is a member handed over by pointer, so TearDown takes it out again before
        // the fixture is destroyed.
        AnalyticsController::SetAppEventService(&events);
    }
    void TearDown() override {
        AnalyticsController::SetAppEventService(nullptr);
        // A service installed by a test is a local of its body and is already gone here, so the
        // pointer to it is dropped before the base class tears down the scene.
        LoginPlatformFacade::Install(nullptr);
        FrameworkScene::TearDown();
    }
    void StartOnEmailScreen() {
        Start("login");
        Login::serverConnected = true;
        // The version is an optional value, and setting it at all counts as an answer received
        // from the server.
        Login::serverGameVersion = "";
        login = Login::Instance.Get();
        ASSERT_NE(login, nullptr);
        login->ShowScreen(LoginScreen::EmailLogin);
        screen = login->GetLoginScreen(LoginScreen::EmailLogin);
    }
    void Click(engine::GameObject* root, const char* name) {
        engine::GameObject* go = Helper::FindChild(root, name);
        ASSERT_NE(go, nullptr) << name;
        go->GetComponent<engine::ui::Button>()->Clicked.Emit();
    }
    // The buttons of a screen's platform row, in order, with their local positions.
    std::vector<std::pair<std::string, glm::vec2>> RowOf(engine::GameObject* root) const {
        std::vector<std::pair<std::string, glm::vec2>> row;
        engine::GameObject* panel = Helper::FindChild(root, "PlatformLoginWith");
        // A missing or hidden panel counts as an empty row, so a test can compare the result
        // without a null check.
        if (!panel || !panel->ActiveSelf()) return row;
        for (engine::Transform* child : panel->GetTransform().Children()) {
            engine::GameObject& go = *child->GetGameObject();
            // Children without a Button are passed over, so the row holds buttons alone, in the
            // panel's child order.
            if (go.GetComponent<engine::ui::Button>())
                row.emplace_back(go.Name(), glm::vec2(child->LocalPosition()));
        }
        return row;
    }
    logintest::RecordedAppEvents events;
    Login* login = nullptr;
    engine::GameObject* screen = nullptr;
};

using Row = std::vector<std::pair<std::string, glm::vec2>>;

TEST_F(EmailScreen, WithoutAPlatformServiceOnlyTheGuestButtonIsOffered) {
    StartOnEmailScreen();
    EXPECT_EQ(RowOf(screen), (Row{{"GuestLoginBtn", {0, 100}}}));
    const glm::vec3 label = Helper::FindChild(screen, "PlatformLoginLbl")->GetTransform().LocalPosition();
    EXPECT_EQ(glm::vec2(label), glm::vec2(0, 200));
    // The create-account screen has a platform row of its own, which is expected to follow the
    // same rule.
    login->ShowScreen(LoginScreen::CreateEmailAcc);
    EXPECT_EQ(RowOf(login->GetLoginScreen(LoginScreen::CreateEmailAcc)), (Row{{"GuestLoginBtn", {0, 100}}}));
}

TEST_F(EmailScreen, WithoutAConfiguredServerTheLocalEmulatorIsChosen) {
    StartOnEmailScreen();
    // No production server is built in: the local emulator is the default; development builds
    // list the loopback server beside it, unchosen.
    EXPECT_EQ(Login::ServerName(), ClientManager::EmulatorServer);
    EXPECT_EQ(Helper::FindChild(screen, "ServerText")->GetComponent<engine::ui::Label>()->Text(),
              ClientManager::EmulatorServer);
    // The arrows are expected to follow the list: usable while it holds a name.
    const bool offered = !login->ServerNamesList().empty();
    EXPECT_TRUE(offered);
    EXPECT_EQ(Helper::FindChild(screen, "ServerPrevBtn")->GetComponent<engine::ui::Button>()->IsEnabled(), offered);
    EXPECT_EQ(Helper::FindChild(screen, "ServerNextBtn")->GetComponent<engine::ui::Button>()->IsEnabled(), offered);
}

TEST_F(EmailScreen, WithNoServerOrNoLinkTheScreenSaysSoAndNoLogInWaitsInVain) {
    // A device that never logged in would begin a guest log-in; without a server it cannot. (The
    // list always offers the local emulator; without it no server is chosen.)
    Login::ServerList().erase(ClientManager::EmulatorServer);
    // Started without StartOnEmailScreen, because that helper would declare the link up.
    Start("login");
    login = Login::Instance.Get();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->CurScreen(), LoginScreen::EmailLogin);
    screen = login->GetLoginScreen(LoginScreen::EmailLogin);
    auto dialogText = [&] {
        auto* go = tw->FindAny(std::string(frametest::kDialog) + "/AnimationContainer/MultiTextRoot/text");
        return go ? go->GetComponent<engine::ui::Label>()->Text() : "<none>";
    };
    auto confirm = [&] {
        tw->PressKey(engine::KeyCode::Return);
        ASSERT_TRUE(RunUntilNoWindow());
    };
    // Said by a notice, not a dialog: the screen and its server arrows stay usable.
    engine::GameObject* notice = Helper::FindChild(SceneManager::textNotificationPanel.Get(), "TextEffect");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetComponentInChildren<engine::ui::Label>()->Text(), Helper::Localize("Login_NoServerAsk"));
    EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
    auto enabled = [&](const char* name) {
        return Helper::FindChild(screen, name)->GetComponent<engine::ui::Button>()->IsEnabled();
    };
    struct Case {
        const char* name;
        bool serverChosen;
        const char* textKey;
    };
    for (const Case& c : {Case{"no server", false, "Login_NoServerAsk"}, Case{"link down", true, "Login_NotConnected"}}) {
        SCOPED_TRACE(c.name);
        // The added entry gives the screen a server while the link stays down, so the text changes
        // from no server to no connection. The case without a server has to run first, as the
        // entry stays in the list.
        if (c.serverChosen) Login::AddServer("tls://game.example.net", "GAME");
        EXPECT_FALSE(enabled("LoginBtn"));
        EXPECT_FALSE(enabled("CreateAccountBtn"));
        // Unlike the two disabled buttons, the guest button still answers. It has to give the
        // reason and leave the screen where it is instead of moving on to a wait.
        Click(screen, "GuestLoginBtn");
        ASSERT_TRUE(RunUntilShown(Dialog()));
        EXPECT_EQ(dialogText(), Helper::Localize(c.textKey));
        EXPECT_EQ(login->CurScreen(), LoginScreen::EmailLogin);
        confirm();
    }
}

TEST_F(EmailScreen, APlatformServiceAddsItsSourcesInListOrder) {
    logintest::StandInPlatforms platforms;
    platforms.served = {AccountSource::Google, AccountSource::Facebook};
    platforms.answer = false;  // the automatic platform log-in never completes here
    LoginPlatformFacade::Install(&platforms);
    StartOnEmailScreen();
    // The row is centred with neighbours 470 apart, so three buttons lie at -470, 0 and 470, while
    // the guest button on its own lies at 0. With other sources present it comes last.
    EXPECT_EQ(RowOf(screen), (Row{{"GooglePlatformLoginBtn", {-470, 100}},
                                {"FacebookLoginBtn", {0, 100}},
                                {"GuestLoginBtn", {470, 100}}}));
}

TEST_F(EmailScreen, AFreshDeviceReportsEachFirstStepOnce) {
    Login::ServerList().erase(ClientManager::EmulatorServer);  // no server chosen, as below
    StartOnEmailScreen();
    Click(screen, "CreateAccountBtn");
    ASSERT_EQ(login->CurScreen(), LoginScreen::CreateEmailAcc);
    Click(login->GetLoginScreen(LoginScreen::CreateEmailAcc), "CancelBtn");
    // This second round trip must add nothing: the expected list holds the button press and the
    // Show of the create screen once each.
    Click(screen, "CreateAccountBtn");
    Click(login->GetLoginScreen(LoginScreen::CreateEmailAcc), "CancelBtn");
    // The link has been declared up, so this click moves on to the platform log-in screen although
    // no server is chosen.
    Click(screen, "GuestLoginBtn");
    // With no server chosen the scene starts on the e-mail screen; its Show is not sent again.
    EXPECT_EQ(events.Names(),
              (std::vector<std::string>{"EmailLoginScreen_Show", "EmailLoginScreen_CreateAccountBtn",
                                        "CreateEmailAccountScreen_Show", "EmailLoginScreen_GuestLoginBtn",
                                        "PlatformLoginScreen_Show"}));
    EXPECT_EQ(login->CurScreen(), LoginScreen::PlatformLogin);
}

TEST_F(EmailScreen, AccountCreationResultsAreReportedUntilTheFirstSuccess) {
    StartOnEmailScreen();
    // Drops the events of the scene's start, so the list below holds the creation results alone.
    events.logged.clear();
    auto answer = [&](int code) {
        // Every answer gets fresh parameters and the e-mail type, as if a creation request had
        // just left the create-account screen.
        Login::authParams = std::make_shared<AuthParams>("new@example.org", "pw", LoginScreen::CreateEmailAcc);
        Login::currentlyTryLoginType = AccountSource::Email;
        Login::OnCreateAccountResult(code);
        // Clears any window the result brought up, so the next answer starts without one.
        WindowsQueue::RemoveAllWindows();
    };
    answer(static_cast<int>(AuthenticationResult::AccountExist));
    answer(static_cast<int>(AuthenticationResult::PasswordLong));
    answer(static_cast<int>(AuthenticationResult::Success));
    // A failure after the success must not be reported, so four answers give three events.
    answer(static_cast<int>(AuthenticationResult::AccountExist));
    EXPECT_EQ(events.Names(), (std::vector<std::string>{"CreateEmailAccountScreen_CreateFailed",
                                                        "CreateEmailAccountScreen_CreateFailed",
                                                        "CreateEmailAccountScreen_CreateSucceeded"}));
    // Index 1 is the PasswordLong answer. It reports its own code, 32, but shares the text of
    // AuthResult_Err_31.
    const AnalyticsParams& failed = events.logged[1].second;
    EXPECT_EQ(failed.at("ErrorMsg"), AnalyticsValue(Helper::Localize("AuthResult_Err_31")));
    EXPECT_EQ(failed.at("ErrorCode"), AnalyticsValue(int64_t{32}));
    // The success set this type, and the failure that came after it has not changed it.
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Email);
}

}  // namespace
