// A draw list refilled from the frame before (DrawList::Recycle) must show exactly what a fresh
// list of the same content shows, whatever the frame before held in each place: no command,
// field, string, run or vertex left over from it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/frame/Frame.h"
#include "engine/render/Backend.h"
#include "engine/render/DrawList.h"
#include "engine/scene/GameObject.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"

namespace {

using namespace engine;
using render::DrawList;

// Longer than any string kept inside its object, so that a kept buffer is really a heap one.
const std::string kLong = "a text long enough to live outside the string object";

using Filler = std::function<void(DrawList&)>;

// Every field away from its default: a place refilled with defaults afterwards shows whether
// one was left over.
void EverythingSet(DrawList& l) {
    // One image for every frame: the digest tells images apart by identity.
    static const auto image = std::make_shared<render::Image>(2, 2);
    {
        render::DrawCommand& c = l.Append<render::ShapeCommand>();
        auto& s = std::get<render::ShapeCommand>(c.item);
        s = {1, 2, 3, 4, kLong + " atlas", kLong + " sprite", glm::vec4(0.5f), render::ShapeCommand::Type::Sliced,
             render::ShapeCommand::Fill::Radial360, 0.25f, true, 2.f};
        c.clip = {true, 5, 6, 7, 8};
        c.source = 42;
    }
    {
        auto& t = l.Add<render::TextCommand>();
        for (int i = 0; i < 3; ++i) t.runs.push_back({kLong + std::to_string(i), 1, 2, 30, glm::vec4(0.2f), true, true, true, true});
        t.effect = render::TextCommand::Effect::Outline;
        t.effectColor = glm::vec4(0.3f);
        t.effectDistance = {4, 5};
    }
    {
        auto& m = l.Add<render::MeshCommand>();
        for (int i = 0; i < 6; ++i) m.vertices.push_back({{i, i}, glm::vec4(0.1f), {0.5f, 0.5f}});
        m.indices = {0, 1, 2, 3, 4, 5};
        m.texture = image;
        m.contentKey = 7;
    }
    l.Add<render::ImageCommand>() = {image, 1, 2, 3, 4, glm::vec4(0.6f)};
    l.Add<render::RectCommand>() = {1, 2, 3, 4, glm::vec4(0.7f)};
}

// The same places with as little set as a command can have.
void NearlyDefaults(DrawList& l) {
    l.Add<render::ShapeCommand>().sprite = "s";
    auto& text = l.Add<render::TextCommand>();
    l.AddRun(text);
    auto& m = l.Add<render::MeshCommand>();
    m.vertices.resize(3);
    m.indices = {0, 1, 2};
    l.Add<render::ImageCommand>();
    l.Add<render::RectCommand>();
}

// Every place holds another kind of command than before, and there is one place fewer.
void Shifted(DrawList& l) {
    l.Add<render::RectCommand>().color = glm::vec4(0.9f);
    l.Add<render::ShapeCommand>().atlas = "b";
    auto& text = l.Add<render::TextCommand>();
    l.AddRun(text).text = "y";
    l.AddRun(text).bold = true;
    l.Add<render::MeshCommand>().indices = {0, 0, 0};
}

void Empty(DrawList&) {}

TEST(KeptDrawList, RefillsShowWhatAFreshListShows) {
    struct Frame {
        const char* name;
        Filler fill;
    };
    const std::vector<Frame> frames = {
        {"everything set", EverythingSet}, {"the same again", EverythingSet}, {"nearly defaults", NearlyDefaults},
        {"kinds shifted", Shifted},        {"empty", Empty},                  {"everything set after empty", EverythingSet},
        {"shifted after full", Shifted},
    };
    DrawList kept;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        kept.Recycle();
        f.fill(kept);
        DrawList fresh;
        f.fill(fresh);
        ASSERT_EQ(kept.commands.size(), fresh.commands.size());
        for (size_t i = 0; i < fresh.commands.size(); ++i) {
            EXPECT_EQ(kept.commands[i].item.index(), fresh.commands[i].item.index()) << i;
            EXPECT_EQ(kept.commands[i].source, fresh.commands[i].source) << i;
        }
        EXPECT_EQ(frame::Signature(kept), frame::Signature(fresh));
    }
}

