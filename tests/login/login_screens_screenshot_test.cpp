// Each of the login scene's four screens drawn by the window backend (offscreen), with no game
// server chosen
// and the link taken as up. HEXTANKS_KEEP_SCREENSHOTS=1 keeps the pictures in the temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Image.h"
#include "engine/render/SdlBackend.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Label.h"
#include "login/Login.h"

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
    engine::render::SdlBackend* backend = scene.Backend();
    Login* login = Login::Instance.Get();
    ASSERT_NE(login, nullptr);

    // The screens as they look while the link is up (offline, two of them give way to others).
    Login::serverConnected = true;
    Image previous;
    for (LoginScreen screen : {LoginScreen::EmailLogin, LoginScreen::CreateEmailAcc, LoginScreen::PlatformLogin,
                               LoginScreen::ConfirmAcc}) {
        SCOPED_TRACE(static_cast<int>(screen));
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
        auto path = std::filesystem::temp_directory_path() /
                    ("login_screen_" + std::to_string(static_cast<int>(screen)) + "_" + std::to_string(::getpid()) + ".png");
        backend->RequestScreenshot(path.string());
        scene.RunFrames(1);
        ASSERT_EQ(backend->ScreenshotState(), 1);
        Image shot = Image::ReadPng(path.string());
        EXPECT_EQ(shot.Width(), 1280);
        if (!std::getenv("HEXTANKS_KEEP_SCREENSHOTS")) std::filesystem::remove(path);
        // Each screen looks different from the one before it.
        if (previous.Width() == shot.Width() && previous.Height() == shot.Height()) {
            size_t changed = 0;
            for (int y = 0; y < shot.Height(); y += 4)
                for (int x = 0; x < shot.Width(); x += 4) changed += shot.PixelAt(x, y) != previous.PixelAt(x, y);
            EXPECT_GT(changed, 500u);
        }
        previous = shot;
    }
    for (const auto& e : log.Entries()) EXPECT_NE(e.level, engine::log::Level::Error) << e.text;
}

}  // namespace
