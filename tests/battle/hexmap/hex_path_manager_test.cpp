#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "battle/hexmap/HexPathManager.h"
#include "battle/hexmap/HexagonMap.h"
#include "core/Point.h"

namespace {

using P = Point;
using Cells = std::vector<Point>;

constexpr ObjectType kUnit{6};
constexpr ObjectType kMapItem{1};

std::string Text(const Cells& cells) {
    std::string text;
    for (const Point& p : cells) text += p.ToString();
    return text;
}

// A map drawn row by row: '.' free, '#' Hole, '^' Hill, 'u' a cell the owner's obstacle test blocks
// (a unit, say), 'S' the start, 'T' the target, 's' and 't' a start and a target on a Hole. The obstacle test blocks the static obstacles and
// the 'u' cells, and counts its calls.
struct Field {
    HexagonMap map;
    std::unordered_set<Point> blockedByOwner;
    P start = Point::Unspecified;
    P target = Point::Unspecified;
    int tests = 0;
    std::vector<std::pair<UnitMoveType, ObjectType>> seenKinds;
    std::unordered_set<Point> tested;
    HexPathManager paths;

    explicit Field(const std::vector<std::string>& rows)
        : map(static_cast<int32_t>(rows.at(0).size()), static_cast<int32_t>(rows.size()), HexagonOrientation::Pointy,
              0.165f),
          paths(map, [this](int32_t i, int32_t j, UnitMoveType move, ObjectType mover) {
              ++tests;
              tested.insert(P(i, j));
              seenKinds.emplace_back(move, mover);
              return map.HasStaticObstacle(i, j) || blockedByOwner.count(P(i, j)) > 0;
          }) {
        for (int32_t j = 0; j < static_cast<int32_t>(rows.size()); ++j)
            for (int32_t i = 0; i < static_cast<int32_t>(rows[j].size()); ++i) {
                switch (rows[j][i]) {
                    case '#': map.SetCellType(i, j, HexObstacleType::Hole); break;
                    case '^': map.SetCellType(i, j, HexObstacleType::Hill); break;
                    case 'u': blockedByOwner.insert(P(i, j)); break;
                    case 's': map.SetCellType(i, j, HexObstacleType::Hole); [[fallthrough]];
                    case 'S': start = P(i, j); break;
                    case 't': map.SetCellType(i, j, HexObstacleType::Hole); [[fallthrough]];
                    case 'T': target = P(i, j); break;
                    default: break;
                }
            }
    }

    bool Blocked(P p) const { return map.HasStaticObstacle(p.X, p.Y) || blockedByOwner.count(p) > 0; }

    // The map service's order: start, target, move type, mover type, then the search.
    const Cells& Find(P from, P to, UnitMoveType move = UnitMoveType::Fly, ObjectType mover = kUnit) {
        paths.SetStartPoint(from);
        paths.SetTargetPoint(to);
        paths.SetMoveType(move);
        paths.SetMoverCharType(mover);
        paths.Calculate();
        return paths.Steps();
    }
    const Cells& Find() { return Find(start, target); }

    // Fewest steps from a to b through unblocked cells (the start is never tested), or -1.
    int BreadthFirstSteps(P a, P b) const {
        if (a == b) return 0;
        std::vector<int> steps(static_cast<size_t>(map.ICount() * map.JCount()), -1);
        auto at = [&](P p) -> int& { return steps[static_cast<size_t>(p.Y * map.ICount() + p.X)]; };
        std::deque<P> queue{a};
        at(a) = 0;
        while (!queue.empty()) {
            const P p = queue.front();
            queue.pop_front();
            for (const Point& n : map.FindCellNeighbors(p.X, p.Y, false)) {
                if (at(n) >= 0 || Blocked(n)) continue;
                at(n) = at(p) + 1;
                if (n == b) return at(n);
                queue.push_back(n);
            }
        }
        return -1;
    }
};

// Target first, start last, one step between consecutive cells, nothing blocked but the start.
void ExpectWellFormed(const Field& field, const Cells& path, P from, P to) {
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), to);
    EXPECT_EQ(path.back(), from);
    for (size_t k = 1; k < path.size(); ++k)
        EXPECT_EQ(HexagonMap::HexMapDistance(path[k - 1], path[k]), 1) << Text(path);
    for (size_t k = 0; k + 1 < path.size(); ++k) EXPECT_FALSE(field.Blocked(path[k])) << path[k].ToString();
}

