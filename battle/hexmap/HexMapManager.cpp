/*
 * Keeps the battle's hexagonal map in step with its objects and turns questions about cells,
 * obstacles and paths into calls on HexagonMap and HexPathManager. Awake builds the map, registers
 * the tiles and then creates the path finder, whose obstacle test calls back into CheckObstacle.
 * Static obstacles live in the map's cell types, while cellObjects_ and tiles_ share one
 * row-by-row index. AddObject and MoveObject write the cell back into the object, and MoveObject
 * and RemoveObject later look for it there. Changes end in NotifyObstaclesChanged, so that the
 * finder does not answer from an old search.
 */
#include "battle/hexmap/HexMapManager.h"

#include <algorithm>
#include <cstdio>

#include "battle/hexmap/MapManager.h"
#include "core/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

ENGINE_COMPONENT(HexMapManager)

engine::Ptr<HexMapManager> HexMapManager::Instance;
engine::Ptr<IMapManager> MapManager::Instance;

namespace {
// One of these in a cell makes AddObject refuse whatever comes next, of any type. The other types
// do not: a Unit can still be added to a cell that holds only them.
bool IsBlocker(ObjectType t) { return t == ObjectType::Player || t == ObjectType::MainPlayer || t == ObjectType::Unit; }

std::string NameOf(const BaseObject* obj) {
    return obj && obj->GetGameObject() ? obj->GetGameObject()->Name() : std::string("null");
}

std::string F3(const glm::vec3& v) {
    char buf[96];
    // Very large coordinates can need more than the buffer holds; snprintf then cuts the text at
    // 95 characters instead of writing past the end.
    std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

// Only static kinds reach the map's cell types. The rest become None, because objects are tracked
// through cellObjects_ instead.
HexObstacleType Convert(HexObstacleType t) { return IsStaticObstacle(t) ? t : HexObstacleType::None; }
}  // namespace

const char* ObstacleTypeName(HexObstacleType type) {
    switch (type) {
        case HexObstacleType::None: return "None";
        case HexObstacleType::UnitGround: return "UnitGround";
        case HexObstacleType::UnitFly: return "UnitFly";
        case HexObstacleType::Hole: return "Hole";
        case HexObstacleType::Hill: return "Hill";
    }
    return "Unknown";
}

void HexMapManager::Deserialize(engine::content::Fields& fields) {
    fields.Get("Xsize", Xsize);
    fields.Get("Ysize", Ysize);
    fields.Get("cellSize", cellSize);
}

// The order matters: the sizes are settled before the arrays are allocated, origin_ is read before
// registerTiles turns world positions into cells with it, and the map exists before the path
// finder refers to it.
void HexMapManager::Awake() {
    Instance = this;
    MapManager::Instance = engine::Ptr<IMapManager>(this);
    // A refused size becomes 0 x 0 instead of leaving map_ null, so later calls still have a map
    // to ask. 1024 x 1024 is accepted; 1025 x 10 is not.
    if (Xsize < 0 || Ysize < 0 || Xsize > kMaxSide || Ysize > kMaxSide) {
        Log::error("HexMapManager.Awake: a map of {0} x {1} cells is not supported; the map has no cells", Xsize,
                   Ysize);
        Xsize = 0;
        Ysize = 0;
    }
    map_ = std::make_unique<HexagonMap>(Xsize, Ysize, HexagonOrientation::Pointy, cellSize);
    // The sizes are read back from the map because cellIndex multiplies by Xsize. With 15 columns,
    // cell (3, 2) is entry 2 * 15 + 3 = 33; a width other than the map's would mix up the rows.
    Xsize = map_->ICount();
    Ysize = map_->JCount();
    const size_t cells = static_cast<size_t>(Xsize) * static_cast<size_t>(Ysize);
    cellObjects_.assign(cells, {});
    allObjects_.clear();
    allObjects_.reserve(64);
    tiles_.assign(cells, nullptr);
    origin_ = GetTransform().Position();
    registerTiles();
    // The finder keeps a reference to the map and a callback into this object. pathFinder_ is
    // declared after map_, so it is destroyed first and the reference holds for its whole life.
    pathFinder_ = std::make_unique<HexPathManager>(
        *map_, [this](int32_t i, int32_t j, UnitMoveType m, ObjectType c) { return CheckObstacle(i, j, m, c); });
}

void HexMapManager::OnDestroy() {
    // The scene is going: nobody may reach a service whose map is about to vanish.
    if (Instance.Get() == this) Instance = nullptr;
    // With two base classes the IMapManager pointer can differ from this, hence the cast.
    // Comparing first leaves the service in place if another manager has registered itself since.
    if (MapManager::Instance.Get() == static_cast<IMapManager*>(this)) MapManager::Instance = nullptr;
}

// Runs inside Awake before the path finder exists, so there is no kept answer to drop. Without a
// "Ground" object no tile is registered and GetTile gives null for every cell.
void HexMapManager::registerTiles() {
    engine::GameObject* ground = GetGameObject()->GetWorld().Find("Ground");
    if (!ground) return;
    for (Tile* tile : ground->GetComponentsInChildren<Tile>(true)) {
        glm::vec3 pos = tile->GetTransform().Position();
        Point cell = GetCellIndexByPosition(pos);
        if (!IsInsideMap(cell)) {
            Log::warning(
                "HexMapManager.AddAll tile {0} (obstacleType={1} ) is out of map (maxI={2}, maxJ={3}). pos={4}You "
                "should or move this tile inside map, or delete tile, or increase map size",
                tile->GetGameObject()->Name(), static_cast<int32_t>(tile->obstacleType), Xsize - 1, Ysize - 1, F3(pos));
            continue;
        }
        tile->mapPosition = cell;
        // If two tiles fall into one cell, the later one sets both the obstacle and the tiles_
        // entry, so the two still describe the same tile.
        map_->SetCellType(cell.X, cell.Y, Convert(static_cast<HexObstacleType>(tile->obstacleType)));
        tiles_[cellIndex(cell)] = tile;
    }
}

// Also fails while map_ is null, because IsInsideMap tests that first. Code behind a passed check
// may therefore use map_ and cellIndex without testing again.
bool HexMapManager::requireInside(Point idx, const char* operation) const {
    if (IsInsideMap(idx)) return true;
    Log::error("HexMapManager.{0}: error, cell {1} is outside the map ({2} x {3})", operation, idx, Xsize, Ysize);
    return false;
}

// Null stands for both a cell off the map and a cell with no objects, so a caller that must tell
// them apart has to check the cell itself.
std::vector<engine::Ptr<BaseObject>>* HexMapManager::listAt(Point idx) {
    if (!IsInsideMap(idx)) return nullptr;
    auto& list = cellObjects_[cellIndex(idx)];
    return list.empty() ? nullptr : &list;
}

const std::vector<engine::Ptr<BaseObject>>* HexMapManager::listAt(Point idx) const {
    // The other overload only reads, so sharing its code does not modify the const object.
    return const_cast<HexMapManager*>(this)->listAt(idx);
}

bool HexMapManager::cellHolds(Point idx, const BaseObject* obj) const {
    const auto* list = listAt(idx);
    return list && std::any_of(list->begin(), list->end(), [obj](const auto& p) { return p.Get() == obj; });
}

bool HexMapManager::cellHoldsBlocker(Point idx) const {
    const auto* list = listAt(idx);
    return list && std::any_of(list->begin(), list->end(), [](const auto& p) { return p && IsBlocker(p->objType); });
}

void HexMapManager::removeFrom(Point idx, const BaseObject* obj) {
    auto* list = listAt(idx);
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [obj](const auto& p) { return p.Get() == obj; });
    if (it != list->end()) list->erase(it);
    // The erase leaves the cell's own vector in place, so list is still valid here. Swapping with
    // a temporary releases the storage, which clear() would keep.
    if (list->empty()) std::vector<engine::Ptr<BaseObject>>().swap(*list);  // the list is dropped
}

