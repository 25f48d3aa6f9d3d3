#pragma once
// What the emulated battle asks of the battle it plays in: the own tank, the tanks with their
// cell, team and health as the battle shows them, the scene's spawn tiles, and a few questions to
// the map. The emulated battle's rules see nothing else, so they can be played against a small
// map made in a test as well as against a loaded battle scene.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Point.h"

namespace emulated {

// A tank as the battle shows it.
struct TankView {
    int64_t guid = 0;
    Point cell = Point::Unspecified;
    int32_t team = 0;
    int32_t health = 0;
};

// A spawn tile of the scene: team 1 or 2.
struct SpawnTile {
    Point cell;
    int32_t team = 0;
};

class BattleMap {
public:
    virtual ~BattleMap() = default;

    // ---- the battle ----
    // The player's own tank; none when the battle has not got one.
    virtual std::optional<TankView> OwnTank() const = 0;
    // Every tank of the battle, the own one included.
    virtual std::vector<TankView> Tanks() const = 0;
    // Whether the battle shop's item (0..9) shows as bought.
    virtual bool ShopItemBought(int32_t index) const = 0;
    // The active scene's name ("battlefield2").
    virtual std::string SceneName() const = 0;
    // Whether the battle has replayed every result it was sent and waits for the player.
    virtual bool ReplayDone() const { return true; }

    // ---- the scene ----
    // The spawn tiles of both teams whose cell has no obstacle, in the scene's order.
    virtual std::vector<SpawnTile> SpawnTiles() const = 0;

    // ---- the map ----
    // The cells a ground tank at centre reaches within steps and may stand on, centre excluded.
    virtual std::vector<Point> MoveArea(Point centre, int32_t steps) const = 0;
    // Every cell within the hex distance of centre, centre excluded.
    virtual std::vector<Point> Area(Point centre, int32_t distance) const = 0;
    virtual int32_t Distance(Point a, Point b) const = 0;
    // Whether the cell's tile has no obstacle.
    virtual bool IsOpen(Point cell) const = 0;
    // Width (X) and height (Y) in cells.
    virtual Point Size() const = 0;
};

}  // namespace emulated
