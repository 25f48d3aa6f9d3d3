// The shop drawn by the window backend (offscreen) at 1280x720 against the local emulator: each
// of its four tabs, the tank level-pack offer and a tank info card. HEXTANKS_SCREENSHOT_DIR=DIR
// keeps the pictures there (docs/screenshots/ holds the ones of the repository).
#include <gtest/gtest.h>

#include <functional>

#include "core/ConfirmWindow.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/SdlBackend.h"
#include "engine/system/Application.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Button.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "lobby/ShopWindow.h"
#include "lobby/TankInfoWindow.h"
#include "lobby/TankOfferWindow.h"
#include "lobby/TanksShopItem.h"
#include "login/Login.h"
#include "net/MainPlayer.h"
#include "tests/fixtures/ScreenshotCheck.h"
#include "tests/lobby/GuestLobby.h"

namespace {

class ShopScreenshot : public ::testing::Test {
protected:
    lobbyshots::EmulatorProcess process{1280, 720};
    void SetUp() override {
        ServerEmulator::packetsDelay = 0.f;
    }
    void TearDown() override { IServerEmulator::Instance = nullptr; }

    void EnterLobby(engine::testing::OffscreenScene& scene) {
        ASSERT_TRUE(lobbyshots::EnterLobbyAsNewAccount(scene));
        scene.RunFrames(60);
    }

    // Takes the picture and checks that something is drawn across it.
    void Shoot(engine::testing::OffscreenScene& scene, const std::string& what) {
        EXPECT_TRUE(screenshot::TakeDrawn(scene, "shop-" + what + "-1280x720.png", 1280, 720));
    }

    void RunUntil(engine::testing::OffscreenScene& scene, const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) scene.RunFrames(1);
        ASSERT_TRUE(done());
    }

};

bool ShopFullyShown() {
    return ShopWindow::Instance && ShopWindow::Instance->ProcessState() == WindowProcessState::Shown;
}

TEST_F(ShopScreenshot, EachTabTheOfferAndATankCardAreDrawn) {
    engine::testing::LogCapture log;
    engine::testing::OffscreenScene scene(1280, 720);
    ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
    engine::audio::AudioSystem audio(scene.GetWorld());
    EnterLobby(scene);

    ShopWindow::Show("TanksTabChk");
    RunUntil(scene, [] { return ShopFullyShown() && !ShopWindow::Instance->GridCards().empty(); });
    scene.RunFrames(120);  // every visible card has its model
    Shoot(scene, "tanks");

    // The purchase dialog of the first card, with its price line.
    ShopWindow::Instance->OnTankBuy(false, ShopWindow::Instance->GridCards().front()->TankInfo());
    RunUntil(scene, [] { return ConfirmWindow::Instance && ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown; });
    scene.RunFrames(5);
    Shoot(scene, "buytank");
    ConfirmWindow::Instance->OnClose(nullptr);
    RunUntil(scene, [] { return ConfirmWindow::Instance->ProcessState() == WindowProcessState::Hiden; });

    for (auto [tab, name] : {std::pair{"PremiumTabChk", "premium"}, std::pair{"BuySilverTabChk", "buysilver"},
                             std::pair{"MoneyTabChk", "money"}}) {
        ShopWindow::Show(tab);
        scene.RunFrames(10);
        Shoot(scene, name);
    }

    // A tank info card compared with the selected hangar tank, from the tanks tab.
    ShopWindow::Show("TanksTabChk");
    scene.RunFrames(30);
    ShopWindow::Instance->GridCards().front()->OnCompareBtnClick();
    RunUntil(scene, [] { return TankInfoWindow::Instance[1] && TankInfoWindow::Instance[1]->ProcessState() == WindowProcessState::Shown; });
    scene.RunFrames(10);
    Shoot(scene, "tankinfo");
    TankInfoWindow::Close(-1, true);
    ShopWindow::Instance->Close(true);
    scene.RunFrames(10);

    // The level-pack offer of a hangar tank of level 1.
    const int32_t offered = Lobby::Instance->SelectedTank()->TemplateId();
    Lobby::tanksInfo[offered]->SetProperty(ObjectProperty::Level, engine::peer::Value::Int32(1));
    Lobby::OnTankOfferClick(offered);
    RunUntil(scene, [] {
        return TankOfferWindow::Existing() && TankOfferWindow::Existing()->ProcessState() == WindowProcessState::Shown;
    });
    scene.RunFrames(10);
    Shoot(scene, "tankoffer");

    EXPECT_TRUE(screenshot::NothingLogged(log));
}

}  // namespace
