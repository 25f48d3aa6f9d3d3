// Widgets turned about the screen's axis: where turned points land, the draw list a turned
// widget fills (its unturned layout plus the turn), and the pixels the software renderer
// draws for turned sprites, images and text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/frame/Frame.h"
#include "engine/render/DrawList.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/Skin.h"
#include "engine/render/Tessellate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "tests/engine/ui/UiScene.h"

using namespace engine::render;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.f;

struct Box {
    float xMin = std::numeric_limits<float>::max(), yMin = std::numeric_limits<float>::max();
    float xMax = std::numeric_limits<float>::lowest(), yMax = std::numeric_limits<float>::lowest();
    void Add(glm::vec2 p) {
        xMin = std::min(xMin, p.x), yMin = std::min(yMin, p.y);
        xMax = std::max(xMax, p.x), yMax = std::max(yMax, p.y);
    }
};

Box BoxOf(const MeshCommand& mesh) {
    Box b;
    for (const MeshVertex& v : mesh.vertices) b.Add(v.position);
    return b;
}

TEST(TurnedGeometry, PointsAndQuadsTurnClockwiseOnScreenAboutThePivot) {
    // y is down, so a positive angle turns right into down.
    struct Case {
        float degrees;
        glm::vec2 pivot;
        glm::vec2 point, expected;
        Box quad;  // where the 20x10 quad at (0,0) lands
    } cases[] = {
        {0.f, {10, 10}, {30, 10}, {30, 10}, {0, 0, 20, 10}},
        {90.f, {0, 0}, {10, 0}, {0, 10}, {-10, 0, 0, 20}},
        {90.f, {10, 5}, {10, 5}, {10, 5}, {5, -5, 15, 15}},  // about the quad's centre
        {180.f, {100, 50}, {110, 60}, {90, 40}, {180, 90, 200, 100}},
        {-45.f, {0, 0}, {10, 0}, {7.0711f, -7.0711f}, {0, -14.1421f, 21.2132f, 7.0711f}},
    };
    for (const Case& c : cases) {
        const Rotation r{c.degrees * kDeg, c.pivot};
        const glm::vec2 p = Rotate(r, c.point);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.degrees;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.degrees;
        MeshCommand quad;
        TessellateQuad(0, 0, 20, 10, glm::vec4(1.f), quad);
        RotateMesh(r, quad);
        const Box b = BoxOf(quad);
        EXPECT_NEAR(b.xMin, c.quad.xMin, 1e-3f) << c.degrees;
        EXPECT_NEAR(b.yMin, c.quad.yMin, 1e-3f) << c.degrees;
        EXPECT_NEAR(b.xMax, c.quad.xMax, 1e-3f) << c.degrees;
        EXPECT_NEAR(b.yMax, c.quad.yMax, 1e-3f) << c.degrees;
        EXPECT_NEAR(MeshArea(quad), 200.f, 1e-2f);
    }
}

TEST(TurnedGeometry, ATurnedPieKeepsItsShareButMovesItsQuarter) {
    // A quarter fill runs clockwise from the top: the top-right quarter; half a turn about the
    // centre puts it bottom-left, a quarter turn bottom-right.
    struct Case {
        float degrees;
        bool right, below;
    } cases[] = {{0.f, true, false}, {180.f, false, true}, {90.f, true, true}, {-90.f, false, false}};
    SpriteStyle plain;
    for (const Case& c : cases) {
        ShapeCommand cmd;
        cmd.x = 0, cmd.y = 0, cmd.w = 100, cmd.h = 100;
        cmd.type = ShapeCommand::Type::Filled;
        cmd.fill = ShapeCommand::Fill::Radial360;
        cmd.fillAmount = 0.25f;
        MeshCommand mesh;
        TessellateShape(cmd, plain, mesh);
        RotateMesh({c.degrees * kDeg, {50, 50}}, mesh);
        EXPECT_NEAR(MeshArea(mesh), 2500.f, 30.f) << c.degrees;
        const Box b = BoxOf(mesh);
        EXPECT_NEAR(c.right ? b.xMin : b.xMax, 50.f, 0.5f) << c.degrees;
        EXPECT_NEAR(c.below ? b.yMin : b.yMax, 50.f, 0.5f) << c.degrees;
    }
}

// --- the draw list of turned widgets ---

struct TurnScene {
    uitest::UiScene s;
    engine::ui::Sprite* sprite = nullptr;
    engine::ui::Label* label = nullptr;
    TurnScene() {
        sprite = s.Widget<engine::ui::Sprite>("Bar", {100, 50}, {40, 20});
        sprite->SetSpriteName("White");
        label = s.Widget<engine::ui::Label>("Count", {-200, 0}, {60, 30});
        label->SetText("8");
    }
    engine::render::DrawList List() { return engine::ui::Canvas::BuildDrawList(s.tw.GetWorld(), 1280, 720); }
};

