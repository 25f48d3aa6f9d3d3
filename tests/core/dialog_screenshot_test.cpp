// The confirmation dialog drawn over the login scene by the window backend (offscreen), as a
// player sees it. HEXTANKS_KEEP_SCREENSHOTS=1 keeps the picture in the temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/ConfirmWindow.h"
#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/render/Image.h"
#include "engine/render/SdlBackend.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"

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

    auto path = std::filesystem::temp_directory_path() / ("confirm_dialog_" + std::to_string(::getpid()) + ".png");
    backend->RequestScreenshot(path.string());
    scene.RunFrames(1);
    ASSERT_EQ(backend->ScreenshotState(), 1);
    Image shot = Image::ReadPng(path.string());
    EXPECT_EQ(shot.Width(), 1280);
    if (!std::getenv("HEXTANKS_KEEP_SCREENSHOTS")) std::filesystem::remove(path);

    // Hiding the dialog changes the middle of the frame: it was drawn.
    ConfirmWindow::Instance->GetGameObject()->SetActive(false);
    scene.RunFrames(1);
    Image without = backend->Capture();
    size_t changed = 0;
    for (int y = 260; y < 460; ++y) {
        for (int x = 440; x < 840; ++x) changed += without.PixelAt(x, y) != shot.PixelAt(x, y);
    }
    EXPECT_GT(changed, 20000u);
    for (const auto& e : log.Entries()) EXPECT_NE(e.level, engine::log::Level::Error) << e.text;
}

}  // namespace
