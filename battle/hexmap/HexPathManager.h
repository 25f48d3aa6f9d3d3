#pragma once
// HexPathManager: shortest chains of neighbouring cells on a HexagonMap, by A* over a binary heap
// with a step cost of 50 and 50 x hex distance as the heuristic.
//
// Which cells block is not the path finder's business: the owner (the map service) supplies the
// obstacle test, called for every cell the search would enter (the start never, the target like any
// other cell). The target's static obstacle (Hole, Hill) and cells off the map end a search before
// it starts.
//
// The last successful answer is kept and given again while the four inputs (start, target, move
// type, mover type) stay the same and the obstacle generation has not moved. Whoever changes what
// the obstacle test answers (an object registered, moved, removed or killed, an obstacle set) calls
// NotifyObstaclesChanged(), so that a kept path is never handed out across such a change.
//
// All search arrays are sized by the map once and reused; which cells a search has touched is told
// by a per-search stamp, so a search does not clear or allocate anything. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "battle/hexmap/HexagonMap.h"
#include "battle/hexmap/Point.h"
#include "battle/hexmap/UnitMoveType.h"

// The kind of a battle object, defined with the server object model. The path finder only hands it
// on to the obstacle test, so the declaration (with its fixed underlying type) is all it needs.
enum class ObjectType : int32_t;

class HexPathManager {
public:
    static constexpr int32_t kStepCost = 50;

    enum class WhichList : uint8_t { NotInAny = 0, OpenList = 1, CloseList = 2 };

    // True when the cell (column i, row j) blocks movement of that kind.
    using ObstacleTest = std::function<bool(int32_t i, int32_t j, UnitMoveType moveType, ObjectType moverType)>;

    // The map must outlive the path finder. Without a test only the map's static obstacles block.
    HexPathManager(const HexagonMap& map, ObstacleTest checkObstacle);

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

    // Number of cells the last search put on the open list, the start included.
    int32_t SearchedCellCount() const { return lastItem_; }

private:
    struct Node {
        uint32_t stamp = 0;  // the search that last touched the cell; older stamps read NotInAny
        WhichList list = WhichList::NotInAny;
        int32_t g = 0;       // cost of the best known way from the start
        int32_t parent = -1; // cell index of the cell it is reached from
    };

    void invalidate() { calculated_ = false; }
    void search(int32_t startCell, int32_t targetCell);
    void sink(int32_t position);
    void rise(int32_t position, bool onEqual);
    bool blocked(int32_t i, int32_t j) const;

    const HexagonMap* map_;
    ObstacleTest checkObstacle_;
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

    // Per cell (index j * iCount + i).
    std::vector<Node> nodes_;
    uint32_t stamp_ = 0;
    // Per item number (1 upwards, one per cell put on the open list) and the heap of item numbers
    // at positions 1 to count_.
    std::vector<int32_t> heap_;
    std::vector<int32_t> itemI_;
    std::vector<int32_t> itemJ_;
    std::vector<int32_t> fCost_;
    std::vector<int32_t> hCost_;
    int32_t lastItem_ = 0;
    int32_t count_ = 0;
};
