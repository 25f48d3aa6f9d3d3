// The battle shop's ten items as a player sees them in a window: each shows a picture of its own.
// A sprite whose name its atlas lacks draws nothing, so an item would be an empty frame.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Skin.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Sprite.h"
#include "tests/battle/WindowedBattle.h"
#include "tests/fixtures/ScreenshotCheck.h"

namespace {

using engine::GameObject;

class BattleShop : public windowedbattle::WindowedBattle {};

// The window's pixels inside a widget's rectangle (screen rectangles are y-up), row by row.
std::vector<uint32_t> PixelsIn(const engine::render::Image& shot, const engine::ui::Rect& r) {
    std::vector<uint32_t> out;
    const int h = shot.Height();
    for (int y = h - static_cast<int>(r.yMax); y < h - static_cast<int>(r.yMin); ++y)
        for (int x = static_cast<int>(r.xMin); x < static_cast<int>(r.xMax); ++x) out.push_back(shot.PixelAt(x, y));
    return out;
}

TEST_F(BattleShop, EveryItemShowsAPictureOfItsOwnFromItsAtlas) {
    const engine::render::Image shot = screenshot::Take(*tw, "battle-shop-1280x720.png");
    ASSERT_TRUE(screenshot::Drawn(shot, 1280, 720));
    std::set<std::vector<uint32_t>> pictures;
    for (int id = 100; id < 110; ++id) {
        SCOPED_TRACE(id);
        GameObject* item = player->Find(".../ShopItems/ShopItem_" + std::to_string(id));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(player->Locate(item));
        ASSERT_TRUE(player->Whole(item));
        for (engine::ui::Sprite* s : item->GetComponentsInChildren<engine::ui::Sprite>(false))
            EXPECT_TRUE(engine::render::Skin::Has(s->Atlas(), s->SpriteName())) << s->Atlas() << "/" << s->SpriteName();
        // Same frame, same price: only the picture tells the items apart.
        pictures.insert(PixelsIn(shot, item->GetComponent<engine::ui::Sprite>()->ScreenRect()));
    }
    EXPECT_EQ(pictures.size(), 10u) << "items drawn alike";
}

}  // namespace
