// One frame of a battle, headless, as the application draws it: the scene "battlefield1" with
// its HUD, 2, 10 or 30 tanks (half of them the player's side) with their bars, a box and a
// floating effect running. The growth from 2 to 10 to 30 tells whether a tank costs the same
// whatever the number of tanks. A frame is the
// world's tick: the logic, then the composed draw list (the meshes projected, then the
// widgets) refilled into the list the frame loop keeps, handed to a backend that draws nothing.
// Counts the allocations made per frame once the battle runs: in all, by the logic, and by the
// composition; and how many frames allocate at all (the round timer's label changes once a
// second of game time, 60 frames here).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include <benchmark/benchmark.h>

#include "battle/Battlefield.h"
#include "bench/ComposingBackend.h"
#include "core/Effects.h"
#include "core/SceneManager.h"
#include "engine/content/Content.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "net/VoxanProtocol.h"

namespace {
std::atomic<size_t> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::peer::Row;
using engine::peer::Value;

std::vector<Row> TankRows(int64_t guid, int32_t model, int32_t team) {
    auto P = [](ObjectProperty p, Value v) { return Row{Value::Int32(static_cast<int32_t>(p)), std::move(v)}; };
    return {P(ObjectProperty::Guid, Value::Int64(guid)),      P(ObjectProperty::Name, Value::String("Tank")),
            P(ObjectProperty::ModelId, Value::Int32(model)),  P(ObjectProperty::TemplateId, Value::Int32(model)),
            P(ObjectProperty::TeamNumber, Value::Int32(team)), P(ObjectProperty::Health, Value::Int32(300)),
            P(ObjectProperty::MaxHealth, Value::Int32(400)),  P(ObjectProperty::Level, Value::Int32(3))};
}

using bench::ComposingBackend;

// The scene with its battle: `tanks` tanks, and, when `moving`, the round's timer running and
// a floating effect in flight; without it nothing on screen changes from one tick to the next.
struct BattleScene {
    engine::content::Content content{std::filesystem::path(HEXTANKS_SOURCE_DIR) / "content"};
    std::unique_ptr<engine::World> world;
    Battlefield* battle = nullptr;