const DrawCommand* CommandOf(const DrawList& list, const engine::Component& c) {
    for (const DrawCommand& cmd : list.commands) {
        if (cmd.source == c.InstanceId()) return &cmd;
    }
    return nullptr;
}

TEST(TurnedWidgets, FillInTheirUnturnedLayoutAndCarryTheTurnAboutTheirOrigin) {
    TurnScene scene;
    const DrawList flat = scene.List();
    const glm::quat before = glm::angleAxis(90.f * kDeg, glm::vec3(0, 0, 1));
    scene.sprite->GetTransform().SetLocalRotation(before);
    scene.label->GetTransform().SetLocalEulerAngles({0.f, 0.f, 90.f});
    const DrawList turned = scene.List();
    ASSERT_EQ(turned.commands.size(), flat.commands.size());

    for (const engine::Component* w : {static_cast<engine::Component*>(scene.sprite), static_cast<engine::Component*>(scene.label)}) {
        const DrawCommand* a = CommandOf(flat, *w);
        const DrawCommand* b = CommandOf(turned, *w);
        ASSERT_TRUE(a && b);
        EXPECT_FALSE(a->rotation.Any());
        // Counter-clockwise in the y-up interface is a negative angle in the window.
        EXPECT_NEAR(b->rotation.angle, -kPi / 2, 1e-5f);
        EXPECT_EQ(a->item.index(), b->item.index());
    }
    // The sprite fills its own 40x20 rectangle (not the 20x40 box round its turned corners),
    // and turns about its origin: (740, 310) in the window.
    const auto& shape = std::get<ShapeCommand>(CommandOf(turned, *scene.sprite)->item);
    EXPECT_FLOAT_EQ(shape.w, 40.f);
    EXPECT_FLOAT_EQ(shape.h, 20.f);
    EXPECT_NEAR(shape.x, 720.f, 1e-3f);
    EXPECT_NEAR(shape.y, 300.f, 1e-3f);
    EXPECT_NEAR(CommandOf(turned, *scene.sprite)->rotation.pivot.x, 740.f, 1e-3f);
    EXPECT_NEAR(CommandOf(turned, *scene.sprite)->rotation.pivot.y, 310.f, 1e-3f);
    // The label's runs stand where the unturned label puts them.
    const auto& flatText = std::get<TextCommand>(CommandOf(flat, *scene.label)->item);
    const auto& turnedText = std::get<TextCommand>(CommandOf(turned, *scene.label)->item);
    ASSERT_EQ(turnedText.runs.size(), flatText.runs.size());
    EXPECT_NEAR(turnedText.runs[0].x, flatText.runs[0].x, 1e-3f);
    EXPECT_NEAR(turnedText.runs[0].y, flatText.runs[0].y, 1e-3f);

    // Drawing leaves the transforms exactly as they were, and the frame's digest sees the turn.
    const glm::quat after = scene.sprite->GetTransform().LocalRotation();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z);
    EXPECT_EQ(after.w, before.w);
    EXPECT_NE(engine::frame::Signature(turned), engine::frame::Signature(flat));

    // Turned there and back: exactly the unturned list again.
    scene.sprite->GetTransform().SetLocalEulerAngles({0.f, 0.f, 0.f});
    scene.label->GetTransform().SetLocalEulerAngles({0.f, 0.f, 0.f});
    EXPECT_EQ(engine::frame::Signature(scene.List()), engine::frame::Signature(flat));
}

