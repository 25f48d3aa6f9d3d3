#pragma once
// GunFire: the shot visuals of a unit. Init prepares the hit effect of a shot from the battle's
// effect table; Fire spawns the muzzle flash and the projectile at the muzzle and gives the
// shell's flight time; Hit plays the hit effect at the target. Main thread only.
#include <glm/vec3.hpp>

#include "battle/AttackInfo.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class GunFire : public engine::Component {
public:
    ENGINE_TYPE_NAME(GunFire)
    // The muzzle point: the child "BulletSpawn", else the turret, else the model, else the
    // object itself.
    engine::Ptr<engine::GameObject> bulletSpawn;
    // The slot of the prepared hit effect in the effect table; -1 when none.
    int activeHitPrefab = -1;
    AttackInfoRef activeAttackInfo;

    void Init(const AttackInfoRef& pInfo);
    float Fire(const glm::vec3& targetPos);
    void Hit(const glm::vec3& targetPos);

    // The muzzle slot for a shooter: ObjectX units 10, heavies and destroyers 8, SPGs 9,
    // the others 0.
    static int MuzzleSlot(bool objectX, int32_t unitClass);
    // The hit slot: high-explosive 4, light 2, others 5 on a unit and 3 on an empty cell.
    static int HitSlot(AmmoType ammo, bool hasTarget);

protected:
    void Awake() override;

private:
    glm::vec3 muzzle() const;
};