std::vector<std::string> Empty(int columns, int rows) {
    return std::vector<std::string>(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '.'));
}

TEST(HexPathManager, OnAnEmptyMapEveryPathHasDistancePlusOneCells) {
    Field field(Empty(15, 15));
    for (int32_t a = 0; a < 225; ++a)
        for (int32_t b = 0; b < 225; ++b) {
            const P from(a % 15, a / 15);
            const P to(b % 15, b / 15);
            const Cells& path = field.Find(from, to);
            ASSERT_EQ(static_cast<int32_t>(path.size()), HexagonMap::HexMapDistance(from, to) + 1)
                << from.ToString() << " -> " << to.ToString();
            ASSERT_EQ(path.front(), to);
            ASSERT_EQ(path.back(), from);
            for (size_t k = 1; k < path.size(); ++k) ASSERT_EQ(HexagonMap::HexMapDistance(path[k - 1], path[k]), 1);
        }
}

TEST(HexPathManager, PathsAroundWallsAndToBlockedTargets) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int cells;  // 0: no path
    };
    const std::vector<Case> cases = {
        {"neighbours", {"....", ".ST.", "...."}, 2},
        {"through the only gap of a wall",
         {
             ".S......",
             "........",
             "######.#",
             "........",
             ".T......",
         },
         13},
        {"around the end of a wall of holes and hills",
         {
             "........",
             "...S....",
             "^#^#^#^.",
             "........",
             "...T....",
         },
         10},
        {"around a wall of units the owner blocks",
         {
             "...S....",
             "uuuuuuu.",
             "...T....",
         },
         11},
        {"a closed wall", {"..S..", "#####", "..T.."}, 0},
        {"target on a hole", {"..S..", ".....", "..t.."}, 0},
        {"target enclosed by hills", {"S.......", "..^^....", "..^T^...", "..^^....", "........"}, 0},
        {"start enclosed: no way out", {"..T..", "##...", "#S#..", "##..."}, 0},
        {"start on a hole is never tested", {"........", "........", "...sT..."}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field field(c.rows);
        const Cells& path = field.Find();
        if (c.cells == 0) {
            EXPECT_TRUE(path.empty()) << Text(path);
            EXPECT_FALSE(field.paths.IsCalculated());
            continue;
        }
        ExpectWellFormed(field, path, field.start, field.target);
        EXPECT_EQ(static_cast<int>(path.size()), c.cells) << Text(path);
        EXPECT_EQ(static_cast<int>(path.size()), field.BreadthFirstSteps(field.start, field.target) + 1);
        EXPECT_TRUE(field.paths.IsCalculated());
    }
}

