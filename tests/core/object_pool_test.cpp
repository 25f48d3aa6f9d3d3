/*
 * Tests object pooling from end to end in a temporary project: templates are loaded, copies are
 * drawn through Spawner::Spawn and given back through Spawner::DestroyObject. The Spawner holds a
 * list of ObjectsCache pools, and a copy belonging to one is deactivated on return, while an
 * object outside them is destroyed. Destruction shows only after a frame has run, so tests call
 * RunFrames before they look at their Ptr handles, which turn false once the object is gone.
 */
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ObjectsCache.h"
#include "core/Spawner.h"
#include "core/Helper.h"
#include "engine/content/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Ptr;

namespace {

// Builds a fresh project on disk for each test, with two templates and two scenes, so that pools
// and the Spawner instance never carry over from one test to the next.
class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        std::string pattern = (fs::temp_directory_path() / "pool-test-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so the pattern holds the real
        // directory name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "templates/FX");
        fs::create_directories(dir_ / "scenes");
        std::ofstream(dir_ / "templates/FX/Spark.json") << R"({"name": "Spark", "children": [{"name": "Glow", "layer": "UI"}]})";
        std::ofstream(dir_ / "templates/FX/Marker.json") << R"({"name": "Marker"})";
        std::ofstream(dir_ / "project.json") << R"({"scenes": ["plain", "pooled"]})";
        std::ofstream(dir_ / "scenes/plain.json") << R"({"objects": []})";
        // The three pools cover a plain path with a size, a size with nothing to copy, and a fixed
        // pool that may not grow.
        std::ofstream(dir_ / "scenes/pooled.json") << R"({"objects": [{"name": "Pools", "components": [
            {"type": "Spawner", "fields": {"caches": [
                {"templateResPath": "FX/Spark", "size": 3},
                {"size": 2},
                {"templateResPath": "FX/Marker", "size": 2, "autoResize": false}]}}]}]})";
        // The world is created last, once the project, scene and template files it works from are
        // on disk.
        world_.emplace(dir_);
    }
    void TearDown() override {
        // The world goes before its directory, so nothing in it is still alive when the files are
        // removed. The error code overload keeps a failed removal from throwing.
        world_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    engine::World& World() { return world_->GetWorld(); }
    Spawner* AddSpawner() { return World().CreateGameObject("Pools")->AddComponent<Spawner>(); }
    static Spawner::TemplateRef Load(const char* path) { return engine::Resources::Load(path); }
    // Counts the copies ready to be drawn. Slots whose object is null or already destroyed are
    // skipped, so the result can be lower than Count minus the copies in use.
    static size_t Idle(const ObjectsCache& pool) {
        size_t n = 0;
        for (const auto& o : pool.objects) n += (o && !o->ActiveSelf()) ? 1 : 0;
        return n;
    }

    fs::path dir_;
    std::optional<engine::testing::TestWorld> world_;
};

TEST_F(ObjectPoolTest, APoolMadeOnDemandGrowsByOneWhenAllCopiesAreInUse) {
    Spawner* spawner = AddSpawner();
    EXPECT_EQ(Spawner::Instance.Get(), spawner);
    std::vector<GameObject*> drawn;
    // A pool made on demand starts with four copies, so the fifth draw finds none idle and adds
    // exactly one, which gives the count of 5 below.
    for (int i = 0; i < 5; ++i) drawn.push_back(Spawner::Spawn("FX/Spark", glm::vec3(float(i), 0, 0)));

    ObjectsCache* pool = spawner->Caches().front().get();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Count(), 5);
    EXPECT_EQ(Idle(*pool), 0u);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(drawn[size_t(i)], nullptr);
        EXPECT_TRUE(drawn[size_t(i)]->ActiveSelf());
        EXPECT_EQ(drawn[size_t(i)]->Name(), "Spark");
        EXPECT_EQ(drawn[size_t(i)]->GetTransform().Position(), glm::vec3(float(i), 0, 0));
        // Drawn copies stay where idle copies live.
        EXPECT_EQ(drawn[size_t(i)]->GetTransform().Parent()->GetGameObject(), spawner->CacheRoot());
    }
    for (GameObject* go : drawn) Spawner::DestroyObject(go);
    // A frame is run so that a copy wrongly destroyed on return would be gone before the counts
    // are read.
    world_->RunFrames(1);
    EXPECT_EQ(pool->Count(), 5);
    EXPECT_EQ(Idle(*pool), 5u);
    // The first idle copy in order is the next one drawn.
    EXPECT_EQ(Spawner::Spawn("FX/Spark"), drawn[0]);
}

