// The confirmation dialog drawn over the login scene by the window backend (offscreen), as a
// player sees it. HEXTANKS_SCREENSHOT_DIR=DIR keeps the picture there.
#include <gtest/gtest.h>

#include "core/ConfirmWindow.h"
#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/render/Image.h"
#include "engine/render/SdlBackend.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "tests/fixtures/ScreenshotCheck.h"

namespace {

using engine::render::Image;

TEST(DialogScreenshot, TheConfirmationDialogOverTheLoginScene) {
    engine::log::SetEchoToStderr(false);
    // As the executable starts: the login's default server is the local emulator.
    ServerEmulator::Install();
    engine::testing::LogCapture log;
    engine::testing::OffscreenScene scene;
    ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
    scene.LoadScene("login");
    engine::render::SdlBackend* backend = scene.Backend();

    auto request = ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::YesNo, "GameTitle", "Login_Disconnect",
                                                       [](const WindowInfoRef&) {});
    ASSERT_TRUE(request);
    scene.RunFrames(90);
    ASSERT_TRUE(ConfirmWindow::Instance);
    EXPECT_EQ(ConfirmWindow::Instance->ProcessState(), WindowProcessState::Shown);

    // The dialog's texts are the localized ones.
    bool titleShown = false, textShown = false;
    for (auto* label : ConfirmWindow::Instance->GetGameObject()->GetComponentsInChildren<engine::ui::Label>()) {
        titleShown = titleShown || label->Text() == engine::ui::Localization::Get("GameTitle");
        textShown = textShown || label->Text() == engine::ui::Localization::Get("Login_Disconnect");
    }
    EXPECT_TRUE(titleShown);
    EXPECT_TRUE(textShown);
    // Every text the dialog shows is a localized one, the buttons' included.
    for (auto* label : ConfirmWindow::Instance->GetGameObject()->GetComponentsInChildren<engine::ui::Label>()) {
        EXPECT_EQ(label->Text().find('_'), std::string::npos) << label->Text();
    }

    Image shot = screenshot::Take(scene, "confirm-dialog-1280x720.png");
    ASSERT_TRUE(screenshot::Drawn(shot, 1280, 720));

    // Hiding the dialog changes the middle of the frame: it was drawn.
    ConfirmWindow::Instance->GetGameObject()->SetActive(false);
    scene.RunFrames(1);
    Image without = backend->Capture();
    size_t changed = 0;
    for (int y = 260; y < 460; ++y) {
        for (int x = 440; x < 840; ++x) changed += without.PixelAt(x, y) != shot.PixelAt(x, y);
    }
    EXPECT_GT(changed, 20000u);
    EXPECT_TRUE(screenshot::NothingLogged(log, engine::log::Level::Error));
}

}  // namespace
