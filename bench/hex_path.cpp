// Path queries on the battle map: a serpentine maze of holes, an open field crossed corner to corner,
// an enclosed target that no search can reach, and the same query asked again (answered from the
// kept path). Searches are timed once the reachability labels exist (Reset() forgets the kept path,
// not the labels) and, apart, as the first query after the obstacles changed (labels built anew).
// Beside each search runs a plain breadth-first flood from the same start, with the same obstacle
// test, that closes as many cells as the search did: the floor any search of those cells costs.
// The counters give the cells the search closed and the time per closed cell; the OverFlood
// benchmarks run the search and its flood in turn and give the ratio of their times.
#include <chrono>
#include <cstdint>
#include <functional>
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

    bool Blocks(int32_t i, int32_t j) const {
        return map.HasStaticObstacle(i, j) || occupied[static_cast<size_t>(j * map.ICount() + i)] != 0;
    }

    explicit Field(int32_t size)
        : map(size, size, HexagonOrientation::Pointy, 0.165f),
          occupied(static_cast<size_t>(size) * static_cast<size_t>(size), 0),
          paths(map, [this](int32_t i, int32_t j, UnitMoveType, ObjectType) { return Blocks(i, j); }) {}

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

// Breadth-first from `from` over the cells Blocks() lets through (the start is not asked), until
// `closing` cells have been taken from the queue or none is left. Returns the cells taken.
class Flood {
public:
    explicit Flood(const Field& field)
        : field_(field), w_(field.map.ICount() + 2), seen_(static_cast<size_t>(w_ * (field.map.JCount() + 2)), 0),
          queue_(seen_.size()) {
        for (int32_t parity = 0; parity < 2; ++parity)
            for (int32_t k = 0; k < 6; ++k)
                delta_[parity][k] = HexagonMap::NEIGHBORS_DJ[parity][k] + HexagonMap::NEIGHBORS_DI[k] * w_;
    }

    int32_t Run(Point from, int32_t closing) {
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            stamp_ = 1;
        }
        const int32_t iCount = field_.map.ICount();
        const int32_t jCount = field_.map.JCount();
        int32_t head = 0;
        int32_t tail = 0;
        seen_[static_cast<size_t>((from.Y + 1) * w_ + from.X + 1)] = stamp_;
        queue_[static_cast<size_t>(tail++)] = Cell{from.X, from.Y};
        while (head < tail && head < closing) {
            const Cell c = queue_[static_cast<size_t>(head++)];
            const int32_t n = (c.j + 1) * w_ + c.i + 1;
            const int32_t parity = c.j & 1;
            for (int32_t k = 0; k < 6; ++k) {
                const int32_t m = n + delta_[parity][k];
                if (seen_[static_cast<size_t>(m)] == stamp_) continue;
                seen_[static_cast<size_t>(m)] = stamp_;
                const int32_t mi = c.i + HexagonMap::NEIGHBORS_DJ[parity][k];
                const int32_t mj = c.j + HexagonMap::NEIGHBORS_DI[k];
                if (mi < 0 || mj < 0 || mi >= iCount || mj >= jCount || field_.Blocks(mi, mj)) continue;
                queue_[static_cast<size_t>(tail++)] = Cell{mi, mj};
            }
        }
        return head;
    }

private:
    struct Cell {
        int32_t i, j;
    };
    const Field& field_;
    int32_t w_;
    std::vector<uint32_t> seen_;
    std::vector<Cell> queue_;
    int32_t delta_[2][6] = {};
    uint32_t stamp_ = 0;
};

