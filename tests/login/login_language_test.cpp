// The log-in screens of a run after the player chose German in an earlier one: the stored choice
// is read as the first scene starts, so the e-mail screen, the account screen a click opens (its
// fields' hints too) and the refusal a wrong entry brings are German, while the text the player
// typed stays his own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextInput.h"
#include "login/Login.h"
#include "tests/core/FrameworkScene.h"
#include "tests/login/Retype.h"

namespace {

class LoginLanguage : public frametest::FrameworkScene {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        FrameworkScene::SetUp();
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        engine::ui::Localization::SetLanguage("English");
        storedBefore = GlobalSettings::GetString("GameLanguage", "");
        GlobalSettings::SetString("GameLanguage", "German");
        Login::SetSecrets({[](std::string_view) { return std::string(); }, [](std::string_view, std::string_view) {}});
        Start("login");
        // The server is taken as up and its version as known, so that the e-mail screen is on show.
        Login::serverConnected = true;
        Login::serverGameVersion = "";
        ASSERT_TRUE(login = Login::Instance.Get());
        login->ShowScreen(LoginScreen::EmailLogin);
        tw->RunFrames(2);
    }
    // The stored choice goes with the test (the settings keep what they read): a later world
    // would start in it.
    void TearDown() override {
        FrameworkScene::TearDown();
        GlobalSettings::SetString("GameLanguage", storedBefore);
        engine::ui::Localization::SetLanguage("English");
    }
    // The label at a path below the screen ("Button/Lbl").
    static std::string Text(engine::GameObject* root, const std::string& path) {
        engine::GameObject* go = root;
        for (size_t from = 0; go && from <= path.size();) {
            const size_t slash = std::min(path.find('/', from), path.size());
            go = Helper::FindChild(go, path.substr(from, slash - from));
            from = slash + 1;
        }
        auto* label = go ? go->GetComponent<engine::ui::Label>() : nullptr;
        return label ? label->Text() : "<no label " + path + ">";
    }
    struct Shown {
        const char* label;
        const char* german;
    };
    void ExpectShown(engine::GameObject* screen, std::initializer_list<Shown> texts) {
        ASSERT_NE(screen, nullptr);
        for (const Shown& s : texts) EXPECT_EQ(Text(screen, s.label), s.german) << s.label;
    }
    Login* login = nullptr;
    std::string storedBefore;
};

TEST_F(LoginLanguage, TheScreensOfARunAfterTheChoiceAreInTheStoredLanguage) {
    engine::GameObject* email = login->GetLoginScreen(LoginScreen::EmailLogin);
    ExpectShown(email, {{"TitleLbl", "Anmelden"},
                        {"PasswordLbl", "Passwort"},
                        {"RememberChk/Lbl", "Angemeldet bleiben"},
                        {"CreateAccountBtn/Lbl", "Konto erstellen"},
                        {"ForgotPasswordBtn/Lbl", "Passwort vergessen?"},
                        {"ExitBtn/Lbl", "Beenden"}});

    ASSERT_TRUE(player->Click(Helper::FindChild(email, "CreateAccountBtn")));
    ASSERT_TRUE(tw->RunUntil([&] { return login->CurScreen() == LoginScreen::CreateEmailAcc; }, 60));
    engine::GameObject* create = login->GetLoginScreen(LoginScreen::CreateEmailAcc);
    ExpectShown(create, {{"TitleLbl", "Konto erstellen"},
                         {"Password2Lbl", "Passwort wiederholen"},
                         {"PlayerNameLbl", "Name des Kommandanten"},
                         {"CreateBtn/Lbl", "Erstellen"},
                         {"CancelBtn/Lbl", "Zurück"}});
    // The hints of the empty fields.
    for (auto [field, german] : {std::pair{"EmailInput", "E-Mail"}, std::pair{"Password2Input", "Passwort wiederholen"},
                                 std::pair{"PlayerNameInput", "Name des Kommandanten"}}) {
        EXPECT_EQ(Helper::FindChild(create, field)->GetComponent<engine::ui::TextInput>()->Placeholder(), german) << field;
    }

    // A refusal made in code; the name the player typed is shown as he typed it.
    for (auto [input, value] : {std::pair{"EmailInput", "neu@example.org"}, std::pair{"PasswordInput", "pw1"},
                                std::pair{"Password2Input", "pw2"}, std::pair{"PlayerNameInput", "Rookie"}}) {
        ASSERT_TRUE(logintest::Retype(*player, Helper::FindChild(create, input), value)) << input;
    }
    ASSERT_TRUE(player->Click(Helper::FindChild(create, "CreateBtn")));
    ASSERT_TRUE(RunUntilShown(Dialog()));
    EXPECT_EQ(DialogTitle(), "Konto erstellen");
    auto* text = tw->FindAny(std::string(frametest::kDialog) + "/AnimationContainer/MultiTextRoot/text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetComponent<engine::ui::Label>()->Text(), "Die Passwörter stimmen nicht überein.");
    EXPECT_EQ(Helper::FindChild(create, "PlayerNameInput")->GetComponent<engine::ui::TextInput>()->Value(), "Rookie");
}

}  // namespace