Point HexMapManager::GetCellIndexByPosition(const glm::vec3& pos) const {
    if (!map_) return Point::Unspecified;
    return map_->GetCellByWorldPosition(origin_, pos);
}

glm::vec3 HexMapManager::GetPositionByCellIndex(Point idx) const {
    if (!map_) return HexagonMap::kOutsidePosition;
    return map_->GetWorldPosition(origin_, idx);
}

Tile* HexMapManager::GetTile(Point pt) const { return IsInsideMap(pt) ? tiles_[cellIndex(pt)].Get() : nullptr; }

int32_t HexMapManager::CellsDistance(Point p1, Point p2) const { return HexagonMap::HexMapDistance(p1, p2); }

bool HexMapManager::IsInsideMap(Point p) const { return map_ && map_->IsInside(p); }

// Translates the map's six hexagon sides into the battle's wider set of directions, which also has
// Up and Down; those two are never returned. It uses map_ directly, so Awake must have run.
GlobalDirection HexMapManager::GetDirection(Point start, Point end) const {
    switch (map_->GetPointyDirection2(start, end)) {
        case PointyDirection::Left: return GlobalDirection::Left;
        case PointyDirection::DownLeft: return GlobalDirection::DownLeft;
        case PointyDirection::DownRight: return GlobalDirection::DownRight;
        case PointyDirection::Right: return GlobalDirection::Right;
        case PointyDirection::UpRight: return GlobalDirection::UpRight;
        case PointyDirection::UpLeft: return GlobalDirection::UpLeft;
    }
    return GlobalDirection::Right;
}

