/*
 * Builds small scenes by hand, runs them through the engine's 3D code and compares the results
 * with numbers worked out from the scene. The drawing tests place cameras and meshes in a test
 * world, project them into a draw list and read its commands back; others cast rays at colliders,
 * ask a mesh for its recorded changes or check built shapes triangle by triangle. SceneRenderer
 * keeps projections from one call to the next, so the number and order of Project() and Reset()
 * calls in a test are part of what it checks. The last test skips the scene and reads pixels back
 * from a rendered textured mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/frame/Frame.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/Tessellate.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Collider.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/MeshBuilder.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/SceneRenderer.h"
#include "engine/scene3d/Terrain.h"
#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"

namespace {

using namespace engine;
using namespace engine::scene3d;

// Expectations below carry numbers derived from this size: 640 and 360 are the middle of the
// picture, 320 by 180 is a quarter of each side. Changing it means working those out again.
constexpr int kW = 1280, kH = 720;

// The test framework constructs a new fixture for each test, so each starts with its own world and
// no objects left by another. What SceneRenderer keeps is reached through static calls and is not
// a member here.
class Scene3dTest : public ::testing::Test {
protected:
    void SetUp() override { log::SetEchoToStderr(false); }
    // The layer number is what ray masks select by: an object on layer 3 is found with the mask 1u
    // << 3.
    GameObject* Object(const char* name, glm::vec3 position = glm::vec3(0.f), int layer = 0) {
        GameObject* go = tw.GetWorld().CreateGameObject(name);
        go->GetTransform().SetPosition(position);
        go->SetLayer(layer);
        return go;
    }
    // The pitch about x applies first and the turn about y second, so a turned camera still tilts
    // about its own sideways axis. The z angle is not read, so no roll can be asked for. Anything
    // nearer than 0.5 or farther than 200 along the view lies outside the clip planes.
    Camera* MakeCamera(glm::vec3 position, glm::vec3 eulerDegrees, bool orthographic = false) {
        GameObject* go = Object("Camera", position);
        go->GetTransform().SetRotation(glm::angleAxis(glm::radians(eulerDegrees.y), glm::vec3(0, 1, 0)) *
                                       glm::angleAxis(glm::radians(eulerDegrees.x), glm::vec3(1, 0, 0)));
        auto* c = go->AddComponent<Camera>();
        c->orthographic = orthographic;
        c->nearClipPlane = 0.5f;
        c->farClipPlane = 200.f;
        return c;
    }
    // The mesh stays shared: a caller that passes its own pointer keeps it and can edit the mesh
    // later, which is how the tests change texture coordinates under a renderer that has already
    // been projected.
    MeshRenderer* Render(GameObject* go, std::shared_ptr<Mesh> mesh, int queue = MeshRenderer::kObjects) {
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->renderQueue = queue;
        return r;
    }
    // The depth is baked into the vertices, so quads at different depths can all sit on objects at
    // the origin. The corners run bottom left, bottom right, top right, top left, and the two
    // triangles share the diagonal from 0 to 2. With half at 1 the quad is 2 units wide.
    static std::shared_ptr<Mesh> Quad(float z, glm::vec4 color, float half = 1.f) {
        auto m = std::make_shared<Mesh>();
        m->SetPositions({{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}});
        m->SetColors({color, color, color, color});
        m->SetIndices({0, 1, 2, 0, 2, 3});
        return m;
    }
    // A main camera and a corner camera (a quarter of each side, drawn over it) looking at a
    // tank and a textured ground.
    struct CornerScene {
        Camera* corner;
        MeshRenderer* tank;
        std::shared_ptr<Mesh> ground;
    };
    // Both cameras stand at the same place and look the same way, so the corner shows the main
    // picture at a smaller size. The ground is given its second set of texture coordinates up
    // front, one for each of its four vertices, so that the tests can later overwrite them in
    // place with SetUvRange.
    CornerScene MakeCornerScene() {
        MakeCamera({0.f, 1.f, -5.f}, glm::vec3(0.f));
        Camera* corner = MakeCamera({0.f, 1.f, -5.f}, glm::vec3(0.f));
        corner->depth = 5.f;
        corner->rect = {0.f, 0.f, 0.25f, 0.25f};
        MeshRenderer* tank = Render(Object("Tank"), Quad(2.f, glm::vec4(1.f)));
        auto ground = std::make_shared<Mesh>();
        ground->SetPositions({{-3, 0, 0}, {3, 0, 0}, {3, 0, 8}, {-3, 0, 8}});
        ground->SetUvs(1, std::vector<glm::vec2>(4, glm::vec2(0.f)));
        ground->SetIndices({0, 3, 2, 0, 2, 1});
        Render(Object("Ground"), ground, MeshRenderer::kGroundOverlay);
        return {corner, tank, ground};
    }
    // Each call fills a new list, but SceneRenderer may reuse what it kept from the call before.
    // Two calls in a row therefore test the reuse, and a Reset() between them forces a projection
    // from nothing.
    static render::DrawList Project() {
        render::DrawList list;
        list.width = kW;
        list.height = kH;
        SceneRenderer::Project(kW, kH, list);
        return list;
    }
    // An index past the end or a command of another kind throws, which fails the test instead of
    // reading wrong data. The reference points into the list, so the list must outlive it; a
    // temporary list lasts only to the end of the full expression.
    static const render::MeshCommand& MeshAt(const render::DrawList& l, size_t i) {
        return std::get<render::MeshCommand>(l.commands.at(i).item);
    }
    engine::testing::TestWorld tw;
};

TEST_F(Scene3dTest, CameraPointsRaysAndViewports) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho);
        Camera* cam = MakeCamera({3.f, 8.f, -12.f}, {35.f, 20.f, 0.f}, ortho);
        for (glm::vec3 p : {glm::vec3(4.f, 0.f, 0.f), glm::vec3(-2.f, 1.f, 5.f), glm::vec3(6.f, -1.f, -3.f)}) {
            glm::vec3 s = cam->WorldToScreenPoint(p, kW, kH);
            Ray ray = cam->ScreenPointToRay(glm::vec2(s), kW, kH);
            // The dot product is the distance along the ray at which it passes closest to p. If
            // the ray really goes through p, the point at that distance is p itself. This holds
            // only for a direction of length 1, which is checked next.
            float along = glm::dot(p - ray.origin, ray.direction);
            EXPECT_LT(glm::length(ray.At(along) - p), 1e-3f);
            EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
            // Only x and y are scaled down to the 0 to 1 range of the viewport; z goes back
            // exactly as WorldToScreenPoint gave it, since it is the depth that picks one point on
            // the line of sight.
            glm::vec3 back = cam->ViewportToWorldPoint({s.x / kW, s.y / kH, s.z}, kW, kH);
            EXPECT_LT(glm::length(back - p), 1e-3f);
        }
        cam->GetGameObject()->SetActive(false);
    }
    // Screen points grow to the right and upwards; a point behind the camera has a negative depth.
    Camera* cam = MakeCamera({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    EXPECT_GT(cam->WorldToScreenPoint({1.f, 0.f, 10.f}, kW, kH).x, 640.f);
    EXPECT_GT(cam->WorldToScreenPoint({0.f, 1.f, 10.f}, kW, kH).y, 360.f);
    EXPECT_LT(cam->WorldToScreenPoint({0.f, 0.f, -10.f}, kW, kH).z, 0.f);
    // A height of zero would divide by zero, so the aspect falls back to 4:3.
    EXPECT_EQ(Camera::Aspect(1280, 0), 4.f / 3.f);
}

TEST_F(Scene3dTest, ACameraWithItsOwnRectangleDrawsIntoItClippedOverTheMainPicture) {
    Camera* main = MakeCamera({0, 0, 0}, {0, 0, 0});
    Camera* corner = MakeCamera({0, 0, 0}, {0, 0, 0});
    corner->depth = 5.f;
    corner->rect = {0.f, 0.f, 0.25f, 0.25f};  // bottom-left quarter of each side
    corner->background = {0.f, 0.f, 0.f, 0.5f};
    Render(Object("Quad"), Quad(10.f, glm::vec4(1.f)));
    tw.RunFrames(1);
    EXPECT_FALSE(main->HasViewport());
    // The camera's rectangle counts y from the bottom, the pixel rectangle from the top. A quarter
    // of each side is 320 by 180, and sitting on the bottom edge puts its top at 720 - 180 = 540.
    const glm::vec4 px = corner->PixelRect(kW, kH);
    EXPECT_EQ(px, glm::vec4(0.f, kH - 180.f, 320.f, 180.f));
    render::DrawList list = Project();
    ASSERT_EQ(list.commands.size(), 3u);  // the main picture's quad, the corner's background and quad
    EXPECT_FALSE(list.commands[0].clip.enabled);
    ASSERT_TRUE(std::holds_alternative<render::RectCommand>(list.commands[1].item));
    const render::MeshCommand& big = MeshAt(list, 0);
    const render::MeshCommand& small = MeshAt(list, 2);
    EXPECT_TRUE(list.commands[2].clip.enabled);
    EXPECT_FLOAT_EQ(list.commands[2].clip.y, kH - 180.f);
    // The same quad, a quarter the size, centred in the corner instead of the screen.
    for (size_t i = 0; i < big.Vertices().size(); ++i) {
        // The corner has the same 16:9 shape as the window, so its picture is the main one divided
        // by 4 and shifted down by 540. The middle of the screen, (640, 360), lands at (160, 630).
        const glm::vec2 b = big.Vertices()[i].position, s = small.Vertices()[i].position;
        EXPECT_NEAR(s.x, b.x / 4.f, 0.01f);
        EXPECT_NEAR(s.y, kH - 180.f + b.y / 4.f, 0.01f);
    }
    // Projected again with nothing changed, the corner stays in place.
    render::DrawList again = Project();
    EXPECT_EQ(MeshAt(again, 2).Vertices()[0].position, small.Vertices()[0].position);
    // Half slid out past the left edge, the corner keeps its size and is clipped to it.
    corner->rect.x = -0.125f;
    // The rectangle is not clamped to the window: -0.125 of 1280 gives x = -160 while the width
    // stays 320. Clamping it would squash or shift the picture instead of sliding it.
    EXPECT_EQ(corner->PixelRect(kW, kH), glm::vec4(-160.f, kH - 180.f, 320.f, 180.f));
    render::DrawList out = Project();
    EXPECT_FLOAT_EQ(out.commands[2].clip.x, -160.f);
    EXPECT_NEAR(MeshAt(out, 2).Vertices()[0].position.x, small.Vertices()[0].position.x - 160.f, 0.01f);
}

// A camera with its own rectangle hands over the vertices it moved into place last frame while
// neither they nor the rectangle changed; after any change its picture is the one a projection
// from nothing kept gives.
TEST_F(Scene3dTest, ACameraWithItsOwnRectangleMovesItsPictureAgainAfterEveryChange) {
    const CornerScene scene = MakeCornerScene();
    Camera* corner = scene.corner;
    MeshRenderer* tank = scene.tank;
    const std::shared_ptr<Mesh>& ground = scene.ground;
    tw.RunFrames(1);
    // Flattens a list into plain vectors so that two pictures compare with a single exact
    // equality. The corner's background is a rectangle command and is skipped.
    auto vertices = [](const render::DrawList& list) {
        std::vector<glm::vec4> out;  // position and uv, then colour, of every vertex
        for (const render::DrawCommand& c : list.commands) {
            if (const auto* m = std::get_if<render::MeshCommand>(&c.item)) {
                for (const render::MeshVertex& v : m->Vertices()) {
                    out.emplace_back(v.position, v.uv);
                    out.push_back(v.color);
                }
            }
        }
        return out;
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps run in order and build on each other: the tank stays moved while the ground is
    // updated, and the rectangle slides back from where the step before left it. The empty steps
    // check the case where everything kept is still valid.
    const std::vector<Step> steps = {
        {"nothing", [] {}},
        {"an object moved", [&] { tank->GetTransform().SetPosition({0.5f, 0.f, 0.f}); }},
        {"texture coordinates updated in place",
         [&] { ASSERT_TRUE(ground->SetUvRange(1, 0, std::vector<glm::vec2>(4, glm::vec2(0.5f)))); }},
        {"the rectangle slid", [&] { corner->rect.x = 0.5f; }},
        {"the rectangle slid back", [&] { corner->rect.x = 0.f; }},
        {"nothing again", [] {}},
    };
    // Gives the first step something to keep from; without it the first projection in the loop
    // would start from nothing.
    Project();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // The order matters: this projection may use what was kept before the change, and only
        // then does Reset() drop it so that the second one starts from nothing. Resetting first
        // would compare two fresh projections and prove nothing about reuse.
        const std::vector<glm::vec4> kept = vertices(Project());
        SceneRenderer::Reset();
        // Also what the next step's projection keeps from.
        const std::vector<glm::vec4> fresh = vertices(Project());
        // Two empty pictures would compare as equal, so an empty one has to fail by itself.
        ASSERT_FALSE(fresh.empty());
        EXPECT_EQ(kept, fresh);
    }
}

// The camera stands at z = -5 and looks towards positive z. The near quad is 4 units ahead and the
// far one 8; one of the others lies behind the camera and one 80 units to the side, so two of the
// four remain. Both land in one mesh command, where the order of the vertices shows the order of
// drawing.
TEST_F(Scene3dTest, ProjectionCullsAndSortsObjectsBackToFront) {
    MakeCamera({0.f, 0.f, -5.f}, glm::vec3(0.f));
    const glm::vec4 nearColor{1, 0, 0, 1}, farColor{0, 0, 1, 1};
    Render(Object("Near"), Quad(-1.f, nearColor));
    GameObject* far = Object("Far");
    Render(far, Quad(3.f, farColor));
    Render(Object("Behind"), Quad(-10.f, nearColor));
    Render(Object("Aside", {80.f, 0.f, 0.f}), Quad(0.f, nearColor));
    render::DrawList list = Project();
    ASSERT_EQ(list.commands.size(), 1u);
    const auto& mesh = MeshAt(list, 0);
    ASSERT_EQ(mesh.Indices().size(), 12u);  // two visible quads
    EXPECT_EQ(mesh.Vertices().front().color, farColor);
    EXPECT_EQ(mesh.Vertices().back().color, nearColor);
    // Window coordinates: y grows downwards, so the quad's top edge lies above the middle.
    float top = 1e9f;
    for (const auto& v : mesh.Vertices()) top = std::min(top, v.position.y);
    EXPECT_LT(top, 360.f);
    // Kept as it was while nothing moves; sorted again when something does.
    render::DrawList again = Project();
    // All four renderers count as reused, including the two that were culled: that an object is
    // out of view is kept as well.
    EXPECT_EQ(SceneRenderer::LastFrame().reused, 4u);
    EXPECT_EQ(MeshAt(again, 0).Vertices().front().color, farColor);
    // The quad's own z of 3 is added to the move, so it now lies at -2.5, which is 2.5 units from
    // the camera against 4 for the other. The farther one, in nearColor, must then come first.
    far->GetTransform().SetPosition({0.f, 0.f, -5.5f});  // now in front of the near one
    EXPECT_EQ(MeshAt(Project(), 0).Vertices().front().color, nearColor);
    // The ground queue is drawn first, in the mesh's order, whatever the distance.
    Render(Object("Ground"), Quad(-2.f, glm::vec4(0, 1, 0, 1)), MeshRenderer::kGround);
    list = Project();
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(MeshAt(list, 0).Vertices().front().color, glm::vec4(0, 1, 0, 1));
}

TEST_F(Scene3dTest, ALightBrightensTheMeshesInItsRangeWhileItShines) {
    MakeCamera({0.f, 0.f, -5.f}, glm::vec3(0.f));
    const glm::vec4 grey{0.5f, 0.5f, 0.5f, 1.f};
    Render(Object("Lit", {-3.f, 0.f, 0.f}), Quad(0.f, grey, 0.5f));
    Render(Object("Unlit", {3.f, 0.f, 0.f}), Quad(0.f, grey, 0.5f));
    // Both quads share one command, so this returns eight colours, four for each quad. They are
    // copied out because the list ends with the call.
    auto colours = [] {
        render::DrawList list = Project();
        const auto& mesh = MeshAt(list, 0);
        std::vector<glm::vec4> out;
        for (const auto& v : mesh.Vertices()) out.push_back(v.color);
        return out;
    };
    for (const glm::vec4& c : colours()) EXPECT_EQ(c, grey);
    GameObject* flash = Object("Flash", {-3.f, 0.f, 0.f});
    auto* light = flash->AddComponent<Light>();
    light->color = {1.f, 0.5f, 0.f, 1.f};
    light->range = 2.f;
    light->SetIntensity(Light::kFullIntensity);
    int brighter = 0, same = 0;
    for (const glm::vec4& c : colours()) {
        if (c == grey) {
            ++same;
        } else {
            ++brighter;
            // The corners are about 0.71 from the light, where its falloff would already weaken
            // it, yet all four are expected to carry the gain of its centre: the tint is the same
            // across the object. Red gains 0.8 and green, at half the light's colour, 0.4, so grey
            // 0.5 becomes 0.9 and 0.7. The other quad is 6 units away, well past the range of 2.
            EXPECT_NEAR(c.r, 0.5f * 1.8f, 1e-5f);
            EXPECT_NEAR(c.g, 0.5f * 1.4f, 1e-5f);
            EXPECT_FLOAT_EQ(c.b, 0.5f);
        }
    }
    EXPECT_GT(brighter, 0);
    EXPECT_EQ(brighter, same);  // the two quads have as many corners
    // Switched off, the kept projection does not hold on to the light.
    flash->SetActive(false);
    for (const glm::vec4& c : colours()) EXPECT_EQ(c, grey);
}

TEST_F(Scene3dTest, TrianglesCrossingTheNearPlaneAreClipped) {
    // A floor from behind the camera to far in front of it: every triangle has a corner behind.
    MakeCamera({0.f, 1.f, 0.f}, glm::vec3(0.f));
    auto floor = std::make_shared<Mesh>();
    floor->SetPositions({{-20.f, 0.f, -10.f}, {20.f, 0.f, -10.f}, {20.f, 0.f, 60.f}, {-20.f, 0.f, 60.f}});
    floor->SetIndices({0, 3, 2, 0, 2, 1});
    Render(Object("Floor"), floor, MeshRenderer::kGround);
    render::DrawList list = Project();
    ASSERT_EQ(list.commands.size(), 1u);
    const auto& mesh = MeshAt(list, 0);
    // Cutting off one corner of a triangle leaves a four-sided piece, cutting off two leaves a
    // smaller triangle. Each of the floor's two triangles therefore still yields at least one,
    // which makes six indices the minimum.
    EXPECT_GE(mesh.Indices().size(), 6u);
    for (const auto& v : mesh.Vertices()) {
        // A corner projected at or near zero depth would divide by almost nothing and run off to
        // infinity, so finite positions show that the cut came before the division.
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
    }
    // The floor covers the lower part of the picture, up to the horizon.
    EXPECT_GT(render::MeshArea(mesh), 0.35f * kW * kH);
}

TEST_F(Scene3dTest, KeptProjectionsAreReusedOrUpdatedByRange) {
    Camera* cam = MakeCamera({0.f, 1.f, 0.f}, {10.f, 0.f, 0.f});
    auto mesh = std::make_shared<Mesh>();
    // Two quads: one crosses the near plane (so it has clipped vertices), one lies ahead.
    mesh->SetPositions({{-3, 0, -2}, {3, 0, -2}, {3, 0, 8}, {-3, 0, 8}, {-1, 0, 10}, {1, 0, 10}, {1, 0, 12}, {-1, 0, 12}});
    mesh->SetUvs(1, std::vector<glm::vec2>(8, glm::vec2(0.f)));
    mesh->SetIndices({0, 3, 2, 0, 2, 1, 4, 7, 6, 4, 6, 5});
    auto* r = Render(Object("Grid"), mesh, MeshRenderer::kGroundOverlay);
    render::DrawList first = Project();
    EXPECT_EQ(SceneRenderer::LastFrame().projected, 1u);
    render::DrawList second = Project();
    EXPECT_EQ(SceneRenderer::LastFrame().projected, 0u);
    EXPECT_EQ(SceneRenderer::LastFrame().reused, 1u);
    EXPECT_EQ(MeshAt(second, 0).Vertices().size(), MeshAt(first, 0).Vertices().size());

    const std::vector<glm::vec2> uvs = {{0.5f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.5f}, {0.5f, 0.5f}};
    // These four vertices belong to the quad that crosses the near plane. Its clipped vertices
    // take their texture coordinates from the corners they lie between, so an update in place has
    // to work those out again too, not just copy the four new values.
    ASSERT_TRUE(mesh->SetUvRange(1, 0, uvs));
    render::DrawList updated = Project();
    EXPECT_EQ(SceneRenderer::LastFrame().updated, 1u);
    // Drops the updated projection so that the next one is made from nothing and can serve as the
    // reference for it.
    SceneRenderer::Reset();
    render::DrawList fresh = Project();
    EXPECT_EQ(SceneRenderer::LastFrame().projected, 1u);
    const auto& a = MeshAt(updated, 0).Vertices();
    const auto& b = MeshAt(fresh, 0).Vertices();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].uv.x, b[i].uv.x, 1e-6f) << i;
        EXPECT_NEAR(a[i].uv.y, b[i].uv.y, 1e-6f) << i;
    }
    // The mesh holds 0.25 for vertex 0, and 1 - 0.25 = 0.75. The first entry thus still belongs to
    // that vertex, although it lies behind the camera.
    EXPECT_NEAR(a[0].uv.y, 0.75f, 1e-6f);  // texture coordinates grow upwards, image rows downwards
    // A range outside the mesh is refused and changes nothing.
    EXPECT_FALSE(mesh->SetUvRange(1, 6, uvs));
    Project();
    EXPECT_EQ(SceneRenderer::LastFrame().reused, 1u);
    // A moved camera or object projects again.
    cam->GetTransform().SetPosition({0.f, 2.f, 0.f});
    Project();
    EXPECT_EQ(SceneRenderer::LastFrame().projected, 1u);
    r->GetTransform().SetPosition({0.f, 0.f, 1.f});
    Project();
    EXPECT_EQ(SceneRenderer::LastFrame().projected, 1u);
}

// The frame's digest reads the projection's content keys instead of its vertices: every change
// of what is drawn must still change it, and a frame with nothing changed must keep it.
TEST_F(Scene3dTest, TheFrameDigestSeesEveryChangeOfTheProjectedPicture) {
    const CornerScene scene = MakeCornerScene();
    Camera* corner = scene.corner;
    MeshRenderer* tank = scene.tank;
    const std::shared_ptr<Mesh>& ground = scene.ground;
    auto digest = [] { return frame::Signature(Project()); };
    struct Step {
        const char* name;
        std::function<void()> change;
        bool changes;
    };
    // Each step is compared with the one before it, not with the start. An unchanged step after a
    // change therefore checks that the digest settles at once and does not differ a second time.
    const std::vector<Step> steps = {
        {"nothing", [] {}, false},
        {"an object moved", [&] { tank->GetTransform().SetPosition({0.5f, 0.f, 0.f}); }, true},
        {"nothing again", [] {}, false},
        {"an object tinted", [&] { tank->tint = {1.f, 0.f, 0.f, 1.f}; }, true},
        {"texture coordinates updated in place",
         [&] { ASSERT_TRUE(ground->SetUvRange(1, 0, std::vector<glm::vec2>(4, glm::vec2(0.5f)))); }, true},
        {"the corner camera slid, its size kept", [&] { corner->rect.x = 0.5f; }, true},
        {"nothing after the slide", [] {}, false},
    };
    uint64_t last = digest();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const uint64_t now = digest();
        // Works in both directions: a change that leaves the digest as it was fails, and so does a
        // digest that moves when nothing changed.
        EXPECT_EQ(now != last, step.changes);
        last = now;
    }
}

TEST_F(Scene3dTest, MeshChangeLog) {
    Mesh m;
    m.SetPositions(std::vector<glm::vec3>(8, glm::vec3(0.f)));
    const uint64_t start = m.Version();
    const glm::vec2 uv[1] = {glm::vec2(1.f)};
    std::vector<Mesh::DirtyRange> ranges;
    // Fills the log exactly. Each write is recorded as its own range, even when it touches a
    // vertex written before, and the remainder keeps the index within the eight vertices.
    for (size_t k = 0; k < Mesh::kDirtyLog; ++k) m.SetUvRange(2, static_cast<uint32_t>(k % 8), uv);
    EXPECT_TRUE(m.ChangesSince(start, ranges));
    EXPECT_EQ(ranges.size(), Mesh::kDirtyLog);
    m.SetUvRange(2, 3, uv);  // one more than the log holds
    // The oldest entry has made way, so the changes since start can no longer be listed in full.
    // The answer is false rather than a partial list, and a caller then has to treat the whole
    // mesh as changed.
    EXPECT_FALSE(m.ChangesSince(start, ranges));
    uint64_t recent = m.Version();
    m.SetUvRange(1, 5, uv);
    // A version taken after the overflow can still be answered. The single entry also shows that
    // the output vector is replaced, not added to.
    ASSERT_TRUE(m.ChangesSince(recent, ranges));
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].first, 5u);
    EXPECT_EQ(ranges[0].attributes, static_cast<uint32_t>(Mesh::kUv1));
    m.SetIndices({0, 1, 2});
    // New indices change the triangles themselves, which no range of vertex attributes can
    // describe, so even a recent version gets false.
    EXPECT_FALSE(m.ChangesSince(recent, ranges));
}

TEST_F(Scene3dTest, TerrainHeightsAndRays) {
    GameObject* go = Object("Terrain", {-10.f, 1.f, -10.f}, 4);
    go->SetActive(false);
    auto* t = go->AddComponent<Terrain>();
    t->sizeX = t->sizeZ = 20.f;
    t->columns = t->rows = 41;
    // Two bumps of four numbers each, with centres measured from the terrain's corner at (-10,
    // -10). The first centre, 10 and 10, is the world origin and rises 2 above the base of 1,
    // giving 3; the second, 15 and 15, is world (5, 5) and sinks 1, giving 0.
    t->bumps = {10.f, 10.f, 4.f, 2.f, 15.f, 15.f, 3.f, -1.f};
    go->AddComponent<TerrainCollider>();
    go->SetActive(true);
    EXPECT_NEAR(t->SampleHeight({0.f, 50.f, 0.f}), 3.f, 1e-4f);     // the hill's top
    EXPECT_NEAR(t->SampleHeight({5.f, 0.f, 5.f}), 0.f, 1e-4f);      // the hollow's bottom
    EXPECT_NEAR(t->SampleHeight({-8.f, 0.f, 7.f}), 1.f, 1e-4f);     // flat ground
    EXPECT_NEAR(t->SampleHeight({40.f, 0.f, 0.f}), 1.f, 1e-4f);     // beyond the rectangle
    for (glm::vec3 origin : {glm::vec3(1.3f, 30.f, 2.2f), glm::vec3(-25.f, 12.f, -3.f), glm::vec3(6.f, 9.f, 30.f)}) {
        // Only the bottom of the hollow is as low as y = 0, and the targets lie away from it. Each
        // ray must therefore cross the surface before it reaches its target, also when it starts
        // outside the terrain's rectangle.
        glm::vec3 target{2.f * origin.z / 10.f, 0.f, 1.5f};
        Ray ray{origin, glm::normalize(target - origin)};
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(ray, hit)) << origin.x;
        EXPECT_NEAR(hit.point.y, t->SampleHeight(hit.point), 1e-3f);
        EXPECT_NEAR(glm::length(hit.point - origin), hit.distance, 1e-3f);
        EXPECT_EQ(hit.gameObject, go);
    }
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({{0.f, 10.f, 0.f}, {0.f, 1.f, 0.f}}, hit));
    // From y = 10 to the top of the hill at 3 is a distance of 7, beyond the limit of 5.
    EXPECT_FALSE(Physics::Raycast({{0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}}, hit, 5.f));  // too short
}

TEST_F(Scene3dTest, RaysHitTheNearestColliderOfTheirLayers) {
    GameObject* box = Object("Box", {0.f, 0.f, 0.f}, 3);
    box->GetTransform().SetLocalScale({2.f, 1.f, 2.f});
    // The box is centred on its object, so a height of 4 puts its top at y = 2, above the ground
    // at 0. That is the height expected wherever the mask lets the box in.
    box->AddComponent<BoxCollider>()->size = {1.f, 4.f, 1.f};
    GameObject* ground = Object("Ground", {0.f, 0.f, 0.f}, 4);
    Render(ground, MeshBuilder::Quad(20.f, 20.f, glm::vec4(1.f)));
    // No mesh is handed to the collider here; its shape has to come from the renderer added to the
    // object just before.
    ground->AddComponent<MeshCollider>();
    const Ray down{{0.5f, 10.f, 0.5f}, {0.f, -1.f, 0.f}};
    struct Case {
        unsigned mask;
        GameObject* hit;
        float y;
    };
    for (const Case& c : std::vector<Case>{{1u << 3, box, 2.f}, {1u << 4, ground, 0.f}, {(1u << 3) | (1u << 4), box, 2.f},
                                           {1u << 5, nullptr, 0.f}}) {
        RaycastHit hit;
        bool found = Physics::Raycast(down, hit, Physics::kInfinity, c.mask);
        ASSERT_EQ(found, c.hit != nullptr) << c.mask;
        if (found) {
            EXPECT_EQ(hit.gameObject, c.hit);
            EXPECT_NEAR(hit.point.y, c.y, 1e-4f);
            EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);
        }
    }
    // The box follows its object's scale: 2 wide, so a ray at x = 0.9 still hits it.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{0.9f, 10.f, 0.f}, {0.f, -1.f, 0.f}}, hit, Physics::kInfinity, 1u << 3));
}

TEST_F(Scene3dTest, BuiltSolidsFaceOutwardsAndAreLit) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        size_t triangles;
        glm::vec3 inside;
    };
    const glm::vec4 white(1.f);
    // The counts follow from the shapes. A prism with n sides has two triangles for each side and
    // n for each cap, 4n in all: 24 for six sides and 36 for nine. A cone has n for its side and n
    // for its base. The disc and the quad are flat, so their inside point lies below them and
    // outwards means up.
    const std::vector<Case> cases = {
        {"box", MeshBuilder::Box({2.f, 1.f, 3.f}, white), 12, {0.f, 0.5f, 0.f}},
        {"hexagonal prism", MeshBuilder::HexPrism(1.f, 0.5f, white), 24, {0.f, 0.25f, 0.f}},
        {"prism", MeshBuilder::Prism(9, 1.f, 2.f, white), 36, {0.f, 1.f, 0.f}},
        {"cone", MeshBuilder::Cone(7, 1.f, 2.f, white), 14, {0.f, 0.5f, 0.f}},
        {"disc", MeshBuilder::Disc(12, 1.f, white), 12, {0.f, -1.f, 0.f}},
        {"quad", MeshBuilder::Quad(2.f, 2.f, white), 2, {0.f, -1.f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& p = c.mesh->Positions();
        const auto& idx = c.mesh->Indices();
        ASSERT_EQ(idx.size(), c.triangles * 3);
        ASSERT_EQ(c.mesh->Colors().size(), p.size());
        for (size_t i = 0; i < idx.size(); i += 3) {
            glm::vec3 a = p[static_cast<size_t>(idx[i])], b = p[static_cast<size_t>(idx[i + 1])],
                      d = p[static_cast<size_t>(idx[i + 2])];
            glm::vec3 n = glm::cross(b - a, d - a);
            // The cross product points to the side from which the corners run counter-clockwise;
            // the other vector leads from the inside point to the triangle's centre. A positive
            // product means the face looks outwards. A triangle without area gives exactly 0 and
            // fails too.
            EXPECT_GT(glm::dot(n, (a + b + d) / 3.f - c.inside), 0.f) << i;
            // Flat shading: the three corners share the face's lit colour.
            EXPECT_EQ(c.mesh->Colors()[static_cast<size_t>(idx[i])], c.mesh->Colors()[static_cast<size_t>(idx[i + 2])]);
        }
    }
    // A face turned to the light is brighter than one turned away.
    EXPECT_GT(MeshBuilder::Lit(white, {0.f, 1.f, 0.f}).r, MeshBuilder::Lit(white, {0.f, -1.f, 0.f}).r);
    // A face turned fully away gets no directional light, so white is left with the ambient share
    // alone and the comparison can be exact.
    EXPECT_EQ(MeshBuilder::Lit(white, {0.f, -1.f, 0.f}).r, MeshBuilder::kAmbient);
}

TEST_F(Scene3dTest, TheFrameDrawsTheCamerasThenTheWidgets) {
    MakeCamera({0.f, 0.f, -5.f}, glm::vec3(0.f));
    Render(Object("Quad"), Quad(0.f, glm::vec4(1.f)));
    GameObject* panel = Object("Panel", {200.f, 200.f, 0.f});
    panel->AddComponent<engine::ui::Panel>();
    auto* sprite = panel->AddComponent<engine::ui::Sprite>();
    sprite->SetSpriteName("white");
    render::DrawList list = frame::Compose(tw.GetWorld(), kW, kH);
    ASSERT_GE(list.commands.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<render::MeshCommand>(list.commands.front().item));
    // The widgets are built separately from the same world, so the test needs no fixed count of
    // widget commands: the whole frame must have exactly one more, the quad's mesh, and it must
    // come first so that the widgets are drawn over it.
    const render::DrawList widgets = engine::ui::Canvas::BuildDrawList(tw.GetWorld(), kW, kH);
    EXPECT_EQ(list.commands.size(), widgets.commands.size() + 1);
}

TEST(SdlMeshDrawing, TexturedMeshesSampleTheirImage) {
    std::string error;
    auto backend = render::SdlBackend::Create({64, 64, "t", true}, &error);
    ASSERT_NE(backend, nullptr) << error;
    auto image = std::make_shared<render::Image>(2, 1);
    image->SetPixel(0, 0, 0xFF0000FFu);
    image->SetPixel(1, 0, 0x00FF00FFu);
    render::DrawList list;
    list.width = list.height = 64;
    render::MeshCommand cmd;
    cmd.texture = image;
    // White vertex colours leave the texels unchanged, and the coordinates stretch the two-pixel
    // image over the whole 64 by 64 target, each texel covering 32 columns.
    cmd.vertices = {{{0.f, 0.f}, glm::vec4(1.f), {0.f, 0.f}}, {{64.f, 0.f}, glm::vec4(1.f), {1.f, 0.f}},
                    {{64.f, 64.f}, glm::vec4(1.f), {1.f, 1.f}}, {{0.f, 64.f}, glm::vec4(1.f), {0.f, 1.f}}};
    cmd.indices = {0, 1, 2, 0, 2, 3};
    list.commands.emplace_back().item = cmd;
    backend->Render(list);
    render::Image shot = backend->Capture();
    // The shift drops the alpha byte. The texel centres fall at x = 16 and x = 48, so samples at 8
    // and 56 lie outside the stretch between them, where smooth filtering would mix red and green.
    EXPECT_EQ(shot.PixelAt(8, 32) >> 8, 0xFF0000u);   // left half: the red texel
    EXPECT_EQ(shot.PixelAt(56, 32) >> 8, 0x00FF00u);  // right half: the green one
}

}  // namespace
