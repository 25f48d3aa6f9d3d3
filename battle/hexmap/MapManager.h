#pragma once
// MapManager: where the battle controller finds the map service, under its interface. Set by the
// map service when it is created; reads null once that service is gone.
#include "battle/hexmap/IMapManager.h"
#include "engine/scene/Object.h"

class MapManager {
public:
    static engine::Ptr<IMapManager> Instance;
};
