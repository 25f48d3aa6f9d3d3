#pragma once
// Tile: a cell-sized piece of the battle scene's ground. The map service registers every tile
// under the scene object "Ground" at the cell its position falls in; the tile's obstacle type
// becomes that cell's static obstacle. BattlefieldTile adds what the tile means for the game
// (spawn points, bases, the airdrop corners).
#include <cstdint>

#include "core/Point.h"
#include "engine/scene/Component.h"
#include "engine/scene/Signal.h"

enum class GlobalObstacleType : int32_t {
    None = 0,
    Hole = 101,
    Hill = 102,
};

enum class BattlefieldTileSpawnType : int32_t {
    None = 0,
    RespPointTeam1 = 1,
    RespPointTeam2 = 2,
    BaseTeam1 = 3,
    BaseTeam2 = 4,
    NpcPathPoint = 5,
    AirDropCorner = 6,
    BaseBoth = 7,
};

class Tile : public engine::Component {
public:
    ENGINE_TYPE_NAME(Tile)
    GlobalObstacleType obstacleType = GlobalObstacleType::None;
    // Point::Unspecified until the map service registers the tile.
    Point mapPosition = Point::Unspecified;

    void Deserialize(engine::content::Fields& fields) override;
};

class BattlefieldTile : public Tile {
public:
    ENGINE_TYPE_NAME(BattlefieldTile)
    BattlefieldTileSpawnType tileSpawnType = BattlefieldTileSpawnType::None;

    // A base tile's cell, by team index (0 or 1), told as the tile starts; the battle controller
    // listens while it lives.
    static inline engine::Signal<int, Point> basePlaced;

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Start() override;
};
