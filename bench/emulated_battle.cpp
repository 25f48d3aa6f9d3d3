// A whole emulated battle of ten rounds, headless at a fixed step of 1/60 s: the scene
// "battlefield2" with its HUD, the emulator's tanks on the spawn tiles, the computer planning
// every round, a turn ended every 30 frames (so each round's replay runs while frames are drawn),
// as fast as it runs. Reports the time per frame and the process's peak resident memory.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "battle/Battlefield.h"
#include "emulator/ServerEmulator.h"
#include "engine/content/Content.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "net/ClientManager.h"

namespace {

double PeakResidentMB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0.0;
    char line[256];
    double kb = 0.0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024.0;
}

void BM_EmulatedBattle(benchmark::State& state) {
    engine::log::SetEchoToStderr(false);
    engine::content::Content content{std::filesystem::path(HEXTANKS_SOURCE_DIR) / "content"};
    content.LoadProject();
    engine::Application::SetScreenSize(1280, 720);
    ServerEmulator::Install();
    ServerEmulator::SetRandomSeed(3);
    ClientManager::Init(ClientManager::EmulatorServer);
    constexpr int kRounds = 10, kFramesPerRound = 30;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        world->SetContent(&content);
        world->LoadScene("battlefield2");
        for (int k = 0; k < 3; ++k) world->Tick(1.0 / 60.0);
        if (!Battlefield::Instance || !Battlefield::Instance->SelfUnit) {
            state.SkipWithError("the emulated battle did not start");
            break;
        }
        state.ResumeTiming();
        for (int round = 0; round < kRounds; ++round) {
            for (int f = 0; f < kFramesPerRound; ++f) world->Tick(1.0 / 60.0);
            frames += kFramesPerRound;
            if (Battlefield* battle = Battlefield::Instance.Get())
                ClientManager::SendEndTurn(static_cast<int32_t>(battle->battleGameMode), battle->roundNum);
        }
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["s_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_MB"] = PeakResidentMB();
}
BENCHMARK(BM_EmulatedBattle)->Unit(benchmark::kMillisecond);

}  // namespace