void PerClosedCell(benchmark::State& state, double cells) {
    state.counters["cells"] = cells;
    state.counters["per_cell"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

using Scenario = std::function<void(int32_t size, std::unique_ptr<Field>& field, Point& from, Point& to)>;

void SerpentineScenario(int32_t size, std::unique_ptr<Field>& field, Point& from, Point& to) {
    field = Serpentine(size);
    from = Point(0, 0);
    to = Point(size % 4 == 1 || size % 4 == 2 ? size - 1 : 0, size - 1);
}

// A quarter of the cells are holes, scattered by a fixed sequence; the corners are kept open, and
// the first sequence that leaves a way between them is taken.
void ScatteredScenario(int32_t size, std::unique_ptr<Field>& field, Point& from, Point& to) {
    from = Point(0, 0);
    to = Point(size - 1, size - 1);
    for (uint32_t seed = 12345;; ++seed) {
        field = std::make_unique<Field>(size);
        uint32_t x = seed;
        for (int32_t j = 0; j < size; ++j)
            for (int32_t i = 0; i < size; ++i) {
                x = x * 1103515245u + 12345u;
                if ((x >> 16) % 4 == 0) field->Hole(i, j);
            }
        field->map.SetCellType(from.X, from.Y, HexObstacleType::None);
        field->map.SetCellType(to.X, to.Y, HexObstacleType::None);
        field->Ask(from, to);
        if (!field->paths.Steps().empty()) return;
    }
}

void OpenFieldScenario(int32_t size, std::unique_ptr<Field>& field, Point& from, Point& to) {
    field = std::make_unique<Field>(size);
    from = Point(0, 0);
    to = Point(size - 1, size - 1);
}

// The search alone: the labels exist, Reset() drops only the kept path.
void Search(benchmark::State& state, const Scenario& scenario) {
    std::unique_ptr<Field> field;
    Point from, to;
    scenario(static_cast<int32_t>(state.range(0)), field, from, to);
    field->Ask(from, to);
    for (auto _ : state) {
        field->paths.Reset();
        field->Ask(from, to);
        benchmark::DoNotOptimize(field->paths.Steps().data());
    }
    if (field->paths.Steps().empty()) state.SkipWithError("no way through");
    PerClosedCell(state, field->paths.ClosedCellCount());
    state.counters["opened"] = field->paths.SearchedCellCount();
    state.counters["path"] = static_cast<double>(field->paths.Steps().size());
}

// The first query after the obstacles changed: every cell asked, the labels built, then the search.
void FirstQuery(benchmark::State& state, const Scenario& scenario) {
    std::unique_ptr<Field> field;
    Point from, to;
    scenario(static_cast<int32_t>(state.range(0)), field, from, to);
    for (auto _ : state) {
        field->paths.NotifyObstaclesChanged();
        field->Ask(from, to);
        benchmark::DoNotOptimize(field->paths.Steps().data());
    }
    if (field->paths.Steps().empty()) state.SkipWithError("no way through");
    PerClosedCell(state, field->paths.ClosedCellCount());
}

// The flood that closes as many cells as the search of the same scenario.
void FloodBeside(benchmark::State& state, const Scenario& scenario) {
    std::unique_ptr<Field> field;
    Point from, to;
    scenario(static_cast<int32_t>(state.range(0)), field, from, to);
    field->Ask(from, to);
    const int32_t closing = field->paths.ClosedCellCount();
    Flood flood(*field);
    int32_t closed = 0;
    for (auto _ : state) {
        closed = flood.Run(from, closing);
        benchmark::DoNotOptimize(closed);
    }
    if (closed != closing) state.SkipWithError("the flood ran out of cells");
    PerClosedCell(state, closed);
}

// The search and the flood of the same scenario in turn, a hundred of each per iteration, so
// that the ratio of their times holds while the machine's speed drifts: the counter is the
// search's time over the flood's.
void SearchOverFlood(benchmark::State& state, const Scenario& scenario) {
    std::unique_ptr<Field> field;
    Point from, to;
    scenario(static_cast<int32_t>(state.range(0)), field, from, to);
    field->Ask(from, to);
    const int32_t closing = field->paths.ClosedCellCount();
    Flood flood(*field);
    using Clock = std::chrono::steady_clock;
    Clock::duration searching{}, flooding{};
    int32_t closed = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int k = 0; k < 100; ++k) {
            field->paths.Reset();
            field->Ask(from, to);
            benchmark::DoNotOptimize(field->paths.Steps().data());
        }
        const auto t1 = Clock::now();
        for (int k = 0; k < 100; ++k) {
            closed = flood.Run(from, closing);
            benchmark::DoNotOptimize(closed);
        }
        flooding += Clock::now() - t1;
        searching += t1 - t0;
    }
    if (closed != closing) state.SkipWithError("the flood ran out of cells");
    state.counters["cells"] = closing;
    state.counters["search/flood"] =
        std::chrono::duration<double>(searching).count() / std::chrono::duration<double>(flooding).count();
}

