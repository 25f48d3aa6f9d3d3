#include "battle/hexmap/Tile.h"

#include "battle/Battlefield.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"

ENGINE_COMPONENT(Tile)
ENGINE_COMPONENT(BattlefieldTile)

void Tile::Deserialize(engine::content::Fields& fields) { fields.Get("obstacleType", obstacleType); }

void BattlefieldTile::Deserialize(engine::content::Fields& fields) {
    Tile::Deserialize(fields);
    fields.Get("tileSpawnType", tileSpawnType);
}

void BattlefieldTile::Start() {
    Battlefield* battlefield = Battlefield::Instance.Get();
    if (!battlefield) return;
    if (tileSpawnType == BattlefieldTileSpawnType::BaseTeam1 || tileSpawnType == BattlefieldTileSpawnType::BaseBoth) {
        battlefield->basesPosition[0] = mapPosition;
    }
    if (tileSpawnType == BattlefieldTileSpawnType::BaseTeam2 || tileSpawnType == BattlefieldTileSpawnType::BaseBoth) {
        battlefield->basesPosition[1] = mapPosition;
    }
}
