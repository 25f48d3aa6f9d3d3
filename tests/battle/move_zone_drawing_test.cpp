// The own tank's move area as a player sees it in "battlefield1" drawn in a window: a cell the
// player sends the tank to keeps the area's green under its marker, so the marked cell reads as
// part of the area around the tank.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "battle/CameraScrolling.h"
#include "battle/HexGridType.h"
#include "battle/RtsCamera.h"
#include "battle/SelectionGrid.h"
#include "battle/Unit.h"
#include "battle/hexmap/HexMapManager.h"
#include "engine/render/Image.h"
#include "engine/scene3d/Camera.h"
#include "tests/battle/WindowedBattle.h"
#include "tests/fixtures/ScreenshotCheck.h"

namespace {

using namespace battlescript;

class MoveZoneDrawing : public windowedbattle::WindowedBattle {};

int Channel(uint32_t rgba, int shift) { return static_cast<int>((rgba >> shift) & 0xffu); }

TEST_F(MoveZoneDrawing, TheCellATapSendsTheTankToStaysGreenUnderItsMarker) {
    B().SelfUnitInfo->SetProperty(ObjectProperty::SpeedMod, Value::Int32(3));
    Play(Event("RoundStart", {I(45), I(2)}));
    ASSERT_TRUE(tw->RunUntil([&] { return B().roundNum == 2 && !B().roundStartProcessRunning; }, 600));
    tw->RunFrames(10);
    RtsCamera* rig = CameraScrolling::Instance->_rtsCamera.Get();
    auto* camera = rig->GetGameObject()->GetComponentInChildren<engine::scene3d::Camera>(true);
    ASSERT_NE(camera, nullptr);
    // Two cells up from the tank at (7, 12), inside its zone of three.
    const Point target{7, 10};
    ASSERT_TRUE(SelectionGrid::Instance->CheckPointInSelection(HexGridType::MoveZone, target));
    const glm::vec3 s = camera->WorldToScreenPoint(HexMapManager::Instance->GetPositionByCellIndex(target));
    const glm::vec2 cell{s.x, s.y};
    const int x = static_cast<int>(cell.x), y = 720 - static_cast<int>(cell.y);

    const engine::render::Image zone = screenshot::Take(*tw, "move-zone-1280x720.png");
    player->ClickAt(cell);
    tw->RunFrames(10);
    ASSERT_EQ(server.calls, std::vector<std::string>{"SetMoveMarker({X=7,Y=10})"});
    ASSERT_TRUE(SelectionGrid::Instance->CheckPointInSelection(HexGridType::SelfMoveMarker, target));
    const engine::render::Image marked = screenshot::Take(*tw, "move-zone-marked-1280x720.png");

    // The middle of the cell, inside the marker's ring, shows the same green as before the tap.
    for (int c = 0; c < 3; ++c) {
        const int shift = 24 - 8 * c;
        EXPECT_NEAR(Channel(marked.PixelAt(x, y), shift), Channel(zone.PixelAt(x, y), shift), 6) << "channel " << c;
    }
    // And the ring is drawn around it.
    int ring = 0;
    for (int dy = -14; dy <= 14; ++dy)
        for (int dx = -20; dx <= 20; ++dx) {
            const uint32_t p = marked.PixelAt(x + dx, y + dy);
            // Yellow, dimmed by the fog over the map: much more red than blue, unlike the ground.
            ring += Channel(p, 24) - Channel(p, 8) > 70 && Channel(p, 24) + 20 > Channel(p, 16) ? 1 : 0;
        }
    EXPECT_GT(ring, 20) << "no marker ring on the cell";
}

}  // namespace