TEST(HexPathManager, TargetsOutsideTheMapOrUnspecified) {
    Field field(Empty(6, 6));
    struct Case {
        P from, to;
        Cells expected;
    };
    const std::vector<Case> cases = {
        {P(2, 2), P(6, 2), {}},
        {P(2, 2), P(-1, 0), {}},
        {P(2, 2), P(2, 6), {}},
        {P(-1, 2), P(2, 2), {}},
        {P(2, 2), Point::Unspecified, {}},
        {Point::Unspecified, P(2, 2), {}},
        {Point::Unspecified, Point::Unspecified, {}},
        {P(3, 3), P(3, 3), {P(3, 3)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(field.Find(c.from, c.to)), Text(c.expected)) << c.from.ToString() << " -> " << c.to.ToString();
        EXPECT_EQ(field.paths.IsCalculated(), !c.expected.empty());
    }
    EXPECT_EQ(field.tests, 0) << "none of these searches may test a cell";
}

TEST(HexPathManager, StartEqualToTargetIsOneCellEvenWhenBlocked) {
    Field field({"...", ".#.", "..."});
    field.blockedByOwner.insert(P(0, 0));
    EXPECT_EQ(Text(field.Find(P(1, 1), P(1, 1))), Text({P(1, 1)}));
    EXPECT_EQ(Text(field.Find(P(0, 0), P(0, 0))), Text({P(0, 0)}));
    EXPECT_TRUE(field.paths.IsCalculated());
}

TEST(HexPathManager, TheObstacleTestIsAskedAboutEveryCellOnceAndTheStartsAnswerIsIgnored) {
    Field field(Empty(8, 8));
    const P from(1, 1);
    const P to(6, 6);
    field.Find(from, to, UnitMoveType::Ground, kMapItem);
    ASSERT_FALSE(field.paths.Steps().empty());
    EXPECT_EQ(field.tests, 64);
    EXPECT_EQ(field.tested.size(), 64u);
    for (const auto& kinds : field.seenKinds) {
        EXPECT_EQ(kinds.first, UnitMoveType::Ground);
        EXPECT_EQ(kinds.second, kMapItem);
    }
    // Other queries of the same kind under the same obstacles ask nothing more.
    field.Find(P(0, 7), P(7, 0), UnitMoveType::Ground, kMapItem);
    ASSERT_FALSE(field.paths.Steps().empty());
    EXPECT_EQ(field.tests, 64);

    // The mover stands on its start: what the test says of that cell does not matter.
    field.blockedByOwner.insert(from);
    field.paths.NotifyObstaclesChanged();
    EXPECT_EQ(static_cast<int32_t>(field.Find(from, to, UnitMoveType::Ground, kMapItem).size()),
              HexagonMap::HexMapDistance(from, to) + 1);
    // For the next query it blocks again: the way from (0, 1) to (2, 1) goes around it.
    const Cells& around = field.Find(P(0, 1), P(2, 1), UnitMoveType::Ground, kMapItem);
    ExpectWellFormed(field, around, P(0, 1), P(2, 1));
    EXPECT_EQ(around.size(), 4u);

    // A target that only the owner's test blocks has no path.
    field.blockedByOwner.insert(to);
    field.paths.NotifyObstaclesChanged();
    EXPECT_TRUE(field.Find(from, to, UnitMoveType::Ground, kMapItem).empty());
}

// What blocks may differ by move type and mover type (here the wall blocks all but flying units), so the
// kept answers and labels of one kind never answer a query of another.
TEST(HexPathManager, ReachabilityFollowsTheMoveAndMoverType) {
    Field field({"..S..", "#####", "..T.."});
    HexPathManager paths(field.map, [&field](int32_t i, int32_t j, UnitMoveType move, ObjectType mover) {
        if (field.map.HasStaticObstacle(i, j)) return !(move == UnitMoveType::Fly && mover == kUnit);
        return false;
    });
    struct Case {
        UnitMoveType move;
        ObjectType mover;
        bool path;
    };
    const std::vector<Case> cases = {
        {UnitMoveType::Fly, kUnit, true},     {UnitMoveType::Ground, kUnit, false},
        {UnitMoveType::Fly, kUnit, true},     {UnitMoveType::Fly, kMapItem, false},
        {UnitMoveType::Ground, kUnit, false}, {UnitMoveType::Fly, kUnit, true},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        paths.SetStartPoint(field.start);
        paths.SetTargetPoint(field.target);
        paths.SetMoveType(cases[k].move);
        paths.SetMoverCharType(cases[k].mover);
        paths.Calculate();
        EXPECT_EQ(!paths.Steps().empty(), cases[k].path) << "query " << k;
    }
}

TEST(HexPathManager, TheSearchStopsAsSoonAsTheTargetIsOnTheOpenList) {
    Field field({"S.T...."});
    EXPECT_EQ(Text(field.Find()), Text({P(2, 0), P(1, 0), P(0, 0)}));
    // The target was put on the open list, never taken from it: only the start and (1, 0) were
    // closed, and nothing beyond the target was opened.
    EXPECT_EQ(field.paths.ClosedCellCount(), 2);
    EXPECT_EQ(field.paths.SearchedCellCount(), 3);
}

// Among equal paths the heap decides. Each map pins one of its tie rules: a new entry rises past an
// equal parent; an entry sinks below an equal child; between equal children the second is taken.
TEST(HexPathManager, TieBreaksOfTheHeapChooseAmongEqualPaths) {
    struct Case {
        const char* rule;
        std::vector<std::string> rows;
        Cells expected;
    };
    const std::vector<Case> cases = {
        {"new entries rise on equal cost", {"S.", ".T", ".."}, {P(1, 1), P(1, 0), P(0, 0)}},
        {"new entries rise on equal cost, longer", {"S......", ".......", ".......", "T......"},
         {P(0, 3), P(1, 2), P(0, 1), P(0, 0)}},
        {"an entry sinks on equal cost",
         {
             "#.......",
             ".##...#.",
             ".......S",
             "........",
             ".T...#.#",
             "........",
             "...##...",
             "....#...",
         },
         {P(1, 4), P(2, 4), P(3, 4), P(4, 4), P(4, 3), P(5, 3), P(6, 3), P(7, 2)}},
        {"the second of two equal children is taken",
         {
             "....#...",
             "..##..#.",
             "#....#.T",
             "........",
             ".#S..#..",
             ".#.#.#..",
             "........",
             "...##...",
         },
         {P(7, 2), P(6, 2), P(5, 3), P(4, 3), P(3, 3), P(2, 3), P(2, 4)}},
    };
    for (const Case& c : cases) {
        Field field(c.rows);
        EXPECT_EQ(Text(field.Find()), Text(c.expected)) << c.rule;
    }
}

TEST(HexPathManager, RandomFieldsAgreeWithABreadthFirstCount) {
    std::mt19937 random(20240601);
    Field field(Empty(12, 10));
    for (int round = 0; round < 300; ++round) {
        field.blockedByOwner.clear();
        for (int32_t i = 0; i < 12; ++i)
            for (int32_t j = 0; j < 10; ++j) {
                const unsigned roll = random() % 10;
                field.map.SetCellType(i, j, roll == 0 ? HexObstacleType::Hole : HexObstacleType::None);
                if (roll == 1 || roll == 2) field.blockedByOwner.insert(P(i, j));
            }
        field.paths.NotifyObstaclesChanged();
        const P from(static_cast<int32_t>(random() % 12), static_cast<int32_t>(random() % 10));
        const P to(static_cast<int32_t>(random() % 12), static_cast<int32_t>(random() % 10));
        SCOPED_TRACE(from.ToString() + " -> " + to.ToString() + " round " + std::to_string(round));
        const Cells& path = field.Find(from, to);
        const int expected = field.Blocked(to) && from != to ? -1 : field.BreadthFirstSteps(from, to);
        if (expected < 0) {
            EXPECT_TRUE(path.empty()) << Text(path);
        } else {
            ExpectWellFormed(field, path, from, to);
            EXPECT_EQ(static_cast<int>(path.size()), expected + 1);
        }
    }
}

TEST(HexPathManager, TheSameQueryIsAnsweredFromTheKeptPath) {
    Field field(Empty(8, 8));
    const Cells first = field.Find(P(0, 0), P(7, 7));
    ASSERT_FALSE(first.empty());
    const uint64_t searched = field.paths.SearchCount();

    struct Step {
        const char* what;
        P from, to;
        UnitMoveType move;
        ObjectType mover;
        bool searches;
    };
    const std::vector<Step> steps = {
        {"same query", P(0, 0), P(7, 7), UnitMoveType::Fly, kUnit, false},
        {"mover type changed", P(0, 0), P(7, 7), UnitMoveType::Fly, kMapItem, true},
        {"same again", P(0, 0), P(7, 7), UnitMoveType::Fly, kMapItem, false},
        {"move type changed", P(0, 0), P(7, 7), UnitMoveType::Ground, kMapItem, true},
        {"start changed", P(1, 0), P(7, 7), UnitMoveType::Ground, kMapItem, true},
        {"target changed", P(1, 0), P(6, 7), UnitMoveType::Ground, kMapItem, true},
        {"same again", P(1, 0), P(6, 7), UnitMoveType::Ground, kMapItem, false},
    };
    uint64_t before = searched;
    for (const Step& s : steps) {
        field.Find(s.from, s.to, s.move, s.mover);
        EXPECT_EQ(field.paths.SearchCount() > before, s.searches) << s.what;
        before = field.paths.SearchCount();
    }

    // Writing the value a field already holds keeps the answer.
    field.paths.SetStartPoint(P(1, 0));
    field.paths.SetMoverCharType(kMapItem);
    EXPECT_TRUE(field.paths.IsCalculated());
    field.paths.SetStartPoint(P(2, 0));
    EXPECT_FALSE(field.paths.IsCalculated());
    field.paths.Reset();
    EXPECT_TRUE(field.paths.Steps().empty());
    EXPECT_FALSE(field.paths.IsCalculated());
}

// No path is never kept as an answer: the labels answer it again at once while nothing changes,
// and once a way opens the same query finds it.
TEST(HexPathManager, AQueryWithoutAPathIsAnsweredAgainFromTheLabels) {
    Field field({"..S..", "uuuuu", "..T.."});
    EXPECT_TRUE(field.Find().empty());
    EXPECT_FALSE(field.paths.IsCalculated());
    const int asked = field.tests;
    EXPECT_GT(asked, 0);
    EXPECT_TRUE(field.Find().empty());
    EXPECT_EQ(field.tests, asked);
    EXPECT_EQ(field.paths.SearchCount(), 0u) << "an unreachable target needs no search";

    field.blockedByOwner.erase(P(4, 1));
    field.paths.NotifyObstaclesChanged();
    const Cells& path = field.Find();
    ExpectWellFormed(field, path, field.start, field.target);
    EXPECT_EQ(static_cast<int>(path.size()), field.BreadthFirstSteps(field.start, field.target) + 1);
}

TEST(HexPathManager, AChangedObstacleGenerationDropsTheKeptPath) {
    Field field({
        "S.....",
        "......",
        "......",
        ".....T",
    });
    const Cells open = field.Find();
    ASSERT_EQ(open.size(), 8u);

    // A wall goes up across the kept path. Until the owner says so, the kept path is the answer.
    for (const Point& p : open)
        if (p != field.start && p != field.target) field.blockedByOwner.insert(p);
    EXPECT_EQ(Text(field.Find()), Text(open));

    const uint64_t generation = field.paths.ObstacleGeneration();
    field.paths.NotifyObstaclesChanged();
    EXPECT_EQ(field.paths.ObstacleGeneration(), generation + 1);
    EXPECT_FALSE(field.paths.IsCalculated());
    const Cells detour = field.Find();
    ExpectWellFormed(field, detour, field.start, field.target);
    EXPECT_NE(Text(detour), Text(open));
    EXPECT_EQ(static_cast<int>(detour.size()), field.BreadthFirstSteps(field.start, field.target) + 1);

    // The wall closes completely: no path, and it stays none while nothing changes.
    for (int32_t j = 0; j < 4; ++j) field.blockedByOwner.insert(P(3, j));
    for (int32_t j = 0; j < 4; ++j) field.blockedByOwner.insert(P(2, j));
    field.paths.NotifyObstaclesChanged();
    EXPECT_TRUE(field.Find().empty());
    EXPECT_TRUE(field.Find().empty());
}

TEST(HexPathManager, WithoutAnOwnerTestOnlyStaticObstaclesBlock) {
    HexagonMap map(5, 3, HexagonOrientation::Pointy, 1.0f);
    for (int32_t j = 0; j < 2; ++j) map.SetCellType(2, j, HexObstacleType::Hill);
    HexPathManager paths(map, nullptr);
    paths.SetStartPoint(P(0, 0));
    paths.SetTargetPoint(P(4, 0));
    paths.Calculate();
    ASSERT_FALSE(paths.Steps().empty());
    for (const Point& p : paths.Steps()) EXPECT_FALSE(map.HasStaticObstacle(p.X, p.Y)) << p.ToString();
    EXPECT_EQ(paths.Steps().size(), 7u);
}

}  // namespace

