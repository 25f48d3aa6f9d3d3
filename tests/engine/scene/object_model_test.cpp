/*
 * Puts the scene's object model through a test world and checks hook order, activity passed down
 * the hierarchy, destruction at the end of a frame, reparenting, lookups, layers and signals. Most
 * tests share a fixture that points a global journal at its own vector. A component appends one
 * entry per hook it receives, and the test changes the scene, runs frames, then takes the journal
 * and compares it with the full expected sequence. Taking empties the journal, so each comparison
 * covers just what happened since the one before. The signal tests need no world and record calls
 * in local vectors.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Ptr;
using engine::Transform;

// Points at the running fixture's journal between SetUp and TearDown. It is null otherwise, and
// Note then drops its entry.
std::vector<std::string>* gJournal = nullptr;

// Writes each hook as "tag.hook", so entries of several recorders in one journal can be told apart
// and their relative order checked.
class Recorder : public Component {
public:
    // Read at the moment a hook runs. On an active object AddComponent runs Awake and OnEnable
    // before it returns, so those two are journalled under "R" even if the test sets another tag
    // right after.
    std::string tag = "R";
    bool throwInUpdate = false;

protected:
    void Note(const char* hook) {
        if (gJournal) gJournal->push_back(tag + "." + hook);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        // Thrown after the entry is written, so a failing Update still shows in the journal.
        if (throwInUpdate) throw std::runtime_error("boom");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        gJournal = &journal;
    }
    // The journal is declared after the world and is therefore destroyed before it. Clearing the
    // pointer here keeps a hook that runs while the world goes down from writing into a dead
    // vector.
    void TearDown() override { gJournal = nullptr; }
    // Returns the entries so far and leaves the journal empty; a bare call just discards what the
    // setup wrote.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    engine::testing::TestWorld tw;
    std::vector<std::string> journal;
};

TEST_F(SceneTest, HooksRunInEngineOrderThroughALifetime) {
    GameObject* go = tw.GetWorld().CreateGameObject("A");
    go->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (std::vector<std::string>{"R.Awake", "R.OnEnable"}));

    // Start waits for the first frame and comes once, ahead of the first Update; the second frame
    // has only the two update hooks.
    tw.RunFrames(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"R.Start", "R.Update", "R.LateUpdate", "R.Update", "R.LateUpdate"}));

    // Both flips write their entry inside SetActive, and the frame between them adds nothing.
    // Awake does not come again, and the frame run further down shows no second Start either.
    go->SetActive(false);
    tw.RunFrames(1);
    go->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"R.OnDisable", "R.OnEnable"}));

    tw.GetWorld().Quit();
    // Destroy only marks the object, so nothing but the quit entry is there yet. The next frame
    // still updates it and runs OnDisable and OnDestroy after LateUpdate.
    engine::Destroy(go);
    EXPECT_EQ(Take(), (std::vector<std::string>{"R.OnApplicationQuit"}));
    tw.RunFrames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"R.Update", "R.LateUpdate", "R.OnDisable", "R.OnDestroy"}));
}

TEST_F(SceneTest, InactiveObjectsWaitForAwakeAndDisabledComponentsForStart) {
    GameObject* parent = tw.GetWorld().CreateGameObject("P");
    parent->SetActive(false);
    // The child's own flag stays on; the inactive parent alone holds back its components' hooks,
    // Awake included.
    GameObject* child = tw.GetWorld().CreateGameObject("C", parent);
    auto* r = child->AddComponent<Recorder>();
    auto* off = child->AddComponent<Recorder>();
    off->tag = "Off";
    off->SetEnabled(false);
    tw.RunFrames(1);
    EXPECT_TRUE(Take().empty());

    // Awake depends on the object's activity and OnEnable also on the component's flag, so the
    // disabled recorder gets Awake alone. The entries go component by component, not hook by hook.
    parent->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"R.Awake", "R.OnEnable", "Off.Awake"}));
    tw.RunFrames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"R.Start", "R.Update", "R.LateUpdate"}));

    // OnEnable comes from the call itself, Start from the frame. Off.Start precedes R.Update, and
    // both Updates precede both LateUpdates, so each pass finishes for all components before the
    // next begins.
    off->SetEnabled(true);
    tw.RunFrames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Off.OnEnable", "Off.Start", "R.Update", "Off.Update", "R.LateUpdate",
                                                "Off.LateUpdate"}));
    EXPECT_TRUE(r->IsActiveAndEnabled());
}

// The frame's passes remember which objects are active in the hierarchy; every change of an
// object's flag or of its parents, between frames or from a hook during the pass, is seen at once.
TEST_F(SceneTest, UpdatesFollowEveryChangeOfTheHierarchysActivity) {
    GameObject* top = tw.GetWorld().CreateGameObject("Top");
    GameObject* middle = tw.GetWorld().CreateGameObject("Middle", top);
    GameObject* leaf = tw.GetWorld().CreateGameObject("Leaf", middle);
    GameObject* shelf = tw.GetWorld().CreateGameObject("Shelf");
    shelf->SetActive(false);
    leaf->AddComponent<Recorder>();
    // Gets Awake, OnEnable and Start out of the way, and gives the passes a first run with the
    // leaf active before anything changes.
    tw.RunFrames(1);
    Take();
    // The suffix "Update" also matches "R.LateUpdate", so both passes are kept, while the OnEnable
    // and OnDisable entries that the changes themselves cause are dropped.
    auto updates = [this] {
        std::vector<std::string> out;
        for (const std::string& e : Take()) {
            if (e.ends_with("Update")) out.push_back(e);
        }
        return out;
    };
    const std::vector<std::string> runs = {"R.Update", "R.LateUpdate"};
    struct Change {
        const char* what;
        std::function<void()> make;
        // Whether the leaf is expected to update in the frame after the change.
        bool runs;
    };
    // The order matters: each change starts from the state the one before it left. The shelf is
    // made active while the leaf still hangs under it, which is why the leaf runs again at that
    // step.
    const Change changes[] = {
        {"nothing", [] {}, true},
        {"the top made inactive", [&] { top->SetActive(false); }, false},
        {"the top active again", [&] { top->SetActive(true); }, true},
        {"the middle made inactive", [&] { middle->SetActive(false); }, false},
        {"the middle active again", [&] { middle->SetActive(true); }, true},
        {"the leaf moved onto an inactive shelf", [&] { leaf->GetTransform().SetParent(&shelf->GetTransform()); }, false},
        {"the shelf made active", [&] { shelf->SetActive(true); }, true},
        {"the leaf moved back", [&] { leaf->GetTransform().SetParent(&middle->GetTransform()); }, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        tw.RunFrames(1);
        EXPECT_EQ(updates(), c.runs ? runs : std::vector<std::string>{});
    }

    // A hook that makes the middle inactive during the Update pass: the leaf, updated later in the
    // same pass, is not updated.
    class Switch : public Component {
    public:
        GameObject* target = nullptr;
        // Acts in one Update only, since the target is cleared afterwards.
        void Update() override {
            if (target) target->SetActive(false);
            target = nullptr;
        }
    };
    // Creation order is now the leaf's first recorder, the switch, then the late recorder, and the
    // Update pass follows it.
    tw.GetWorld().CreateGameObject("Switch")->AddComponent<Switch>()->target = middle;
    leaf->AddComponent<Recorder>()->tag = "Late";  // after the switch in creation order
    Take();
    // In the first frame R updates, the switch turns the middle off, and Late is skipped. R gets
    // no LateUpdate either, as it is inactive by then, and the second frame adds nothing.
    tw.RunFrames(2);
    EXPECT_EQ(updates(), std::vector<std::string>{"R.Update"});  // before the switch, in its frame
}

TEST_F(SceneTest, PtrReadsNullOnceDestroyedAtTheEndOfTheFrame) {
    GameObject* root = tw.GetWorld().CreateGameObject("Root");
    GameObject* child = tw.GetWorld().CreateGameObject("Child", root);
    Ptr<GameObject> rootRef(root);
    Ptr<Recorder> childComponent(child->AddComponent<Recorder>());
    // A handle to the base made from a handle to the derived type follows the same component, so
    // it must turn null together with it.
    Ptr<Component> asBase = childComponent;

    // The mark reaches the whole subtree at once and hides the object from lookup by name,
    // although its memory and the handles to it last until the frame ends.
    engine::Destroy(root);
    EXPECT_TRUE(rootRef);  // still there for the rest of the frame
    EXPECT_TRUE(root->IsDestroyPending());
    EXPECT_TRUE(child->IsDestroyPending());
    EXPECT_EQ(tw.Find("Root"), nullptr);

    tw.RunFrames(1);
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childComponent);
    EXPECT_FALSE(asBase);
    EXPECT_TRUE(tw.GetWorld().Roots().empty());
}

TEST_F(SceneTest, DestroyingOneComponentKeepsItsObject) {
    GameObject* go = tw.GetWorld().CreateGameObject("A");
    Ptr<Recorder> a(go->AddComponent<Recorder>());
    auto* b = go->AddComponent<Recorder>();
    b->tag = "B";
    tw.RunFrames(1);
    Take();
    engine::Destroy(a.Get());
    engine::testing::LogCapture log;
    engine::Destroy(&go->GetTransform());  // refused: the transform goes with its object
    tw.RunFrames(1);
    EXPECT_FALSE(a);
    EXPECT_EQ(go->GetComponent<Recorder>(), b);
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Transform cannot be destroyed"));
    // R has no update entries here. An object pending destruction still updates in its last frame,
    // as the first test shows, but a component destroyed on its own does not; it just gets
    // OnDisable and OnDestroy after the passes.
    EXPECT_EQ(Take(), (std::vector<std::string>{"B.Update", "B.LateUpdate", "R.OnDisable", "R.OnDestroy"}));
}

TEST_F(SceneTest, ReparentingKeepsWorldOrLocalPlacementOrTakesTheTemplates) {
    GameObject* parent = tw.GetWorld().CreateGameObject("Parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    // Compares each coordinate with a tolerance, as world placements come out of float matrix
    // arithmetic.
    auto near = [](glm::vec3 a, glm::vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); };

    GameObject* keepWorld = tw.GetWorld().CreateGameObject("KeepWorld");
    keepWorld->GetTransform().SetLocalPosition({4, 2, 0});
    // The local values are worked back from the world ones: (4 - 10) / 2 = -3 and 2 / 2 = 1 for
    // the position, 1 / 2 = 0.5 for the scale.
    keepWorld->GetTransform().SetParent(&parent->GetTransform(), engine::Placement::KeepWorld);
    EXPECT_TRUE(near(keepWorld->GetTransform().Position(), {4, 2, 0}));
    EXPECT_TRUE(near(keepWorld->GetTransform().LocalPosition(), {-3, 1, 0}));
    EXPECT_TRUE(near(keepWorld->GetTransform().LocalScale(), {0.5f, 0.5f, 0.5f}));

    GameObject* keepLocal = tw.GetWorld().CreateGameObject("KeepLocal");
    keepLocal->GetTransform().SetLocalPosition({4, 2, 0});
    // The local values stay and the world position follows from the parent: 10 + 2 * 4 = 18 and 2
    // * 2 = 4.
    keepLocal->GetTransform().SetParent(&parent->GetTransform(), engine::Placement::KeepLocal);
    EXPECT_TRUE(near(keepLocal->GetTransform().LocalPosition(), {4, 2, 0}));
    EXPECT_TRUE(near(keepLocal->GetTransform().Position(), {18, 4, 0}));

    GameObject* templ = tw.GetWorld().CreateGameObject("Template");
    templ->GetTransform().SetLocalPosition({1, 1, 1});
    templ->GetTransform().SetLocalScale({3, 3, 3});
    GameObject* fromTemplate = tw.GetWorld().CreateGameObject("FromTemplate");
    fromTemplate->GetTransform().SetLocalPosition({7, 7, 7});
    // The template's local values replace the object's own, so its earlier (7, 7, 7) leaves no
    // trace.
    fromTemplate->GetTransform().SetParent(&parent->GetTransform(), templ->GetTransform());
    EXPECT_TRUE(near(fromTemplate->GetTransform().LocalPosition(), {1, 1, 1}));
    EXPECT_TRUE(near(fromTemplate->GetTransform().LocalScale(), {3, 3, 3}));

    // Children keep their order; a move to the top of the scene makes a root again.
    ASSERT_EQ(parent->GetTransform().ChildCount(), 3u);
    EXPECT_EQ(parent->GetTransform().GetChild(0)->GetGameObject(), keepWorld);
    EXPECT_EQ(parent->GetTransform().GetChild(2)->GetGameObject(), fromTemplate);
    // With no placement given the world position is kept. The object leaves the child list and the
    // later children move up, so index 0 is now KeepLocal.
    keepWorld->GetTransform().SetParent(nullptr);
    EXPECT_TRUE(near(keepWorld->GetTransform().Position(), {4, 2, 0}));
    EXPECT_EQ(parent->GetTransform().GetChild(0)->GetGameObject(), keepLocal);

    // A parent cannot move under its own child.
    parent->GetTransform().SetParent(&keepLocal->GetTransform());
    // The call leaves the parent link as it was, here null. Accepting it would close a loop that a
    // walk up the parents never leaves.
    EXPECT_EQ(parent->GetTransform().Parent(), nullptr);
}

// A child's world placement is read (and kept), then an ancestor or the child itself changes in
// one of the ways a placement changes: the next read answers the new placement, the same as the
// chain of local matrices multiplied out.
TEST_F(SceneTest, AWorldPlacementReadOnceFollowsEveryLaterChange) {
    engine::World& world = tw.GetWorld();
    GameObject* root = world.CreateGameObject("Root");
    GameObject* middle = world.CreateGameObject("Middle", root);
    GameObject* leaf = world.CreateGameObject("Leaf", middle);
    GameObject* elsewhere = world.CreateGameObject("Elsewhere");
    elsewhere->GetTransform().SetLocalPosition({0, 50, 0});
    GameObject* templ = world.CreateGameObject("Template");
    templ->GetTransform().SetLocalPosition({1, 2, 3});
    templ->GetTransform().SetLocalScale({2, 2, 2});
    Transform& r = root->GetTransform();
    Transform& m = middle->GetTransform();
    Transform& l = leaf->GetTransform();
    const glm::quat turn = glm::angleAxis(glm::radians(30.f), glm::vec3(0, 0, 1));
    struct Change {
        const char* what;
        std::function<void()> apply;
        bool moves = true;  // false: the change keeps the world placement by design
    };
    // The changes build on one another in this order. For example, putting the middle back under
    // the root needs the step before it, which moved it elsewhere.
    const std::vector<Change> changes = {
        {"the root's local position", [&] { r.SetLocalPosition({5, 0, 0}); }},
        {"the root's local rotation", [&] { r.SetLocalRotation(turn); }},
        {"the root's local scale", [&] { r.SetLocalScale({3, 1, 1}); }},
        {"the middle's Euler angles", [&] { m.SetLocalEulerAngles({0, 0, 45}); }},
        {"the middle's world position", [&] { m.SetPosition({-4, 7, 0}); }},
        {"the middle's world rotation", [&] { m.SetRotation(turn); }},
        {"the leaf's own local position", [&] { l.SetLocalPosition({1, 1, 0}); }},
        {"the middle moved under another parent, local kept",
         [&] { m.SetParent(&elsewhere->GetTransform(), engine::Placement::KeepLocal); }},
        {"the middle back under the root, world kept", [&] { m.SetParent(&r, engine::Placement::KeepWorld); }, false},
        {"the middle moved to the top", [&] { m.SetParent(nullptr, engine::Placement::KeepLocal); }},
        {"the middle under the root from the template", [&] { m.SetParent(&r, templ->GetTransform()); }},
    };
    // Works out the expected matrix from the local ones alone, without the world placement under
    // test. Each parent goes on the left, giving root * middle * leaf.
    auto multipliedOut = [](const Transform& t) {
        glm::mat4 product = t.LocalMatrix();
        for (const Transform* p = t.Parent(); p; p = p->Parent()) product = p->LocalMatrix() * product;
        return product;
    };
    // Indexing a glm matrix gives a column, so this compares four columns of four values.
    auto same = [](const glm::mat4& a, const glm::mat4& b) {
        for (int c = 0; c < 4; ++c)
            if (!glm::all(glm::epsilonEqual(a[c], b[c], 1e-4f))) return false;
        return true;
    };
    l.SetLocalPosition({2, 0, 0});
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // This read is what the test hinges on: it has the world placement worked out and kept
        // before the change, so a missed update would show as a stale value below.
        const glm::mat4 before = l.LocalToWorldMatrix();
        change.apply();
        const glm::mat4 after = l.LocalToWorldMatrix();
        EXPECT_TRUE(same(after, multipliedOut(l)));
        // Without this check a change with no effect would pass even if the kept placement were
        // never renewed.
        if (change.moves) {
            EXPECT_FALSE(same(after, before)) << "the change moved nothing; the case proves nothing";
        }
        // Position must agree with the matrix, whose fourth column holds the translation.
        EXPECT_TRUE(glm::all(glm::epsilonEqual(l.Position(), glm::vec3(after[3]), 1e-4f)));
    }
}

TEST_F(SceneTest, FindingObjectsAndComponents) {
    auto& w = tw.GetWorld();
    GameObject* root = w.CreateGameObject("Root");
    GameObject* a = w.CreateGameObject("A", root);
    GameObject* x1 = w.CreateGameObject("X", a);  // a grandchild before a later direct child
    GameObject* x2 = w.CreateGameObject("X", root);
    GameObject* hidden = w.CreateGameObject("Hidden", root);
    hidden->SetActive(false);
    GameObject* deep = w.CreateGameObject("Deep", hidden);
    a->AddComponent<Recorder>();
    deep->AddComponent<Recorder>();

    // A bare name is searched depth first, so the X below A is met before the X that is a later
    // child of Root.
    EXPECT_EQ(tw.Find("X"), x1);
    // A path goes down one direct child per part, so this cannot reach the grandchild.
    EXPECT_EQ(tw.Find("Root/X"), x2);
    EXPECT_EQ(tw.Find("Root/A/X"), x1);
    EXPECT_EQ(tw.Find("Deep"), nullptr);         // inactive objects are not found by name
    EXPECT_EQ(tw.Find("Root/Hidden/Deep"), nullptr);
    EXPECT_EQ(root->GetTransform().FindInDescendants("X")->GetGameObject(), x1);
    // Unlike the lookup by name in the world, this search also goes through inactive objects.
    EXPECT_EQ(root->GetTransform().FindInDescendants("Deep")->GetGameObject(), deep);
    EXPECT_EQ(root->GetTransform().FindInDescendants(""), nullptr);

    // The recorder on Deep sits below an inactive object and counts only when inactive ones are
    // asked for.
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
    // The search starts at the object itself, so its own transform is found before any parent's.
    EXPECT_EQ(deep->GetComponentInParent<Transform>(), &deep->GetTransform());
}

TEST_F(SceneTest, LayersByNumberAndName) {
    EXPECT_EQ(engine::Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(engine::Layers::NameToLayer("UI"), 5);
    EXPECT_EQ(engine::Layers::NameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(engine::Layers::NameToLayer(""), -1);
    EXPECT_TRUE(engine::Layers::SetName(9, "HexGrid"));
    // The last layer is 31, the highest bit of a 32-bit mask; 32 is refused.
    EXPECT_FALSE(engine::Layers::SetName(32, "TooFar"));
    EXPECT_EQ(engine::Layers::NameToLayer("HexGrid"), 9);
    EXPECT_EQ(engine::Layers::LayerToName(9), "HexGrid");
    // A name without a layer adds no bit, so the mask is 1 + 512 = 513.
    EXPECT_EQ(engine::Layers::MaskOf({"Default", "HexGrid", "Nope"}), (1u << 0) | (1u << 9));
}

TEST_F(SceneTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    engine::testing::LogCapture log;
    GameObject* go = tw.GetWorld().CreateGameObject("Bad");
    go->AddComponent<Recorder>()->throwInUpdate = true;
    auto* good = tw.GetWorld().CreateGameObject("Good")->AddComponent<Recorder>();
    good->tag = "G";
    tw.RunFrames(1);
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Update on 'Bad' threw: boom"));
    auto j = Take();
    // The good component comes after the bad one, and LateUpdate after the whole Update pass, so
    // this entry proves that both the rest of the pass and the rest of the frame ran.
    EXPECT_NE(std::find(j.begin(), j.end(), "G.LateUpdate"), j.end());
}

TEST(Signal, ConnectionsAndDisconnectionDuringEmission) {
    engine::Signal<int> signal;
    std::vector<int> seen;
    // Declared ahead of the first callback, which captures it by reference and reads it during the
    // emission, when it has been assigned.
    engine::Connection second;
    auto first = signal.Connect([&](int v) {
        seen.push_back(v);
        signal.Disconnect(second);  // the later callback is no longer called
        signal.Connect([&](int w) { seen.push_back(100 + w); });
    });
    second = signal.Connect([&](int v) { seen.push_back(-v); });
    // Gives 1 alone: -1 is missing because the second slot was disconnected before its turn, and
    // 101 because a slot added during an emission waits for the next one.
    signal.Emit(1);
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_TRUE(signal.Disconnect(first));
    EXPECT_FALSE(signal.Disconnect(first));
    // The first slot is gone too, so just the one it connected answers: 100 + 2 = 102.
    signal.Emit(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 102}));
}

// Emission copies the slots into a small buffer or, past its size, a list: both behave alike.
TEST(Signal, EmissionIsTheSameForFewAndManySlots) {
    for (size_t n : {2u, 8u, 9u, 20u}) {
        SCOPED_TRACE(n);
        engine::Signal<> signal;
        std::vector<size_t> called;
        std::vector<engine::Connection> connections;
        for (size_t i = 0; i < n; ++i) {
            connections.push_back(signal.Connect([&, i] {
                called.push_back(i);
                if (i == 0) {
                    // The list is read when the callback runs, after the loop has filled it, so
                    // back() is the last slot and not slot 0.
                    signal.Disconnect(connections.back());  // the last one, not yet called
                    signal.Connect([&] { called.push_back(1000); });
                }
            }));
        }
        signal.Emit();
        std::vector<size_t> expected;
        // Stops one short, as slot 0 disconnects the last slot before its turn: n = 2 leaves only
        // 0.
        for (size_t i = 0; i + 1 < n; ++i) expected.push_back(i);
        EXPECT_EQ(called, expected);
        called.clear();
        signal.Emit();
        // All but the last, then the one the first emission connected, not the one this connects.
        EXPECT_EQ(called.size(), n);
        EXPECT_EQ(called.back(), 1000u);
        // One slot was removed and two were added, one in each emission: n - 1 + 2. The second
        // emission's Disconnect finds its slot already gone.
        EXPECT_EQ(signal.Size(), n + 1);
    }
}

}  // namespace
