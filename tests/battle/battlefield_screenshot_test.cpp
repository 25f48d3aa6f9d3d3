// The battle scene "battlefield1" drawn by the window backend (offscreen) at 1280x720, with the
// own tank's cell, its move zone, its sight and shooting range, planned shots and move markers
// painted on the overlay. HEXTANKS_SCREENSHOT_DIR=DIR keeps the picture there.
#include <gtest/gtest.h>

#include "battle/CameraScrolling.h"
#include "battle/RtsCamera.h"
#include "battle/SelectionGrid.h"
#include "battle/hexmap/HexMapManager.h"
#include "engine/scene3d/SceneRenderer.h"
#include "tests/battle/BattleScreenshot.h"

namespace {

class BattlefieldScreenshot : public battleshots::BattleScene {};

TEST_F(BattlefieldScreenshot, ShowsTheMapWithItsZones) {
    HexMapManager* map = HexMapManager::Instance.Get();
    SelectionGrid* grid = SelectionGrid::Instance.Get();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(map->Xsize, 15);

    const Point self(7, 12);
    for (const Point& p : map->GetAreaPoints(self, 5, false)) grid->SetSelection(HexGridType::NoFog, p, 0);
    grid->SetSelection(HexGridType::SelfSelection, self, 0);
    for (const Point& p : map->GetAreaPoints(self, 3, UnitMoveType::Ground, ObjectType::Unit)) {
        grid->SetSelection(HexGridType::MoveZone, p, 0);
    }
    grid->SetBorderSelection(HexGridType::AttackBorderline, self, 6, 0);
    grid->SetSelection(HexGridType::A_AttackMarker, Point(6, 8), 0);
    grid->SetSelection(HexGridType::L_AttackMarker, Point(9, 7), 1);
    grid->SetSelection(HexGridType::H_AttackMarker, Point(4, 9), 1);
    grid->SetSelection(HexGridType::SelfMoveMarker, Point(8, 10), 0);
    grid->SetSelection(HexGridType::FriendMoveMarker, Point(4, 11), 0);
    grid->SetSelection(HexGridType::EnemyMoveMarker, Point(10, 8), 0);
    grid->SetBorderSelection(HexGridType::BaseBorderLine, Point(7, 14), 1, 0);
    if (CameraScrolling::Instance && CameraScrolling::Instance->_rtsCamera) {
        CameraScrolling::Instance->_rtsCamera->ProcessCameraUpdate(true);
    }
    scene->RunFrames(2);

    const engine::render::Image shot = Shoot("battlefield1.png");
    // The terrain fills the picture: its centre is not the backend's clear colour.
    EXPECT_NE(shot.PixelAt(640, 360), 0x181E26FFu);
    EXPECT_GT(engine::scene3d::SceneRenderer::LastFrame().triangles, 1000u);
}

}  // namespace