// The paths themselves, not only their lengths, on fields where cheaper ways to open cells are
// common: a digest of every path of a fixed sequence of scattered fields, recorded from the
// search as it was when its heap still looked entries up by a scan. Any change of which entry is
// taken on a tie, or of which entry a cheaper way updates, changes some path.
TEST(HexPathManager, PathsOfScatteredFieldsStayAsRecorded) {
    std::mt19937 random(777);
    Field field(Empty(24, 20));
    uint64_t digest = 1469598103934665603ull;
    size_t cells = 0;
    for (int round = 0; round < 400; ++round) {
        field.blockedByOwner.clear();
        for (int32_t i = 0; i < 24; ++i)
            for (int32_t j = 0; j < 20; ++j)
                field.map.SetCellType(i, j, random() % 10 < 3 ? HexObstacleType::Hole : HexObstacleType::None);
        field.paths.NotifyObstaclesChanged();
        const P from(static_cast<int32_t>(random() % 24), static_cast<int32_t>(random() % 20));
        const P to(static_cast<int32_t>(random() % 24), static_cast<int32_t>(random() % 20));
        for (const Point& p : field.Find(from, to)) {
            digest = (digest ^ static_cast<uint64_t>(p.X * 64 + p.Y)) * 1099511628211ull;
            ++cells;
        }
        digest = (digest ^ 0xFFFF) * 1099511628211ull;
    }
    EXPECT_EQ(cells, 4036u);
    EXPECT_EQ(digest, 9658897797592112514ull);
}

