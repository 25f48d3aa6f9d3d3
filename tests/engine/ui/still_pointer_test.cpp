// Under a mouse that stands still the event system keeps its last hit test instead of walking
// the interface every frame; whatever the program changes of what a hit test reads makes the
// next frame look again, so the hovered object is always the one a fresh walk finds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/testing/InputDriver.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"

namespace {

using engine::GameObject;
using engine::testing::InputDriver;
using engine::testing::TestWorld;
using engine::ui::EventSystem;
namespace ui = engine::ui;

// A 1280x720 window, the size headless worlds assume (one unit a pixel, the root at its
// centre): a target under the pointer in one panel, and a cover beside it in a panel above.
class StillPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        root = W().CreateGameObject("UI");
        root->AddComponent<ui::UIRoot>()->SetScaling(ui::UIRoot::Scaling::Pixel);
        W().CreateGameObject("Camera", root)->AddComponent<ui::EventSystem>();
        panel = W().CreateGameObject("Panel", root)->AddComponent<ui::Panel>();
        coverPanel = W().CreateGameObject("Covers", root)->AddComponent<ui::Panel>();
        coverPanel->SetDepth(1);
        target = Box("Target", panel->GetGameObject(), {0, 0}, 1);
        cover = Box("Cover", coverPanel->GetGameObject(), {300, 0}, 1);
        tw.RunFrames(1);
        player.MoveTo({640, 360});  // the window's centre, over the target
        tw.RunFrames(2);
    }
    engine::World& W() { return tw.GetWorld(); }
    GameObject* Box(const std::string& name, GameObject* parent, glm::vec2 pos, int depth) {
        GameObject* go = W().CreateGameObject(name, parent);
        go->GetTransform().SetLocalPosition({pos, 0.f});
        auto* sprite = go->AddComponent<ui::Sprite>();
        sprite->SetSize(100, 100);
        sprite->SetDepth(depth);
        go->AddComponent<ui::Collider>();
        return go;
    }
    static std::string HoveredName() {
        GameObject* h = EventSystem::Hovered();
        return h ? h->Name() : "nothing";
    }

    TestWorld tw{{}, TestWorld::Window{1280, 720}};
    InputDriver player{tw};
    GameObject* root = nullptr;
    ui::Panel* panel = nullptr;
    ui::Panel* coverPanel = nullptr;
    GameObject* target = nullptr;
    GameObject* cover = nullptr;
};

TEST_F(StillPointerTest, AStillMouseWalksOnlyAfterSomethingAHitTestReadsChanged) {
    ASSERT_NE(tw.WindowBackend(), nullptr) << tw.WindowError();
    ASSERT_EQ(HoveredName(), "Target");
    const uint64_t still = EventSystem::HitTestsMade();
    tw.RunFrames(30);
    EXPECT_EQ(EventSystem::HitTestsMade(), still) << "a still screen under a still mouse was walked again";

    struct Change {
        const char* what;
        std::function<void()> make;
        const char* hovered;  // after the next frame
    };
    const Change changes[] = {
        {"the cover moved over the pointer", [&] { cover->GetTransform().SetLocalPosition({20, 0, 0}); },
         "Cover"},
        {"the cover's collider disabled", [&] { cover->GetComponent<ui::Collider>()->SetEnabled(false); },
         "Target"},
        {"the cover's collider enabled again", [&] { cover->GetComponent<ui::Collider>()->SetEnabled(true); },
         "Cover"},
        {"the cover's collider made small, off the pointer",
         [&] { cover->GetComponent<ui::Collider>()->SetSize({10, 10}); }, "Target"},
        {"the cover's collider moved back under the pointer",
         [&] { cover->GetComponent<ui::Collider>()->SetCenter({-20, 0}); }, "Cover"},
        {"the target's panel lifted over the cover", [&] { panel->SetDepth(10); }, "Target"},
        {"the cover's panel lifted higher", [&] { coverPanel->SetDepth(20); }, "Cover"},
        {"the cover made inactive", [&] { cover->SetActive(false); }, "Target"},
        {"the target's panel clipped to a corner", [&] {
             panel->SetClipping(ui::Panel::Clipping::Clip);
             panel->SetClipRegion({200, 200}, {10, 10});
         }, "nothing"},
        {"the clip moved back over the pointer", [&] { panel->SetClipRegion({0, 0}, {400, 400}); }, "Target"},
        {"the target made inactive", [&] { target->SetActive(false); }, "nothing"},
        {"the target active again", [&] { target->SetActive(true); }, "Target"},
        {"a box added over the target", [&] { Box("New", panel->GetGameObject(), {0, 0}, 3); }, "New"},
        {"the new box's sprite sunk under the target",
         [&] { W().Find("UI/Panel/New")->GetComponent<ui::Sprite>()->SetDepth(0); }, "Target"},
        {"the new box's sprite raised again",
         [&] { W().Find("UI/Panel/New")->GetComponent<ui::Sprite>()->SetDepth(3); }, "New"},
        {"the new box destroyed", [&] { W().Destroy(W().Find("UI/Panel/New")); }, "Target"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        tw.RunFrames(1);
        EXPECT_EQ(HoveredName(), c.hovered);
        tw.RunFrames(1);  // a destroyed object goes at the end of its frame, which counts once more
        EXPECT_EQ(HoveredName(), c.hovered);
        const uint64_t after = EventSystem::HitTestsMade();
        tw.RunFrames(5);
        EXPECT_EQ(EventSystem::HitTestsMade(), after) << "the frames after the change walked again";
    }

    // The mouse moving, or a press where it stands, always looks again.
    const uint64_t before = EventSystem::HitTestsMade();
    player.MoveTo({641, 360});
    tw.RunFrames(1);
    EXPECT_GT(EventSystem::HitTestsMade(), before);
    EXPECT_TRUE(player.Click("UI/Panel/Target"));
}

}  // namespace