void BM_SerpentineSearch(benchmark::State& state) { Search(state, SerpentineScenario); }
void BM_SerpentineFlood(benchmark::State& state) { FloodBeside(state, SerpentineScenario); }
void BM_SerpentineFirstQuery(benchmark::State& state) { FirstQuery(state, SerpentineScenario); }
void BM_ScatteredSearch(benchmark::State& state) { Search(state, ScatteredScenario); }
void BM_ScatteredFlood(benchmark::State& state) { FloodBeside(state, ScatteredScenario); }
void BM_OpenFieldSearch(benchmark::State& state) { Search(state, OpenFieldScenario); }
void BM_OpenFieldFlood(benchmark::State& state) { FloodBeside(state, OpenFieldScenario); }
void BM_OpenFieldFirstQuery(benchmark::State& state) { FirstQuery(state, OpenFieldScenario); }

void BM_SerpentineSearchOverFlood(benchmark::State& state) { SearchOverFlood(state, SerpentineScenario); }
void BM_ScatteredSearchOverFlood(benchmark::State& state) { SearchOverFlood(state, ScatteredScenario); }
void BM_OpenFieldSearchOverFlood(benchmark::State& state) { SearchOverFlood(state, OpenFieldScenario); }

// Unreachable: answered from the labels without a search.
void BM_EnclosedTarget(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    auto field = Enclosed(size);
    for (auto _ : state) {
        field->Ask(Point(0, 0), Point(size - 1, size - 1));  // no path is never kept
        benchmark::DoNotOptimize(field->paths.Steps().data());
    }
    if (!field->paths.Steps().empty()) state.SkipWithError("the target is not enclosed");
}

// Unreachable right after a change: the labels are built, which is a flood of the whole map.
void BM_EnclosedTargetFirstQuery(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    auto field = Enclosed(size);
    for (auto _ : state) {
        field->paths.NotifyObstaclesChanged();
        field->Ask(Point(0, 0), Point(size - 1, size - 1));
        benchmark::DoNotOptimize(field->paths.Steps().data());
    }
    if (!field->paths.Steps().empty()) state.SkipWithError("the target is not enclosed");
}

// What a search of every cell the enclosed target's start can reach would cost as a flood.
void BM_EnclosedTargetFlood(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    auto field = Enclosed(size);
    Flood flood(*field);
    int32_t closed = 0;
    for (auto _ : state) {
        closed = flood.Run(Point(0, 0), size * size);
        benchmark::DoNotOptimize(closed);
    }
    PerClosedCell(state, closed);
}

void BM_RepeatedQuery(benchmark::State& state) {
    std::unique_ptr<Field> field;
    Point from, to;
    SerpentineScenario(static_cast<int32_t>(state.range(0)), field, from, to);
    field->Ask(from, to);
    for (auto _ : state) {
        field->Ask(from, to);
        benchmark::DoNotOptimize(field->paths.Steps().data());
    }
    state.counters["path"] = static_cast<double>(field->paths.Steps().size());
}

}  // namespace

BENCHMARK(BM_SerpentineSearch)->Arg(15)->Arg(64);
BENCHMARK(BM_SerpentineFlood)->Arg(15)->Arg(64);
BENCHMARK(BM_SerpentineFirstQuery)->Arg(15)->Arg(64);
BENCHMARK(BM_ScatteredSearch)->Arg(15)->Arg(64);
BENCHMARK(BM_ScatteredFlood)->Arg(15)->Arg(64);
BENCHMARK(BM_OpenFieldSearch)->Arg(15)->Arg(64);
BENCHMARK(BM_OpenFieldFlood)->Arg(15)->Arg(64);
BENCHMARK(BM_OpenFieldFirstQuery)->Arg(15)->Arg(64);
BENCHMARK(BM_SerpentineSearchOverFlood)->Arg(15)->Arg(64);
BENCHMARK(BM_ScatteredSearchOverFlood)->Arg(15)->Arg(64);
BENCHMARK(BM_OpenFieldSearchOverFlood)->Arg(15)->Arg(64);
BENCHMARK(BM_EnclosedTarget)->Arg(15)->Arg(64);
BENCHMARK(BM_EnclosedTargetFirstQuery)->Arg(15)->Arg(64);
BENCHMARK(BM_EnclosedTargetFlood)->Arg(15)->Arg(64);
BENCHMARK(BM_RepeatedQuery)->Arg(15)->Arg(64);
