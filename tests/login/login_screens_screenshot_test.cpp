// Each of the login scene's four screens drawn by the window backend (offscreen), with no game
// server chosen and the link taken as up. HEXTANKS_SCREENSHOT_DIR=DIR keeps the pictures there.
#include <gtest/gtest.h>

#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Image.h"
#include "engine/render/SdlBackend.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Label.h"
#include "login/Login.h"
#include "tests/fixtures/ScreenshotCheck.h"

namespace {

using engine::render::Image;

TEST(LoginScreenshots, EachScreenIsDrawnWithLocalizedTexts) {
    engine::log::SetEchoToStderr(false);
    engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
    Login::SetSecrets({[](std::string_view) { return std::string(); }, [](std::string_view, std::string_view) {}});
    // As the executable starts: the login's default server is the local emulator.
    ServerEmulator::Install();
    engine::testing::LogCapture log;
    engine::testing::OffscreenScene scene;
    ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
    scene.LoadScene("login");
    Login* login = Login::Instance.Get();
    ASSERT_NE(login, nullptr);

    // The screens as they look while the link is up (offline, two of them give way to others).
    Login::serverConnected = true;
    Image previous;
    const std::pair<LoginScreen, const char*> screens[] = {{LoginScreen::EmailLogin, "email-login"},
                                                           {LoginScreen::CreateEmailAcc, "create-account"},
                                                           {LoginScreen::PlatformLogin, "platform-login"},
                                                           {LoginScreen::ConfirmAcc, "confirm-account"}};
    for (const auto& [screen, name] : screens) {
        SCOPED_TRACE(name);
        login->ShowScreen(screen);
        scene.RunFrames(5);
        ASSERT_EQ(login->CurScreen(), screen);
        engine::GameObject* root = login->GetLoginScreen(screen);
        ASSERT_NE(root, nullptr);
        // No label shows a bare localization key.
        for (auto* label : root->GetComponentsInChildren<engine::ui::Label>()) {
            EXPECT_EQ(label->Text().find('_') != std::string::npos && label->Text().find(' ') == std::string::npos &&
                          label->Text().rfind("Player_", 0) != 0,
                      false)
                << label->Text();
        }
        Image shot = screenshot::Take(scene, std::string("login-") + name + ".png");
        EXPECT_TRUE(screenshot::Drawn(shot, 1280, 720));
        // Each screen looks different from the one before it.
        if (previous.Width() == shot.Width() && previous.Height() == shot.Height()) {
            size_t changed = 0;
            for (int y = 0; y < shot.Height(); y += 4)
                for (int x = 0; x < shot.Width(); x += 4) changed += shot.PixelAt(x, y) != previous.PixelAt(x, y);
            EXPECT_GT(changed, 500u);
        }
        previous = shot;
    }
    EXPECT_TRUE(screenshot::NothingLogged(log, engine::log::Level::Error));
}

}  // namespace
