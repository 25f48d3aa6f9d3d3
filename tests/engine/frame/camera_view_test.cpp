// A view draws 3D models in its place among the widgets: over what lies behind it, under what
// lies in front, inside its rectangle and the clipping panels above it, with the interface's own
// projection or a camera's picture fitted to its rectangle; a still view keeps its projection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include <glm/gtc/quaternion.hpp>

#include "engine/frame/CameraView.h"
#include "engine/frame/Frame.h"
#include "engine/scene/GameObject.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshBuilder.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/SceneRenderer.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"

namespace {

using namespace engine;

constexpr int kW = 1280, kH = 720;

class CameraViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::SetEchoToStderr(false);
        Application::SetScreenSize(kW, kH);
        root = tw.GetWorld().CreateGameObject("UIRoot");
        root->AddComponent<ui::UIRoot>()->SetScaling(ui::UIRoot::Scaling::Pixel);
        tw.RunFrames(1);
    }
    GameObject* Child(const char* name, GameObject* parent, glm::vec3 local = glm::vec3(0.f)) {
        GameObject* go = tw.GetWorld().CreateGameObject(name, parent);
        go->GetTransform().SetLocalPosition(local);
        return go;
    }
    ui::Sprite* Card(const char* name, GameObject* parent, glm::vec3 local, int depth) {
        auto* sprite = Child(name, parent, local)->AddComponent<ui::Sprite>();
        sprite->SetSpriteName("Button");
        sprite->SetSize(200, 100);
        sprite->SetDepth(depth);
        return sprite;
    }
    frame::CameraView* View(GameObject* go, int w, int h, int depth) {
        auto* view = go->AddComponent<frame::CameraView>();
        view->SetSize(w, h);
        view->SetDepth(depth);
        return view;
    }
    // A box of 2 x 1 x 2 units, scaled to interface pixels under parent.
    GameObject* Model(GameObject* parent, glm::vec3 local, float scale) {
        GameObject* go = Child("Model", parent, local);
        go->GetTransform().SetLocalScale(glm::vec3(scale));
        auto* r = go->AddComponent<scene3d::MeshRenderer>();
        r->mesh = scene3d::MeshBuilder::Box({2.f, 1.f, 2.f}, glm::vec4(1.f));
        return go;
    }
    render::DrawList Compose() { return frame::Compose(tw.GetWorld(), kW, kH); }
    static std::vector<size_t> MeshesIn(const render::DrawList& list) {
        std::vector<size_t> out;
        for (size_t i = 0; i < list.commands.size(); ++i)
            if (std::holds_alternative<render::MeshCommand>(list.commands[i].item)) out.push_back(i);
        return out;
    }
    static size_t SourceAt(const render::DrawList& list, uint64_t source) {
        for (size_t i = 0; i < list.commands.size(); ++i)
            if (list.commands[i].source == source) return i;
        return list.commands.size();
    }
    // The window-pixel box round every vertex of the list's meshes.
    static ui::Rect Bounds(const render::DrawList& list) {
        ui::Rect r{1e9f, 1e9f, -1e9f, -1e9f};
        for (size_t i : MeshesIn(list))
            for (const render::MeshVertex& v : std::get<render::MeshCommand>(list.commands[i].item).Vertices()) {
                r.xMin = std::min(r.xMin, v.position.x), r.yMin = std::min(r.yMin, v.position.y);
                r.xMax = std::max(r.xMax, v.position.x), r.yMax = std::max(r.yMax, v.position.y);
            }
        return r;
    }

    engine::testing::TestWorld tw;
    GameObject* root = nullptr;
};

