#pragma once
// HexPathManager: shortest chains of neighbouring cells on a HexagonMap, by A* over a binary heap
// with a step cost of 50 and 50 x hex distance as the heuristic.
//
// Which cells block is not the path finder's business: the owner (the map service) supplies the
// obstacle test. The path finder asks it about every cell of the map in one sweep, on the first
// query after the obstacles changed (or after the move type or mover type changed), and keeps the
// answers together with reachability labels: one number per connected region of open cells. A
// target whose region touches none of the start's open neighbours is answered "no path" at once; a
// search only ever enters open cells, reading the kept answers. The start's own answer never
// matters (the mover stands there). The target's static obstacle (Hole, Hill) and cells off the map
// end a query before anything is asked.
//
// The last successful answer is kept and given again while the four inputs (start, target, move
// type, mover type) stay the same and the obstacle generation has not moved. Whoever changes what
// the obstacle test answers (an object registered, moved, removed or killed, an obstacle set) calls
// NotifyObstaclesChanged(), so that neither a kept path nor kept labels outlive such a change.
//
// All search arrays are sized by the map once and reused; which cells a search has touched is told
// by a per-search stamp, so a search clears nothing and allocates nothing (the path keeps the room
// it grew to). Main thread only.
#include <cstdint>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "battle/hexmap/HexagonMap.h"
#include "core/Point.h"
#include "battle/hexmap/UnitMoveType.h"

// The kind of a battle object, defined with the server object model. The path finder only hands it
// on to the obstacle test, so the declaration (with its fixed underlying type) is all it needs.
enum class ObjectType : int32_t;

class HexPathManager {
public:
    static constexpr int32_t kStepCost = 50;

    // The owner's obstacle test is any callable bool(int32_t i, int32_t j, UnitMoveType, ObjectType),
    // true when the cell (column i, row j) blocks movement of that kind. It is kept by value and
    // called from a sweep compiled for its type, so no call goes through a type-erased wrapper.
    // The map must outlive the path finder.
    template <typename Test>
    HexPathManager(const HexagonMap& map, Test checkObstacle) : HexPathManager(map) {
        using Held = std::decay_t<Test>;
        test_ = TestHolder(new Held(std::move(checkObstacle)), [](void* p) { delete static_cast<Held*>(p); });
        sweep_ = &SweepWith<Held>;
    }
    // Without a test only the map's static obstacles block.
    HexPathManager(const HexagonMap& map, std::nullptr_t) : HexPathManager(map) {}

    HexPathManager(const HexPathManager&) = delete;
    HexPathManager& operator=(const HexPathManager&) = delete;

    // Inputs. Writing a different value drops the kept answer; writing the same value does nothing.
    Point StartPoint() const { return start_; }
    void SetStartPoint(Point value);
    Point TargetPoint() const { return target_; }
    void SetTargetPoint(Point value);
    UnitMoveType MoveType() const { return moveType_; }
    void SetMoveType(UnitMoveType value);
    ObjectType MoverCharType() const { return moverType_; }
    void SetMoverCharType(ObjectType value);

    // Whether Steps() answers the present inputs under the present obstacle generation.
    bool IsCalculated() const { return calculated_ && calculatedGeneration_ == generation_; }
    // The last path, target first and start last; empty when no path was found.
    const std::vector<Point>& Steps() const { return steps_; }

    // Empties Steps() and the search state; the kept answer is gone with it.
    void Reset();
    // Searches unless IsCalculated(). A start equal to the target is a path of that one cell, blocked
    // or not (Point::Unspecified excepted: it is no cell, so it has no path).
    void Calculate();

    // Moves the obstacle generation on, so that the kept answer is searched again on the next query.
    void NotifyObstaclesChanged() { ++generation_; }
    uint64_t ObstacleGeneration() const { return generation_; }

    // Number of cells the last search put on the open list, the start included, and of those it
    // took from it again (closed). Both are 0 for a query answered without a search.
    int32_t SearchedCellCount() const { return lastItem_; }
    // Searches run so far; a query answered from the kept path or from the labels runs none.
    uint64_t SearchCount() const { return searches_; }
    int32_t ClosedCellCount() const { return lastItem_ - count_; }

private:
    // A cell's state in the current search is its mark minus the search's base (4 x its stamp):
    // 0 touched (the start), 1 on the open list, 2 closed; any older mark means not touched yet.
    static constexpr uint32_t kOpen = 1;
    static constexpr uint32_t kClosed = 2;
    // The mark of a cell that blocks (by the obstacle sweep, or the border around the map); no
    // search's stamp reaches it.
    static constexpr uint32_t kBlockedMark = 0xFFFFFFFFu;
    // Region labels: 0 blocks (the border around the map included), -1 open but not labelled yet,
    // 1 upwards the region.
    static constexpr int32_t kBlockedRegion = 0;
    static constexpr int32_t kUnlabelled = -1;

