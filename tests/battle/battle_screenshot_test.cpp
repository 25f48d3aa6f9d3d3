// A battle of "battlefield1" right after its opening, drawn by the window backend (offscreen) at
// 1280x720: the own tank and an ally at the bottom, three enemies near the top, a box, their bars
// and the HUD. HEXTANKS_KEEP_SCREENSHOTS=1 keeps the picture in the temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "battle/Battlefield.h"
#include "battle/Unit.h"
#include "engine/render/Image.h"
#include "engine/render/SdlBackend.h"
#include "engine/system/Log.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Label.h"
#include "net/ClientManager.h"
#include "tests/battle/BattleScript.h"
#include "tests/battle/RecordingServer.h"

namespace {

using namespace battlescript;
using engine::render::Image;

TEST(BattleScreenshot, ShowsTanksWithTheirBarsAndTheHud) {
    engine::log::SetEchoToStderr(false);
    RecordingServer server;
    IServerEmulator::Instance = &server;
    ClientManager::Init(ClientManager::EmulatorServer);
    {
        engine::testing::OffscreenScene scene;
        ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
        scene.LoadScene("battlefield1");
        ASSERT_NE(Battlefield::Instance, nullptr);
        EXPECT_EQ(server.calls, std::vector<std::string>{"CombatLoadComplete"});
        Play(Event("CombatConstants", {Value::Null(), Value::Int32Array({30, 30, 1, 1}), L(77), I(2)}));
        Play(Event("CreateSelf", {Point(7, 12), Tank(1, "Commander", 2, 1, 160, 200)}));
        Play(Event("CreateOther", {Point(5, 12), Tank(2, "Wingman", 3, 1, 400, 400)}));
        Play(Event("CreateOther", {Point(9, 11), Tank(3, "Scout", 1, 1, 90, 120)}));
        Play(Event("CreateOther", {Point(6, 2), Tank(4, "Raider", 4, 2, 250, 300)}));
        Play(Event("CreateOther", {Point(8, 3), Tank(5, "Brute", 3, 2, 400, 400)}));
        Play(Event("CreateOther", {Point(10, 2), Tank(6, "Shell", 5, 2, 110, 180)}));
        Play(Event("CreateItem", {Point(7, 7), Props{{Key::Guid, L(90)}, {Key::TemplateId, I(4)}}}));
        Play(Event("RoundStart", {I(45), I(3)}));
        // The own side's sight uncovers the fog around it.
        for (Point p : {Point(7, 12), Point(5, 12), Point(9, 11)}) Battlefield::Instance->HighlightZone(p, 5, true);
        scene.RunFrames(30);
        ASSERT_EQ(Battlefield::Instance->unitsList.size(), 6u);
        EXPECT_EQ(Battlefield::Instance->timerTimeLbl->Text(), "0:44");

        auto path = std::filesystem::temp_directory_path() / ("battle_" + std::to_string(::getpid()) + ".png");
        engine::render::SdlBackend* backend = scene.Backend();
        backend->RequestScreenshot(path.string());
        scene.RunFrames(1);
        ASSERT_EQ(backend->ScreenshotState(), 1);
        Image shot = Image::ReadPng(path.string());
        ASSERT_EQ(shot.Width(), 1280);
        ASSERT_EQ(shot.Height(), 720);
        if (!std::getenv("HEXTANKS_KEEP_SCREENSHOTS")) std::filesystem::remove(path);
    }
    IServerEmulator::Instance = nullptr;
}

}  // namespace