TEST_F(ObjectPoolTest, GivingBackPutsACopyUnderCacheAndOnlyOptionallyChangesItsLayers) {
    AddSpawner();
    GameObject* holder = World().CreateGameObject("Holder");
    holder->GetTransform().SetLocalPosition({0, 0, 9});
    GameObject* spark = Spawner::Spawn("FX/Spark", {1, 1, 1});
    // The copy is moved under another object to prove that giving it back also returns it to the
    // cache root.
    spark->GetTransform().SetParent(&holder->GetTransform());
    GameObject* glow = spark->GetTransform().GetChild(0)->GetGameObject();
    ASSERT_EQ(glow->Layer(), 5);

    Spawner::DestroyObject(spark);
    EXPECT_EQ(spark->GetTransform().Parent()->GetGameObject(), Spawner::Instance->CacheRoot());
    EXPECT_FALSE(spark->ActiveSelf());
    EXPECT_EQ(glow->Layer(), 5);

    Ptr<GameObject> again(Spawner::Spawn("FX/Spark"));
    EXPECT_EQ(again.Get(), spark);
    // Layer 7 differs from both the template's layers and the reset value, so the zeros below can
    // only come from giving back with the second argument true. That reset reaches the child as
    // well as the copy.
    Helper::SetLayer(spark, 7);
    Spawner::DestroyObject(spark, true);
    EXPECT_EQ(spark->Layer(), 0);
    EXPECT_EQ(glow->Layer(), 0);
    world_->RunFrames(1);
    EXPECT_TRUE(again) << "a given-back copy is not destroyed";
}

TEST_F(ObjectPoolTest, ObjectsThatNoPoolHoldsAreDestroyedWhenGivenBack) {
    Spawner* spawner = AddSpawner();
    ObjectsCache* pool = spawner->AddCache(Load("FX/Marker"));
    // With growth off, the pool stays at its four copies. The fifth draw still succeeds, but its
    // object is not in the cache and is destroyed when given back.
    pool->autoResize = false;
    std::vector<Ptr<GameObject>> drawn;
    for (int i = 0; i < 5; ++i) drawn.emplace_back(Spawner::Spawn(Load("FX/Marker")));
    EXPECT_EQ(pool->Count(), 4);
    ASSERT_TRUE(drawn[4]);
    EXPECT_FALSE(pool->InCache(drawn[4].Get()));
    EXPECT_TRUE(drawn[4]->ActiveSelf());

    Ptr<GameObject> stranger(World().CreateGameObject("Stranger"));
    for (auto& p : drawn) Spawner::DestroyObject(p.Get());
    Spawner::DestroyObject(stranger.Get());
    // Giving back null is allowed and does nothing.
    Spawner::DestroyObject(nullptr);
    world_->RunFrames(1);
    EXPECT_FALSE(drawn[4]);
    EXPECT_FALSE(stranger);
    EXPECT_EQ(Idle(*pool), 4u);
}

TEST_F(ObjectPoolTest, PoolsAreFoundByTemplateOrByPath) {
    Spawner* spawner = AddSpawner();
    // By path first: a later direct draw of the same template finds that pool.
    Spawner::Spawn("FX/Spark");
    Spawner::Spawn(Load("FX/Spark"));
    // Directly first: the pool has no path, so a draw by path makes a second pool.
    Spawner::Spawn(Load("FX/Marker"));
    Spawner::Spawn("FX/Marker");
    std::vector<std::string> pools;
    for (const auto& p : spawner->Caches()) {
        // The list can hold empty slots, so each pointer is checked. An entry reads as template
        // name, then path, and a pool made from a template directly has nothing after the @ sign.
        if (p) pools.push_back((p->templ ? p->templ->roots.front().name : "?") + "@" + p->templateResPath);
    }
    EXPECT_EQ(pools, (std::vector<std::string>{"Spark@FX/Spark", "Marker@", "Marker@FX/Marker"}));
    EXPECT_EQ(spawner->Caches()[0]->Count(), 4);  // two draws from four copies

    // AddCache always adds; the slots double when they are full.
    for (int i = 0; i < 2; ++i) spawner->AddCache(Load("FX/Spark"));
    // Three pools exist already and two more make five. That is too many for four slots, so the
    // list doubles to eight and three slots stay empty.
    EXPECT_EQ(spawner->Caches().size(), 8u);
    // Without a template or a path no pool is made, and the caller gets null.
    EXPECT_EQ(spawner->AddCache(Spawner::TemplateRef()), nullptr);
    EXPECT_EQ(spawner->AddCache(""), nullptr);
}

