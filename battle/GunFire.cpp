/*
 * Plays an attack in steps that share activeAttackInfo and activeHitPrefab. Init must come first,
 * because Fire and Hit do nothing while the hit slot is negative. Fire only returns the flight
 * time and schedules nothing, so the caller decides when Hit follows. The effects come from the
 * battle's table by slot number, and a null result from the spawn is tolerated at each step.
 */
#include "battle/GunFire.h"

#include "battle/Battlefield.h"
#include "core/Effects.h"
#include "core/Spawner.h"
#include "battle/Unit.h"
#include "core/Helper.h"
#include "core/sound/SoundController.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/Rotation.h"

ENGINE_COMPONENT(GunFire)

using Orvan::Sound::SoundController;

namespace {

void DistantSound(engine::GameObject* go) {
    if (!go) return;
    if (auto* source = go->GetComponentInChildren<engine::audio::AudioSource>(true)) SoundController::SetDistantSound(source);
}

}  // namespace

void GunFire::Awake() {
    engine::GameObject* go = GetGameObject();
    // A muzzle that is already set is kept; each search runs only while the ones before it found
    // nothing.
    if (!bulletSpawn) bulletSpawn = Helper::FindChild(go, "BulletSpawn");
    if (!bulletSpawn) bulletSpawn = Helper::FindChild(go, "Turret");
    if (!bulletSpawn) bulletSpawn = Helper::FindChild(go, "UnitModel");
}

int GunFire::MuzzleSlot(bool objectX, int32_t unitClass) {
    if (objectX) return 10;
    if (unitClass == 3 || unitClass == 4) return 8;
    if (unitClass == 5) return 9;
    return 0;
}

int GunFire::HitSlot(AmmoType ammo, bool hasTarget) {
    if (ammo == AmmoType::HighExplosive) return 4;
    if (ammo == AmmoType::Lighting) return 2;
    return hasTarget ? 5 : 3;
}

void GunFire::Init(const AttackInfoRef& pInfo) {
    // Cleared before the checks, so that a failed Init leaves Fire and Hit idle instead of
    // replaying the previous shot's effect. The size check covers the whole range of HitSlot, 2 to
    // 5.
    activeHitPrefab = -1;
    activeAttackInfo = pInfo;
    Battlefield* battle = Battlefield::Instance.Get();
    if (!battle || battle->attackFxPrefabs.size() <= 6 || !pInfo) return;
    activeHitPrefab = HitSlot(pInfo->ammoType, pInfo->targetGuid != 0);
}

glm::vec3 GunFire::muzzle() const {
    const engine::GameObject* go = bulletSpawn ? bulletSpawn.Get() : GetGameObject();
    return go->GetTransform().Position();
}

float GunFire::Fire(const glm::vec3& targetPos) {
    Battlefield* battle = Battlefield::Instance.Get();
    if (activeHitPrefab < 0 || !battle || !activeAttackInfo) return 0.f;
    const glm::vec3 from = muzzle();
    // The nearest shot that shows a shell, in the battle's scale (models are scaled the same way).
    const float d = glm::length(targetPos - from) - 5.f * battle->BattlefieldScaleFactor();
    // At scale 1 a target 12 units away leaves d = 7, which at speed 10 takes 0.7. A target within
    // 5 units gets neither flash nor shell, and a flight time of 0.
    if (d <= 0.f) return 0.f;
    const glm::quat facing = engine::scene3d::LookRotation(targetPos - from);
    Unit* attacker = activeAttackInfo->Attacker();
    const ObjectInfoRef info = attacker ? attacker->Info() : nullptr;
    const int muzzleSlot = MuzzleSlot(attacker && attacker->CheckFlag(Unit::kObjectXFlag),
                                      info ? info->GetIntProperty(ObjectProperty::Class) : 0);
    if (engine::GameObject* flash = battle->SpawnAttackFx(static_cast<size_t>(muzzleSlot), from)) {
        flash->GetTransform().SetRotation(facing);
        DistantSound(flash);
    }
    const size_t shellSlot = activeAttackInfo->ammoType == AmmoType::Lighting ? 7 : 1;
    engine::GameObject* shell = battle->SpawnAttackFx(shellSlot, from);
    // Stands in when no shell was spawned or the shell has no GunBullet, so that the caller still
    // gets a flight time.
    float speed = 10.f;
    if (shell) {
        shell->GetTransform().SetRotation(facing);
        if (auto* bullet = shell->GetComponent<GunBullet>()) {
            bullet->dist = d;
            speed = bullet->speed;
        }
    }
    return speed > 0.f ? d / speed : 0.f;
}

void GunFire::Hit(const glm::vec3& targetPos) {
    Battlefield* battle = Battlefield::Instance.Get();
    if (activeHitPrefab < 0 || !battle) return;
    engine::GameObject* hit = battle->SpawnAttackFx(static_cast<size_t>(activeHitPrefab), targetPos);
    if (!hit) return;
    DistantSound(hit);
    if (activeAttackInfo && activeAttackInfo->ammoType == AmmoType::Lighting) {
        Unit* attacker = activeAttackInfo->Attacker();
        const ObjectInfoRef info = attacker ? attacker->Info() : nullptr;
        // The hit object of a light shell goes to the battle with the attacker's
        // LightShotLifetime, or with 1 when the attacker or its info cannot be had.
        battle->AddLocationEffect(hit, info ? info->GetIntProperty(ObjectProperty::LightShotLifetime) : 1);
    }
}
