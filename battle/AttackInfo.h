#pragma once
// AttackInfo: one shot result of a round as the server reported it (shooter, target cell, the
// damage shown and the damage applied, the target and the ammunition), with the fragments a
// high-explosive shot gathers behind it. The shooter and the target are looked up once among
// the scene's objects and remembered.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Point.h"
#include "engine/scene/Object.h"

class Unit;

// The ammunition of a shot; fragments of a high-explosive shot come as their own kind.
enum class AmmoType : int32_t { ArmorPiercing = 0, Lighting = 1, HighExplosive = 2, HighExplosiveFragments = -2 };

class AttackInfo;
using AttackInfoRef = std::shared_ptr<AttackInfo>;

class AttackInfo {
public:
    AttackInfo(int64_t pAttackerGuid, Point pPt, int32_t pDamage, int64_t pTargetGuid, AmmoType pAmmoType,
               int32_t pRealDamage)
        : attackerGuid(pAttackerGuid), pt(pPt), damage(pDamage), targetGuid(pTargetGuid), ammoType(pAmmoType),
          realDamage(pRealDamage) {}

    int64_t attackerGuid = 0;
    Point pt = Point::Unspecified;
    int32_t damage = 0;
    int64_t targetGuid = 0;
    AmmoType ammoType = AmmoType::ArmorPiercing;
    int32_t realDamage = 0;
    // The fragments gathered behind a high-explosive shot; null for any other shot.
    std::shared_ptr<std::vector<AttackInfoRef>> subAttacks;

    // The shooter and the target: null for GUID 0, a GUID no scene object has, or an object
    // that is not a unit. A found unit is remembered.
    Unit* Attacker();
    Unit* Target();

    // "attackerGuid=1 pt={X=2,Y=3} damage=... subAttacks=null".
    std::string ToString() const;

private:
    static Unit* find(int64_t guid, engine::Ptr<Unit>& cache);
    engine::Ptr<Unit> attacker_;
    engine::Ptr<Unit> target_;
};