TEST(TurnedWidgets, TheTurnComesFromTheWholeHierarchyAboutTheScreenAxisOnly) {
    struct Case {
        const char* what;
        glm::vec3 parentEuler;
        float angle;   // expected, in the window
        glm::vec2 pivot;
    } cases[] = {
        // The child sits 100 to the right of a parent turned a quarter: above the centre.
        {"parent turned", {0.f, 0.f, 90.f}, -kPi / 2, {640.f, 260.f}},
        {"parent half turn", {0.f, 0.f, 180.f}, kPi, {540.f, 360.f}},
        {"parent clockwise", {0.f, 0.f, -45.f}, kPi / 4, {640.f + 70.7107f, 360.f + 70.7107f}},
        // A flip about y mirrors: no turn about the screen's axis to draw.
        {"flipped", {0.f, 180.f, 0.f}, 0.f, {540.f, 360.f}},
    };
    for (const Case& c : cases) {
        uitest::UiScene s;
        auto* parent = s.Object("Parent");
        parent->GetTransform().SetLocalEulerAngles(c.parentEuler);
        auto* child = s.Widget<engine::ui::Sprite>("Child", {100, 0}, {40, 20}, 0, false, parent);
        child->SetSpriteName("White");
        const DrawList list = engine::ui::Canvas::BuildDrawList(s.tw.GetWorld(), 1280, 720);
        const DrawCommand* cmd = CommandOf(list, *child);
        ASSERT_NE(cmd, nullptr) << c.what;
        EXPECT_NEAR(std::remainder(cmd->rotation.angle - c.angle, 2 * kPi), 0.f, 1e-4f) << c.what;
        if (cmd->rotation.Any()) {
            EXPECT_NEAR(cmd->rotation.pivot.x, c.pivot.x, 1e-3f) << c.what;
            EXPECT_NEAR(cmd->rotation.pivot.y, c.pivot.y, 1e-3f) << c.what;
        }
        const auto& shape = std::get<ShapeCommand>(cmd->item);
        EXPECT_NEAR(shape.x + shape.w / 2, c.pivot.x, 1e-3f) << c.what;
        EXPECT_NEAR(shape.y + shape.h / 2, c.pivot.y, 1e-3f) << c.what;
        EXPECT_FLOAT_EQ(shape.w, 40.f) << c.what;
    }
}

TEST(TurnedWidgets, AClippingPanelStillClipsByItsOwnRectangle) {
    uitest::UiScene s;
    auto* view = s.Object("View");
    auto* panel = view->AddComponent<engine::ui::Panel>();
    panel->SetClipping(engine::ui::Panel::Clipping::Clip);
    panel->SetClipRegion({0, 0}, {100, 100});
    auto* bar = s.Widget<engine::ui::Sprite>("Bar", {0, 0}, {160, 10}, 0, false, view);
    bar->SetSpriteName("White");
    bar->GetTransform().SetLocalEulerAngles({0.f, 0.f, 30.f});
    const DrawList list = engine::ui::Canvas::BuildDrawList(s.tw.GetWorld(), 1280, 720);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_TRUE(list.commands[0].clip.enabled);
    EXPECT_FLOAT_EQ(list.commands[0].clip.x, 590.f);
    EXPECT_FLOAT_EQ(list.commands[0].clip.w, 100.f);
    EXPECT_NEAR(list.commands[0].rotation.angle, -30.f * kDeg, 1e-5f);
}

// --- pixels ---

class TurnedPixels : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        std::string error;
        backend = SdlBackend::Create({200, 200, "test", true}, &error);
        ASSERT_NE(backend, nullptr) << error;
        ASSERT_TRUE(Skin::AddAtlas("TurnTest", R"({"sprites": {"Bar": {"color": "#ff0000"}}})", "turn.json"));
    }
    Image Draw(const DrawCommand& cmd) {
        DrawList list;
        list.width = list.height = 200;
        list.commands.push_back(cmd);
        backend->Render(list);
        return backend->Capture();
    }
    // The area of the pixels that differ from the background (a pixel covers x..x+1).
    static Box Ink(const Image& img) {
        const uint32_t background = img.PixelAt(0, 0);
        Box b;
        for (int y = 0; y < img.Height(); ++y) {
            for (int x = 0; x < img.Width(); ++x) {
                if (img.PixelAt(x, y) != background) {
                    b.Add({static_cast<float>(x), static_cast<float>(y)});
                    b.Add({static_cast<float>(x + 1), static_cast<float>(y + 1)});
                }
            }
        }
        return b;
    }
    std::unique_ptr<SdlBackend> backend;
};

TEST_F(TurnedPixels, SpritesImagesAndRectanglesTurnAboutThePivot) {
    // A 20x80 upright bar centred on (100, 100); turned a quarter it lies across, 80x20.
    ShapeCommand bar;
    bar.x = 90, bar.y = 60, bar.w = 20, bar.h = 80;
    bar.atlas = "TurnTest", bar.sprite = "Bar";
    auto image = std::make_shared<Image>(20, 80);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 20; ++x) image->SetPixel(x, y, 0x00ff00ff);
    }
    struct Case {
        float degrees;
        glm::vec2 pivot;
        Box ink;
    } cases[] = {
        {0.f, {100, 100}, {90, 60, 110, 140}},
        {90.f, {100, 100}, {60, 90, 140, 110}},
        // About the bar's top end: it swings to the left of it.
        {90.f, {100, 60}, {20, 50, 100, 70}},
        {180.f, {100, 60}, {90, -20, 110, 60}},
    };
    const std::variant<ShapeCommand, TextCommand, ImageCommand, RectCommand, MeshCommand> items[] = {
        bar, ImageCommand{image, 90, 60, 20, 80, glm::vec4(1.f)}, RectCommand{90, 60, 20, 80, {0, 0, 1, 1}}};
    for (const auto& item : items) {
        for (const Case& c : cases) {
            DrawCommand cmd;
            cmd.item = item;
            cmd.rotation = {c.degrees * kDeg, c.pivot};
            const Box ink = Ink(Draw(cmd));
            // Edges may gain or lose a pixel to rasterisation; the shape's place and extent may not.
            const float yMin = std::max(0.f, c.ink.yMin);
            EXPECT_NEAR(ink.xMin, c.ink.xMin, 1.5f) << item.index() << " " << c.degrees;
            EXPECT_NEAR(ink.yMin, yMin, 1.5f) << item.index() << " " << c.degrees;
            EXPECT_NEAR(ink.xMax, c.ink.xMax, 1.5f) << item.index() << " " << c.degrees;
            EXPECT_NEAR(ink.yMax, c.ink.yMax, 1.5f) << item.index() << " " << c.degrees;
        }
    }
}

