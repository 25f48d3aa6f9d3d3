#pragma once
// Battlefield: the controller of a battle scene, reached through Instance. So far it holds what
// the map, the camera, the input and the overlay need of it: the terrain, the teams' base cells,
// the player's team and the battle's mode, and the two calls the input makes (a tapped cell, a
// zoom). The round flow, orders and replay build on it.
#include <array>

#include "battle/BattleGameMode.h"
#include "battle/hexmap/Point.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Signal.h"
#include "engine/scene3d/Terrain.h"

class BaseObject;

class Battlefield : public engine::Component {
public:
    ENGINE_TYPE_NAME(Battlefield)
    static engine::Ptr<Battlefield> Instance;

    // The scene's terrain (found when the controller is created: the first Terrain of the scene).
    engine::Ptr<engine::scene3d::Terrain> Terrain;
    std::array<Point, 2> basesPosition{Point::Unspecified, Point::Unspecified};
    int32_t selfTeamIndex = 0;
    BattleGameMode battleGameMode = BattleGameMode::None;
    // Whether the player's own tank is on the field and alive (taps give orders only then).
    bool selfUnitAlive = false;

    bool IsBattleRoyal() const { return isBattleRoyal(battleGameMode); }
    // The player's side for team-indexed settings: the own team, 0 in a battle royal, and
    // never outside 0..1.
    int32_t SideIndex() const;

    // A tap on a cell of the map, with the first object standing there (or null).
    void OnBattlefieldClick(Point cell, BaseObject* object);
    // A pinch or wheel amount; positive brings the camera closer.
    void OnZoomCamera(float amount);

    // Everyone who acts on taps listens here (the orders, the tutorial).
    engine::Signal<Point, BaseObject*> BattlefieldClicked;

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
};
