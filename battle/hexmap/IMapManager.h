/*
 * Gathers cell lookup, object placement, obstacles, paths and area queries behind one abstract
 * class, so callers compile against no concrete map. Cells travel as Points and world positions as
 * vec3, with a conversion each way between them. Lists are returned by value, so a caller may keep
 * or change one without touching the map, but the raw object pointers inside do not keep their
 * objects alive.
 */
#pragma once
// IMapManager: the questions the battle asks its map, in the order of the interface. The battle
// controller reaches the map through MapManager::Instance (this interface); the incoming-message
// handlers and the emulators use HexMapManager::Instance directly.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "battle/hexmap/HexagonTypes.h"
#include "core/Point.h"
#include "battle/hexmap/UnitMoveType.h"
#include "net/ObjectType.h"

class BaseObject;
class Tile;

class IMapManager {
public:
    // Virtual so that deleting an implementation through this interface runs its own destructor.
    virtual ~IMapManager() = default;

    virtual Point GetCellIndexByPosition(const glm::vec3& pos) const = 0;
    virtual glm::vec3 GetPositionByCellIndex(Point idx) const = 0;
    virtual Tile* GetTile(Point pt) const = 0;
    virtual int32_t CellsDistance(Point p1, Point p2) const = 0;
    virtual int32_t GetDepth(Point pt) const = 0;
    virtual bool IsInsideMap(Point p) const = 0;
    // GlobalDirection and PointyDirection number the same sides differently (Left is 6 here and 0
    // there), so convert by name, never by cast.
    virtual GlobalDirection GetDirection(Point start, Point end) const = 0;
    virtual void AddObject(BaseObject* obj, Point idx) = 0;
    virtual void MoveObject(BaseObject* obj) = 0;
    virtual void MoveObject(BaseObject* obj, Point idxNew) = 0;
    virtual void RemoveObject(BaseObject* obj) = 0;
    virtual std::vector<BaseObject*> GetObjectsZonesByCellIndex(Point idx) const = 0;
    virtual std::vector<BaseObject*> GetObjectsByCellIndex(Point idx) const = 0;
    virtual std::vector<BaseObject*> GetObjectsByType(ObjectType objType) const = 0;
    // The tiles' GlobalObstacleType shares the numbers 0, 101 and 102 with this enum, but both are
    // scoped, so a tile's value needs an explicit cast.
    virtual void AddObstacle(Point idx, HexObstacleType type) = 0;
    virtual bool CheckObstacle(Point idx) const = 0;
    virtual bool CheckObstacle(Point idx, UnitMoveType moveType, ObjectType charType) const = 0;
    virtual bool CheckObstacle(int32_t i, int32_t j, UnitMoveType moveType, ObjectType charType) const = 0;
    // Not const, unlike the plain lookups, so a caller holding a const map cannot ask for paths.
    virtual std::vector<Point> GetPathCellIndex(Point start, Point finish, UnitMoveType moveType,
                                                ObjectType charType) = 0;
    virtual std::vector<glm::vec3> GetPathPosition(Point start, Point finish, UnitMoveType moveType,
                                                   ObjectType charType) = 0;
    virtual bool CanPassToCell(Point start, Point finish, UnitMoveType moveType, ObjectType charType) = 0;
    // None (an empty list) when the line cannot be drawn.
    virtual std::vector<Point> GetLookPoints(Point pos, GlobalDirection dir, int32_t dist) const = 0;
    virtual std::vector<Point> GetAreaPoints(Point centerPos, int32_t dist, UnitMoveType moveType,
                                             ObjectType charType) const = 0;
    // The flag has the opposite sense to withCenter of HexagonMap::GetCellArea, so negate it when
    // handing it on.
    virtual std::vector<Point> GetAreaPoints(Point centerPos, int32_t dist, bool skipCenter) const = 0;
    virtual Point GetNearestReachablePoint(Point curPos, const glm::vec3& clickPos, UnitMoveType moveType,
                                           ObjectType charType) = 0;
};