TEST_F(CameraViewTest, TheInterfaceProjectionDrawsAModelWhereItLiesBetweenTheWidgetsBehindAndInFront) {
    // A card with its background (depth 0), the view (1) and a label-like sprite over it (2).
    GameObject* card = Child("Card", root, {-300.f, 100.f, 0.f});
    ui::Sprite* back = Card("Background", card, glm::vec3(0.f), 0);
    GameObject* viewGo = Child("View", card);
    View(viewGo, 200, 100, 1);
    ui::Sprite* front = Card("Front", card, glm::vec3(0.f), 2);
    // 40 units to the right of the card's centre, 10 up, towards the screen.
    Model(viewGo, {40.f, 10.f, -70.f}, 20.f);
    const render::DrawList list = Compose();
    EXPECT_EQ(list.sceneCommands, 0u) << "the 3D layer under the widgets draws nothing of it";
    const std::vector<size_t> meshes = MeshesIn(list);
    ASSERT_FALSE(meshes.empty());
    EXPECT_LT(SourceAt(list, back->InstanceId()), meshes.front());
    EXPECT_GT(SourceAt(list, front->InstanceId()), meshes.back());
    // The box is 40 pixels wide about its centre at (640 - 300 + 40, 360 - 100 - 10) in window
    // pixels; its bottom stands on y = 0 of the model, 20 pixels high seen from the front.
    const ui::Rect b = Bounds(list);
    EXPECT_NEAR(b.xMin, 360.f, 0.01f);
    EXPECT_NEAR(b.xMax, 400.f, 0.01f);
    EXPECT_NEAR(b.yMin, 250.f - 20.f, 0.01f);
    EXPECT_NEAR(b.yMax, 250.f, 0.01f);
    for (size_t i : meshes) {
        const render::ClipRect& c = list.commands[i].clip;
        EXPECT_TRUE(c.enabled);
        EXPECT_EQ(glm::vec4(c.x, c.y, c.w, c.h), glm::vec4(240.f, 210.f, 200.f, 100.f)) << "the view's rectangle";
    }
}

TEST_F(CameraViewTest, AViewInAClippingListIsClippedByItAndDrawsNothingOnceScrolledOut) {
    // A list 200 x 100 at the screen's centre, clipping; the card scrolls inside it.
    GameObject* list = Child("List", root);
    auto* panel = list->AddComponent<ui::Panel>();
    panel->SetClipping(ui::Panel::Clipping::Clip);
    panel->SetClipRegion({0.f, 0.f}, {200.f, 100.f});
    GameObject* card = Child("Card", list);
    View(card, 200, 100, 1);
    Model(card, {0.f, -20.f, -70.f}, 20.f);
    struct Case {
        float y;          // the card's height in the list
        bool drawn;       // any of it is inside the list
        float clipY, clipH;
    };
    for (const Case& c : {Case{0.f, true, 310.f, 100.f}, Case{50.f, true, 310.f, 50.f}, Case{-60.f, true, 370.f, 40.f},
                          Case{150.f, false, 0.f, 0.f}}) {
        SCOPED_TRACE(c.y);
        card->GetTransform().SetLocalPosition({0.f, c.y, 0.f});
        const render::DrawList drawn = Compose();
        const std::vector<size_t> meshes = MeshesIn(drawn);
        ASSERT_EQ(!meshes.empty(), c.drawn);
        for (size_t i : meshes) {
            EXPECT_FLOAT_EQ(drawn.commands[i].clip.y, c.clipY);
            EXPECT_FLOAT_EQ(drawn.commands[i].clip.h, c.clipH);
        }
    }
}

TEST_F(CameraViewTest, ACameraViewFitsTheCamerasPictureToItsRectangleAndDrawsOnlyItsContent) {
    // A model in the world and a camera five units in front of it, drawn only through the view.
    GameObject* holder = tw.GetWorld().CreateGameObject("Holder");
    auto* r = Child("Box", holder)->AddComponent<scene3d::MeshRenderer>();
    r->mesh = scene3d::MeshBuilder::Box({1.f, 1.f, 1.f}, glm::vec4(1.f));
    GameObject* other = tw.GetWorld().CreateGameObject("Other");
    other->AddComponent<scene3d::MeshRenderer>()->mesh = scene3d::MeshBuilder::Box({1.f, 1.f, 1.f}, glm::vec4(1.f));
    GameObject* camGo = tw.GetWorld().CreateGameObject("ViewCamera");
    camGo->GetTransform().SetPosition({0.f, 0.5f, -5.f});
    auto* camera = camGo->AddComponent<scene3d::Camera>();
    camera->viewOnly = true;
    // The view: 400 x 200 with its centre 200 pixels right of the screen's and 100 above it.
    GameObject* viewGo = Child("View", root, {200.f, 100.f, 0.f});
    frame::CameraView* view = View(viewGo, 400, 200, 1);
    view->SetCamera(camera);
    view->SetContent(holder);
    tw.RunFrames(1);
    const render::DrawList list = Compose();
    EXPECT_EQ(list.sceneCommands, 0u);
    // The unit cube seen from 5 units is centred in the view, not the screen, and square.
    const ui::Rect b = Bounds(list);
    EXPECT_NEAR(b.Center().x, 840.f, 0.5f);
    EXPECT_NEAR(b.Center().y, 260.f, 0.5f);
    EXPECT_NEAR(b.Width(), b.Height(), 0.5f);
    EXPECT_GT(b.xMin, 640.f);
    EXPECT_LT(b.xMax, 1040.f);
    // Only the holder's box: the other one, in the same place, is not the view's content.
    EXPECT_EQ(MeshesIn(list).size(), 1u);
    // A camera switched off draws nothing; one not marked for views draws in the 3D layer too.
    camGo->SetActive(false);
    EXPECT_TRUE(MeshesIn(Compose()).empty());
    camGo->SetActive(true);
    camera->viewOnly = false;
    EXPECT_GT(Compose().sceneCommands, 0u);
}

