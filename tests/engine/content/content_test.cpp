/*
 * Checks how JSON content becomes live objects: scenes, templates with children and overrides,
 * references between objects, and the resource paths that lead to them. The fixture writes a small
 * content folder to disk, and each test opens a test world on it and then loads scenes or
 * instantiates templates by name. A small component records what it could see in Awake, which
 * shows whether its fields were filled in first. The remaining tests cover bad content, which must
 * be reported with file and path while the readable parts are still built, and what survives a
 * change of scene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Resources.h"
#include "engine/scene/Layers.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Ptr;

// The component that the test content refers to. Its defaults matter: a field that is missing or
// cannot be read must keep them, and -1 in powerSeenInAwake means that Awake has not run.
class Lamp : public engine::Component {
public:
    ENGINE_TYPE_NAME(Lamp)
    int power = 1;
    float range = 0;
    std::string color = "white";
    std::vector<int> steps;
    Ptr<GameObject> target;
    int powerSeenInAwake = -1;
    bool targetSeenInAwake = false;

    // Asks for each known field by name. A key in the content that is not asked for here is
    // reported as unknown, so a new field needs a line here as well.
    void Deserialize(engine::content::Fields& f) override {
        f.Get("power", power);
        f.Get("range", range);
        f.Get("color", color);
        f.Get("steps", steps);
        // The target is optional, and the button template leaves it out.
        if (f.Has("target")) f.GetObject("target", target);
    }

protected:
    void Awake() override {
        powerSeenInAwake = power;
        // Stores whether the reference was already resolved, not merely whether the content named
        // one.
        targetSeenInAwake = static_cast<bool>(target);
    }
};
ENGINE_COMPONENT(Lamp)

// A content folder written for one test.
class ContentDir {
public:
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // within one process share the path, so whatever an earlier run left there is removed first.
    ContentDir() : root_(fs::temp_directory_path() / ("hextanks-content-" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~ContentDir() { fs::remove_all(root_); }
    void Write(const std::string& rel, const std::string& text) {
        fs::path p = root_ / rel;
        fs::create_directories(p.parent_path());
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before a test reads it.
        std::ofstream(p) << text;
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

// The folder is a member and each test's world is a local variable, so the world is gone before
// the folder is deleted. Extra files can be written from a test body.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        dir.Write("project.json", R"({"scenes": ["main", "second"], "layers": {"9": "HexGrid"}})");
        dir.Write("templates/GUI/Button.json", R"({
            "name": "Button", "layer": "UI", "transform": {"position": [1, 2, 0], "scale": [2, 2, 2]},
            "components": [{"type": "Lamp", "fields": {"power": 3, "color": "red"}}],
            "children": [{"name": "Label"}]
        })");
        // Root's lamp names a target that comes later in the file, below an inactive panel and
        // made from a template. The path is relative to Root, and the overrides are keyed by
        // component type.
        dir.Write("scenes/main.json", R"({"objects": [
            {"name": "Root", "layer": 9, "components": [{"type": "Lamp", "fields": {"target": "Panel/Ok"}}],
             "children": [
                {"name": "Panel", "active": false, "children": [
                    {"template": "GUI/Button", "name": "Ok", "overrides": {"Lamp": {"power": 7}}}
                ]}
             ]},
            {"name": "Second"}
        ]})");
        dir.Write("scenes/second.json", R"({"objects": [{"name": "Other"}]})");
    }
    ContentDir dir;
};

TEST_F(ContentTest, ASceneWithNestedTemplatesOverridesAndReferences) {
    engine::testing::LogCapture log;
    engine::testing::TestWorld tw(dir.Root());
    // The first scene is the first entry of the list in project.json.
    EXPECT_EQ(tw.GetContent().FirstScene(), "main");
    EXPECT_EQ(engine::Layers::NameToLayer("HexGrid"), 9);
    tw.LoadScene("main");

    GameObject* root = tw.Find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Layer(), 9);
    // FindAny also reaches inactive objects, which Find passes over, as the check on "Ok" below
    // shows.
    GameObject* ok = tw.FindAny("Root/Panel/Ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(tw.Find("Ok"), nullptr);  // under an inactive panel
    // The layer comes from the template; neither the panel nor Root's layer 9 is inherited.
    EXPECT_EQ(ok->Layer(), engine::Layers::NameToLayer("UI"));
    EXPECT_EQ(ok->GetTransform().LocalPosition(), glm::vec3(1, 2, 0));
    ASSERT_NE(ok->GetTransform().Find("Label"), nullptr);

    auto* okLamp = ok->GetComponent<Lamp>();
    ASSERT_NE(okLamp, nullptr);
    EXPECT_EQ(okLamp->power, 7);       // the override wins over the template
    EXPECT_EQ(okLamp->color, "red");   // the rest stays the template's
    EXPECT_EQ(okLamp->powerSeenInAwake, -1);  // inactive: not awoken yet

    auto* rootLamp = root->GetComponent<Lamp>();
    // The reference leads to the finished object even though that object is inactive and has not
    // been awoken.
    EXPECT_EQ(rootLamp->target.Get(), ok);
    EXPECT_TRUE(rootLamp->targetSeenInAwake);  // fields are read before Awake
    EXPECT_EQ(log.Count(engine::log::Level::Error), 0u);
}

TEST_F(ContentTest, InstantiateUnderAParentTakesTheTemplatesPlacement) {
    engine::testing::TestWorld tw(dir.Root());
    GameObject* parent = tw.GetWorld().CreateGameObject("Parent");
    parent->GetTransform().SetLocalPosition({100, 0, 0});
    // Instantiate takes no world or folder, so a test world opened on the folder must exist before
    // the call.
    GameObject* a = engine::Instantiate("GUI/Button", &parent->GetTransform());
    GameObject* b = engine::Instantiate("GUI/Button", &parent->GetTransform());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // The template's position is taken as local to the parent, so the parent's offset of 100
    // neither adds to it nor is compensated for.
    EXPECT_EQ(a->GetTransform().LocalPosition(), glm::vec3(1, 2, 0));
    EXPECT_EQ(a->GetTransform().LocalScale(), glm::vec3(2, 2, 2));
    // No frame has run: under an active parent, Awake is called during Instantiate, after the
    // fields have been read.
    EXPECT_EQ(a->GetComponent<Lamp>()->powerSeenInAwake, 3);
    EXPECT_EQ(engine::Resources::Load("GUI/Button"), engine::Resources::Load("GUI/Button"));  // parsed once
}

TEST_F(ContentTest, ContentErrorsNameTheFileAndThePath) {
    // Good and bad entries are mixed on purpose: the readable range must arrive although power,
    // steps and two of the components are wrong.
    dir.Write("templates/Broken/Fields.json", R"({
        "name": "B", "layer": "NoSuchLayer",
        "components": [{"type": "Lamp", "fields": {"power": "high", "range": 2.5, "steps": [1, "x"], "colour": 1}},
                       {"type": "NoSuchComponent"},
                       {"fields": {}}],
        "children": [{"name": "C", "transform": {"position": [1, 2]}}, 5]
    })");
    dir.Write("templates/Broken/Json.json", R"({"name": )");
    // A template based on itself would expand without end; the depth limit of 32 is what stops it.
    dir.Write("templates/Broken/Self.json", R"({"template": "Broken/Self"})");
    engine::testing::TestWorld tw(dir.Root());
    engine::testing::LogCapture log;

    GameObject* b = engine::Instantiate("Broken/Fields");
    ASSERT_NE(b, nullptr);  // what could be read was built
    auto* lamp = b->GetComponent<Lamp>();
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->power, 1);
    EXPECT_FLOAT_EQ(lamp->range, 2.5f);
    // One wrong element rejects the array as a whole, so the valid 1 before it is not kept either.
    EXPECT_TRUE(lamp->steps.empty());

    // Each message gives the file, the path to the faulty value with array indices counted from 0,
    // and what was expected there.
    const char* expected[] = {
        "Broken/Fields.json: /layer: expected a layer number",
        "Broken/Fields.json: /components/0/fields/power: expected a 32-bit integer",
        "Broken/Fields.json: /components/0/fields/steps: expected an array of integers",
        "Broken/Fields.json: /components/1/type: unknown component type 'NoSuchComponent'",
        "Broken/Fields.json: /components/2: expected an object with a \"type\" string",
        "Broken/Fields.json: /children/0/transform/position: expected an array of 3 numbers",
        "Broken/Fields.json: /children/1: expected an object",
    };
    for (const char* e : expected) EXPECT_TRUE(log.Contains(engine::log::Level::Error, e)) << e;
    // Only a warning, since an unknown key does not stop anything from being built.
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "/components/0/fields/colour: unknown field"));

    EXPECT_EQ(engine::Instantiate("Broken/Json"), nullptr);
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Broken/Json.json: not valid JSON"));
    EXPECT_EQ(engine::Instantiate("Broken/Self"), nullptr);
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "nested deeper than 32"));
}

TEST_F(ContentTest, MissingOrUnsafeResourcesAreNullAndLogged) {
    engine::testing::TestWorld tw(dir.Root());
    // This file really exists one level above the templates folder, so "../outside" must fail
    // because of its path and not for want of a file.
    dir.Write("outside.json", R"({"name": "Outside"})");
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"GUI/Missing", "no resource 'GUI/Missing'"},
        {"../outside", "is not a valid resource path"},
        {"/etc/passwd", "is not a valid resource path"},
        {"GUI//Button", "is not a valid resource path"},
        {"", "is not a valid resource path"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, because several share a message and an earlier entry
        // could otherwise satisfy a later check.
        engine::testing::LogCapture log;
        EXPECT_EQ(engine::Resources::Load(c.path), nullptr) << c.path;
        EXPECT_TRUE(log.Contains(engine::log::Level::Error, c.message)) << c.path;
    }
    EXPECT_FALSE(engine::Resources::LoadText("../project.json").has_value());
    // LoadText starts at the content root and takes the file extension, unlike Load, which looks
    // under templates without one.
    EXPECT_TRUE(engine::Resources::LoadText("project.json").has_value());
}

TEST_F(ContentTest, SceneLoadsReplaceObjectsButKeepPersistentOnes) {
    engine::testing::TestWorld tw(dir.Root());
    tw.LoadScene("main");
    // These references turn false once their object is destroyed, so they can be tested after the
    // scene change, when raw pointers would dangle.
    Ptr<GameObject> root(tw.Find("Root"));
    Ptr<Lamp> lamp(root->GetComponent<Lamp>());
    GameObject* keeper = tw.GetWorld().CreateGameObject("Keeper");
    GameObject* keeperChild = tw.GetWorld().CreateGameObject("KeeperChild", keeper);
    engine::DontDestroyOnLoad(keeperChild);  // marks the whole top-level object
    Ptr<GameObject> keeperRef(keeper);

    std::string loaded;
    tw.GetWorld().SceneLoaded.Connect([&](const std::string& name) { loaded = name; });
    tw.LoadScene("second");
    EXPECT_EQ(loaded, "second");
    EXPECT_EQ(tw.GetWorld().SceneName(), "second");
    EXPECT_FALSE(root);
    EXPECT_FALSE(lamp);
    EXPECT_TRUE(keeperRef);
    // The child was the one marked, yet its parent survives too and the two are still connected.
    EXPECT_NE(tw.Find("Keeper/KeeperChild"), nullptr);
    EXPECT_NE(tw.Find("Other"), nullptr);

    engine::testing::LogCapture log;
    // An unknown scene name must leave the current scene in place. The frame that follows gives a
    // load put off until then the chance to take effect.
    tw.GetWorld().LoadScene("nowhere");
    tw.RunFrames(1);
    EXPECT_EQ(tw.GetWorld().SceneName(), "second");
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "no scene named 'nowhere'"));
}

}  // namespace