HexObstacleType HexMapManager::GetObstacleType(Point idx) const {
    return map_ ? map_->GetCellType(idx.X, idx.Y) : HexObstacleType::None;
}

// Every check comes before the first write, so a refused object leaves no trace in any cell. An
// object with main cell (2, 3) that also covers (3, 3) and (4, 3) is refused as a whole if only
// (4, 3) is blocked.
void HexMapManager::AddObject(BaseObject* obj, Point idx) {
    if (!obj) {
        Log::error("HexMapManager.AddObject: error, no object given for cell ({0})", idx);
        return;
    }
    if (!requireInside(idx, "AddObject")) return;
    const std::string name = NameOf(obj);
    if (map_->HasStaticObstacle(idx.X, idx.Y)) {
        Log::error("HexMapManager.AddObject: error, trying to place some object ({0}) to cell ({1}) already contains "
                   "obstacle {2}. You should remove obstacle (set obstacleType=ObstacleType.None) or move/remove this "
                   "object",
                   name, idx, ObstacleTypeName(GetObstacleType(idx)));
        return;
    }
    std::vector<Point> further;
    for (const Point& p : obj->occupiedPoints) {
        // The main cell may be listed among the occupied points; skipping it here keeps the object
        // from being entered there twice. Unspecified entries are passed over without an error.
        if (p == idx || p == Point::Unspecified) continue;
        if (!requireInside(p, "AddObject")) return;
        if (map_->HasStaticObstacle(p.X, p.Y)) {
            Log::error("HexMapManager.AddObject: error, trying to place some Building object ({0}) to cell ({1}) "
                       "already contains obstacle. You should remove obstacle (set obstacleType=ObstacleType.None) or "
                       "move/remove this object",
                       name, p);
            return;
        }
        if (cellHolds(p, obj)) {
            Log::error("HexMapManager.AddObject: error, trying to place some Building object ({0}) to cell ({1}) "
                       "already contains this object. You should not place one Building object twice in one map cell",
                       name, p);
            return;
        }
        if (cellHoldsBlocker(p)) {
            Log::error("HexMapManager.AddObject: error, trying to place some Building object ({0}) to cell ({1}) "
                       "contains incompatible object(s). You should move/remove Building or other object(s)",
                       name, p);
            return;
        }
        further.push_back(p);
    }
    if (cellHolds(idx, obj)) {
        Log::error("HexMapManager.AddObject: error, trying to place some object ({0}) to cell ({1}) already contains "
                   "this object. You should not place one object twice in one map cell",
                   name, idx);
        return;
    }
    if (cellHoldsBlocker(idx)) {
        Log::error("HexMapManager.AddObject: error, trying to place some object ({0}) to cell ({1}) contains "
                   "incompatible object(s). You should move/remove this object or other object(s)",
                   name, idx);
        return;
    }
    cellObjects_[cellIndex(idx)].emplace_back(obj);
    for (const Point& p : further) cellObjects_[cellIndex(p)].emplace_back(obj);
    // An object registered earlier at another cell is already in this list. Keeping one entry per
    // object lets GetObjectsByType return it once, however many cells it covers.
    if (std::none_of(allObjects_.begin(), allObjects_.end(), [obj](const auto& p) { return p.Get() == obj; })) {
        allObjects_.emplace_back(obj);
    }
    // MoveObject and RemoveObject find the object through this position, so it must name the cell
    // just filled.
    obj->SetMapPosition(idx);
    NotifyObstaclesChanged();
}

