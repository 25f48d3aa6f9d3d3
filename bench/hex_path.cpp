// A* on the battle map, per query: a serpentine maze of holes, an enclosed target that forces the
// search through every reachable cell, and the same query asked again (answered from the kept path).
// The counters give the cells put on the open list per query and the time per such cell.
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "battle/hexmap/HexPathManager.h"
#include "battle/hexmap/HexagonMap.h"

namespace {

constexpr ObjectType kUnit{6};

// The map and a path finder whose obstacle test reads the obstacle grid and a per-cell occupancy
// grid, the two things the map service consults.
struct Field {
    HexagonMap map;
    std::vector<uint8_t> occupied;
    HexPathManager paths;

    explicit Field(int32_t size)
        : map(size, size, HexagonOrientation::Pointy, 0.165f),
          occupied(static_cast<size_t>(size) * static_cast<size_t>(size), 0),
          paths(map, [this](int32_t i, int32_t j, UnitMoveType, ObjectType) {
              return map.HasStaticObstacle(i, j) || occupied[static_cast<size_t>(j * map.ICount() + i)] != 0;
          }) {}

    void Hole(int32_t i, int32_t j) { map.SetCellType(i, j, HexObstacleType::Hole); }

    void Ask(Point from, Point to) {
        paths.SetStartPoint(from);
        paths.SetTargetPoint(to);
        paths.SetMoveType(UnitMoveType::Fly);
        paths.SetMoverCharType(kUnit);
        paths.Calculate();
    }
};

// Every odd row is a wall of holes with one gap, at the right end and the left end in turn.
std::unique_ptr<Field> Serpentine(int32_t size) {
    auto field = std::make_unique<Field>(size);
    for (int32_t j = 1; j < size; j += 2) {
        const int32_t gap = (j / 2) % 2 == 0 ? size - 1 : 0;
        for (int32_t i = 0; i < size; ++i)
            if (i != gap) field->Hole(i, j);
    }
    return field;
}

// The target in the far corner, walled in by holes on its neighbours.
std::unique_ptr<Field> Enclosed(int32_t size) {
    auto field = std::make_unique<Field>(size);
    const int32_t t = size - 1;
    for (const Point& n : field->map.FindCellNeighbors(t, t, false)) field->Hole(n.X, n.Y);
    return field;
}

void Report(benchmark::State& state, const Field& field, bool searched) {
    const double cells = searched ? field.paths.SearchedCellCount() : 0.0;
    state.counters["cells"] = cells;
    if (searched)
        state.counters["per_cell"] = benchmark::Counter(
            cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["path"] = static_cast<double>(field.paths.Steps().size());
}

void BM_SerpentineMaze(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    auto field = Serpentine(size);
    const Point from(0, 0);
    const Point to(size % 4 == 1 || size % 4 == 2 ? size - 1 : 0, size - 1);
    for (auto _ : state) {
        field->paths.NotifyObstaclesChanged();  // each query searches
        field->Ask(from, to);
        benchmark::DoNotOptimize(field->paths.Steps().data());
    }
    if (field->paths.Steps().empty()) state.SkipWithError("the maze has no way through");
    Report(state, *field, true);
}

void BM_EnclosedTarget(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    auto field = Enclosed(size);
    for (auto _ : state) {
        field->Ask(Point(0, 0), Point(size - 1, size - 1));  // no path is never kept
        benchmark::DoNotOptimize(field->paths.Steps().data());
    }
    if (!field->paths.Steps().empty()) state.SkipWithError("the target is not enclosed");
    Report(state, *field, true);
}

void BM_RepeatedQuery(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    auto field = Serpentine(size);
    const Point to(size % 4 == 1 || size % 4 == 2 ? size - 1 : 0, size - 1);
    field->Ask(Point(0, 0), to);
    for (auto _ : state) {
        field->Ask(Point(0, 0), to);
        benchmark::DoNotOptimize(field->paths.Steps().data());
    }
    Report(state, *field, false);
}

void BM_OpenFieldCornerToCorner(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    Field field(size);
    for (auto _ : state) {
        field.paths.NotifyObstaclesChanged();
        field.Ask(Point(0, 0), Point(size - 1, size - 1));
        benchmark::DoNotOptimize(field.paths.Steps().data());
    }
    Report(state, field, true);
}

}  // namespace

BENCHMARK(BM_SerpentineMaze)->Arg(15)->Arg(64);
BENCHMARK(BM_EnclosedTarget)->Arg(15)->Arg(64);
BENCHMARK(BM_RepeatedQuery)->Arg(15)->Arg(64);
BENCHMARK(BM_OpenFieldCornerToCorner)->Arg(15)->Arg(64);
