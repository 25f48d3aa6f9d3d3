/*
 * Exercises Helper's functions in two ways: against a live scene, and as plain calls checked by
 * tables of cases. The scene tests share a fixture that writes a small template into a temporary
 * folder and opens a test world on it, so objects made by the test and by Helper meet in one
 * scene. Destroying an object detaches it at once but completes only when a frame runs, so those
 * tests step the world before they count survivors. The localizer and the random seed outlive a
 * single call, so tests that depend on a particular one set it first.
 */
#include "core/Helper.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"

namespace fs = std::filesystem;
using engine::GameObject;
using Format = Helper::DayTimeFormat;

namespace {

// Lists direct children only, in sibling order and with duplicates kept, so a comparison checks
// order and count as well as names.
std::vector<std::string> ChildNames(GameObject* parent) {
    std::vector<std::string> names;
    for (auto* t : parent->GetTransform().Children()) names.push_back(t->GetGameObject()->Name());
    return names;
}

// A content folder of its own, so the templates are exactly what the test needs.
class HelperSceneTest : public ::testing::Test {
protected:
    // The template is on disk before the world is built on the folder, so it can be found whenever
    // the world reads it.
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        // mkdtemp needs the path to end in six X characters and replaces them in place. That is
        // why the pattern is a mutable string, and why dir_ is taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "helper-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "templates/GUI");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the world is created.
        std::ofstream(dir_ / "templates/GUI/Box.json")
            << R"({"name": "Box", "transform": {"position": [1, 2, 3], "scale": [2, 2, 2]},
                  "children": [{"name": "Inner"}]})";
        world_.emplace(dir_);
    }
    // The world is released before its folder is deleted. The error_code overload keeps a failed
    // removal from throwing out of the teardown.
    void TearDown() override {
        world_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    engine::World& World() { return world_->GetWorld(); }
    GameObject* Make(const char* name, GameObject* parent = nullptr) { return World().CreateGameObject(name, parent); }

    fs::path dir_;
    // Optional because the folder it is built on is known only once SetUp runs, and because a test
    // can then replace it with a fresh world.
    std::optional<engine::testing::TestWorld> world_;
};

TEST_F(HelperSceneTest, FindChildSearchesEachChildsSubtreeBeforeTheNextChild) {
    GameObject* root = Make("Root");
    GameObject* first = Make("First", root);
    // This X lies three levels below Root, while the next one is a direct child. A level-by-level
    // search would return the shallow one; searching the whole of First's subtree before moving on
    // returns this one.
    GameObject* deep = Make("X", Make("Middle", first));
    Make("X", root);
    deep->GetTransform().Parent()->GetGameObject()->SetActive(false);  // inactive ones count

    EXPECT_EQ(Helper::FindChild(root, "X"), deep);
    EXPECT_EQ(Helper::FindChild(root, "Root"), nullptr);  // below the parent only
    EXPECT_EQ(Helper::FindChild(nullptr, "X"), nullptr);
    // An empty name matches nothing, rather than the first object met.
    EXPECT_EQ(Helper::FindChild(root, ""), nullptr);
    EXPECT_EQ(Helper::FindInScene("Root"), root);
    // The scene-wide search goes by the same order, and it includes top-level objects, which the
    // search below a parent leaves out.
    EXPECT_EQ(Helper::FindInScene("X"), deep);
}

