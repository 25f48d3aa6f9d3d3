// A picture that does not change is not drawn again: an idle world draws no frame, while input,
// a running tween and a backend that asks for a frame (a screenshot, an uncovered window) each
// make one.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/frame/Frame.h"
#include "engine/render/Backend.h"
#include "engine/render/Tessellate.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Tween.h"
#include "engine/ui/Widget.h"

namespace {

// A backend that shows frames and counts them.
class CountingBackend final : public engine::render::Backend {
public:
    std::string_view Name() const override { return "counting"; }
    void PollEvents() override {}
    int Width() const override { return 640; }
    int Height() const override { return 360; }
    void Draw(const engine::render::DrawList&) override { ++frames; }
    unsigned long FramesDrawn() const override { return frames; }
    bool WantsFrame() const override { return wants; }
    unsigned long frames = 0;
    bool wants = false;
};

class IdleFrames : public ::testing::Test {
protected:
    void SetUp() override {
        tw.GetWorld().SetBackend(&backend);
        root = tw.GetWorld().CreateGameObject("UIRoot");
        root->AddComponent<engine::ui::UIRoot>()->SetScaling(engine::ui::UIRoot::Scaling::Pixel);
        engine::GameObject* box = tw.GetWorld().CreateGameObject("Box", root);
        auto* sprite = box->AddComponent<engine::ui::Sprite>();
        sprite->SetSize(100, 40);
        sprite->SetSpriteName("Button");
        moving = box;
        tw.RunFrames(2);
    }
    void TearDown() override { tw.GetWorld().SetBackend(nullptr); }
    // Frames drawn while n more frames run.
    unsigned long Drawn(int n) {
        const unsigned long before = backend.frames;
        tw.RunFrames(n);
        return backend.frames - before;
    }

    engine::testing::TestWorld tw;
    CountingBackend backend;
    engine::GameObject* root = nullptr;
    engine::GameObject* moving = nullptr;
};

TEST_F(IdleFrames, AnUnchangedPictureIsNotDrawnAgain) {
    EXPECT_GE(backend.frames, 1u);  // the first picture is drawn
    EXPECT_EQ(Drawn(30), 0u);
    EXPECT_FALSE(tw.GetWorld().LastFrameDrawn());
}

TEST_F(IdleFrames, InputATweenAndAnAskingBackendEachMakeFrames) {
    // Input: the frame it arrives in is drawn, whatever it changes.
    tw.MouseMove({10.f, 10.f});
    EXPECT_EQ(Drawn(1), 1u);
    EXPECT_EQ(Drawn(10), 0u);

    // A tween draws every frame while it runs, and nothing once it has ended.
    engine::ui::TweenPosition::Begin(moving, 0.5f, glm::vec3(200.f, 0.f, 0.f));
    EXPECT_GE(Drawn(20), 19u);
    tw.RunFrames(30);
    EXPECT_EQ(Drawn(10), 0u);

    // A change made by code (a label's text) shows in the next frame.
    engine::GameObject* text = tw.GetWorld().CreateGameObject("Text", root);
    auto* label = text->AddComponent<engine::ui::Label>();
    label->SetSize(200, 30);
    label->SetText("one");
    EXPECT_EQ(Drawn(2), 1u);
    label->SetText("two");
    EXPECT_EQ(Drawn(2), 1u);

    backend.wants = true;
    EXPECT_EQ(Drawn(3), 3u);
}

TEST(FrameSignature, ListsThatDrawAlikeAgreeAndAnyDifferenceShows) {
    using namespace engine::render;
    auto list = [](float x, std::string text, glm::vec4 color, Rotation turn = {}) {
        DrawList l;
        l.width = 100;
        l.height = 50;
        l.commands.push_back({RectCommand{x, 2.f, 10.f, 10.f, color}, {}, 1, {}});
        TextCommand t;
        t.runs.push_back({std::move(text), 0.f, 0.f, 16.f, glm::vec4(1.f)});
        l.commands.push_back({t, {}, 2, turn});
        return l;
    };
    const uint64_t base = engine::frame::Signature(list(1.f, "a", glm::vec4(1.f)));
    EXPECT_EQ(engine::frame::Signature(list(1.f, "a", glm::vec4(1.f))), base);
    EXPECT_NE(engine::frame::Signature(list(1.5f, "a", glm::vec4(1.f))), base);
    EXPECT_NE(engine::frame::Signature(list(1.f, "b", glm::vec4(1.f))), base);
    EXPECT_NE(engine::frame::Signature(list(1.f, "a", glm::vec4(1.f, 1.f, 1.f, 0.5f))), base);
    EXPECT_NE(engine::frame::Signature(list(1.f, "a", glm::vec4(1.f), {1.5708f, {0.f, 0.f}})), base);
    EXPECT_NE(engine::frame::Signature(list(1.f, "a", glm::vec4(1.f), {1.5708f, {5.f, 0.f}})),
              engine::frame::Signature(list(1.f, "a", glm::vec4(1.f), {1.5708f, {0.f, 0.f}})));

    // An image is known by its identity and version: drawing into it changes the picture.
    auto image = std::make_shared<Image>(4, 4);
    DrawList withImage;
    withImage.commands.push_back({ImageCommand{image, 0, 0, 4, 4, glm::vec4(1.f)}, {}, 3, {}});
    const uint64_t before = engine::frame::Signature(withImage);
    image->Touch();
    EXPECT_NE(engine::frame::Signature(withImage), before);
}

}  // namespace

// The 3D layer's signature covers the first sceneCommands commands and the size, and nothing of
// what is drawn over them.
TEST(FrameSignature, TheSceneSignatureFollowsTheLayerAloneAndTheWholeFollowsBoth) {
    using namespace engine::render;
    auto list = [](float meshX, float rectX, size_t layer = 1, int width = 100) {
        DrawList l;
        l.width = width;
        l.height = 50;
        MeshCommand mesh;
        TessellateQuad(meshX, 0.f, 10.f, 10.f, glm::vec4(1.f), mesh);
        l.commands.push_back({std::move(mesh), {}, 1, {}});
        l.commands.push_back({RectCommand{rectX, 2.f, 10.f, 10.f, glm::vec4(1.f)}, {}, 2, {}});
        l.sceneCommands = layer;
        return l;
    };
    using engine::frame::SceneSignature;
    using engine::frame::Signature;
    const DrawList base = list(1.f, 1.f);
    struct Case {
        const char* change;
        DrawList other;
        bool sameScene, sameWhole;
    };
    const Case cases[] = {
        {"nothing", list(1.f, 1.f), true, true},
        {"the widget over the layer", list(1.f, 5.f), true, false},
        {"the mesh", list(2.f, 1.f), false, false},
        {"where the layer ends", list(1.f, 1.f, 2), false, false},
        {"the size", list(1.f, 1.f, 1, 120), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SceneSignature(c.other) == SceneSignature(base), c.sameScene) << c.change;
        EXPECT_EQ(Signature(c.other) == Signature(base), c.sameWhole) << c.change;
    }
}