// Takes the target cell from where the object now stands in the world. If that is still its
// registered cell, the other overload logs an error and changes nothing.
void HexMapManager::MoveObject(BaseObject* obj) {
    if (!obj) return;
    MoveObject(obj, GetCellIndexByPosition(obj->GetTransform().Position()));
}

void HexMapManager::MoveObject(BaseObject* obj, Point idxNew) {
    if (!obj) {
        Log::error("HexMapManager.MoveObject: error, no object given for cell ({0})", idxNew);
        return;
    }
    const Point old = obj->MapPosition();
    const std::string name = NameOf(obj);
    if (idxNew == old) {
        Log::error("HexMapManager.MoveObject: error, trying to move some object ({0}) with position ({1}) to the same "
                   "cell",
                   name, old);
        return;
    }
    if (!requireInside(old, "MoveObject") || !requireInside(idxNew, "MoveObject")) return;
    // The position kept in the object is checked against the lists, since removing from a cell
    // that does not hold it would leave the real entry behind and the object in two cells.
    if (!cellHolds(old, obj)) {
        Log::error("HexMapManager.MoveObject: error, trying to move some object ({0}) with incorrect position ({1}). "
                   "This object not found in objects array by specified position",
                   name, old);
        return;
    }
    if (cellHolds(idxNew, obj)) {
        Log::error("HexMapManager.MoveObject: error, trying to move some object ({0}) with position ({1}) to cell "
                   "({2}) already contains this object. Object should not be placed in multiple cells and should not "
                   "be moved to cell already placed",
                   name, old, idxNew);
        return;
    }
    // Only a static obstacle closes the target cell here. Unlike AddObject, a move does not test
    // for blockers, so an object can enter a cell where another one stands.
    if (map_->HasStaticObstacle(idxNew.X, idxNew.Y)) {
        Log::error("HexMapManager.MoveObject: error, trying to move some object ({0}) from ({1}) to cell ({2}) already "
                   "contains obstacle ({3}). You should set obstacleType=ObstacleType.None or not to move object to "
                   "this cell",
                   name, old, idxNew, ObstacleTypeName(GetObstacleType(idxNew)));
        return;
    }
    removeFrom(old, obj);
    cellObjects_[cellIndex(idxNew)].emplace_back(obj);
    obj->SetMapPosition(idxNew);
    NotifyObstaclesChanged();
}

// Starts from the object's stored map position, which must still be the cell it was registered in.
// The position itself is left unchanged after the removal.
void HexMapManager::RemoveObject(BaseObject* obj) {
    if (!obj) return;
    const Point pos = obj->MapPosition();
    if (!requireInside(pos, "RemoveObject")) return;
    if (!cellHolds(pos, obj)) {
        Log::error("HexMapManager.RemoveObject: error, trying to remove some object ({0}) with incorrect position "
                   "({1}). This object not found in objects array by specified position",
                   NameOf(obj), pos);
        return;
    }
    removeFrom(pos, obj);
    // Entries that have become null are swept out in the same pass.
    std::erase_if(allObjects_, [obj](const auto& p) { return !p || p.Get() == obj; });
    for (const Point& p : obj->occupiedPoints) {
        // The main cell has been handled above, and points off the map cannot hold an entry, so
        // they are skipped without an error.
        if (p == pos || p == Point::Unspecified || !IsInsideMap(p)) continue;
        removeFrom(p, obj);
    }
    NotifyObstaclesChanged();
}

std::vector<BaseObject*> HexMapManager::GetObjectsZonesByCellIndex(Point) const { return {}; }

std::vector<BaseObject*> HexMapManager::GetObjectsByCellIndex(Point idx) const {
    std::vector<BaseObject*> out;
    if (!requireInside(idx, "GetObjectsByCellIndex")) return out;
    if (const auto* list = listAt(idx)) {
        for (const auto& p : *list) {
            if (p) out.push_back(p.Get());
        }
    }
    return out;
}