// A plain A* kept beside the path finder: a binary heap in a vector, a cheaper way to an open cell
// found by looking through the heap, coordinates checked against the map at every step. It follows
// the same rules: step cost 50, 50 x hex distance to the target as the heuristic (0 for the start),
// new entries rise past parents of higher or equal cost, an entry whose cost fell only past higher
// ones, a sinking entry goes below the smaller child (the second on equal costs) when that child
// costs no more than it, and the search ends once the target is on the open list.
Cells ReferencePath(const HexagonMap& map, const std::function<bool(P)>& blocked, P from, P to) {
    if (from == to) return {to};
    if (!map.IsInside(from) || !map.IsInside(to) || blocked(to)) return {};
    struct Entry {
        int f;
        P cell;
    };
    enum class State { New, Open, Closed };
    const int32_t width = map.ICount();
    const size_t cells = static_cast<size_t>(width * map.JCount());
    std::vector<State> state(cells, State::New);
    std::vector<int> g(cells, 0);
    std::vector<P> parent(cells, Point::Unspecified);
    auto at = [&](P p) { return static_cast<size_t>(p.Y * width + p.X); };
    std::vector<Entry> heap{{0, from}};  // the root at index 0
    auto rise = [&](size_t m, bool onEqual) {
        while (m > 0) {
            const size_t up = (m - 1) / 2;
            const bool passes = onEqual ? heap[m].f <= heap[up].f : heap[m].f < heap[up].f;
            if (!passes) break;
            std::swap(heap[m], heap[up]);
            m = up;
        }
    };
    auto sink = [&](size_t u) {
        for (;;) {
            const size_t first = 2 * u + 1;
            if (first >= heap.size()) return;
            size_t child = first;
            if (first + 1 < heap.size() && heap[first + 1].f <= heap[first].f) child = first + 1;
            if (heap[u].f < heap[child].f) return;
            std::swap(heap[u], heap[child]);
            u = child;
        }
    };
    state[at(from)] = State::Open;
    while (!heap.empty()) {
        const P p = heap.front().cell;
        heap.front() = heap.back();
        heap.pop_back();
        sink(0);
        state[at(p)] = State::Closed;
        for (int k = 0; k < 6; ++k) {
            const P n(p.X + HexagonMap::NEIGHBORS_DJ[p.Y & 1][k], p.Y + HexagonMap::NEIGHBORS_DI[k]);
            if (!map.IsInside(n) || blocked(n) || state[at(n)] == State::Closed) continue;
            const int cost = g[at(p)] + HexPathManager::kStepCost;
            const int h = HexPathManager::kStepCost * HexagonMap::HexMapDistance(n, to);
            if (state[at(n)] == State::Open) {
                if (cost >= g[at(n)]) continue;
                g[at(n)] = cost;
                parent[at(n)] = p;
                size_t m = 0;
                while (heap[m].cell != n) ++m;
                heap[m].f = cost + h;
                rise(m, false);
                continue;
            }
            state[at(n)] = State::Open;
            g[at(n)] = cost;
            parent[at(n)] = p;
            heap.push_back({cost + h, n});
            rise(heap.size() - 1, true);
        }
        if (state[at(to)] == State::Open) {
            Cells path;
            for (P c = to; c != from; c = parent[at(c)]) path.push_back(c);
            path.push_back(from);
            return path;
        }
    }
    return {};
}