TEST_F(HelperSceneTest, CreateChildFromAPathMakesOrReusesObjects) {
    GameObject* ui = Make("SceneSpecific");
    // The third argument asks for reuse of an object that already has the name. There is none yet,
    // so this call creates it and the next identical call returns the same one.
    GameObject* a = Helper::CreateChild(ui, "GUI/Box", true, "Box");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Helper::CreateChild(ui, "GUI/Box", true, "Box"), a);
    GameObject* b = Helper::CreateChild(ui, "GUI/Box", false, "Box");
    EXPECT_NE(b, a);
    // Three calls, two objects: the reusing call added nothing, and the one with reuse off added a
    // second child under the same name.
    EXPECT_EQ(ChildNames(ui), (std::vector<std::string>{"Box", "Box"}));

    // The template's own local placement; the template's name when none is given.
    GameObject* named = Helper::CreateChild(ui, "GUI/Box", false, "Other");
    EXPECT_EQ(named->Name(), "Other");
    EXPECT_EQ(named->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(named->GetTransform().LocalScale(), glm::vec3(2));
    EXPECT_EQ(Helper::CreateChild(ui, "GUI/Box", false)->Name(), "Box");

    // With no parent the scene's top level is searched and used.
    GameObject* top = Helper::CreateChild(nullptr, "GUI/Box", true, "Box");
    EXPECT_EQ(top, a) << "a Box exists in the scene already";
    Helper::DestroyChildren(ui);
    // Completes the destruction, so that the next call starts with no Box left in the scene and
    // has to create one.
    world_->RunFrames(1);
    // With the name left out, the template's own name, Box, is used.
    top = Helper::CreateChild(nullptr, "GUI/Box", true);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetTransform().Parent(), nullptr);
}

TEST_F(HelperSceneTest, CreateChildReportsWhatItCannotMake) {
    engine::testing::LogCapture log;
    GameObject* ui = Make("SceneSpecific");
    EXPECT_EQ(Helper::CreateChild(ui, "", false, "x"), nullptr);
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Helper.CreateChild pPath=null!"));
    EXPECT_EQ(Helper::CreateChild(ui, "GUI/Missing", false, "Missing"), nullptr);
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Helper.CreateChild prefab='null' for name='Missing'"));
    EXPECT_EQ(Helper::CreateChild(ui, Helper::TemplateRef(), false), nullptr);
    // None of the failed calls may leave a partly made child behind.
    EXPECT_EQ(ui->GetTransform().ChildCount(), 0u);
}

TEST_F(HelperSceneTest, CreateSingletonFindsOrMakesAndCanKeepTheObjectAcrossLoads) {
    std::ofstream(dir_ / "project.json") << R"({"scenes": ["next"]})";
    fs::create_directories(dir_ / "scenes");
    std::ofstream(dir_ / "scenes/next.json") << R"({"objects": []})";
    // Emplace destroys the world made in SetUp and builds a new one on the same folder, which now
    // holds the project file and the scene to load.
    world_.emplace(dir_);

    GameObject* made = Helper::CreateSingleton("GUI/Box", "Persistent", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "Persistent");
    EXPECT_EQ(Helper::CreateSingleton("GUI/Box", "Persistent", true), made);
    // These handles test false once their object is destroyed, so they can still be asked after
    // the load, when a raw pointer to a destroyed object could not be used.
    engine::Ptr<GameObject> kept(made);
    engine::Ptr<GameObject> dropped(Helper::CreateSingleton("GUI/Box", "Plain", false));
    // Found again, now asked to survive loads.
    engine::Ptr<GameObject> promoted(Helper::CreateSingleton("GUI/Box", "Promoted", false));
    // The keep flag is applied to an object that already exists too: the same object comes back,
    // and it now survives the load below.
    EXPECT_EQ(Helper::CreateSingleton("GUI/Box", "Promoted", true), promoted.Get());

    world_->LoadScene("next");
    EXPECT_TRUE(kept);
    EXPECT_TRUE(promoted);
    EXPECT_FALSE(dropped);
    // A template that cannot be found gives null here as well.
    EXPECT_EQ(Helper::CreateSingleton("GUI/Missing", "Nothing", false), nullptr);
}