TEST_F(CameraViewTest, InTheInterfaceProjectionTheNearerModelIsDrawnLast) {
    GameObject* card = Child("Card", root);
    View(card, 200, 100, 1);
    // Made first but nearer the screen (lower z): drawn over the other, as no depth buffer sorts.
    GameObject* nearModel = Model(card, {0.f, 0.f, -70.f}, 20.f);
    nearModel->GetComponent<scene3d::MeshRenderer>()->tint = {1.f, 0.f, 0.f, 1.f};
    Model(card, {5.f, 0.f, 50.f}, 20.f)->GetComponent<scene3d::MeshRenderer>()->tint = {0.f, 0.f, 1.f, 1.f};
    const render::DrawList list = Compose();
    const std::vector<size_t> meshes = MeshesIn(list);
    ASSERT_EQ(meshes.size(), 1u);
    const auto& vertices = std::get<render::MeshCommand>(list.commands[meshes[0]].item).Vertices();
    ASSERT_FALSE(vertices.empty());
    EXPECT_GT(vertices.back().color.r, 0.f);
    EXPECT_EQ(vertices.back().color.b, 0.f);
    EXPECT_GT(vertices.front().color.b, 0.f);
}

TEST_F(CameraViewTest, AViewLeavesOutTheFarSideOfASolid) {
    GameObject* card = Child("Card", root);
    View(card, 400, 400, 1);
    // Tipped towards the screen and turned: its top, its front and its left side face the viewer.
    GameObject* model = Model(card, {0.f, 0.f, -70.f}, 60.f);
    model->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(-30.f), glm::vec3(0.f, 1.f, 0.f)) *
                                           glm::angleAxis(glm::radians(-20.f), glm::vec3(1.f, 0.f, 0.f)));
    const render::DrawList list = Compose();
    const std::vector<size_t> meshes = MeshesIn(list);
    ASSERT_EQ(meshes.size(), 1u);
    const auto& mesh = std::get<render::MeshCommand>(list.commands[meshes[0]].item);
    EXPECT_EQ(mesh.Indices().size(), 3u * 6u) << "three faces of six, two triangles each";
    // The light is baked per face: the top is the brightest; the bottom, the back and the right
    // side, turned away from it, only have the ambient part.
    const float top = scene3d::MeshBuilder::Lit(glm::vec4(1.f), {0.f, 1.f, 0.f}).r;
    const float bottom = scene3d::MeshBuilder::Lit(glm::vec4(1.f), {0.f, -1.f, 0.f}).r;
    bool topSeen = false, bottomSeen = false;
    for (const render::MeshVertex& v : mesh.Vertices()) {
        topSeen |= std::abs(v.color.r - top) < 1e-4f;
        bottomSeen |= std::abs(v.color.r - bottom) < 1e-4f;
    }
    EXPECT_TRUE(topSeen);
    EXPECT_FALSE(bottomSeen);
}

TEST_F(CameraViewTest, AStillViewKeepsItsProjectionAndAMovedModelIsDrawnAgain) {
    GameObject* card = Child("Card", root);
    View(card, 200, 100, 1);
    GameObject* model = Model(card, {0.f, 0.f, -70.f}, 20.f);
    const uint64_t first = frame::Signature(Compose());
    const render::DrawList again = Compose();
    EXPECT_EQ(frame::Signature(again), first);
    EXPECT_EQ(scene3d::SceneRenderer::LastFrame().projected, 0u);
    EXPECT_GT(scene3d::SceneRenderer::LastFrame().reused, 0u);
    // Turned about its vertical axis: a new picture.
    model->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(10.f), glm::vec3(0.f, 1.f, 0.f)));
    EXPECT_NE(frame::Signature(Compose()), first);
    EXPECT_GT(scene3d::SceneRenderer::LastFrame().projected, 0u);
}

}  // namespace