std::vector<BaseObject*> HexMapManager::GetObjectsByType(ObjectType objType) const {
    std::vector<BaseObject*> out;
    for (const auto& p : allObjects_) {
        // The match is exact: asking for Player does not return the MainPlayer.
        if (p && p->objType == objType) out.push_back(p.Get());
    }
    return out;
}

void HexMapManager::AddObstacle(Point idx, HexObstacleType type) {
    if (!requireInside(idx, "AddObstacle")) return;
    HexObstacleType converted = Convert(type);
    HexObstacleType present = GetObstacleType(idx);
    // An existing obstacle is never overwritten, not even by None, so this call cannot clear a
    // cell. Objects standing in the cell are not looked at.
    if (present != HexObstacleType::None) {
        Log::error("HexMapManager.AddObstacle: error, trying to place some obstacle (type={0} t={1}) to cell {2} "
                   "already contains obstacle (type={3})",
                   ObstacleTypeName(type), ObstacleTypeName(converted), idx, ObstacleTypeName(present));
        return;
    }
    map_->SetCellType(idx.X, idx.Y, converted);
    NotifyObstaclesChanged();
}

bool HexMapManager::CheckObstacle(Point idx) const {
    // Off the map this answers false after logging, whereas the overloads that take a move type
    // answer true, so one cannot simply replace the other.
    if (!requireInside(idx, "CheckObstacle")) return false;
    return map_->HasStaticObstacle(idx.X, idx.Y);
}

bool HexMapManager::CheckObstacle(Point idx, UnitMoveType moveType, ObjectType charType) const {
    return CheckObstacle(idx.X, idx.Y, moveType, charType);
}

bool HexMapManager::CheckObstacle(int32_t i, int32_t j, UnitMoveType moveType, ObjectType) const {
    // Off the map nothing can stand: it blocks, and the caller hears about it.
    if (!requireInside(Point(i, j), "CheckObstacle")) return true;
    if (map_->HasStaticObstacle(i, j)) return true;
    const auto* list = listAt(Point(i, j));
    if (!list) return false;
    for (const auto& p : *list) {
        if (!p) continue;
        // Players block every mover, flying or not. A living unit does not block, so paths may
        // lead through it; a dead one blocks all movers except flying ones. The character type
        // does not affect the answer.
        if (p->objType == ObjectType::Player || p->objType == ObjectType::MainPlayer) return true;
        if (p->objType == ObjectType::Unit && moveType != UnitMoveType::Fly && p->IsDead()) return true;
    }
    return false;
}

bool HexMapManager::CanPlaceObjectToCell(int32_t i, int32_t j) const {
    if (!requireInside(Point(i, j), "CanPlaceObjectToCell")) return false;
    // Looks at objects only; a static obstacle has to be asked for through CheckObstacle.
    return !cellHoldsBlocker(Point(i, j));
}

bool HexMapManager::CanPlaceObjectToCell(const BaseObject*, int32_t i, int32_t j) const {
    return CanPlaceObjectToCell(i, j);
}

// The setters drop the kept answer only when a value really changes, so repeating a question costs
// no new search until NotifyObstaclesChanged is called. The finder collects steps from the finish
// back to the start: along an open row, (0, 0) to (2, 0) is recorded as (2, 0), (1, 0), (0, 0). An
// empty result means there is no path.
std::vector<Point> HexMapManager::GetPathCellIndex(Point start, Point finish, UnitMoveType moveType,
                                                   ObjectType charType) {
    if (!pathFinder_) return {};
    pathFinder_->SetStartPoint(start);
    pathFinder_->SetTargetPoint(finish);
    pathFinder_->SetMoveType(moveType);
    pathFinder_->SetMoverCharType(charType);
    pathFinder_->Calculate();
    return pathFinder_->Steps();
}

std::vector<glm::vec3> HexMapManager::GetPathPosition(Point start, Point finish, UnitMoveType moveType,
                                                      ObjectType charType) {
    std::vector<glm::vec3> out;
    for (const Point& p : GetPathCellIndex(start, finish, moveType, charType)) out.push_back(GetPositionByCellIndex(p));
    return out;
}

bool HexMapManager::CanPassToCell(Point start, Point finish, UnitMoveType moveType, ObjectType charType) {
    // A start equal to the finish gives a path of one cell, so it counts as passable, unless both
    // are Unspecified.
    return !GetPathCellIndex(start, finish, moveType, charType).empty();
}

