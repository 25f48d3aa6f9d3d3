// Widgets, panels, drawing order, clipping, picking and anchors.
#include <gtest/gtest.h>

#include "engine/render/DrawList.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Sprite.h"
#include "tests/engine/ui/UiScene.h"

using namespace engine::ui;

namespace {

// Checks the local rectangle of a 40x20 widget for several pivots, then where it lands on the
// screen. Rectangles read left, bottom, right, top with y up, so a TopLeft pivot gives {0, -20,
// 40, 0}: the widget hangs below and to the right of its origin.
TEST(Widget, PivotPlacesTheRectangleAroundTheOrigin) {
    uitest::UiScene s;
    auto* w = s.Widget<Sprite>("W", {100, 50}, {40, 20});
    struct Case {
        Pivot pivot;
        Rect rect;
    } cases[] = {
        {Pivot::Center, {-20, -10, 20, 10}},   {Pivot::TopLeft, {0, -20, 40, 0}},
        {Pivot::BottomRight, {-40, 0, 0, 20}}, {Pivot::Top, {-20, -20, 20, 0}},
        {Pivot::Left, {0, -10, 40, 10}},
    };
    for (const auto& c : cases) {
        w->SetPivot(c.pivot);
        EXPECT_EQ(w->LocalRect(), c.rect) << static_cast<int>(c.pivot);
    }
    // With this pivot the origin is the lower left corner: the centre (640, 360) plus (100, 50)
    // gives (740, 410), and the size adds 40 and 20.
    w->SetPivot(Pivot::BottomLeft);
    // The root sits at the screen's centre, one unit per pixel.
    EXPECT_EQ(w->ScreenRect(), (Rect{740, 410, 780, 430}));
    // This scale must not multiply with the one from FixedHeight. The expected corner is 640 + 100
    // * 2 = 840, whereas a combined factor of 4 would give 1040.
    s.root->GetTransform().SetLocalScale({2, 2, 1});
    s.root->GetComponent<UIRoot>()->SetScaling(UIRoot::Scaling::FixedHeight);
    s.root->GetComponent<UIRoot>()->SetManualHeight(360);  // two pixels per unit on a 720 screen
    // The new scaling is read only after a frame has run.
    s.tw.RunFrames(1);
    EXPECT_EQ(w->ScreenRect(), (Rect{840, 460, 920, 500}));
}

TEST(Widget, ColourAndAlphaFadeThroughEveryPanelAbove) {
    uitest::UiScene s;
    auto* outer = s.Object("Outer");
    outer->AddComponent<Panel>()->SetAlpha(0.5f);
    auto* inner = s.Object("Inner", outer);
    inner->AddComponent<Panel>()->SetAlpha(0.5f);
    auto* w = s.Widget<Sprite>("W", {}, {10, 10}, 0, false, inner);
    w->SetColor({1, 0, 0, 0.8f});
    // The widget's own 0.8 times 0.5 for each of the two panels gives 0.2.
    EXPECT_FLOAT_EQ(w->FinalAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(w->FinalColor().r, 1.f);
    // Panel tints multiply down the same way.
    inner->GetComponent<Panel>()->SetTint({0.5f, 1.f, 1.f, 1.f});
    // Red becomes 1 * 0.5 * 0.5 = 0.25. The tint's alpha counts as well and halves the earlier 0.2
    // to 0.1.
    outer->GetComponent<Panel>()->SetTint({0.5f, 1.f, 1.f, 0.5f});
    EXPECT_FLOAT_EQ(w->FinalColor().r, 0.25f);
    EXPECT_FLOAT_EQ(w->FinalAlpha(), 0.1f);
    EXPECT_FLOAT_EQ(w->Color().r, 1.f);  // its own colour stays
    // A wholly transparent widget draws nothing.
    outer->GetComponent<Panel>()->SetAlpha(0.f);
    // The widget gets a sprite to draw, so the empty list can only come from the alpha of 0.
    w->SetSpriteName("White");
    auto list = Canvas::BuildDrawList(s.tw.GetWorld(), 1280, 720);
    EXPECT_TRUE(list.commands.empty());
}

TEST(Widget, DrawOrderIsPanelDepthThenWidgetDepthThenHierarchy) {
    uitest::UiScene s;
    auto* low = s.Object("LowPanel");
    low->AddComponent<Panel>()->SetDepth(1);
    auto* high = s.Object("HighPanel");
    high->AddComponent<Panel>()->SetDepth(5);
    // Makes a drawable widget under the given parent; with a null parent it belongs to none of the
    // panels made here.
    auto sprite = [&](const char* name, int depth, engine::GameObject* parent) {
        auto* w = s.Widget<Sprite>(name, {}, {10, 10}, depth, false, parent);
        w->SetSpriteName("White");
        return w;
    };
    auto* a = sprite("A", 100, low);   // deep, but its panel is low
    auto* b = sprite("B", 0, high);
    auto* c = sprite("C", -1, high);
    auto* d = sprite("D", 0, high);    // same depth as B, later in the hierarchy
    auto* e = sprite("E", 3, nullptr); // no panel: panel depth 0
    // E comes first with panel depth 0, then A with panel depth 1 despite its own depth of 100. In
    // the panel of depth 5, C at -1 precedes B and D, whose tie is settled by the hierarchy.
    std::vector<uint64_t> expected{e->InstanceId(), a->InstanceId(), c->InstanceId(), b->InstanceId(), d->InstanceId()};
    auto list = Canvas::BuildDrawList(s.tw.GetWorld(), 1280, 720);
    std::vector<uint64_t> order;
    // A command's source is the instance id of the widget it draws, which lets the order be
    // compared without looking at geometry.
    for (const auto& cmd : list.commands) order.push_back(cmd.source);
    EXPECT_EQ(order, expected);
}

TEST(Widget, ClippingPanelsCullAndClipTheirWidgetsAndTheirColliders) {
    uitest::UiScene s;
    auto* view = s.Object("View", nullptr, {0, 0});
    auto* panel = view->AddComponent<Panel>();
    panel->SetClipping(Panel::Clipping::Clip);
    // The region is given by centre and size, so it covers -50 to 50 on both axes.
    panel->SetClipRegion({0, 0}, {100, 100});
    auto* inside = s.Widget<Sprite>("Inside", {0, 0}, {40, 40}, 0, true, view);
    // Spans x from 40 to 80, of which only 40 to 50 lies within the clip. It is therefore still
    // drawn, and can be hit at 45 but not at 75.
    auto* partly = s.Widget<Sprite>("Partly", {60, 0}, {40, 40}, 0, true, view);
    auto* outside = s.Widget<Sprite>("Outside", {300, 0}, {40, 40}, 0, true, view);
    for (auto* w : {inside, partly, outside}) w->SetSpriteName("White");
    auto list = Canvas::BuildDrawList(s.tw.GetWorld(), 1280, 720);
    // Outside starts at x 280, wholly beyond the clip, and yields no command at all.
    ASSERT_EQ(list.commands.size(), 2u);
    for (const auto& cmd : list.commands) {
        EXPECT_TRUE(cmd.clip.enabled);
        // The left edge is 640 - 50 = 590 and the top edge 360 - 50 = 310.
        EXPECT_FLOAT_EQ(cmd.clip.x, 590.f);
        EXPECT_FLOAT_EQ(cmd.clip.y, 310.f);  // window coordinates: y down
        EXPECT_FLOAT_EQ(cmd.clip.w, 100.f);
    }
    EXPECT_EQ(EventSystem::Raycast(uitest::UiScene::Screen({0, 0})), inside->GetGameObject());
    EXPECT_EQ(EventSystem::Raycast(uitest::UiScene::Screen({45, 0})), partly->GetGameObject());
    EXPECT_EQ(EventSystem::Raycast(uitest::UiScene::Screen({75, 0})), nullptr);  // its part beyond the clip
    EXPECT_EQ(EventSystem::Raycast(uitest::UiScene::Screen({300, 0})), nullptr);
}

// Panel depth outranks widget depth for picking too: Front has depth 0 but lies in a panel of
// depth 2, so it wins over Back at depth 50.
TEST(Widget, RaycastPicksTheTopmostCollider) {
    uitest::UiScene s;
    auto* top = s.Object("TopPanel");
    top->AddComponent<Panel>()->SetDepth(2);
    s.Widget<Sprite>("Back", {0, 0}, {200, 200}, 50, true);
    auto* front = s.Widget<Sprite>("Front", {0, 0}, {100, 100}, 0, true, top);
    auto* noCollider = s.Widget<Sprite>("Deco", {0, 0}, {300, 300}, 99, false, top);
    (void)noCollider;
    EXPECT_EQ(EventSystem::Raycast(uitest::UiScene::Screen({0, 0}))->Name(), "Front");
    // (80, 80) is outside Front, which reaches 50 from the centre, but inside Back, which reaches
    // 100.
    EXPECT_EQ(EventSystem::Raycast(uitest::UiScene::Screen({80, 80}))->Name(), "Back");
    // Only Deco, reaching 150, covers this point, and without a collider it cannot be picked.
    EXPECT_EQ(EventSystem::Raycast(uitest::UiScene::Screen({120, 120})), nullptr);
    // No frame runs between the deactivation and the next raycast, so the change has to count at
    // once.
    front->GetGameObject()->SetActive(false);
    EXPECT_EQ(EventSystem::Raycast(uitest::UiScene::Screen({0, 0}))->Name(), "Back");
    // A collider with its own size, off the widget.
    auto* go = s.Object("Sized", nullptr, {400, 0});
    // This object has no widget; the collider's own size makes it cover x from 390 to 410, so 409
    // hits and 412 misses.
    go->AddComponent<Collider>()->SetSize({20, 20});
    EXPECT_EQ(EventSystem::Raycast(uitest::UiScene::Screen({409, 9})), go);
    EXPECT_EQ(EventSystem::Raycast(uitest::UiScene::Screen({412, 0})), nullptr);
}

TEST(Widget, AnchorsFollowTheScreenAndOtherWidgets) {
    uitest::UiScene s;
    auto* box = s.Widget<Sprite>("Box", {100, 100}, {200, 100});
    struct Case {
        Pivot side;
        bool toBox;
        glm::vec2 offset;
        glm::vec2 expected;  // screen position
    } cases[] = {
        {Pivot::TopLeft, false, {10, -10}, {10, 710}},
        {Pivot::BottomRight, false, {-5, 5}, {1275, 5}},
        {Pivot::Center, false, {0, 0}, {640, 360}},
        {Pivot::Right, true, {0, 0}, {840, 460}},
        {Pivot::Top, true, {0, 4}, {740, 514}},
    };
    // Without a container the side is taken from the screen, with y up: TopLeft is (0, 720), and
    // the offset (10, -10) gives (10, 710). With the box, centred at (740, 460) and 200x100 in
    // size, Top is (740, 510), and the offset 4 gives 514.
    for (const auto& c : cases) {
        auto* go = s.Object("Anchored");
        auto* a = go->AddComponent<Anchor>();
        a->SetSide(c.side);
        a->SetPixelOffset(c.offset);
        if (c.toBox) a->SetContainer(box->GetGameObject());
        // The anchor places its object during a frame, so the position is read only afterwards.
        s.tw.RunFrames(1);
        glm::vec3 p = go->GetTransform().Position();
        EXPECT_NEAR(p.x, c.expected.x, 0.01f) << static_cast<int>(c.side);
        EXPECT_NEAR(p.y, c.expected.y, 0.01f) << static_cast<int>(c.side);
        engine::Destroy(go);
    }
    // Anchors follow a change of screen size in the next frame.
    auto* go = s.Object("Corner");
    go->AddComponent<Anchor>()->SetSide(Pivot::TopRight);
    engine::Application::SetScreenSize(1920, 1080);
    s.tw.RunFrames(1);
    EXPECT_NEAR(go->GetTransform().Position().x, 1920.f, 0.01f);
    EXPECT_NEAR(go->GetTransform().Position().y, 1080.f, 0.01f);
    // The size is set through a static call, so the 1280x720 that the other tests reckon with is
    // put back.
    engine::Application::SetScreenSize(1280, 720);
}

}  // namespace
