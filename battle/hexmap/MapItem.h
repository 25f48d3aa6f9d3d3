#pragma once
// MapItem: a bonus box lying on the battle map.
#include "net/BaseObject.h"

class MapItem : public BaseObject {
public:
    ENGINE_TYPE_NAME(MapItem)
    MapItem() { objType = ObjectType::MapItem; }
    // Removes the box's scene object when it still exists.
    void DestroyObject() override;
};