TEST_F(HelperSceneTest, DestroyChildrenPicksDirectChildrenByName) {
    struct Case {
        const char* name;
        const char* childName;
        bool contains;
        std::vector<std::string> left;
    };
    // The children are Item, ItemA, Other and Item. An empty name matches all four; an exact Item
    // removes both of that name but leaves ItemA; with the contains flag ItemA goes too, leaving
    // Other.
    const std::vector<Case> cases = {
        {"all", "", false, {}},
        {"exact", "Item", false, {"ItemA", "Other"}},
        {"contains", "Item", true, {"Other"}},
        {"none match", "Nope", false, {"Item", "ItemA", "Other", "Item"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* list = Make("List");
        std::vector<engine::Ptr<GameObject>> all;
        for (const char* n : {"Item", "ItemA", "Other", "Item"}) all.emplace_back(Make(n, list));
        Make("Item", Make("Nested", all[2].Get()));  // grandchildren are not touched directly
        Helper::DestroyChildren(list, c.childName, c.contains);
        // Detached at once, gone at the end of the frame.
        EXPECT_EQ(ChildNames(list), c.left);
        world_->RunFrames(1);
        // Counts the handles still alive. Matching the names left in the list shows that the
        // removed children were really destroyed, not just detached.
        size_t alive = 0;
        for (auto& p : all) alive += p ? 1 : 0;
        EXPECT_EQ(alive, c.left.size());
        // Clears this case's list and runs a frame, so its objects do not carry over into the next
        // case.
        World().Destroy(list);
        world_->RunFrames(1);
    }
    Helper::DestroyChildren(nullptr);
}

// From stands at (10, 0, 0) and its children at local (1, 1, 1), so their world position is (11,
// 1, 1). To stands at (0, 5, 0), so a move that kept the local position would put them at (1, 6,
// 1) instead.
TEST_F(HelperSceneTest, ChangeParentMovesMatchingChildrenKeepingTheirWorldPlacement) {
    GameObject* from = Make("From");
    from->GetTransform().SetLocalPosition({10, 0, 0});
    GameObject* to = Make("To");
    to->GetTransform().SetLocalPosition({0, 5, 0});
    for (const char* n : {"A", "B", "A2", "A"}) Make(n, from)->GetTransform().SetLocalPosition({1, 1, 1});

    // The name must match exactly, so both A children move and A2 stays.
    Helper::ChangeParent(from, to, "A");
    EXPECT_EQ(ChildNames(from), (std::vector<std::string>{"B", "A2"}));
    EXPECT_EQ(ChildNames(to), (std::vector<std::string>{"A", "A"}));
    for (auto* t : to->GetTransform().Children()) EXPECT_EQ(t->Position(), glm::vec3(11, 1, 1));

    // All of them, last first, each appended: they arrive in reverse order.
    Helper::ChangeParent(from, to);
    EXPECT_EQ(ChildNames(to), (std::vector<std::string>{"A", "A", "A2", "B"}));
    // A null target moves the child to the top level of the scene, again without changing its
    // world position.
    Helper::ChangeParent(to, nullptr, "B");
    EXPECT_NE(World().Find("B"), nullptr);
    EXPECT_EQ(World().Find("B")->GetTransform().Parent(), nullptr);
    EXPECT_EQ(World().Find("B")->GetTransform().Position(), glm::vec3(11, 1, 1));
}

TEST_F(HelperSceneTest, SetLayerCoversTheWholeSubtree) {
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", root);
    GameObject* grandchild = Make("Grand", child);
    auto layers = [&] { return std::vector<int>{root->Layer(), child->Layer(), grandchild->Layer()}; };

    Helper::SetLayer(child, "UI");
    // The name UI resolves to layer 5. Root keeps 0, because only the given object and what lies
    // below it change.
    EXPECT_EQ(layers(), (std::vector<int>{0, 5, 5}));
    Helper::SetLayer(root, 7);
    EXPECT_EQ(layers(), (std::vector<int>{7, 7, 7}));
    // A negative layer, an unknown layer name and a null object are each ignored, so the layers
    // set above must remain.
    Helper::SetLayer(root, -1);
    Helper::SetLayer(root, "NoSuchLayer");
    Helper::SetLayer(static_cast<GameObject*>(nullptr), 3);
    EXPECT_EQ(layers(), (std::vector<int>{7, 7, 7}));
}

TEST(HelperText, MoneyStrings) {
    struct Case {
        int amount;
        const char* format;
        const char* expected;
    };
    // The unit is chosen from the amount before rounding: 999999 is below a million, so it becomes
    // 999.999 thousand and rounds to 1000K rather than 1M. 1250 with one fixed decimal is 1.25 and
    // rounds up to 1.3K. Amounts below 1000, negative ones included, are written without a unit.
    const std::vector<Case> cases = {
        {999, "0.#", "999"},        {-5000, "0.#", "-5000"},   {1000, "0.#", "1K"},
        {1500, "0.#", "1.5K"},      {1250, "0.0", "1.3K"},     {999999, "0.#", "1000K"},
        {2000000, "0", "2M"},       {2500000, "0.00", "2.50M"}, {12345678, "0.#", "12.3M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(Helper::GetMoneyString(c.amount, c.format), c.expected);
    }
}

TEST(HelperText, NumberPictures) {
    struct Case {
        double value;
        const char* format;
        const char* expected;
    };
    // A 0 forces a digit and a # shows one only when needed: 0.5 gives .5 with "#.#" but 0.5 with
    // "0.#", and 3 with "0.##" loses its decimal point as well. Halves round away from zero, a
    // negative value that rounds to zero loses its sign, and other characters are copied as they
    // stand.
    const std::vector<Case> cases = {
        {0.5, "#.#", ".5"},    {0.5, "0.#", "0.5"},      {5, "00", "05"},         {1234567, "#,0", "1,234,567"},
        {2.5, "0", "3"},       {-2.5, "0", "-3"},        {-0.01, "0.#", "0"},     {7, "x0y", "x7y"},
        {1.05, "0.##", "1.05"}, {3, "0.##", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
        EXPECT_EQ(Helper::FormatNumber(c.value, c.format), c.expected);
    }
}

// Each channel is scaled by 255 and cut, not rounded: 0.5 gives 127.5, so 7F and not 80; 0.1 gives
// 25.5, so 19. Alpha plays no part.
TEST(HelperText, ColourHexUsesRedGreenBlueTruncated) {
    EXPECT_EQ(Helper::ColorToRGBhexString({1.0f, 0.5f, 0.0f, 0.3f}), "FF7F00");
    EXPECT_EQ(Helper::ColorToRGBhexString({0.1f, 0.2f, 0.3f, 1.0f}), "19334C");
}

TEST(HelperText, TimeLabels) {
    // Answers two keys and returns nullopt for the rest, which is how a localizer says that it has
    // no text for a key.
    Helper::SetLocalizer([](std::string_view key) -> std::optional<std::string> {
        if (key == "DayShort") return "d";
        if (key == "HourShort") return "h";
        return std::nullopt;
    });
    struct Case {
        float diff;
        Format format;
        const char* text;
        float step;
    };
    // Day, hour and minute labels round up: 90000 s is 25 hours and shows as 2 d, 5400 s as 2 h,
    // 100 s as 00:02. Seconds are cut instead, so 5.5 shows as 05. The step follows the label: 100
    // s is 40 s past a whole minute and gives 40, while exactly 120 s gives a full 60.
    const std::vector<Case> cases = {
        {90000, Format::Days_Hours, "2 d", 3600},
        {86400, Format::Days_Hours, "24 h", 60},  // a whole day is still counted in hours
        {86400, Format::Days, "1 d", 3600},
        {30, Format::Days, "1 d", 3600},
        {90000, Format::HMS, "25:00:00", 1},
        {90000, Format::Days_HMS, "2 d", 3600},
        {3725, Format::HMS, "01:02:05", 1},
        {3725.9f, Format::Days_HMS, "01:02:05", 1},
        {5400, Format::Days_Hours, "2 h", 60},
        {3541, Format::Days_Hours_0M_S, "1 h", 60},
        {3000, Format::Days_Hours_0M, "00:50", 60},
        {100, Format::Days_Hours_0M, "00:02", 40},
        {120, Format::Days_Hours_0M_S, "00:02", 60},
        {45, Format::Days_Hours_0M_S, "45", 1},
        {5.5f, Format::Days_Hours_0M_S, "05", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.diff) + " format " + std::to_string(static_cast<int>(c.format)));
        // Starts at a value that no case expects, so a call that fails to set the step is noticed.
        float step = -1;
        EXPECT_EQ(Helper::GetTimeLabel(step, c.diff, c.format), c.text);
        EXPECT_EQ(step, c.step);
    }
    // Without a localization table the keys stand for themselves.
    Helper::SetLocalizer(nullptr);
    float step = 0;
    EXPECT_EQ(Helper::GetTimeLabel(step, 7200, Format::Days_Hours), "2 HourShort");
}

TEST(HelperPlatform, AccountSourceOfEachPlatform) {
    using PT = PlatformType;
    using AS = AccountSource;
    // Several platforms share one account source. Those with no source of their own give Max,
    // among them WebGLFacebook, although WebFacebook maps to Facebook.
    const std::vector<std::pair<PT, AS>> cases = {
        {PT::WinPC, AS::Email},
        {PT::WebVKontakte, AS::VKontakte},         {PT::WebGLVKontakte, AS::VKontakte},
        {PT::WebOdnoklassniki, AS::Odnoklassniki},
        {PT::WebFacebook, AS::Facebook},           {PT::FacebookGameroom, AS::Facebook},
        {PT::WebKongregate, AS::Kongregate},       {PT::Kartridge, AS::Kongregate},
        {PT::SteamWin, AS::Steam},                 {PT::SteamOSX, AS::Steam},     {PT::SteamLinux, AS::Steam},
        {PT::Android, AS::Google},                 {PT::IOS, AS::Apple},          {PT::WinWSA, AS::Microsoft},
        {PT::None, AS::Max},                       {PT::Web, AS::Max},            {PT::WebGLFacebook, AS::Max},
        {PT::WebGL, AS::Max},                      {static_cast<PT>(32), AS::Max},
    };
    for (const auto& [platform, source] : cases) {
        SCOPED_TRACE(PlatformTypeName(platform));
        EXPECT_EQ(Helper::PlatformType2AccountSource(platform), source);
    }
    // The source reported for the running platform must agree with the mapping, whichever platform
    // the tests run on.
    EXPECT_EQ(Helper::PlatformType2AccountSource(Helper::GetPlatformType()), Helper::GetAccountSource());
}

TEST(HelperPlatform, AccountSourceNamesAreLocalizedWhenTheTableHasThem) {
    EXPECT_EQ(Helper::AccountSourceName(AccountSource::Steam), "Steam");
    Helper::SetLocalizer([](std::string_view key) -> std::optional<std::string> {
        if (key == "PlatformLoginName_Google") return "Google Play";
        return std::nullopt;
    });
    EXPECT_EQ(Helper::AccountSourceName(AccountSource::Google), "Google Play");
    // The localizer has no entry for this one, so the plain name is the answer; a value without a
    // name, such as 42 below, comes back as its number.
    EXPECT_EQ(Helper::AccountSourceName(AccountSource::Guest), "Guest");
    EXPECT_EQ(Helper::AccountSourceName(static_cast<AccountSource>(42)), "42");
}

TEST(HelperPlatform, ServerVersionComparison) {
    struct Case {
        const char* server;
        const char* client;
        bool greater;
    };
    // Parts are compared as numbers, so 1.2.10 is above 1.2.9 and 02 equals 2. A missing part
    // ranks below a present one, and a fourth part is ignored. A part that is not a number makes
    // the answer true on whichever side it stands, as the two 1.x cases show.
    const std::vector<Case> cases = {
        {"1.2.10", "1.2.9", true},  {"1.3", "1.2.9", true},     {"1.2", "1.2.1", false},
        {"1.2.1", "1.2", true},     {"1.x", "1.2", true},       {"1.2", "1.x", true},
        {"02.1", "2.1", false},     {"1.2.3.9", "1.2.3", false}, {"1.2.3", "1.2.3", false},
        {"0.9.9", "1.0.0", false},  {" 3 .1", "2.5", true},      {"1..2", "1..1", true},
        {"", "1.0", true},          {"2", "10", false},          {"99999999999", "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " vs " + c.client);
        EXPECT_EQ(Helper::IsServerVersionGreater(c.server, c.client), c.greater);
    }
    // The application's own version must not count as greater than itself.
    EXPECT_FALSE(Helper::IsServerVersionGreater(engine::Application::Version()));
}

TEST(HelperPlatform, PlatformInfoNamesTheDeviceAndTheBuild) {
    std::string info = Helper::GetPlatformInfo();
    std::string expectedStart = "'" + engine::Application::DeviceModel() + "' " +
                                std::to_string(engine::Application::SystemMemorySize()) + " Mb appVer='" +
                                engine::Application::Version() + "' bndlVer='101506025' OS='";
    EXPECT_LE(info.size(), 245u);
    // The text is capped at 245 characters, so a long device name may cut it inside the expected
    // start. The expectation is shortened to the same length before comparing.
    EXPECT_EQ(info.substr(0, expectedStart.size()), expectedStart.substr(0, info.size()));
}

TEST(HelperGeometry, ProjectionOnALine) {
    struct Case {
        glm::vec3 m, l1, l2, expected;
    };
    // For the third case the line runs along (2, 2, 0): the dot products are 4 and 8, so the foot
    // lies halfway, at (1, 1, 0). In the last case both points coincide, the divisor would be
    // zero, and the point itself is returned.
    const std::vector<Case> cases = {
        {{3, 4, 0}, {0, 0, 0}, {10, 0, 0}, {3, 0, 0}},
        {{-2, 1, 0}, {0, 0, 0}, {1, 0, 0}, {-2, 0, 0}},  // beyond the segment: the line, not the segment
        {{0, 2, 0}, {0, 0, 0}, {2, 2, 0}, {1, 1, 0}},
        {{5, 5, 5}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},  // no line: its one point
    };
    for (const Case& c : cases) {
        glm::vec3 p = Helper::PointProjectionToLine(c.m, c.l1, c.l2);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
    }
}

TEST(HelperGeometry, FlippingRowsKeepsTheMiddleRowOfAnOddHeight) {
    struct Case {
        int width, height;
        std::vector<int> before, after;
    };
    const std::vector<Case> cases = {
        {2, 1, {1, 2}, {1, 2}},
        {2, 2, {1, 2, 3, 4}, {3, 4, 1, 2}},
        {1, 3, {1, 2, 3}, {3, 2, 1}},
        {2, 4, {1, 2, 3, 4, 5, 6, 7, 8}, {7, 8, 5, 6, 3, 4, 1, 2}},
    };
    // Each case is copied because the flip works in place and the table is const.
    for (Case c : cases) {
        Helper::FlipRowsVertically(std::span<int>(c.before), c.width, c.height);
        EXPECT_EQ(c.before, c.after);
    }
    engine::log::SetEchoToStderr(false);
    engine::testing::LogCapture log;
    // Two by two needs four values and there are three, so the call must log one error and leave
    // the data untouched.
    std::vector<int> tooShort = {1, 2, 3};
    Helper::FlipRowsVertically(std::span<int>(tooShort), 2, 2);
    EXPECT_EQ(tooShort, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.Count(engine::log::Level::Error), 1u);
}

TEST(HelperArrays, ShuffleIsAPermutationThatCanPutAnyValueAnywhere) {
    // Over many shuffles of four values, each value lands in each place, itself included.
    std::set<std::pair<int, int>> seen;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        engine::Random::Seed(seed);
        std::vector<int> v = {0, 1, 2, 3};
        Helper::ShuffleArray(std::span<int>(v));
        std::vector<int> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        // Sorting the result back to 0 to 3 shows that no value was lost or doubled by the
        // shuffle.
        ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3}));
        for (int i = 0; i < 4; ++i) seen.emplace(i, v[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(seen.size(), 16u);
    // The same seed gives the same order.
    std::vector<int> a = {1, 2, 3, 4, 5, 6}, b = a;
    engine::Random::Seed(99);
    Helper::ShuffleArray(std::span<int>(a));
    // Seeded again because the first shuffle has advanced the generator; without this the two
    // orders would be unrelated.
    engine::Random::Seed(99);
    Helper::ShuffleArray(std::span<int>(b));
    EXPECT_EQ(a, b);
    std::vector<int> none;
    Helper::ShuffleArray(std::span<int>(none));
}

}  // namespace