TEST(HexPathManager, PathsOfRandomFieldsMatchAPlainSearchWithTheSameTieRules) {
    struct Kind {
        int32_t columns, rows;
        unsigned holesInTen, unitsInTen;
        int rounds;
    };
    // Open ground (ties everywhere), scattered holes and units, crowded fields, a wide flat one.
    const Kind kinds[] = {{64, 64, 0, 0, 40}, {64, 64, 2, 1, 60}, {24, 20, 3, 0, 300},
                          {15, 15, 2, 3, 300}, {40, 6, 1, 1, 200}};
    std::mt19937 random(4242);
    int compared = 0;
    for (const Kind& kind : kinds) {
        Field field(Empty(kind.columns, kind.rows));
        for (int round = 0; round < kind.rounds; ++round) {
            field.blockedByOwner.clear();
            for (int32_t j = 0; j < kind.rows; ++j)
                for (int32_t i = 0; i < kind.columns; ++i) {
                    const unsigned roll = random() % 10;
                    field.map.SetCellType(i, j, roll < kind.holesInTen ? HexObstacleType::Hole : HexObstacleType::None);
                    if (roll >= kind.holesInTen && roll < kind.holesInTen + kind.unitsInTen)
                        field.blockedByOwner.insert(P(i, j));
                }
            field.paths.NotifyObstaclesChanged();
            // Corner to corner now and then, the longest way over open ground.
            const bool corners = round % 5 == 0;
            const P from = corners ? P(0, 0)
                                   : P(static_cast<int32_t>(random() % static_cast<unsigned>(kind.columns)),
                                       static_cast<int32_t>(random() % static_cast<unsigned>(kind.rows)));
            const P to = corners ? P(kind.columns - 1, kind.rows - 1)
                                 : P(static_cast<int32_t>(random() % static_cast<unsigned>(kind.columns)),
                                     static_cast<int32_t>(random() % static_cast<unsigned>(kind.rows)));
            const Cells expected =
                ReferencePath(field.map, [&](P p) { return p != from && field.Blocked(p); }, from, to);
            ASSERT_EQ(Text(field.Find(from, to)), Text(expected))
                << kind.columns << "x" << kind.rows << " round " << round << " " << from.ToString() << " -> "
                << to.ToString();
            if (!expected.empty()) ++compared;
        }
    }
    EXPECT_GT(compared, 500);  // most queries have a path, so the comparison is not of empty answers
}
