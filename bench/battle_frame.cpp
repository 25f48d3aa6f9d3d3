// One frame of a battle, headless: the scene "battlefield1" with its HUD, ten tanks with their
// bars, a box and a floating effect running; the frame's logic (World::Tick) plus projecting its
// meshes. Counts the allocations made per frame once the battle runs, in all and by the logic.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include <benchmark/benchmark.h>

#include "battle/Battlefield.h"
#include "battle/Effects.h"
#include "core/SceneManager.h"
#include "engine/content/Content.h"
#include "engine/render/DrawList.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/scene3d/SceneRenderer.h"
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

void BM_BattleFrame(benchmark::State& state) {
    engine::log::SetEchoToStderr(false);
    engine::content::Content content{std::filesystem::path(HEXTANKS_SOURCE_DIR) / "content"};
    content.LoadProject();
    auto world = std::make_unique<engine::World>();
    world->SetContent(&content);
    engine::Application::SetScreenSize(1280, 720);
    world->LoadScene("battlefield1");
    for (int k = 0; k < 3; ++k) world->Tick(1.0 / 60.0);
    if (!Battlefield::Instance) {
        state.SkipWithError("the scene battlefield1 has no battle controller (is the content there?)");
        return;
    }
    Battlefield& battle = *Battlefield::Instance;
    battle.OnBattlefieldConstants(nullptr, 1, BattleGameMode::PvP5x5);
    for (int i = 0; i < 10; ++i) {
        const bool own = i < 5;
        battle.OnCreate(i == 0 ? ObjectType::MainPlayer : ObjectType::Unit, Point(3 + 2 * (i % 5), own ? 12 : 2),
                        TankRows(100 + i, 1 + i % 5, own ? 1 : 2));
    }
    battle.OnRoundTimer(60);
    battle.OnRoundStart(1);
    engine::GameObject* fx = world->CreateGameObject("Effect");
    auto* effect = fx->AddComponent<GOEffect>();
    auto replay = [effect] {
        effect->AutoDestroy = false;
        effect->EffectTime = 1e6f;
        effect->SetLocalStartEndPosition({0.f, 0.f, 0.f}, {0.f, 100.f, 0.f}, true);
        effect->Show();
    };
    replay();
    for (int k = 0; k < 30; ++k) world->Tick(1.0 / 60.0);

    engine::render::DrawList list;
    size_t frames = 0;
    const size_t before = g_allocations.load();
    size_t tickAllocs = 0;
    for (auto _ : state) {
        const size_t a0 = g_allocations.load();
        world->Tick(1.0 / 60.0);
        tickAllocs += g_allocations.load() - a0;
        list.commands.clear();
        engine::scene3d::SceneRenderer::Project(1280, 720, list);
        benchmark::DoNotOptimize(list.commands.data());
        ++frames;
    }
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames) : 0.0;
    state.counters["tick allocs/frame"] = static_cast<double>(tickAllocs) / static_cast<double>(frames ? frames : 1);
    state.counters["units"] = static_cast<double>(battle.unitsList.size());
    world->Clear();
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
