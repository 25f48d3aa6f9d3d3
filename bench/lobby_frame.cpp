// One frame of the lobby, headless, as the application draws it: the scene "lobby" entered
// against the local emulator, eight hangar cards with their tanks' models and the selected
// tank's model in the centre panel, the frame composed (the cards' and the holder's views
// projected among the widgets) and handed to a backend that draws nothing.
//   BM_LobbyFrame/0: nothing moves, every frame composed in full (the kept projections reused);
//   BM_LobbyFrame/1: the selected tank turns a little every frame, as under a drag.
//   BM_LobbyIdleTick: the frame loop's ticks while nothing moves (the menu's blinks and the
//   premium and offer clocks stopped): "drawn/tick" should stay 0.
#include <chrono>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/ComposingBackend.h"
#include "core/Helper.h"
#include "emulator/ServerEmulator.h"
#include "engine/content/Content.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/scene3d/SceneRenderer.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "lobby/Lobby.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"

namespace {

using engine::peer::Value;

using bench::ComposingBackend;

// The lobby with eight cards: the emulator's six tanks and two more in a later hangar list.
struct LobbyScene {
    engine::content::Content content{std::filesystem::path(HEXTANKS_SOURCE_DIR) / "content"};
    std::unique_ptr<engine::World> world;
    Lobby* lobby = nullptr;

    LobbyScene() {
        engine::log::SetEchoToStderr(false);
        content.LoadProject();
        engine::Application::SetScreenSize(1280, 720);
        ServerEmulator::Install();
        ServerEmulator::SetRandomSeed(5);
        ServerEmulator::packetsDelay = 0.f;
        ClientManager::Init(ClientManager::EmulatorServer);
        world = std::make_unique<engine::World>();
        world->SetContent(&content);
        world->LoadScene("lobby");
        auto tickUntil = [&](auto done) {
            for (int k = 0; k < 600 && !done(); ++k) world->Tick(1.0 / 60.0);
            return done();
        };
        if (!tickUntil([] { return Lobby::Instance && MainPlayer::Instance && !Lobby::Instance->HangarTanksItems().empty(); }))
            return;
        ServerEmulator::Rows rows = ServerEmulator::HangarRows();
        for (int32_t id : {1007, 2001}) {
            ServerEmulator::Row row = rows.back();
            row[0] = Value::Int32(id);
            row[1] = Value::Int32(0);  // not in a battle
            rows.push_back(row);
        }
        Lobby::OnHangarTanksList(&rows);
        if (!tickUntil([] { return Lobby::Instance->HangarTanksItems().size() == 8 && !Lobby::Instance->needUpdateHangar; }))
            return;
        for (int k = 0; k < 120; ++k) world->Tick(1.0 / 60.0);  // the loading screen gone
        lobby = Lobby::Instance.Get();
    }
    // The attention blinks and the clocks, which change the picture while they run.
    void StopWhatMoves() {
        for (const char* b : {"Menu_daily", "Menu_profile", "Menu_messages", "Menu_talents"}) lobby->EnableBlinkingSprite(b, false);
        for (const char* name : {"PremiumTimerPanel", "SpecialOfferBG"})
            if (engine::GameObject* go = Helper::FindInScene(name)) go->SetActive(false);
        if (engine::GameObject* timer = Helper::FindInScene("SpecialOfferTimer")) timer->SetActive(false);
    }
    ~LobbyScene() {
        world->SetBackend(nullptr);
        world->Clear();
    }
};

void BM_LobbyFrame(benchmark::State& state) {
    LobbyScene scene;
    if (!scene.lobby) {
        state.SkipWithError("the emulated lobby did not show eight cards");
        return;
    }
    const bool turning = state.range(0) != 0;
    ComposingBackend backend(true);
    scene.world->SetBackend(&backend);
    for (int k = 0; k < 10; ++k) scene.world->Tick(1.0 / 60.0);
    size_t frames = 0, projected = 0, triangles = 0;
    for (auto _ : state) {
        if (turning) scene.lobby->OnDragTankModel({4.f, 0.f});
        scene.world->Tick(1.0 / 60.0);
        projected += engine::scene3d::SceneRenderer::LastFrame().projected;
        triangles = engine::scene3d::SceneRenderer::LastFrame().triangles;
        ++frames;
    }
    const double n = static_cast<double>(frames ? frames : 1);
    state.counters["projected/frame"] = static_cast<double>(projected) / n;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["commands"] = static_cast<double>(backend.commands);
    state.counters["cards"] = static_cast<double>(scene.lobby->HangarTanksItems().size());
}
BENCHMARK(BM_LobbyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LobbyIdleTick(benchmark::State& state) {
    LobbyScene scene;
    if (!scene.lobby) {
        state.SkipWithError("the emulated lobby did not show eight cards");
        return;
    }
    scene.StopWhatMoves();
    ComposingBackend backend(false);
    scene.world->SetBackend(&backend);
    for (int k = 0; k < 10; ++k) scene.world->Tick(0.05);
    const unsigned long drawnBefore = backend.frames;
    size_t ticks = 0;
    for (auto _ : state) {
        scene.world->Tick(0.05);
        ++ticks;
    }
    state.counters["drawn/tick"] = static_cast<double>(backend.frames - drawnBefore) / static_cast<double>(ticks ? ticks : 1);
}
BENCHMARK(BM_LobbyIdleTick)->Unit(benchmark::kMicrosecond);

}  // namespace
