// Drawing without a display: shape tessellation, mesh projection, PNG files, skin errors, and
// screenshots of the widget gallery through the SDL backend's software path.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/Content.h"
#include "engine/content/Resources.h"
#include "engine/frame/Frame.h"
#include "engine/render/Image.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/Skin.h"
#include "engine/render/Tessellate.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"

using namespace engine::render;

namespace {

TEST(Tessellate, FillAmountCoversThatShareOfTheRectangle) {
    SpriteStyle plain;  // a white rectangle
    struct Case {
        ShapeCommand::Type type;
        ShapeCommand::Fill fill;
        float amount;
        float share;
    } cases[] = {
        {ShapeCommand::Type::Simple, ShapeCommand::Fill::Horizontal, 0.3f, 1.f},
        {ShapeCommand::Type::Filled, ShapeCommand::Fill::Horizontal, 0.3f, 0.3f},
        {ShapeCommand::Type::Filled, ShapeCommand::Fill::Vertical, 0.75f, 0.75f},
        {ShapeCommand::Type::Filled, ShapeCommand::Fill::Radial360, 0.25f, 0.25f},
        {ShapeCommand::Type::Filled, ShapeCommand::Fill::Radial360, 1.f, 1.f},
        {ShapeCommand::Type::Filled, ShapeCommand::Fill::Horizontal, 0.f, 0.f},
        {ShapeCommand::Type::Tiled, ShapeCommand::Fill::Horizontal, 1.f, 1.f},
    };
    for (const auto& c : cases) {
        ShapeCommand cmd;
        cmd.x = 10;
        cmd.y = 20;
        cmd.w = 200;
        cmd.h = 100;
        cmd.type = c.type;
        cmd.fill = c.fill;
        cmd.fillAmount = c.amount;
        MeshCommand mesh;
        TessellateShape(cmd, plain, mesh);
        EXPECT_NEAR(MeshArea(mesh), 200 * 100 * c.share, 200 * 100 * 0.01f)
            << static_cast<int>(c.type) << " " << c.amount;
        for (const auto& v : mesh.vertices) {
            EXPECT_GE(v.position.x, 10 - 0.01f);
            EXPECT_LE(v.position.y, 120 + 0.01f);
        }
    }
}

TEST(Tessellate, BordersAndRoundedCornersStayInsideTheRectangle) {
    SpriteStyle s;
    s.radius = 10;
    s.border = {1, 0, 0, 1};
    s.borderWidth = 3;
    ShapeCommand cmd;
    cmd.w = 100;
    cmd.h = 50;
    cmd.type = ShapeCommand::Type::Sliced;
    cmd.scale = 2.f;  // a sliced border scales with the interface, not with the widget
    MeshCommand mesh;
    TessellateShape(cmd, s, mesh);
    float red = 0;
    for (const auto& v : mesh.vertices) {
        EXPECT_GE(v.position.x, -0.01f);
        EXPECT_LE(v.position.x, 100.01f);
        if (v.color == glm::vec4(1, 0, 0, 1)) red += 1;
    }
    EXPECT_GT(red, 0);
    // Rounded corners cut the area by about (4 - pi) r^2.
    EXPECT_NEAR(MeshArea(mesh), 100 * 50 - (4 - 3.14159f) * 400, 30.f);
}

TEST(ImageTest, PngRoundTripAndDamagedFiles) {
    engine::log::SetEchoToStderr(false);
    Image img(3, 2);
    img.SetPixel(0, 0, 0xff000080);
    img.SetPixel(2, 1, 0x00ff00ff);
    auto path = std::filesystem::temp_directory_path() / ("img_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(img.WritePng(path.string()));
    Image back = Image::ReadPng(path.string());
    ASSERT_EQ(back.Width(), 3);
    EXPECT_EQ(back.PixelAt(0, 0), 0xff000080u);
    EXPECT_EQ(back.PixelAt(2, 1), 0x00ff00ffu);
    EXPECT_EQ(back.PixelAt(1, 1), 0u);
    std::filesystem::remove(path);
    engine::testing::LogCapture logs;
    EXPECT_TRUE(Image::DecodePng({0x89, 'P', 'N', 'G', 1, 2, 3}).Empty());
    EXPECT_TRUE(Image::DecodePng({}).Empty());
    EXPECT_FALSE(Image().WritePng(path.string()));
    EXPECT_GE(logs.Count(engine::log::Level::Warning), 2u);
}

TEST(SkinTest, BadValuesAreReportedAndUnknownSpritesWarnOnce) {
    engine::log::SetEchoToStderr(false);
    engine::testing::LogCapture logs;
    ASSERT_TRUE(Skin::AddAtlas(
        "T", R"({"sprites": {"A": {"color": "#12345", "radius": 4, "shap": "x"}, "B": {"icon": "check"}}})", "t.json"));
    EXPECT_TRUE(logs.Contains(engine::log::Level::Error, "/sprites/A/color"));
    EXPECT_TRUE(logs.Contains(engine::log::Level::Warning, "/sprites/A/shap"));
    ASSERT_NE(Skin::Find("T", "A"), nullptr);
    EXPECT_EQ(Skin::Find("T", "A")->radius, 4.f);
    EXPECT_EQ(Skin::Find("T", "B")->icon, "check");
    EXPECT_EQ(Skin::Find("T", "Nope"), nullptr);
    EXPECT_EQ(Skin::Find("T", "Nope"), nullptr);
    size_t warned = 0;
    for (const auto& e : logs.Entries()) warned += e.text.find("'Nope'") != std::string::npos;
    EXPECT_EQ(warned, 1u);
    EXPECT_FALSE(Skin::AddAtlas("Bad", "{", "bad.json"));
}

// Counts the pixels that differ between two frames of the same size.
size_t Differing(const Image& a, const Image& b) {
    size_t n = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) n += a.PixelAt(x, y) != b.PixelAt(x, y);
    }
    return n;
}

// The backend keeps the 3D layer drawn once it has stood still for a frame: while the list's
// sceneSignature stays, only the commands over the layer are drawn, onto the kept picture, and
// every frame is the one a list drawn whole gives.
TEST(SceneLayer, IsDrawnAgainOnlyWhenItsSignatureChangesAndFramesMatchWholeDrawing) {
    engine::log::SetEchoToStderr(false);
    std::string error;
    auto backend = SdlBackend::Create({64, 48, "test", true}, &error);
    ASSERT_NE(backend, nullptr) << error;
    auto reference = SdlBackend::Create({64, 48, "test", true}, &error);
    ASSERT_NE(reference, nullptr) << error;
    auto list = [](glm::vec4 meshColor, glm::vec4 rectColor, uint64_t scene) {
        DrawList l;
        l.width = 64;
        l.height = 48;
        MeshCommand mesh;
        TessellateQuad(4.f, 4.f, 40.f, 30.f, meshColor, mesh);
        l.commands.push_back({std::move(mesh), {}, 1, {}});
        l.commands.push_back({RectCommand{20.f, 20.f, 30.f, 20.f, rectColor}, {}, 2, {}});
        l.sceneCommands = 1;
        l.sceneSignature = scene;
        return l;
    };
    const glm::vec4 red(1.f, 0.f, 0.f, 1.f), green(0.f, 1.f, 0.f, 1.f), blue(0.f, 0.f, 1.f, 0.5f);
    struct Step {
        const char* what;
        DrawList shown;
        unsigned long layersDrawn;
    };
    Step steps[] = {
        {"a layer seen once is drawn straight", list(red, blue, 7), 0},
        {"one that stood still for a frame is kept", list(red, green, 7), 1},
        {"a change over the kept layer draws only the change", list(red, blue, 7), 1},
        {"a moving layer is drawn straight", list(green, blue, 8), 1},
        {"and again", list(red, blue, 9), 1},
        {"until it stands still", list(red, blue, 9), 2},
        {"a list without a known layer draws whole", list(red, blue, 0), 2},
        {"and the kept layer is used again after it", list(red, green, 9), 2},
    };
    for (Step& step : steps) {
        backend->Draw(step.shown);
        EXPECT_EQ(backend->SceneLayersDrawn(), step.layersDrawn) << step.what;
        DrawList whole = step.shown;
        whole.sceneSignature = 0;
        reference->Render(whole);
        EXPECT_EQ(Differing(backend->Capture(), reference->Capture()), 0u) << step.what;
    }
}

class GalleryScreenshot : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(GalleryScreenshot, IsNotBlankAndHasText) {
    engine::log::SetEchoToStderr(false);
    glm::ivec2 size = GetParam();
    std::string error;
    auto backend = SdlBackend::Create({size.x, size.y, "test", true}, &error);
    ASSERT_NE(backend, nullptr) << error;
    EXPECT_EQ(engine::Application::ScreenWidth(), size.x);
    engine::content::Content content(engine::testing::SourceContentDir());
    content.LoadProject();
    engine::World world;
    world.SetContent(&content);
    world.SetBackend(backend.get());
    engine::ui::Localization::LoadFromContent(content);
    ASSERT_NE(engine::Instantiate("Dev/WidgetGallery"), nullptr);
    for (int i = 0; i < 3; ++i) world.Tick(1.0 / 60.0);

    auto path = std::filesystem::temp_directory_path() /
                ("gallery_" + std::to_string(size.y) + "_" + std::to_string(::getpid()) + ".png");
    backend->RequestScreenshot(path.string());
    world.Tick(1.0 / 60.0);
    ASSERT_EQ(backend->ScreenshotState(), 1);
    Image shot = Image::ReadPng(path.string());
    ASSERT_EQ(shot.Width(), size.x);
    ASSERT_EQ(shot.Height(), size.y);
    if (!std::getenv("HEXTANKS_KEEP_SCREENSHOTS")) std::filesystem::remove(path);

    // Not blank: many colours over the frame.
    std::set<uint32_t> colours;
    for (int y = 0; y < shot.Height(); y += 7) {
        for (int x = 0; x < shot.Width(); x += 7) colours.insert(shot.PixelAt(x, y));
    }
    EXPECT_GT(colours.size(), 50u);

    // Text pixels: the frame changes where the labels were once they are hidden.
    for (engine::GameObject* root : world.Roots()) {
        for (auto* l : root->GetComponentsInChildren<engine::ui::Label>()) l->SetEnabled(false);
    }
    world.Tick(1.0 / 60.0);
    Image noText = backend->Capture();
    size_t textPixels = Differing(backend->Capture(), shot);
    // Tweens move a little between the two frames; text is far more than that.
    EXPECT_GT(textPixels, static_cast<size_t>(size.x * size.y) / 100) << "text pixels: " << textPixels;
    (void)noText;
    world.Clear();
}

INSTANTIATE_TEST_SUITE_P(Sizes, GalleryScreenshot, ::testing::Values(glm::ivec2{1280, 720}, glm::ivec2{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace

// Over a kept 3D layer the backend redraws only where a widget command changed: the old and the
// new place of each changed, added or removed command, and (with the software renderer, which
// samples a scaled picture from where a clip starts) the whole of every scaled picture that
// place reaches. Every frame must be the one a list drawn whole gives, pixel for pixel.
TEST(PartialRedraw, EveryChangeGivesThePictureOfAWholeFrame) {
    engine::log::SetEchoToStderr(false);
    constexpr int kW = 200, kH = 150;
    std::string error;
    auto reference = SdlBackend::Create({kW, kH, "test", true}, &error);
    ASSERT_NE(reference, nullptr) << error;
    ASSERT_TRUE(Skin::AddAtlas("Partial", R"({"sprites": {
        "Panel": {"color": "#336699", "color2": "#aa2233", "border": "#ffffff", "borderWidth": 2, "radius": 7},
        "Bar": {"color": "#22cc44", "radius": 2}}})",
                               "partial.json"));
    auto picture = std::make_shared<Image>(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) picture->SetPixel(x, y, 0x80000000u | static_cast<uint32_t>(x * 50 << 8 | y * 90));
    }
    picture->Touch();

    // What a frame shows: a layer of many coloured triangles, a scaled sliced panel, a scaled
    // picture half over it, a bar filled to `fill`, an outlined text, a turned rectangle.
    struct Look {
        float fill = 0.5f;
        std::string text = "12:34";
        float panelX = 10.f;
        bool extra = false;  // one more rectangle at the end
        bool turned = true;
        bool layer = true;  // without one, the widgets lie over the clear colour
    };
    auto list = [&](const Look& look) {
        DrawList l;
        l.width = kW;
        l.height = kH;
        MeshCommand mesh;
        for (int i = 0; i < 40; ++i) {
            const float x = static_cast<float>(i % 8) * 20.f, y = static_cast<float>(i / 8) * 24.f;
            TessellateQuad(x, y, 19.f, 23.f, glm::vec4(i % 3 / 2.f, i % 5 / 4.f, i % 7 / 6.f, 1.f), mesh);
        }
        if (look.layer) l.commands.push_back({std::move(mesh), {}, 1, {}});
        l.sceneCommands = l.commands.size();
        ShapeCommand panel{look.panelX, 12.f, 90.f, 60.f, "Partial", "Panel"};
        panel.type = ShapeCommand::Type::Sliced;
        panel.scale = 1.5f;
        l.commands.push_back({panel, {}, 2, {}});
        l.commands.push_back({ImageCommand{picture, 70.f, 30.f, 53.f, 31.f, glm::vec4(1.f)}, {}, 3, {}});
        ShapeCommand bar{20.f, 80.f, 101.f, 7.f, "Partial", "Bar"};
        bar.type = ShapeCommand::Type::Filled;
        bar.fillAmount = look.fill;
        l.commands.push_back({bar, {true, 15.f, 10.f, 120.f, 100.f}, 4, {}});
        TextCommand text;
        TextRunCommand run;
        run.text = look.text;
        run.x = 30.f, run.y = 40.f, run.size = 14.f;
        text.runs.push_back(run);
        text.effect = TextCommand::Effect::Outline;
        l.commands.push_back({text, {}, 5, {}});
        if (look.turned) {
            l.commands.push_back({RectCommand{110.f, 90.f, 30.f, 12.f, glm::vec4(1.f, 1.f, 0.f, 0.6f)},
                                  {},
                                  6,
                                  Rotation{0.4f, {125.f, 96.f}}});
        }
        if (look.extra)
            l.commands.push_back({RectCommand{5.f, 100.f, 12.f, 12.f, glm::vec4(1.f, 0.f, 1.f, 0.7f)}, {}, 7, {}});
        engine::frame::Digests(l);
        return l;
    };
    struct Step {
        const char* what;
        Look look;
        bool partial;  // redrawn in part
    };
    const Step steps[] = {
        {"the first frame", {}, false},
        {"the layer kept", {}, false},
        {"nothing changed", {}, true},
        {"the bar's fill, over the panel", {.fill = 0.8f}, true},
        {"the text, over the panel and the picture", {.fill = 0.8f, .text = "12:33"}, true},
        {"a command added", {.fill = 0.8f, .text = "12:33", .extra = true}, true},
        {"and taken away again", {.fill = 0.8f, .text = "12:33"}, true},
        {"a turned command taken away", {.fill = 0.8f, .text = "12:33", .turned = false}, true},
        {"the panel moved under the rest", {.fill = 0.3f, .text = "9:59", .panelX = 14.f, .turned = false}, true},
        {"no layer: drawn whole at first", {.layer = false}, false},
        {"then in part over the clear colour", {.text = "1:00", .layer = false}, true},
    };
    // The screen (here the backend's own surface) keeps the picture; or a texture keeps it.
    for (const bool onScreen : {true, false}) {
        auto backend = SdlBackend::Create({kW, kH, "test", true}, &error);
        ASSERT_NE(backend, nullptr) << error;
        if (!onScreen) backend->KeepPictureOffScreen();
        unsigned long partials = 0;
        for (const Step& step : steps) {
            const DrawList shown = list(step.look);
            backend->Draw(shown);
            partials += step.partial;
            EXPECT_EQ(backend->PartialFramesDrawn(), partials) << step.what << (onScreen ? "" : ", off screen");
            DrawList whole = shown;
            whole.sceneSignature = 0;
            whole.overlayDigests.clear();
            reference->Render(whole);
            EXPECT_EQ(Differing(backend->Capture(), reference->Capture()), 0u)
                << step.what << (onScreen ? "" : ", off screen");
        }
    }
}