std::vector<Point> HexMapManager::GetLookPoints(Point pos, GlobalDirection dir, int32_t dist) const {
    PointyDirection d;
    // A pointy hexagon has no neighbour straight above or below, so Up is taken as UpRight and
    // Down as DownLeft. UpLeft and any other value share the default, which leaves d set in every
    // case.
    switch (dir) {
        case GlobalDirection::Up:
        case GlobalDirection::UpRight: d = PointyDirection::UpRight; break;
        case GlobalDirection::Right: d = PointyDirection::Right; break;
        case GlobalDirection::DownRight: d = PointyDirection::DownRight; break;
        case GlobalDirection::Down:
        case GlobalDirection::DownLeft: d = PointyDirection::DownLeft; break;
        case GlobalDirection::Left: d = PointyDirection::Left; break;
        default: d = PointyDirection::UpLeft; break;
    }
    return map_ ? map_->GetLookPoints(pos, d, dist) : std::vector<Point>{};
}

std::vector<Point> HexMapManager::GetAreaPoints(Point centerPos, int32_t dist, UnitMoveType moveType,
                                                ObjectType charType) const {
    if (!requireInside(centerPos, "GetAreaPoints")) return {};
    // The spread uses the movement test, which lets it continue behind living units. Their own
    // cells are taken out only afterwards; removing them earlier would also lose the cells reached
    // through them.
    std::vector<Point> area = map_->GetCellAreaReachable(
        centerPos.X, centerPos.Y, dist, true,
        [&](int32_t i, int32_t j) { return CheckObstacle(i, j, moveType, charType); });
    // A living unit is passed through but its cell cannot be entered.
    std::erase_if(area, [&](const Point& p) { return map_->HasStaticObstacle(p.X, p.Y) || cellHoldsBlocker(p); });
    return area;
}

std::vector<Point> HexMapManager::GetAreaPoints(Point centerPos, int32_t dist, bool skipCenter) const {
    if (!map_) return {};
    // No obstacle test is passed on here, unlike in the overload above. The flag is inverted
    // because the map asks whether to include the centre.
    return map_->GetCellArea(centerPos.X, centerPos.Y, dist, !skipCenter);
}

// Falls back towards the mover when the clicked cell cannot be reached, by trying the cells on the
// line between the two. Each try can cost a path search and leaves the finder set to the last cell
// tried.
Point HexMapManager::GetNearestReachablePoint(Point curPos, const glm::vec3& clickPos, UnitMoveType moveType,
                                              ObjectType charType) {
    if (!map_) return Point::Unspecified;
    // Map-local y grows as world z falls, hence the swapped subtraction: with the origin at z = 2
    // and a click at z = 1.5, local y is 0.5.
    Point target = map_->GetCellIndexByPosition(clickPos.x - origin_.x, origin_.z - clickPos.z);
    if (target == Point::Unspecified) return Point::Unspecified;
    std::vector<Point> line = map_->GetCellsLine(curPos.X, curPos.Y, target.X, target.Y);
    // Goes from the far end down to index 1, so a line of four cells is tried as 3, 2, 1 and the
    // first entry is never offered. Empty and one-cell lines skip the loop and give Unspecified.
    for (size_t k = line.size(); k-- > 1;) {
        if (CanPassToCell(curPos, line[k], moveType, charType)) return line[k];
    }
    return Point::Unspecified;
}

std::vector<PairRef<Point, int32_t>> HexMapManager::GetBorderlineVertexes(Point centerPos, int32_t dist) const {
    std::vector<PairRef<Point, int32_t>> out;
    if (!map_) return out;
    for (const auto& [cell, mask] : map_->GetBorderline(centerPos.X, centerPos.Y, dist)) {
        out.push_back(std::make_shared<Pair<Point, int32_t>>(cell, mask));
    }
    return out;
}

int32_t HexMapManager::GetOuterSidesMask(Point start, Point end) const {
    return HexagonMap::GetPointyOuterSidesMask(start, end);
}

void HexMapManager::NotifyObstaclesChanged() {
    // Before Awake has created the finder there is no kept answer, so the call does nothing.
    if (pathFinder_) pathFinder_->NotifyObstaclesChanged();
}
