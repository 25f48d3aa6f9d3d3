// The create-account screen's checks before a request leaves, with the link taken as up.
#include <gtest/gtest.h>

#include "core/SceneManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextInput.h"
#include "login/Login.h"
#include "tests/core/FrameworkScene.h"
#include "tests/login/Retype.h"

namespace {

// Fills in the create-account screen by simulated typing and clicking, and checks that each faulty
// entry is refused with its own message and leaves no request pending. SetUp replaces the
// preferences and the secret store before the scene starts and marks the server as connected
// afterwards, so the screen's own checks are reached without a network.
class CreateAccount : public frametest::FrameworkScene {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        FrameworkScene::SetUp();
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        // Writes are dropped and reads give nothing, so the test leaves the machine's real
        // credentials alone.
        Login::SetSecrets({[](std::string_view) { return std::string(); }, [](std::string_view, std::string_view) {}});
        Start("login");
        Login::serverConnected = true;
    }
    std::string DialogText() const {
        auto* go = tw->FindAny(std::string(frametest::kDialog) + "/AnimationContainer/MultiTextRoot/text");
        // A missing dialog yields a marker text, so the comparison fails readably instead of on a
        // null pointer.
        return go ? go->GetComponent<engine::ui::Label>()->Text() : "<none>";
    }
};

TEST_F(CreateAccount, EachRefusalShowsItsReasonAndDropsTheRequest) {
    struct Case {
        const char* name;
        const char* email;
        const char* password;
        const char* password2;
        const char* player;
        const char* textKey;
    };
    // Each row has one fault and is correct otherwise, so the message can come from that fault
    // alone.
    const Case cases[] = {
        {"passwords differ", "new@example.org", "pw1", "pw2", "Rookie", "CreateAccount_Password2Err"},
        {"bad address", "new-at-example", "pw", "pw", "Rookie", "AuthResult_Err_21"},
        {"no password", "new@example.org", "", "", "Rookie", "AuthResult_Err_31"},
        {"bad player name", "new@example.org", "pw", "pw", "9lives", "CreateAccount_WrongName"},
    };
    Login* login = Login::Instance.Get();
    ASSERT_NE(login, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login->ShowScreen(LoginScreen::CreateEmailAcc);
        ASSERT_EQ(login->CurScreen(), LoginScreen::CreateEmailAcc);
        engine::GameObject* screen = login->GetLoginScreen(LoginScreen::CreateEmailAcc);
        for (auto [input, value] : {std::pair{"EmailInput", c.email}, std::pair{"PasswordInput", c.password},
                                    std::pair{"Password2Input", c.password2}, std::pair{"PlayerNameInput", c.player}}) {
            ASSERT_TRUE(logintest::Retype(*player, Helper::FindChild(screen, input), value)) << input;
        }
        ASSERT_TRUE(player->Click(Helper::FindChild(screen, "CreateBtn")));
        ASSERT_TRUE(RunUntilShown(Dialog()));
        EXPECT_EQ(DialogText(), Helper::Localize(c.textKey));
        EXPECT_FALSE(Login::authParams);
        EXPECT_FALSE(SceneManager::LockControls());
        player->PressKey(engine::KeyCode::Return);
        // The next row waits for a shown dialog too, and this one would satisfy it if it were
        // still open.
        ASSERT_TRUE(RunUntilNoWindow());
    }
}

}  // namespace
