/*
 * Reads a ground tile's obstacle and spawn types from scene content, and announces base cells as
 * their tiles start.
 */
#include "battle/hexmap/Tile.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"

ENGINE_COMPONENT(Tile)
ENGINE_COMPONENT(BattlefieldTile)

void Tile::Deserialize(engine::content::Fields& fields) { fields.Get("obstacleType", obstacleType); }

void BattlefieldTile::Deserialize(engine::content::Fields& fields) {
    Tile::Deserialize(fields);
    fields.Get("tileSpawnType", tileSpawnType);
}

// Emits mapPosition as it stands, so the tile must be registered first or listeners get
// Point::Unspecified. BaseBoth passes both tests and emits twice, for team 0 and then 1.
void BattlefieldTile::Start() {
    if (tileSpawnType == BattlefieldTileSpawnType::BaseTeam1 || tileSpawnType == BattlefieldTileSpawnType::BaseBoth) {
        basePlaced.Emit(0, mapPosition);
    }
    if (tileSpawnType == BattlefieldTileSpawnType::BaseTeam2 || tileSpawnType == BattlefieldTileSpawnType::BaseBoth) {
        basePlaced.Emit(1, mapPosition);
    }
}
