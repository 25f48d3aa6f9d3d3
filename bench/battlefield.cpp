// The battle overlay and the 3D layer, per operation: painting one cell of the hex grid, a move
// zone of radius 3 (set and cleared through the overlay), and every cell of the grid, on 15 x 15
// and 64 x 64 maps; and projecting the meshes of the scene "battlefield1" for one frame: from
// scratch, with nothing changed, and with one cell repainted.
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "battle/Battlefield.h"
#include "battle/HexGrid.h"
#include "battle/SelectionGrid.h"
#include "battle/hexmap/HexMapManager.h"
#include "battle/hexmap/Tile.h"
#include "core/SceneManager.h"
#include "engine/content/Content.h"
#include "engine/render/DrawList.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/scene3d/SceneRenderer.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"

namespace {

std::filesystem::path ContentDir() {
    return std::filesystem::path(HEXTANKS_SOURCE_DIR) / "content";
}

// A world with the repository's content, and in it either a square battle built in code or a scene.
struct Battle {
    engine::content::Content content{ContentDir()};
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();

    Battle() {
        engine::log::SetEchoToStderr(false);
        content.LoadProject();
        world->SetContent(&content);
        engine::Application::SetScreenSize(1280, 720);
        SceneManager::gameMode = GameMode::Battlefield;
    }
    ~Battle() { world->Clear(); }

    void Square(int size) {
        HexagonMap shape(size, size, HexagonOrientation::Pointy, 1.f);
        engine::GameObject* ground = world->CreateGameObject("Ground");
        for (int j = 0; j < size; ++j) {
            for (int i = 0; i < size; ++i) {
                engine::GameObject* go = world->CreateGameObject("Tile", ground);
                go->GetTransform().SetPosition(shape.GetWorldPosition(glm::vec3(0.f), Point(i, j)));
                go->AddComponent<BattlefieldTile>();
            }
        }
        engine::GameObject* b = world->CreateGameObject("Battlefield");
        b->SetActive(false);
        auto* map = b->AddComponent<HexMapManager>();
        map->Xsize = map->Ysize = size;
        map->cellSize = 1.f;
        b->AddComponent<Battlefield>();
        b->AddComponent<SelectionGrid>();
        b->SetActive(true);
        world->Tick(1.0 / 60.0);
    }
    void Scene(const std::string& name) {
        world->LoadScene(name);
        for (int k = 0; k < 3; ++k) world->Tick(1.0 / 60.0);
    }
    HexGrid& Grid() { return *SelectionGrid::Instance->Grid(SelectionGridType::Main); }
};

void BM_PaintOneCell(benchmark::State& state) {
    Battle battle;
    battle.Square(static_cast<int>(state.range(0)));
    HexGrid& grid = battle.Grid();
    const Point cell(3, 4);
    int k = 0;
    for (auto _ : state) {
        grid.SetHexUVs(cell, (++k & 1) ? HexGridType::MoveZone : HexGridType::Normal, 1);
    }
}
BENCHMARK(BM_PaintOneCell)->Arg(15)->Arg(64);

void BM_MoveZoneRadius3(benchmark::State& state) {
    Battle battle;
    battle.Square(static_cast<int>(state.range(0)));
    SelectionGrid& overlay = *SelectionGrid::Instance;
    HexMapManager& map = *HexMapManager::Instance;
    const Point centre(7, 7);
    for (auto _ : state) {
        for (const Point& p : map.GetAreaPoints(centre, 3, UnitMoveType::Ground, ObjectType::Unit)) {
            overlay.SetSelection(HexGridType::MoveZone, p, 0);
        }
        overlay.ClearGroupSelection(HexGridGroupType::MoveZone);
    }
}
BENCHMARK(BM_MoveZoneRadius3)->Arg(15)->Arg(64);

void BM_PaintWholeGrid(benchmark::State& state) {
    Battle battle;
    const int size = static_cast<int>(state.range(0));
    battle.Square(size);
    HexGrid& grid = battle.Grid();
    int k = 0;
    for (auto _ : state) {
        HexGridType t = (++k & 1) ? HexGridType::Fog : HexGridType::Normal;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) grid.SetHexUVs(Point(x, y), t, 1);
        }
    }
    state.counters["cells"] = size * size;
}
BENCHMARK(BM_PaintWholeGrid)->Arg(15)->Arg(64);

// What projecting one frame costs: mode 0 from scratch, 1 with nothing changed, 2 with one cell
// of the grid repainted since the last frame.
void BM_ProjectBattlefield1(benchmark::State& state) {
    Battle battle;
    battle.Scene("battlefield1");
    const int mode = static_cast<int>(state.range(0));
    HexGrid& grid = battle.Grid();
    engine::render::DrawList list;
    engine::scene3d::SceneRenderer::Project(1280, 720, list);
    int k = 0;
    size_t triangles = 0;
    for (auto _ : state) {
        if (mode == 0) engine::scene3d::SceneRenderer::Reset();
        if (mode == 2) grid.SetHexUVs(Point(5, 5), (++k & 1) ? HexGridType::MoveZone : HexGridType::Normal, 1);
        engine::render::DrawList frame;
        engine::scene3d::SceneRenderer::Project(1280, 720, frame);
        triangles = engine::scene3d::SceneRenderer::LastFrame().triangles;
        benchmark::DoNotOptimize(frame.commands.data());
    }
    const auto& stats = engine::scene3d::SceneRenderer::LastFrame();
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["projected"] = static_cast<double>(stats.projected);
    state.counters["updated"] = static_cast<double>(stats.updated);
    state.counters["reused"] = static_cast<double>(stats.reused);
}
BENCHMARK(BM_ProjectBattlefield1)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
