// The keys of the login screens, with no game server chosen and the link taken as up.
#include <gtest/gtest.h>

#include "core/SceneManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/system/Application.h"
#include "engine/ui/TextInput.h"
#include "login/Login.h"
#include "tests/core/FrameworkScene.h"

namespace {

using engine::KeyCode;

// Each test gets a fresh fixture: gtest builds a new object and runs SetUp before the body, so no
// test relies on the screen another one left.
class LoginKeys : public frametest::FrameworkScene {
protected:
    void SetUp() override {
        FrameworkScene::SetUp();
        // The in-memory store goes in before Start, so the login scene already runs on it when it
        // loads.
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        Login::SetSecrets({[](std::string_view) { return std::string(); }, [](std::string_view, std::string_view) {}});
        Start("login");
        Login::serverConnected = true;
        login = Login::Instance.Get();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use login without
        // checking it again.
        ASSERT_NE(login, nullptr);
    }
    // The name must exist below that screen, since the child found is dereferenced unchecked.
    engine::ui::TextInput* Input(LoginScreen screen, const char* name) {
        return Helper::FindChild(login->GetLoginScreen(screen), name)->GetComponent<engine::ui::TextInput>();
    }
    std::string DialogText() const {
        auto* go = tw->FindAny(std::string(frametest::kDialog) + "/AnimationContainer/MultiTextRoot/text");
        return go ? go->GetComponent<engine::ui::Label>()->Text() : "<none>";
    }
    Login* login = nullptr;
};

TEST_F(LoginKeys, EscapeStepsBackAndOnTheEmailScreenAsksToQuit) {
    struct Case {
        LoginScreen from;
        LoginScreen to;
    };
    const Case cases[] = {
        {LoginScreen::CreateEmailAcc, LoginScreen::EmailLogin},
        {LoginScreen::ConfirmAcc, LoginScreen::EmailLogin},
        {LoginScreen::PlatformLogin, LoginScreen::EmailLogin},
    };
    // Every case ends on the e-mail screen, and the Escape after the loop needs that starting
    // point.
    for (const Case& c : cases) {
        login->ShowScreen(c.from);
        ASSERT_EQ(login->CurScreen(), c.from);
        tw->PressKey(KeyCode::Escape);
        tw->RunFrames(2);
        EXPECT_EQ(login->CurScreen(), c.to) << static_cast<int>(c.from);
    }
    tw->PressKey(KeyCode::Escape);
    ASSERT_TRUE(RunUntilShown(Dialog()));
    EXPECT_EQ(DialogText(), Helper::Localize("Login_ExitGameAsk"));
    // Escape only brings up the question; the quit itself must not have been requested yet.
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

TEST_F(LoginKeys, TabWalksTheInputsOfTheCreateAccountScreen) {
    login->ShowScreen(LoginScreen::CreateEmailAcc);
    // Four fields, five presses: the first Tab lands on EmailInput and the fifth wraps round to it
    // from PlayerNameInput.
    const char* order[] = {"EmailInput", "PasswordInput", "Password2Input", "PlayerNameInput", "EmailInput"};
    for (const char* name : order) {
        tw->PressKey(KeyCode::Tab);
        tw->RunFrames(2);
        EXPECT_TRUE(Input(LoginScreen::CreateEmailAcc, name)->IsFocused()) << name;
    }
}

TEST_F(LoginKeys, ReturnOnTheEmailScreenChecksWhatWasTyped) {
    login->ShowScreen(LoginScreen::EmailLogin);
    // The address has no @ sign, and the refusal is expected to leave authParams unset and the
    // screen unchanged.
    Input(LoginScreen::EmailLogin, "EmailInput")->SetValue("nobody-at-example");
    Input(LoginScreen::EmailLogin, "PasswordInput")->SetValue("pw");
    Login::serverGameVersion = "";
    tw->PressKey(KeyCode::Return);
    ASSERT_TRUE(RunUntilShown(Dialog()));
    EXPECT_EQ(DialogText(), Helper::Localize("AuthResult_Err_21"));
    EXPECT_EQ(DialogTitle(), Helper::Localize("Login_LoginResultTitle"));
    EXPECT_FALSE(Login::authParams);
    EXPECT_EQ(login->CurScreen(), LoginScreen::EmailLogin);
}

}  // namespace
