#pragma once
// The emulated battle's view of the loaded battle scene: the battle controller, the scene's
// objects and tiles, and the map service.
#include "emulator/battle/BattleMap.h"

namespace emulated {

class SceneBattleMap final : public BattleMap {
public:
    std::optional<TankView> OwnTank() const override;
    std::vector<TankView> Tanks() const override;
    bool ShopItemBought(int32_t index) const override;
    std::string SceneName() const override;
    bool ReplayDone() const override;
    std::vector<SpawnTile> SpawnTiles() const override;
    std::vector<Point> MoveArea(Point centre, int32_t steps) const override;
    std::vector<Point> Area(Point centre, int32_t distance) const override;
    int32_t Distance(Point a, Point b) const override;
    bool IsOpen(Point cell) const override;
    Point Size() const override;
};

}  // namespace emulated