    BattleScene(int tanks, bool moving) {
        engine::log::SetEchoToStderr(false);
        content.LoadProject();
        world = std::make_unique<engine::World>();
        world->SetContent(&content);
        engine::Application::SetScreenSize(1280, 720);
        world->LoadScene("battlefield1");
        for (int k = 0; k < 3; ++k) world->Tick(1.0 / 60.0);
        if (!Battlefield::Instance) return;
        battle = Battlefield::Instance.Get();
        battle->OnBattlefieldConstants(nullptr, 1, BattleGameMode::PvP5x5);
        // Each side's tanks stand in rows of five, the player's from row 12 upwards, the enemy's
        // from row 2 downwards.
        const int perSide = tanks / 2;
        for (int i = 0; i < tanks; ++i) {
            const bool own = i < perSide;
            const int k = own ? i : i - perSide;
            battle->OnCreate(i == 0 ? ObjectType::MainPlayer : ObjectType::Unit,
                             Point(3 + 2 * (k % 5), own ? 12 - k / 5 : 2 + k / 5),
                             TankRows(100 + i, 1 + i % 5, own ? 1 : 2));
        }
        if (!moving) {
            for (int k = 0; k < 30; ++k) world->Tick(1.0 / 60.0);
            return;
        }
        battle->OnRoundTimer(60);
        battle->OnRoundStart(1);
        engine::GameObject* fx = world->CreateGameObject("Effect");
        auto* effect = fx->AddComponent<GOEffect>();
        effect->AutoDestroy = false;
        effect->EffectTime = 1e6f;
        effect->SetLocalStartEndPosition({0.f, 0.f, 0.f}, {0.f, 100.f, 0.f}, true);
        effect->Show();
        for (int k = 0; k < 30; ++k) world->Tick(1.0 / 60.0);
    }
    ~BattleScene() {
        world->SetBackend(nullptr);
        world->Clear();
    }
};

void BM_BattleFrame(benchmark::State& state) {
    BattleScene scene(static_cast<int>(state.range(0)), true);
    if (!scene.battle) {
        state.SkipWithError("the scene battlefield1 has no battle controller (is the content there?)");
        return;
    }
    engine::World* world = scene.world.get();
    ComposingBackend backend(true);
    size_t drawnAt = 0;
    std::chrono::steady_clock::time_point drawnTime;
    backend.onDraw = [&](const engine::render::DrawList&) {
        drawnAt = g_allocations.load();
        drawnTime = std::chrono::steady_clock::now();
    };
    size_t logicDoneAt = 0;
    std::chrono::steady_clock::time_point logicDoneTime;
    world->AfterLateUpdate.Connect([&] {
        logicDoneAt = g_allocations.load();
        logicDoneTime = std::chrono::steady_clock::now();
    });
    world->SetBackend(&backend);
    // Warm-up: the kept list and the renderer's buffers grow to the battle's size.
    for (int k = 0; k < 10; ++k) world->Tick(1.0 / 60.0);

    size_t frames = 0, tickAllocs = 0, composeAllocs = 0, allocatingFrames = 0, most = 0;
    std::chrono::steady_clock::duration composeTime{};
    const size_t before = g_allocations.load();
    for (auto _ : state) {
        const size_t a0 = g_allocations.load();
        world->Tick(1.0 / 60.0);
        const size_t a1 = g_allocations.load();
        tickAllocs += logicDoneAt - a0;
        composeAllocs += drawnAt - logicDoneAt;
        composeTime += drawnTime - logicDoneTime;
        allocatingFrames += a1 != a0 ? 1 : 0;
        most = std::max(most, a1 - a0);
        ++frames;
    }
    const double n = static_cast<double>(frames ? frames : 1);
    state.counters["allocs/frame"] = static_cast<double>(g_allocations.load() - before) / n;
    state.counters["tick allocs/frame"] = static_cast<double>(tickAllocs) / n;
    state.counters["compose allocs/frame"] = static_cast<double>(composeAllocs) / n;
    // The composition's share of the frame's time (the list built and digested).
    state.counters["compose us/frame"] = std::chrono::duration<double, std::micro>(composeTime).count() / n;
    state.counters["allocating frames/60"] = 60.0 * static_cast<double>(allocatingFrames) / n;
    state.counters["most allocs in a frame"] = static_cast<double>(most);
    state.counters["commands"] = static_cast<double>(backend.commands);
    state.counters["units"] = static_cast<double>(scene.battle->unitsList.size());
}

// A tick of a battle in which nothing changes, as the frame loop runs it while it waits for
// events (20 ticks a second): nothing is drawn, and the counter gives the share of a core those
// ticks take.
void BM_BattleIdleTick(benchmark::State& state) {
    BattleScene scene(10, false);
    if (!scene.battle) {
        state.SkipWithError("the scene battlefield1 has no battle controller (is the content there?)");
        return;
    }
    engine::World* world = scene.world.get();
    ComposingBackend backend(false);
    world->SetBackend(&backend);
    // The battle settles first (the camera and the tanks come to rest over some seconds, drawing
    // every tick): the figure is that of the battle standing still, reached once 20 ticks in a
    // row drew nothing.
    for (int k = 0, still = 0; k < 2000 && still < 20; ++k) {
        const unsigned long drawn = backend.frames;
        world->Tick(0.05);
        still = backend.frames == drawn ? still + 1 : 0;
    }
    const unsigned long drawnBefore = backend.frames;
    size_t ticks = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        world->Tick(0.05);
        ++ticks;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Should stay 0: a frame drawn here means something on the still battle moves.
    state.counters["drawn/tick"] = static_cast<double>(backend.frames - drawnBefore) / static_cast<double>(ticks ? ticks : 1);
    state.counters["core % at 20/s"] = 100.0 * 20.0 * seconds / static_cast<double>(ticks ? ticks : 1);
}

}  // namespace

BENCHMARK(BM_BattleFrame)->Arg(2)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleIdleTick)->Unit(benchmark::kMicrosecond);