// Draws nothing; keeps what the frame loop handed over, and what a fresh composition of the same
// world gives, for comparison.
class ComparingBackend final : public render::Backend {
public:
    explicit ComparingBackend(World& world) : world_(world) {}
    std::string_view Name() const override { return "comparing"; }
    void PollEvents() override {}
    bool WantsFrame() const override { return true; }
    int Width() const override { return 640; }
    int Height() const override { return 360; }
    void Draw(const DrawList& list) override {
        ++frames;
        shown = list;
        fresh = frame::Compose(world_, Width(), Height());
    }
    unsigned long FramesDrawn() const override { return frames; }
    unsigned long frames = 0;
    DrawList shown, fresh;

private:
    World& world_;
};

// The frame loop's own list, through changes that shrink it, move kinds of command into other
// places and shorten text.
TEST(KeptDrawList, TheFrameLoopsListFollowsTheWorld) {
    log::SetEchoToStderr(false);
    engine::testing::TestWorld tw;
    World& world = tw.GetWorld();
    ComparingBackend backend(world);
    world.SetBackend(&backend);

    GameObject* cameraObject = world.CreateGameObject("Camera");
    cameraObject->GetTransform().SetPosition({0.f, 0.f, -5.f});
    cameraObject->AddComponent<scene3d::Camera>();
    auto mesh = std::make_shared<scene3d::Mesh>();
    mesh->SetPositions({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    mesh->SetColors(std::vector<glm::vec4>(4, glm::vec4(1.f)));
    mesh->SetIndices({0, 1, 2, 0, 2, 3});
    world.CreateGameObject("Quad")->AddComponent<scene3d::MeshRenderer>()->mesh = mesh;

    GameObject* root = world.CreateGameObject("UI");
    root->AddComponent<ui::UIRoot>()->SetScaling(ui::UIRoot::Scaling::Pixel);
    auto* sprite = world.CreateGameObject("Sprite", root)->AddComponent<ui::Sprite>();
    sprite->SetSize(100, 40);
    sprite->SetSpriteName("white");
    auto* label = world.CreateGameObject("Label", root)->AddComponent<ui::Label>();
    label->SetOverflow(ui::Label::Overflow::ResizeFreely);
    label->SetText("[ff0000]" + kLong + "[-] and [b]bold[/b] " + kLong);

    struct Step {
        const char* name;
        std::function<void()> change;
        size_t runs;  // of the label's text command; 0: none drawn
    };
    const std::vector<Step> steps = {
        {"at first", [] {}, 4},
        {"shorter text in one run", [&] { label->SetText("x"); }, 1},
        {"the sprite gone: the text moves into its place", [&] { sprite->SetEnabled(false); }, 1},
        {"the label gone, the sprite back", [&] { label->SetEnabled(false), sprite->SetEnabled(true); }, 0},
        {"the camera gone", [&] { cameraObject->SetActive(false); }, 0},
        {"all back, long text again", [&] {
             cameraObject->SetActive(true), label->SetEnabled(true);
             label->SetText("[b]" + kLong + "[/b] " + kLong);
         }, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        tw.RunFrames(2);
        const DrawList& shown = backend.shown;
        ASSERT_EQ(shown.commands.size(), backend.fresh.commands.size());
        EXPECT_EQ(frame::Signature(shown), frame::Signature(backend.fresh));
        size_t runs = 0;
        std::string text;
        for (const render::DrawCommand& c : shown.commands) {
            if (const auto* t = std::get_if<render::TextCommand>(&c.item)) {
                runs += t->runs.size();
                for (const auto& r : t->runs) text += r.text;
            }
        }
        EXPECT_EQ(runs, s.runs);
        if (s.runs == 1) {
            EXPECT_EQ(text, "x");
        }
    }
    world.SetBackend(nullptr);
}

}  // namespace
