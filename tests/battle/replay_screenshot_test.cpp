// A round of "battlefield1" replayed and drawn by the window backend (offscreen) at 1280x720:
// the own tank driving, its shot in flight, and the crater with the hit over the enemy, while the
// HUD and its minimap are slid out of the way; then the next round with the HUD and the minimap
// back. HEXTANKS_KEEP_SCREENSHOTS=1 keeps the pictures in the temporary folder
// (replay_drive_PID.png, replay_shot_PID.png, replay_crater_PID.png, replay_next-round_PID.png).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "battle/Battlefield.h"
#include "battle/HexGridType.h"
#include "battle/SelectionGrid.h"
#include "battle/Unit.h"
#include "engine/render/Image.h"
#include "engine/render/SdlBackend.h"
#include "engine/scene3d/Camera.h"
#include "engine/system/Log.h"
#include "engine/testing/OffscreenScene.h"
#include "net/ClientManager.h"
#include "tests/battle/BattleScript.h"
#include "tests/battle/RecordingServer.h"

namespace {

using namespace battlescript;
using engine::render::Image;

TEST(ReplayScreenshot, ADriveAShotAndItsCraterWithTheMinimap) {
    engine::log::SetEchoToStderr(false);
    RecordingServer server;
    IServerEmulator::Instance = &server;
    ClientManager::Init(ClientManager::EmulatorServer);
    {
        engine::testing::OffscreenScene scene;
        ASSERT_NE(scene.Backend(), nullptr) << scene.Error();
        scene.LoadScene("battlefield1");
        Battlefield* b = Battlefield::Instance.Get();
        ASSERT_NE(b, nullptr);
        Play(Event("CombatConstants", {Value::Null(), Value::Int32Array({30, 30, 1, 1}), L(77), I(2)}));
        Play(Event("CreateSelf", {Point(7, 12), Tank(1, "Commander", 2, 1, 160, 200)}));
        Play(Event("CreateOther", {Point(5, 12), Tank(2, "Wingman", 3, 1, 400, 400)}));
        Play(Event("CreateOther", {Point(6, 4), Tank(4, "Raider", 4, 2, 250, 300)}));
        Play(Event("CreateOther", {Point(10, 3), Tank(6, "Shell", 5, 2, 110, 180)}));
        Play(Event("RoundStart", {I(45), I(1)}));
        // The own side's sight uncovers the fog around it.
        for (Point p : {Point(7, 12), Point(5, 12), Point(6, 8)}) b->HighlightZone(p, 5, true);
        scene.RunFrames(10);
        Play(Event("RoundEnd"));
        Play(Event("MoveResult", {L(1), Point(6, 8)}));
        Play(Event("ShootResult", {L(1), Point(6, 4), I(45), L(4), I(0), I(45)}));
        Unit* self = b->SelfUnit.Get();
        Unit* enemy = b->unitsList[4].Get();
        ASSERT_NE(self, nullptr);
        ASSERT_NE(enemy, nullptr);

        auto runUntil = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 500 && !done(); ++i) scene.RunFrames(1);
            return done();
        };
        auto shoot = [&](const char* moment, bool minimap) {
            auto path = std::filesystem::temp_directory_path() /
                        ("replay_" + std::string(moment) + "_" + std::to_string(::getpid()) + ".png");
            engine::render::SdlBackend* backend = scene.Backend();
            backend->RequestScreenshot(path.string());
            scene.RunFrames(1);
            EXPECT_EQ(backend->ScreenshotState(), 1);
            Image shot = Image::ReadPng(path.string());
            EXPECT_EQ(shot.Width(), 1280);
            // The minimap's corner is drawn (its dark background and the map over it), or the
            // corner shows what is behind it, like the screen's bottom edge.
            EXPECT_EQ(shot.PixelAt(20, 700) != shot.PixelAt(640, 700), minimap) << moment;
            if (!std::getenv("HEXTANKS_KEEP_SCREENSHOTS")) std::filesystem::remove(path);
        };
        ASSERT_TRUE(runUntil([&] { return self->movePath.size() > 0 && self->movePathStep <= 1; }));
        shoot("drive", false);
        ASSERT_TRUE(runUntil([&] { return self->lastAttackInfo != nullptr; }));
        scene.RunFrames(12);
        shoot("shot", false);
        SelectionGrid* grid = SelectionGrid::Instance.Get();
        ASSERT_TRUE(runUntil([&] { return grid->CheckPointInSelection(HexGridType::Crater, Point(6, 4)); }));
        scene.RunFrames(24);
        shoot("crater", false);
        EXPECT_EQ(self->MapPosition(), Point(6, 8));
        EXPECT_TRUE(b->minimapCamera && b->minimapCamera->ActiveSelf());
        Play(Event("RoundStart", {I(45), I(2)}));
        ASSERT_TRUE(runUntil([&] { return b->roundNum == 2 && !b->UsePacketsQueue(); }));
        ASSERT_TRUE(runUntil([&] { return !b->roundStartProcessRunning; }));
        scene.RunFrames(2);
        shoot("next-round", true);
    }
    IServerEmulator::Instance = nullptr;
}

}  // namespace
