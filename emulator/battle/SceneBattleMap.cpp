/*
 * Answers the emulated battle's questions about the loaded scene from the live battle controller,
 * scene objects and hex map. Nothing is cached: each query looks its source up afresh, so it
 * follows scene changes but shows only what the scene holds at that moment. When the source is
 * absent, a query returns a neutral value (no tank, an empty list, zero, false) instead of
 * failing; ReplayDone alone answers true then.
 */
#include "emulator/battle/SceneBattleMap.h"

#include "battle/Battlefield.h"
#include "battle/Unit.h"
#include "battle/hexmap/HexMapManager.h"
#include "battle/hexmap/Tile.h"
#include "core/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace emulated {

namespace {

// The values follow TankView's field order. An object without an info record still yields a view,
// with team 0 and health 0.
TankView ViewOf(const BaseObject& object) {
    const ObjectInfoRef& info = object.Info();
    return {object.GUID(), object.MapPosition(), info ? info->GetIntProperty(ObjectProperty::TeamNumber) : 0,
            info ? info->GetIntProperty(ObjectProperty::Health) : 0};
}

}  // namespace

std::optional<TankView> SceneBattleMap::OwnTank() const {
    Battlefield* battle = Battlefield::Instance.Get();
    Unit* own = battle ? battle->SelfUnit.Get() : nullptr;
    if (!own) return std::nullopt;
    return ViewOf(*own);
}

std::vector<TankView> SceneBattleMap::Tanks() const {
    std::vector<TankView> out;
    SceneManager* manager = SceneManager::Instance.Get();
    if (!manager) return out;
    // The manager's list mixes kinds of objects, so the cast keeps units only and null entries are
    // skipped.
    for (BaseObject* object : manager->Objects())
        if (object && dynamic_cast<Unit*>(object)) out.push_back(ViewOf(*object));
    return out;
}

bool SceneBattleMap::ShopItemBought(int32_t index) const {
    Battlefield* battle = Battlefield::Instance.Get();
    // The range is tested before the cast to size_t, which would turn -1 into a huge index.
    if (!battle || index < 0 || index >= Battlefield::kShopItems) return false;
    return battle->shopItems[static_cast<size_t>(index)].second;
}

bool SceneBattleMap::ReplayDone() const {
    Battlefield* battle = Battlefield::Instance.Get();
    // With no battle there is nothing to replay, so a caller waiting on this is not held up.
    if (!battle) return true;
    // An empty queue alone is not enough: queueing must also be off and no packet type may still
    // be in processing.
    return battle->packetsQueue.Size() == 0 && !battle->UsePacketsQueue() &&
           battle->curProcessing == QueuePacketType::None;
}

std::string SceneBattleMap::SceneName() const {
    engine::World* world = engine::World::Current();
    return world ? world->SceneName() : std::string();
}

std::vector<SpawnTile> SceneBattleMap::SpawnTiles() const {
    std::vector<SpawnTile> out;
    HexMapManager* map = HexMapManager::Instance.Get();
    engine::GameObject* ground = engine::GameObject::Find("Ground");
    if (!map || !ground) return out;
    for (BattlefieldTile* tile : ground->GetComponentsInChildren<BattlefieldTile>(true)) {
        // A blocked tile is dropped even when it is marked as a spawn point.
        if (tile->obstacleType != GlobalObstacleType::None) continue;
        // The cell is worked out from the tile's world position, so it uses the same map indexing
        // as the other queries.
        const Point cell = map->GetCellIndexByPosition(tile->GetGameObject()->GetTransform().Position());
        if (tile->tileSpawnType == BattlefieldTileSpawnType::RespPointTeam1) out.push_back({cell, 1});
        else if (tile->tileSpawnType == BattlefieldTileSpawnType::RespPointTeam2) out.push_back({cell, 2});
    }
    return out;
}

std::vector<Point> SceneBattleMap::MoveArea(Point centre, int32_t steps) const {
    HexMapManager* map = HexMapManager::Instance.Get();
    // This overload takes a movement type, here ground; Area below calls the one that does not.
    return map ? map->GetAreaPoints(centre, steps, UnitMoveType::Ground, ObjectType::Unknown) : std::vector<Point>{};
}

std::vector<Point> SceneBattleMap::Area(Point centre, int32_t distance) const {
    HexMapManager* map = HexMapManager::Instance.Get();
    return map ? map->GetAreaPoints(centre, distance, true) : std::vector<Point>{};
}

int32_t SceneBattleMap::Distance(Point a, Point b) const {
    HexMapManager* map = HexMapManager::Instance.Get();
    return map ? map->CellsDistance(a, b) : 0;
}

bool SceneBattleMap::IsOpen(Point cell) const {
    HexMapManager* map = HexMapManager::Instance.Get();
    // A null tile, which is also what a missing map gives, counts as closed.
    Tile* tile = map ? map->GetTile(cell) : nullptr;
    return tile && tile->obstacleType == GlobalObstacleType::None;
}

Point SceneBattleMap::Size() const {
    HexMapManager* map = HexMapManager::Instance.Get();
    return map ? Point{map->Xsize, map->Ysize} : Point{0, 0};
}

}  // namespace emulated
