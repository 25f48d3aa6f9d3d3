#pragma once
// HexMapManager: the battle's map service. One component of the battle scene that owns the
// hexagonal map, learns the static obstacles from the scene's tiles (under "Ground"), keeps which
// battle objects stand in which cell and answers every map question of the battle (IMapManager).
//
// The map lies in the world from the component's position (the origin, taken when it is created):
// map-local (x, y) is world (origin x + x, origin height, origin z - y).
//
// Wrong registrations are logged as errors beginning "HexMapManager." and the operation's name,
// and change nothing. So is any operation that needs a cell on the map and is given one off it
// (Point::Unspecified included). Whenever what the obstacle test answers changes (an object
// registered, moved or removed, an obstacle set, or NotifyObstaclesChanged from outside, as when
// a unit dies), the path finder's kept answer is dropped.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "battle/hexmap/HexPathManager.h"
#include "battle/hexmap/HexagonMap.h"
#include "battle/hexmap/IMapManager.h"
#include "core/Pair.h"
#include "battle/hexmap/Tile.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "net/BaseObject.h"

class HexMapManager : public engine::Component, public IMapManager {
public:
    ENGINE_TYPE_NAME(HexMapManager)
    static engine::Ptr<HexMapManager> Instance;

    int32_t Xsize = 15;
    int32_t Ysize = 15;
    float cellSize = 0.165f;

    // The largest map a scene may ask for: beyond it the map service refuses to build.
    static constexpr int32_t kMaxSide = 1024;

    void Deserialize(engine::content::Fields& fields) override;

    // IMapManager
    Point GetCellIndexByPosition(const glm::vec3& pos) const override;
    glm::vec3 GetPositionByCellIndex(Point idx) const override;
    Tile* GetTile(Point pt) const override;
    int32_t CellsDistance(Point p1, Point p2) const override;
    int32_t GetDepth(Point pt) const override { return pt.Y + 1; }
    bool IsInsideMap(Point p) const override;
    GlobalDirection GetDirection(Point start, Point end) const override;
    void AddObject(BaseObject* obj, Point idx) override;
    void MoveObject(BaseObject* obj) override;
    void MoveObject(BaseObject* obj, Point idxNew) override;
    void RemoveObject(BaseObject* obj) override;
    std::vector<BaseObject*> GetObjectsZonesByCellIndex(Point idx) const override;
    std::vector<BaseObject*> GetObjectsByCellIndex(Point idx) const override;
    std::vector<BaseObject*> GetObjectsByType(ObjectType objType) const override;
    void AddObstacle(Point idx, HexObstacleType type) override;
    bool CheckObstacle(Point idx) const override;
    bool CheckObstacle(Point idx, UnitMoveType moveType, ObjectType charType) const override;
    bool CheckObstacle(int32_t i, int32_t j, UnitMoveType moveType, ObjectType charType) const override;
    std::vector<Point> GetPathCellIndex(Point start, Point finish, UnitMoveType moveType,
                                        ObjectType charType) override;
    std::vector<glm::vec3> GetPathPosition(Point start, Point finish, UnitMoveType moveType,
                                           ObjectType charType) override;
    bool CanPassToCell(Point start, Point finish, UnitMoveType moveType, ObjectType charType) override;
    std::vector<Point> GetLookPoints(Point pos, GlobalDirection dir, int32_t dist) const override;
    std::vector<Point> GetAreaPoints(Point centerPos, int32_t dist, UnitMoveType moveType,
                                     ObjectType charType) const override;
    std::vector<Point> GetAreaPoints(Point centerPos, int32_t dist, bool skipCenter) const override;
    Point GetNearestReachablePoint(Point curPos, const glm::vec3& clickPos, UnitMoveType moveType,
                                   ObjectType charType) override;

    // No Player, MainPlayer or Unit (living or dead) in the cell.
    bool CanPlaceObjectToCell(int32_t i, int32_t j) const;
    bool CanPlaceObjectToCell(const BaseObject* obj, int32_t i, int32_t j) const;
    // The ring at exactly dist around the centre, each cell with its side mask; (centre, 255) for
    // dist <= 0.
    std::vector<PairRef<Point, int32_t>> GetBorderlineVertexes(Point centerPos, int32_t dist) const;
    int32_t GetOuterSidesMask(Point start, Point end) const;

    // Drops the path finder's kept answer; for changes the service cannot see (a unit's death).
    void NotifyObstaclesChanged();

    const HexagonMap& Map() const { return *map_; }
    const glm::vec3& Origin() const { return origin_; }
    HexPathManager& PathFinder() { return *pathFinder_; }
    HexObstacleType GetObstacleType(Point idx) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool requireInside(Point idx, const char* operation) const;
    std::vector<engine::Ptr<BaseObject>>* listAt(Point idx);
    const std::vector<engine::Ptr<BaseObject>>* listAt(Point idx) const;
    bool cellHolds(Point idx, const BaseObject* obj) const;
    bool cellHoldsBlocker(Point idx) const;  // a Player, MainPlayer or Unit
    void removeFrom(Point idx, const BaseObject* obj);
    void registerTiles();
    size_t cellIndex(Point idx) const { return static_cast<size_t>(idx.Y) * static_cast<size_t>(Xsize) + static_cast<size_t>(idx.X); }

    std::unique_ptr<HexagonMap> map_;
    std::unique_ptr<HexPathManager> pathFinder_;
    glm::vec3 origin_{0.f};
    std::vector<std::vector<engine::Ptr<BaseObject>>> cellObjects_;  // an empty list is no list
    std::vector<engine::Ptr<BaseObject>> allObjects_;
    std::vector<engine::Ptr<Tile>> tiles_;
};

// "None", "Hole", "Hill", ...: the obstacle kind as messages show it.
const char* ObstacleTypeName(HexObstacleType type);