TEST_F(TurnedPixels, UnturnedCommandsDrawExactlyAsBeforeAndATurnedRunStandsUpright) {
    TextCommand text;
    text.runs.push_back({"WWWW", 60.f, 90.f, 24.f, glm::vec4(1.f)});
    text.runs.back().underline = true;
    text.effect = TextCommand::Effect::Shadow;
    DrawCommand cmd;
    cmd.item = text;
    const Image flat = Draw(cmd);
    const Box wide = Ink(flat);
    ASSERT_GT(wide.xMax - wide.xMin, 2 * (wide.yMax - wide.yMin));

    // A full turn is no turn and takes the exact path; a quarter makes the run stand upright,
    // about the same centre.
    const glm::vec2 centre{(wide.xMin + wide.xMax) / 2, (wide.yMin + wide.yMax) / 2};
    cmd.rotation = {0.f, centre};
    const Image again = Draw(cmd);
    size_t differing = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) differing += again.PixelAt(x, y) != flat.PixelAt(x, y);
    }
    EXPECT_EQ(differing, 0u);
    cmd.rotation = {kPi / 2, centre};
    const Box tall = Ink(Draw(cmd));
    EXPECT_NEAR(tall.yMax - tall.yMin, wide.xMax - wide.xMin, 2.f);
    EXPECT_NEAR(tall.xMax - tall.xMin, wide.yMax - wide.yMin, 2.f);
    EXPECT_NEAR((tall.xMin + tall.xMax) / 2, centre.x, 1.5f);
    EXPECT_NEAR((tall.yMin + tall.yMax) / 2, centre.y, 1.5f);
}

TEST_F(TurnedPixels, TurnedPicturesAreSampledBetweenTheirPixels) {
    // A square of hard-edged white and black stripes, turned 30 degrees: along the slanted
    // edges between its stripes the drawn pixels take values between white and black, where
    // sampling the nearest pixel gives only the two. Unturned, it keeps its hard edges. (Turned
    // text takes the same path; its glyphs are smoothed already, so stripes show the sampling.)
    auto square = std::make_shared<Image>(60, 60);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) square->SetPixel(x, y, (x / 3) % 2 ? 0xffffffff : 0x000000ff);
    }
    const std::variant<ShapeCommand, TextCommand, ImageCommand, RectCommand, MeshCommand> items[] = {
        ImageCommand{square, 70, 70, 60, 60, glm::vec4(1.f)}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.index());
        DrawCommand cmd;
        cmd.item = item;
        auto between = [&](const Image& img) {
            const uint32_t background = img.PixelAt(0, 0);
            int n = 0;
            for (int y = 0; y < img.Height(); ++y) {
                for (int x = 0; x < img.Width(); ++x) {
                    const uint32_t p = img.PixelAt(x, y);
                    const int red = static_cast<int>((p >> 24) & 0xff), back = static_cast<int>((background >> 24) & 0xff);
                    if (red > back + 40 && red < 215) ++n;
                }
            }
            return n;
        };
        EXPECT_EQ(between(Draw(cmd)), 0);
        cmd.rotation = {30.f * kDeg, {100.f, 100.f}};
        const Image turned = Draw(cmd);
        const Box ink = Ink(turned);
        // Turned about its centre, it still stands there, a little wider than it is.
        EXPECT_NEAR((ink.xMin + ink.xMax) / 2, 100.f, 1.5f);
        EXPECT_NEAR(ink.xMax - ink.xMin, 60.f * (std::cos(30.f * kDeg) + std::sin(30.f * kDeg)), 3.f);
        EXPECT_GT(between(turned), 60);
    }
}

}  // namespace
