#pragma once
// A player's scene object (the own one is MainPlayer).
#include "net/BaseObject.h"

class Player : public BaseObject {
public:
    ENGINE_TYPE_NAME(Player)
    Player() { objType = ObjectType::Player; }
};
