// The light a light shell leaves where it lands, in "battlefield1" drawn in a window: a pool of
// light that lets the ground show through, strongest at its middle and gone at its rim, with
// the marker a player then sets on the lit cell drawn over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "battle/CameraScrolling.h"
#include "battle/FlareGlow.h"
#include "battle/RtsCamera.h"
#include "battle/hexmap/HexMapManager.h"
#include "engine/render/Image.h"
#include "engine/scene/World.h"
#include "engine/scene3d/Camera.h"
#include "tests/battle/WindowedBattle.h"
#include "tests/fixtures/ScreenshotCheck.h"

namespace {

using namespace battlescript;

class FlareLight : public windowedbattle::WindowedBattle {
public:
    engine::scene3d::Camera* BattleCamera() const {
        RtsCamera* rig = CameraScrolling::Instance ? CameraScrolling::Instance->_rtsCamera.Get() : nullptr;
        return rig ? rig->GetGameObject()->GetComponentInChildren<engine::scene3d::Camera>(true) : nullptr;
    }
    // A world point in the window's pixels, y up as the input driver takes them.
    glm::vec2 OnScreen(const glm::vec3& world) const { return glm::vec2(BattleCamera()->WorldToScreenPoint(world)); }
    FlareGlow* Glow() const {
        for (engine::GameObject* root : tw->GetWorld().Roots())
            for (FlareGlow* g : root->GetComponentsInChildren<FlareGlow>(false)) return g;
        return nullptr;
    }
};

int Channel(uint32_t rgba, int shift) { return static_cast<int>((rgba >> shift) & 0xffu); }

// How far each of the picture's pixels moved from `under` towards `light`, 0 to 1, over a
// small square around a point (y up), by the channel where the two differ most.
float LightShare(const engine::render::Image& lit, const engine::render::Image& under, glm::vec2 at, glm::vec4 light) {
    float sum = 0.f;
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int x = static_cast<int>(at.x) + dx, y = lit.Height() - static_cast<int>(at.y) + dy;
            const uint32_t a = under.PixelAt(x, y), b = lit.PixelAt(x, y);
            float best = 0.f, share = 0.f;
            for (int c = 0; c < 3; ++c) {
                const int shift = 24 - 8 * c;  // RGBA, red in the top byte
                const float target = light[c] * 255.f - static_cast<float>(Channel(a, shift));
                if (std::abs(target) > best) {
                    best = std::abs(target);
                    share = (static_cast<float>(Channel(b, shift)) - static_cast<float>(Channel(a, shift))) / target;
                }
            }
            sum += share;
            ++n;
        }
    }
    return sum / static_cast<float>(n);
}

TEST_F(FlareLight, ThePoolOfLightFadesToItsRimAndTheMarkerOnTheLitCellShowsOverIt) {
    const Point lit{7, 10};
    for (auto [p, v] : {std::pair{ObjectProperty::LightShotLifetime, 2}, std::pair{ObjectProperty::LightShotRadius, 2},
                        std::pair{ObjectProperty::ShootRangeMod, 12},
                        std::pair{ObjectProperty::TurnShots, 1}})
        B().SelfUnitInfo->SetProperty(p, Value::Int32(v));
    Play(Event("RoundEnd"));
    Play(Event("ShootResult", {L(1), lit, I(0), L(0), I(1), I(0)}));
    ASSERT_TRUE(tw->RunUntil([&] { return Glow() != nullptr; }, 600)) << "the light shell left no light";
    Play(Event("RoundStart", {I(45), I(2)}));
    ASSERT_TRUE(tw->RunUntil([&] { return B().roundNum == 2 && !B().roundStartProcessRunning; }, 600));
    // The sparks of the landing are gone; the light stays for the round.
    tw->RunFrames(90);
    FlareGlow* glow = Glow();
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(BattleCamera(), nullptr);

    const engine::render::Image shown = screenshot::Take(*tw, "flare-light-1280x720.png");
    ASSERT_TRUE(screenshot::Drawn(shown, 1280, 720));
    // The same frame without the light, to see what it lies on.
    glow->GetGameObject()->SetActive(false);
    const engine::render::Image ground = screenshot::TakeUnkept(*tw, "flare-ground.png");
    glow->GetGameObject()->SetActive(true);

    const glm::vec3 middle = glow->GetGameObject()->GetTransform().Position();
    const float rim = glow->radius * glow->GetGameObject()->GetTransform().LossyScale().x;
    auto at = [&](float part) { return OnScreen(middle + glm::vec3(part * rim, 0.f, 0.f)); };
    const float centre = LightShare(shown, ground, at(0.f), glow->color);
    const float half = LightShare(shown, ground, at(0.5f), glow->color);
    const float outside = LightShare(shown, ground, at(1.1f), glow->color);
    EXPECT_GT(centre, 0.25f) << "no light at its middle";
    EXPECT_LT(centre, 0.85f) << "the light hides the ground";
    EXPECT_LT(half, 0.75f * centre) << "the light does not fade";
    EXPECT_LT(std::abs(outside), 0.03f) << "light beyond its rim";

    // The player taps the lit cell: his order's marker lies on it, over the light.
    const glm::vec2 cell = OnScreen(HexMapManager::Instance->GetPositionByCellIndex(lit));
    player->ClickAt(cell);
    tw->RunFrames(10);
    ASSERT_EQ(server.calls.size(), 1u) << "the tap gave no order";
    const engine::render::Image marked = screenshot::Take(*tw, "flare-light-marked-1280x720.png");
    glow->GetGameObject()->SetActive(false);
    const engine::render::Image bare = screenshot::TakeUnkept(*tw, "flare-marked-ground.png");
    glow->GetGameObject()->SetActive(true);
    // The marker's red reticle is drawn after the light: it takes little of the light's colour,
    // where the light over it would tint it as much as it tints the bare ground.
    int red = 0;
    float tint = 0.f;
    const float glowGreen = glow->color.g * 255.f;
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -20; dx <= 20; ++dx) {
            const int x = static_cast<int>(cell.x) + dx, y = marked.Height() - static_cast<int>(cell.y) + dy;
            const uint32_t p = bare.PixelAt(x, y);
            if (Channel(p, 24) - Channel(p, 16) < 100) continue;
            ++red;
            tint += (static_cast<float>(Channel(marked.PixelAt(x, y), 16)) - static_cast<float>(Channel(p, 16))) /
                    (glowGreen - static_cast<float>(Channel(p, 16)));
        }
    ASSERT_GT(red, 20) << "no marker on the lit cell";
    EXPECT_LT(tint / static_cast<float>(red), 0.5f * centre) << "the light lies over the marker";
}

}  // namespace