    using TestHolder = std::unique_ptr<void, void (*)(void*)>;
    // Writes kBlockedRegion or kUnlabelled into the label of every cell of the map.
    using Sweep = void (*)(const void* test, const HexPathManager& self, int32_t* labels);

    explicit HexPathManager(const HexagonMap& map);

    template <typename Test>
    static void SweepWith(const void* test, const HexPathManager& self, int32_t* labels) {
        const Test& check = *static_cast<const Test*>(test);
        for (int32_t j = 0; j < self.jCount_; ++j) {
            int32_t* row = labels + self.nodeIndex(0, j);
            for (int32_t i = 0; i < self.iCount_; ++i)
                row[i] = check(i, j, self.moveType_, self.moverType_) ? kBlockedRegion : kUnlabelled;
        }
    }
    static void SweepStatic(const void* map, const HexPathManager& self, int32_t* labels);

    struct Node {
        uint32_t mark = 0;
        int32_t g = 0;  // cost of the best known way from the start
    };
    struct HeapEntry {
        int32_t f;     // the entry's F cost, kept beside it so that the heap compares without a lookup
        int32_t node;  // the cell's node index; a cell is on the heap at most once
    };

    void invalidate() { calculated_ = false; }
    // Asks the obstacle test about every cell and labels the regions, unless the labels already
    // answer the present generation, move type and mover type.
    void updateLabels();
    // Whether the target's region is entered from one of the start's open neighbours.
    bool reachable(int32_t startNode, int32_t targetNode) const;
    int32_t nodeIndex(int32_t i, int32_t j) const { return (j + 1) * paddedWidth_ + i + 1; }
    void search(int32_t startNode, int32_t targetNode);
    // Puts entry at position and moves it down or up by the heap's tie rules, among count entries.
    void sink(int32_t position, HeapEntry entry, int32_t count);
    void rise(int32_t position, HeapEntry entry, bool onEqual);
    // Every write of an entry goes through here or keeps heapPosition_ in step the same way.
    void place(int32_t position, HeapEntry entry) {
        heap_[static_cast<size_t>(position)] = entry;
        heapPosition_[static_cast<size_t>(entry.node)] = position;
    }

    const HexagonMap* map_;
    TestHolder test_{nullptr, [](void*) {}};
    Sweep sweep_ = nullptr;
    int32_t iCount_ = 0;
    int32_t jCount_ = 0;

    Point start_ = Point::Zero;
    Point target_ = Point::Zero;
    UnitMoveType moveType_ = UnitMoveType::None;
    ObjectType moverType_{};

    bool calculated_ = false;
    uint64_t generation_ = 0;
    uint64_t calculatedGeneration_ = 0;
    std::vector<Point> steps_;

    // Per cell, with a border of one cell all round so that neighbours need no range check: the
    // node of (i, j) is (j + 1) * (iCount + 2) + i + 1.
    std::vector<Node> nodes_;
    int32_t paddedWidth_ = 0;
    int32_t neighborDelta_[2][6] = {};  // node index offsets of the six directions, by row parity
    uint32_t stamp_ = 0;
    std::vector<int32_t> labels_;  // per node, the region (see kBlockedRegion)
    std::vector<int32_t> floodQueue_;
    bool labelled_ = false;
    uint64_t labelGeneration_ = 0;
    UnitMoveType labelMoveType_ = UnitMoveType::None;
    ObjectType labelMoverType_{};
    // Per node: the node it is reached from, its H cost, and (fixed) its column and row.
    std::vector<int32_t> parent_;
    std::vector<int32_t> hCost_;
    std::vector<int32_t> cellI_;
    std::vector<int32_t> cellJ_;
    // The heap at positions 1 to count_; lastItem_ counts the cells put on the open list.
    std::vector<HeapEntry> heap_;
    // Per node, where its entry stands on the heap while it is open, so that a cheaper way to it
    // updates the entry without looking for it.
    std::vector<int32_t> heapPosition_;
    int32_t lastItem_ = 0;
    int32_t count_ = 0;
    uint64_t searches_ = 0;
};