TEST_F(ObjectPoolTest, WithoutASpawnerEveryDrawIsANewObjectAndEveryGiveBackDestroysIt) {
    Ptr<GameObject> a(Spawner::Spawn("FX/Spark", {2, 0, 0}));
    Ptr<GameObject> b(Spawner::Spawn(Load("FX/Spark")));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a->GetTransform().Position(), glm::vec3(2, 0, 0));
    // With no cache root to live under, the new object has no parent.
    EXPECT_EQ(a->GetTransform().Parent(), nullptr);
    Spawner::DestroyObject(a.Get());
    Spawner::DestroyObject(b.Get());
    world_->RunFrames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST_F(ObjectPoolTest, WhatCannotBeDrawnIsReported) {
    engine::testing::LogCapture log;
    // The pass without a Spawner has to come first, because the one added in the second pass stays
    // in the world.
    for (bool withSpawner : {false, true}) {
        SCOPED_TRACE(withSpawner);
        if (withSpawner) AddSpawner();
        // Clearing here keeps messages of the first pass from satisfying the checks of the second.
        log.Clear();
        EXPECT_EQ(Spawner::Spawn(Spawner::TemplateRef()), nullptr);
        EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "Spawner.Spawn pPrefab == null"));
        EXPECT_EQ(Spawner::Spawn(""), nullptr);
        EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "Spawner.Spawn pPrefabResourcePath == ''"));
        EXPECT_EQ(Spawner::Spawn("FX/Nothing"), nullptr);
        EXPECT_TRUE(log.Contains(engine::log::Level::Error, "FX/Nothing"));
    }
    // A cache used on its own with no template reports the error itself and returns null.
    ObjectsCache empty;
    EXPECT_EQ(empty.GetObject({}, Constants::identityQuaternion), nullptr);
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Spawner.GetObject prefab == null"));
}

TEST_F(ObjectPoolTest, ConfiguredPoolsAreFilledWhenTheSceneStarts) {
    world_->LoadScene("pooled");
    Spawner* spawner = Spawner::Instance.Get();
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(spawner->CacheRoot(), nullptr);
    EXPECT_EQ(spawner->CacheRoot()->Name(), "Cache");
    const auto& caches = spawner->Caches();
    ASSERT_EQ(caches.size(), 3u);
    EXPECT_EQ(caches[0]->Count(), 3);
    EXPECT_EQ(Idle(*caches[0]), 3u);
    EXPECT_EQ(caches[1]->Count(), 0) << "a pool with neither template nor path is left alone";
    EXPECT_EQ(caches[2]->Count(), 2);
    EXPECT_FALSE(caches[2]->autoResize);
    // Three copies from the first pool, none from the second and two from the third make five
    // children.
    EXPECT_EQ(spawner->CacheRoot()->GetTransform().ChildCount(), 5u);

    // The next scene takes the pool keeper and its copies with it.
    Ptr<GameObject> copy(caches[0]->objects[0]);
    world_->LoadScene("plain");
    EXPECT_FALSE(Spawner::Instance);
    EXPECT_FALSE(copy);
}

TEST_F(ObjectPoolTest, ResizeKeepsTheCopiesThatFit) {
    Spawner* spawner = AddSpawner();
    ObjectsCache* pool = spawner->AddCache("FX/Spark");
    // Handles rather than raw pointers are kept, since two of the four copies are about to be
    // destroyed and must still be testable.
    std::vector<Ptr<GameObject>> before(pool->objects.begin(), pool->objects.end());
    pool->resize(2);
    world_->RunFrames(1);
    EXPECT_EQ(pool->Count(), 2);
    EXPECT_EQ(pool->objects[0], before[0]);
    EXPECT_EQ(pool->objects[1], before[1]);
    EXPECT_FALSE(before[3]);
    // Growing from 2 to 3 leaves the first two slots alone and fills the third with a new inactive
    // copy.
    pool->resize(3);
    EXPECT_EQ(pool->objects[1], before[1]);
    EXPECT_FALSE(pool->objects[2]->ActiveSelf());
    // A negative size is ignored and the pool keeps its three copies, whereas a size of zero, used
    // below, empties it.
    pool->resize(-1);
    EXPECT_EQ(pool->Count(), 3);

    // Another template empties the pool first.
    Ptr<GameObject> oldCopy(pool->objects[0]);
    pool->Create(Load("FX/Marker"), 2);
    world_->RunFrames(1);
    EXPECT_FALSE(oldCopy);
    EXPECT_EQ(pool->Count(), 2);
    EXPECT_EQ(pool->objects[0]->Name(), "Marker");
    pool->resize(0);
    EXPECT_EQ(pool->Count(), 0);
}

TEST_F(ObjectPoolTest, ACopyDestroyedByItsUserIsReplaced) {
    AddSpawner();
    GameObject* spark = Spawner::Spawn("FX/Spark");
    ObjectsCache* pool = Spawner::Instance->Caches().front().get();
    // Destroying the copy directly goes past the pool, whose slot is left with a dead object.
    engine::Destroy(spark);  // not given back
    world_->RunFrames(1);
    std::vector<GameObject*> drawn;
    // Four draws succeed and the count stays at 4, so the dead slot was refilled in place instead
    // of the pool growing to 5.
    for (int i = 0; i < 4; ++i) drawn.push_back(Spawner::Spawn("FX/Spark"));
    for (GameObject* go : drawn) ASSERT_NE(go, nullptr);
    EXPECT_EQ(pool->Count(), 4);
    EXPECT_EQ(Idle(*pool), 0u);
}

}  // namespace
