// The reward window's tiles as a player sees them in a real window after opening a gift box from
// the mail: every tile's picture and text lie inside its frame, the frames stay apart and inside
// the window, and every picture is one the skin has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "profile/PostWindow.h"
#include "profile/RewardWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using engine::GameObject;
using engine::ui::Rect;

// Whether inner lies within outer, give or take a pixel of rounding.
::testing::AssertionResult Inside(const Rect& inner, const Rect& outer, const std::string& what) {
    constexpr float slack = 1.f;
    // The slack applies to each edge separately: with outer.xMin at 10, an inner.xMin of 9.2 still
    // passes and 8.9 fails.
    if (inner.xMin >= outer.xMin - slack && inner.xMax <= outer.xMax + slack && inner.yMin >= outer.yMin - slack &&
        inner.yMax <= outer.yMax + slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " (" << inner.xMin << "," << inner.yMin << ")-(" << inner.xMax << ","
                                         << inner.yMax << ") sticks out of (" << outer.xMin << "," << outer.yMin << ")-("
                                         << outer.xMax << "," << outer.yMax << ")";
}

// Whether two rectangles share more than a pixel's rounding.
bool Overlap(const Rect& a, const Rect& b) {
    const Rect both = a.Intersect(b);
    // Both sides of the shared area must exceed a pixel, so frames that only touch, or share a
    // strip 0.5 wide and 100 high, count as apart.
    return both.Width() > 1.f && both.Height() > 1.f;
}

// A missing object or one without a Widget yields a default Rect instead of a null dereference.
Rect RectOf(GameObject* go) {
    auto* w = go ? go->GetComponent<engine::ui::Widget>() : nullptr;
    return w ? w->ScreenRect() : Rect{};
}

class RewardTiles : public lobbytest::WindowedLobby {};

TEST_F(RewardTiles, AGiftBoxsTilesHoldTheirPicturesAndTextsAndStayApart) {
    ASSERT_TRUE(player->Click(Helper::FindChild(Lobby::Instance->LobbyScreen(), "Menu_messages")));
    // Instance is tested before its state because the window may not exist yet in the first frames
    // after the click.
    ASSERT_TRUE(tw->RunUntil([] { return PostWindow::Instance && PostWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
    // Searches again on each call, so the wait below can poll until the list holds row "7" with
    // its button.
    auto giftButton = [] { return Helper::FindChild(Helper::FindChild(PostWindow::Instance->PostListGrid(), "7"), "ActionBtn"); };
    ASSERT_TRUE(tw->RunUntil([&] { return giftButton() != nullptr; }));
    GameObject* gift = giftButton();
    // The click lands at a screen position, so the row has to be scrolled into the list's visible
    // part first.
    ASSERT_TRUE(player->ScrollIntoView(gift));
    ASSERT_TRUE(player->Click(gift));
    ASSERT_TRUE(tw->RunUntil([] { return RewardWindow::Instance && RewardWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
    // A few more frames let the layout settle, since the rectangles below are each read without
    // waiting.
    tw->RunFrames(10);

    GameObject* root = RewardWindow::Instance->GetGameObject();
    const Rect window = RectOf(Helper::FindChild(root, "windowBG"));
    std::vector<Rect> frames;
    int consumables = 0;
    // Two levels are walked: the section's children are the rows, and each row's children are the
    // tiles.
    for (GameObject* section = Helper::FindChild(root, "RewardSection"); auto* row : section->GetTransform().Children()) {
        for (auto* t : row->Children()) {
            GameObject* tile = t->GetGameObject();
            if (!tile->ActiveInHierarchy()) continue;
            // The number counts the active tiles met so far, which tells apart tiles that share a
            // path in a failure message.
            const std::string name = engine::testing::InputDriver::PathOf(tile) + " #" + std::to_string(frames.size());
            const Rect frame = RectOf(Helper::FindChild(tile, "item_bg"));
            EXPECT_TRUE(Inside(frame, window, name + " frame"));
            GameObject* label = Helper::FindChild(tile, "rewardLbl");
            EXPECT_TRUE(Inside(RectOf(label), frame, name + " text"));
            GameObject* icon = Helper::FindChild(tile, "rewardIcon");
            GameObject* model = Helper::FindChild(tile, "ModelView");
            if (icon && icon->ActiveInHierarchy()) {
                auto* sprite = icon->GetComponent<engine::ui::Sprite>();
                EXPECT_TRUE(sprite->IsValid()) << name << " shows '" << sprite->SpriteName() << "' of '" << sprite->Atlas() << "'";
                EXPECT_TRUE(Inside(RectOf(icon), frame, name + " picture"));
                EXPECT_FALSE(Overlap(RectOf(icon), RectOf(label))) << name << ": the picture covers the text";
                // A text such as "x2" marks a tile that shows a count; the total is checked after
                // the loops.
                if (label->GetComponent<engine::ui::Label>()->Text().starts_with("x")) ++consumables;
            }
            if (model && model->ActiveInHierarchy()) {
                EXPECT_TRUE(Inside(RectOf(model), frame, name + " model"));
            }
            // The frame is compared before it is stored, so it never meets itself and each pair is
            // tested once: the third tile is checked against the first two.
            for (const Rect& other : frames) EXPECT_FALSE(Overlap(frame, other)) << name << " overlaps another frame";
            frames.push_back(frame);
        }
    }
    // Without a minimum count, an empty section would skip every check above and still pass.
    EXPECT_GE(frames.size(), 5u);
    EXPECT_GT(consumables, 0);  // the box holds consumables, the tiles that were blank
}

}  // namespace
