// The acting side of a unit while the battle replays a round: driving a path cell by cell,
// turning hull and turret, aiming and firing with the shot's visuals and consequences, the
// airdrop flare, and the unit's own replay queue, which holds back what concerns this tank
// while it plays an action. Every action tells the battle's queue how long to wait.
#include <algorithm>
#include <cmath>

#include "battle/Battlefield.h"
#include "battle/GunFire.h"
#include "battle/HexGridType.h"
#include "battle/SelectionGrid.h"
#include "core/Spawner.h"
#include "battle/Unit.h"
#include "core/Effects.h"
#include "battle/hexmap/HexMapManager.h"
#include "core/GameMode.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/sound/SoundController.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/Rotation.h"

using engine::scene3d::AngleDegrees;
using engine::scene3d::LookRotation;
using engine::scene3d::NearlyEqual;
using engine::scene3d::RotateTowards;
using Orvan::Sound::SoundController;
using Orvan::Sound::SoundEffectVoice;

namespace {

double Now() { return engine::Time::GameTime(); }
bool IsZero(const glm::vec3& v) { return NearlyEqual(v, glm::vec3(0.f)); }
// A vector too short to have a direction gives zero instead of a division by almost nothing. Zero
// also means "no turn pending" in rotDirection, so such a target starts no turn.
glm::vec3 Normalize(const glm::vec3& v) {
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : glm::vec3(0.f);
}
bool InBattle() { return SceneManager::gameMode == GameMode::Battlefield && Battlefield::Instance; }

}  // namespace

void Unit::Deserialize(engine::content::Fields& fields) { fields.Get("moveSpeed", moveSpeed); }

float Unit::RotateSpeed() const { return glm::radians(maxRadiansDelta * 2.f); }

// The map gives the cell's position and the battle's terrain, if present, replaces its height.
// Without a map the result starts from the origin.
glm::vec3 Unit::terrainPosition(Point pt) const {
    HexMapManager* m = HexMapManager::Instance.Get();
    glm::vec3 pos = m ? m->GetPositionByCellIndex(pt) : glm::vec3(0.f);
    Battlefield* battle = Battlefield::Instance.Get();
    if (battle && battle->Terrain) pos.y = battle->Terrain->SampleHeight(pos);
    return pos;
}

// ---- every frame ----

void Unit::Update() {
    if (!InBattle() || !unitModel) return;
    // Aiming advances on its own, beside the hull's turn or the drive below. Those two exclude
    // each other: the tank covers no ground in a frame in which its hull still has to turn.
    if (!NearlyEqual(attackDirectionOrt, attackDirection)) updateAttackRotation();
    if (!IsZero(rotDirection) || !NearlyEqual(moveDirection, targetDirectionOrt)) {
        updateRotate();
    } else if (!movePath.empty()) {
        updateMoving(0.f);
    }
    // Comes after the motion, so records released by a path that ended in this frame are replayed
    // in the same frame.
    ProcessQueuePackets();
}

void Unit::updateRotate() {
    // A pending rotDirection goes first; once it is reached and cleared, the hull goes on to
    // targetDirectionOrt, which may also tilt it along the slope.
    const glm::vec3 t = !IsZero(rotDirection) ? rotDirection : targetDirectionOrt;
    const float step = RotateSpeed() * engine::Time::DeltaTime();
    moveDirection = RotateTowards(moveDirection, t, step, maxMagnitudeDelta);
    // Snapping within the smallest angle ends the turn exactly; otherwise the comparisons in
    // Update could keep it running on a tiny remainder.
    if (AngleDegrees(moveDirection, t) < noMoveRotationMinAngle) {
        moveDirection = t;
        rotDirection = glm::vec3(0.f);
    }
    if (HasTurret()) {
        // With no cell aimed at, the turret's goal is the hull's heading, and updateAttackRotation
        // swings the turret after it.
        if (lastRotPoint == Point::Unspecified) {
            attackDirectionOrt = moveDirection;
        } else {
            attackDirection = RotateTowards(attackDirection, t, step, maxMagnitudeDelta);
        }
    }
    unitModel->GetTransform().SetRotation(LookRotation(moveDirection, -tankNormal));
}

void Unit::updateAttackRotation() {
    attackDirection = RotateTowards(attackDirection, attackDirectionOrt, RotateSpeed() * engine::Time::DeltaTime(),
                                    maxMagnitudeDelta);
    bool aimed = false;
    if (AngleDegrees(attackDirection, attackDirectionOrt) < noMoveRotationMinAngle) {
        attackDirection = attackDirectionOrt;
        aimed = true;
    }
    if (turretGO) {
        // A turret whose model is built facing backwards gets the opposite direction, so that its
        // gun still points at the target.
        turretGO->GetTransform().SetRotation(LookRotation(rotatedTurret ? -attackDirection : attackDirection, -tankNormal));
    } else {
        unitModel->GetTransform().SetRotation(LookRotation(attackDirection, -tankNormal));
        // Without a turret the whole tank aims. The hull's directions must follow, or Update would
        // see a difference and turn the tank back.
        moveDirection = targetDirectionOrt = attackDirection;
    }
    // Here a shot that waited for aiming is released. startAttackEffect resets curProcessing, so
    // the same shot cannot start again on the next frame.
    if (aimed && curProcessing == QueuePacketType::OnAttack) startAttackEffect();
}

// Starts turning the hull towards a cell and returns true while the turn is unfinished. The first
// step is made at once, so a tank that already faces the cell gets false and can drive on in the
// same frame.
bool Unit::rotateToPoint(Point pEnd, bool rotateToTarget) {
    if (pEnd == MapPosition() || pEnd == Point::Unspecified) return false;
    // A tank without a turret that is aiming at a cell must not have its hull turned away; only a
    // drive, which passes rotateToTarget, may do that.
    if (!rotateToTarget && !HasTurret() && lastRotPoint != Point::Unspecified) return false;
    if (!unitModel) return false;
    const glm::vec3 o = unitModel->GetTransform().Position();
    const glm::vec3 p = terrainPosition(pEnd);
    // For a unit heading at right angles to the terrain's normal this double product is the normal
    // reversed, so tankNormal points down. That is why the rotations are given -tankNormal as
    // their up direction.
    tankNormal = glm::cross(glm::cross(terrainNormal, moveDirection), moveDirection);
    // Shifts the target along the normal into the plane through the tank, so the turn ignores the
    // difference in height. With tankNormal (0, -1, 0), the tank at height 2 and the target at 5,
    // the factor is -2 + 5 = 3 and the point drops to height 2.
    const glm::vec3 pp = p + (glm::dot(tankNormal, o) - glm::dot(tankNormal, p)) * tankNormal;
    rotDirection = Normalize(pp - o);
    // When driving, the goal keeps the slope between the cells, because updateMoving pushes the
    // tank along targetDirectionOrt; the flattened direction would not climb with the ground.
    targetDirectionOrt = rotateToTarget ? Normalize(p - o) : rotDirection;
    updateRotate();
    return !IsZero(rotDirection);
}

// Sets the direction to aim in and returns true if the gun still has to turn. It does not turn
// anything itself: updateAttackRotation does so frame by frame. An unspecified cell brings the aim
// back to the hull's heading.
bool Unit::rotateToAttackTarget(Point pEnd) {
    if (pEnd == MapPosition()) return false;
    lastRotPoint = pEnd;
    if (pEnd == Point::Unspecified) {
        attackDirectionOrt = moveDirection;
        if (!HasTurret()) attackDirection = attackDirectionOrt;
    } else if (unitModel) {
        const glm::vec3 o = (turretGO ? turretGO.Get() : unitModel.Get())->GetTransform().Position();
        const glm::vec3 p = terrainPosition(pEnd);
        tankNormal = glm::cross(glm::cross(terrainNormal, attackDirection), attackDirection);
        const glm::vec3 pp = p + (glm::dot(tankNormal, o) - glm::dot(tankNormal, p)) * tankNormal;
        attackDirectionOrt = Normalize(pp - o);
        // The hull is the gun here, so a pending drive turn is dropped and aiming starts from the
        // present heading.
        if (!HasTurret()) {
            rotDirection = glm::vec3(0.f);
            targetDirectionOrt = attackDirection = moveDirection;
        }
    }
    return !NearlyEqual(attackDirection, attackDirectionOrt);
}

void Unit::SetRotation(const glm::vec3& direction) {
    // All four directions are set together, so no difference is left from which Update would start
    // a turn.
    targetDirectionOrt = moveDirection = attackDirection = attackDirectionOrt = direction;
    if (unitModel) unitModel->GetTransform().SetRotation(LookRotation(direction));
}

// ---- driving ----

void Unit::OnMove(Point pt) {
    // An action in progress turns queuing on for whatever comes next. The flag is also tested
    // alone below, since another tank's shot may have set it while this one does nothing.
    if (curProcessing != QueuePacketType::None) usePacketsQueue = true;
    if (usePacketsQueue) {
        QueuePacket r = QueueRecord::Make(QueuePacketType::OnMove);
        r->pt = pt;
        packetsQueue.AddPacket(r);
        return;
    }
    Battlefield* battle = Battlefield::Instance.Get();
    HexMapManager* m = HexMapManager::Instance.Get();
    // An unspecified cell takes the tank off the map and hides it. There is nothing to drive, so
    // the battle's wait is released at once.
    if (pt == Point::Unspecified) {
        if (m) m->RemoveObject(this);
        SetMapPosition(Point::Unspecified);
        SetShown(false);
        if (battle) battle->WaitPacketsQueueProcessing(0.f, GUID());
        return;
    }
    if (SoundController* sound = SoundController::Instance(); sound && engineSound) {
        sound->PlayEngineEffect(engineSound.Get(), 2.f, 0.5f);
    }
    std::vector<Point> path;
    if (m) path = m->GetPathCellIndex(MapPosition(), pt, UnitMoveType::Fly, ObjectType::Unit);
    OnMove(path);
}

bool Unit::OnMove(const std::vector<Point>& path) {
    Battlefield* battle = Battlefield::Instance.Get();
    // A path of one cell or none has no step to make. The battle must still be released, since no
    // OnMovePathEnd will follow to do it.
    if (path.size() <= 1) {
        if (battle) battle->WaitPacketsQueueProcessing(0.f, GUID());
        return false;
    }
    const Point start = path.back();
    // The map holds the tank on its destination at once; its position follows it cell by cell,
    // and a move that comes before the path ends waits in the own queue, so the registration is
    // never moved twice.
    if (HexMapManager* m = HexMapManager::Instance.Get()) m->MoveObject(this, path.front());
    SetMapPosition(start);
    usePacketsQueue = true;
    curProcessing = QueuePacketType::OnMove;
    // The longest wait is only a safety limit: OnMovePathEnd replaces it with 0. If the drive
    // never ends, ProcessQueuePackets takes over when the time runs out.
    SetPacketsQueueProcessingDelayTime(maxPacketWaitTime);
    movePath = path;
    // The path runs backwards, destination first. For the cells {C, B, A} the tank stands on A and
    // the step starts at 3 - 2 = 1, which is B; it then counts down to 0, which is C.
    movePathStep = static_cast<int>(path.size()) - 2;
    if (unitBar) unitBar->SetActive(false);
    if (HasTurret() && lastRotPoint == Point::Unspecified) attackDirectionOrt = moveDirection;
    return true;
}

void Unit::updateMoving(float dTime) {
    // One frame may cover several cells, so the loop goes on until its time is used up, a turn is
    // needed or the path ends.
    while (!movePath.empty()) {
        // A zero stepEndPos marks a leg not yet begun. Its ends and length are fixed once here,
        // and the reset on arrival makes the next pass begin a new leg.
        if (IsZero(stepEndPos)) {
            stepStartPos = unitModel->GetTransform().Position();
            stepEndPos = terrainPosition(movePath[static_cast<size_t>(movePathStep)]);
            stepDist = glm::length(stepEndPos - stepStartPos);
            // The tank first turns towards the next cell; the carried time is dropped.
            if (rotateToPoint(movePath[static_cast<size_t>(movePathStep)], true)) return;
        }
        if (dTime <= 0.f) dTime = engine::Time::DeltaTime();
        const float s = dTime * MoveSpeed();
        const float a = glm::length(unitModel->GetTransform().Position() - stepStartPos);
        if (a + s <= stepDist) {
            unitModel->GetTransform().SetPosition(unitModel->GetTransform().Position() + targetDirectionOrt * s);
            return;
        }
        // Placing the tank exactly on the cell keeps small errors of the steps from adding up
        // along the path.
        unitModel->GetTransform().SetPosition(stepEndPos);
        stepEndPos = stepStartPos = glm::vec3(0.f);
        const Point cell = movePath[static_cast<size_t>(movePathStep)];
        SetMapPosition(cell);
        Battlefield* battle = Battlefield::Instance.Get();
        const ObjectInfoRef& info = Info();
        if (battle && info && !IsEnemyUnit()) {
            // The cell just left. The index stays valid on the first leg too: the step starts at
            // size - 2, so one more is the last entry, the start.
            const Point previous = movePath[static_cast<size_t>(movePathStep + 1)];
            const int32_t sight = info->GetIntProperty(ObjectProperty::SightRangeMod);
            battle->MoveHighlightZone(previous, cell, sight);
            if (info->GetIntProperty(ObjectProperty::PassiveAbilityType) ==
                static_cast<int32_t>(PassiveAbilityType::VisibilityLifetime)) {
                if (HexMapManager* m = HexMapManager::Instance.Get()) {
                    battle->SetRoundMarkerZone(HexGridType::LightingZone, m->GetAreaPoints(previous, sight, false),
                                               info->GetIntProperty(ObjectProperty::PassiveAbilityParam));
                }
            }
        }
        // Below zero means the destination, entry 0, has been reached. The return is needed
        // because OnMovePathEnd empties the path.
        if (--movePathStep < 0) {
            OnMovePathEnd(movePath.front());
            return;
        }
        // Carries the rest of the frame into the next leg. At speed 10, with 8 driven of 10 and a
        // step of 5, the overshoot is 3 and 0.3 seconds remain. It is above zero here, so the next
        // pass does not take it for a missing time.
        dTime = (a + s - stepDist) / MoveSpeed();
    }
}

// Takes the cell by value on purpose: the caller passes the front of movePath, which is cleared
// below while the cell is still needed.
void Unit::OnMovePathEnd(Point endPt) {
    if (SelectionGrid* grid = SelectionGrid::Instance.Get()) {
        Battlefield* battle = Battlefield::Instance.Get();
        const HexGridType kind = battle && battle->SelfUnit.Get() == this ? HexGridType::SelfMoveMarker
                                 : IsEnemyUnit()                         ? HexGridType::EnemyMoveMarker
                                                                         : HexGridType::FriendMoveMarker;
        grid->ClearSelection(kind, endPt);
    }
    movePath.clear();
    curProcessing = QueuePacketType::None;
    if (IsDead()) {
        Log::warning("Unit.OnMovePathEnd unit is dead {0} endPt={1}", ToString(), endPt.ToString());
    } else if (unitBar) {
        unitBar->SetActive(IsShown());
    }
    // Ends the safety wait set at the start of the move, so the records that gathered during the
    // drive are replayed at the next ProcessQueuePackets.
    SetPacketsQueueProcessingDelayTime(0.f);
    if (Battlefield* battle = Battlefield::Instance.Get()) {
        battle->WaitPacketsQueueProcessing(0.f, GUID());
        battle->DestroyObjectAtPoint(endPt);
    }
    if (SoundController* sound = SoundController::Instance(); sound && engineSound) {
        sound->PlayEngineEffect(engineSound.Get(), 1.f, 0.5f);
    }
}

// ---- shooting ----

void Unit::OnAttack(const AttackInfoRef& info) {
    if (!info) return;
    if (curProcessing != QueuePacketType::None) usePacketsQueue = true;
    if (usePacketsQueue) {
        QueuePacket r = QueueRecord::Make(QueuePacketType::OnAttack);
        r->attack = info;
        packetsQueue.AddPacket(r);
        // The target holds its own records (the server's health after the hit) from now on,
        // not only once the shot starts: else the hit would be taken off a health that already
        // counts it.
        if (Unit* target = info->Target(); target && target != this && !packetsQueue.ignorePackets) {
            target->usePacketsQueue = true;
            target->SetPacketsQueueProcessingDelayTime(maxPacketWaitTime);
        }
        return;
    }
    Battlefield* battle = Battlefield::Instance.Get();
    // A negative ammunition type means there is no shot to play; the battle is released before the
    // target is put on hold.
    if (static_cast<int32_t>(info->ammoType) < 0) {
        if (battle) battle->WaitPacketsQueueProcessing(0.f, 0);
        return;
    }
    lastAttackInfo = info;
    curProcessing = QueuePacketType::OnAttack;
    lastRotPoint = info->pt;
    if (Unit* target = info->Target()) {
        // The target holds its own records until the hit lands.
        target->usePacketsQueue = true;
        target->SetPacketsQueueProcessingDelayTime(maxPacketWaitTime);
    }
    // A hidden tank, or one already on target, fires at once. Otherwise curProcessing stays
    // OnAttack and updateAttackRotation fires when the turn is done.
    if (!IsShown() || !rotateToAttackTarget(info->pt)) {
        startAttackEffect();
        return;
    }
    // Aiming takes an unknown time, so both queues get their longest wait; runAttackEffect
    // replaces it with the real one once the shot starts.
    if (battle) battle->WaitPacketsQueueProcessing(battle->maxPacketWaitTime, 0);
    SetPacketsQueueProcessingDelayTime(maxPacketWaitTime);
}

void Unit::startAttackEffect() {
    curProcessing = QueuePacketType::None;
    // Only one shot of this tank runs at a time, as each reads the same lastAttackInfo; a routine
    // still running is stopped first.
    StopRoutine("runAttackEffect");
    StartRoutine("runAttackEffect", runAttackEffect());
}

engine::Routine Unit::runAttackEffect() {
    // The shot and its cell are copied because the members may change while the routine is
    // suspended: the aim is reset before the flight, and a later attack replaces lastAttackInfo.
    AttackInfoRef info = lastAttackInfo;
    Battlefield* battle = Battlefield::Instance.Get();
    if (!info) co_return;
    const Point cell = lastRotPoint;
    glm::vec3 targetPos(0.f);
    if (cell != Point::Unspecified) {
        SelectionGrid* grid = SelectionGrid::Instance.Get();
        targetPos = grid && grid->Grid(0) ? grid->GetTerrainHexPosition(cell) : terrainPosition(cell);
        if (gunFire) gunFire->Init(info);
        // These times are for a hidden shooter, whose shot lands almost at once. For a shown one
        // with a flight of 1.2 seconds the queues wait 1.7 and the round's effects 2.7.
        float flight = 0.01f, wait = 0.5f;
        if (IsShown()) {
            flight = gunFire ? gunFire->Fire(targetPos) : 0.f;
            wait = flight + 0.5f;
        }
        if (battle) {
            battle->SetRoundEffectsTime(wait + 1.f);
            battle->WaitPacketsQueueProcessing(wait, 0);
        }
        lastRotPoint = Point::Unspecified;
        SetPacketsQueueProcessingDelayTime(wait);
        co_await engine::WaitSeconds{flight};
        // Fetched again because the battle may have ended during the flight; the check further
        // down then ends the routine.
        battle = Battlefield::Instance.Get();
        if (info->ammoType != AmmoType::Lighting) {
            if (SelectionGrid* grid = SelectionGrid::Instance.Get()) grid->SetSelection(HexGridType::Crater, cell, 0);
        }
        if (gunFire) gunFire->Hit(targetPos);
    } else {
        if (battle) battle->WaitPacketsQueueProcessing(0.f, 0);
        SetPacketsQueueProcessingDelayTime(0.f);
    }
    if (!battle) co_return;
    const ObjectInfoRef& mine = Info();
    const int32_t ability = mine ? mine->GetIntProperty(ObjectProperty::PassiveAbilityType) : 0;
    // This ability clears objects whatever the ammunition: it takes part in both the direct hit
    // and the splash below.
    const bool itemHitting = ability == static_cast<int32_t>(PassiveAbilityType::ItemHitting);
    HexMapManager* m = HexMapManager::Instance.Get();
    if (info->pt != Point::Unspecified) {
        if (info->ammoType == AmmoType::ArmorPiercing || itemHitting) battle->DestroyObjectAtPoint(info->pt);
        if ((info->ammoType == AmmoType::HighExplosive || itemHitting) && m && mine) {
            // The radius is at least 1, so a splash without that property still reaches the area
            // around the cell.
            const int32_t radius = std::max(1, mine->GetIntProperty(ObjectProperty::SplashShotRadius));
            for (const Point& p : m->GetAreaPoints(info->pt, radius, false)) battle->DestroyObjectAtPoint(p);
        }
        if (info->ammoType == AmmoType::Lighting && !IsEnemyUnit() && m && mine) {
            battle->SetRoundMarkerZone(HexGridType::LightingZone,
                                       m->GetAreaPoints(info->pt, mine->GetIntProperty(ObjectProperty::LightShotRadius), false),
                                       mine->GetIntProperty(ObjectProperty::LightShotLifetime));
        }
    }
    if (Unit* target = info->Target()) {
        // Done after the flight, so the number and the bar change when the shell lands. The call
        // also ends the hold on the target's own records.
        target->UpdateHPDamage(info);
        if (this == battle->SelfUnit.Get()) {
            if (SoundController* sound = SoundController::Instance()) sound->PlayVoice(SoundEffectVoice::TargetHit);
        }
    }
    if (info->subAttacks) {
        for (const AttackInfoRef& fragment : *info->subAttacks) {
            // Fragments without a target are skipped; the others go through the battle as attacks
            // of their own.
            if (fragment && fragment->targetGuid != 0) battle->OnAttackImpl(fragment);
        }
    }
}

engine::Routine Unit::AskAirdrop() {
    co_await engine::WaitSeconds{1.f};
    Battlefield* battle = Battlefield::Instance.Get();
    // Checked after the wait, during which the battle or the model may have gone.
    if (!battle || !unitModel) co_return;
    engine::GameObject* flare = battle->SpawnAttackFx(11, unitModel->GetTransform().Position());
    if (!flare) co_return;
    engine::Transform& t = flare->GetTransform();
    t.SetLocalPosition(t.LocalPosition() + glm::vec3(0.f, 5.f, 0.f));
    if (auto* source = flare->GetComponentInChildren<engine::audio::AudioSource>(true)) SoundController::SetDistantSound(source);
    t.SetRotation(LookRotation({0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}));
    if (auto* bullet = flare->GetComponent<GunBullet>()) {
        bullet->dist = 200.f;
        bullet->speed = 50.f;
    }
}

// ---- own queue ----

void Unit::OnPropertyUpdate(ObjectProperty prop, const engine::peer::Value& value) {
    if (curProcessing != QueuePacketType::None) usePacketsQueue = true;
    // While records are held, the new value must not overtake the action on screen, so it is
    // stored with its property and applied on replay. Otherwise it goes straight to the base
    // class.
    if (usePacketsQueue) {
        QueuePacket r = QueueRecord::Make(QueuePacketType::OnPropertyUpdate);
        r->prop = prop;
        r->value = value;
        packetsQueue.AddPacket(r);
        return;
    }
    BaseObject::OnPropertyUpdate(prop, value);
}

void Unit::OnNotification(int32_t code, const engine::peer::Value& paramsArr) {
    if (curProcessing != QueuePacketType::None) usePacketsQueue = true;
    if (usePacketsQueue) {
        QueuePacket r = QueueRecord::Make(QueuePacketType::OnNotification);
        r->code = code;
        r->value = paramsArr;
        packetsQueue.AddPacket(r);
        return;
    }
    if (Battlefield* battle = Battlefield::Instance.Get()) battle->OnNotificationImpl(code, paramsArr);
}

void Unit::ProcessSubPackets(const std::shared_ptr<std::vector<QueuePacket>>& subPackets) {
    if (!subPackets) return;
    for (const QueuePacket& p : *subPackets) ProcessQueuePacket(p);
}

// Sets when the own queue is next replayed, counted from now; a new call replaces the earlier
// time, even with a shorter one. 0 means the next ProcessQueuePackets.
void Unit::SetPacketsQueueProcessingDelayTime(float delay) {
    if (delay > maxPacketWaitTime) {
        Log::warning("Unit.SetPacketsQueueProcessingDelayTime {0} delay({1}) > maxPacketWaitTime({2})",
                     GetGameObject()->Name(), delay, maxPacketWaitTime);
        delay = maxPacketWaitTime;
    }
    packetsQueueProcessingDelay = delay;
    packetsQueueProcessingStartTime = Now() + delay;
}

void Unit::ProcessQueuePackets() {
    // A delay of -1 means no replay is planned; the function sets it itself below, so each planned
    // time is used once.
    if (packetsQueueProcessingDelay <= -1.f || Now() < packetsQueueProcessingStartTime) return;
    // The exact comparison works because the setter stores this very value, also when it cuts a
    // longer delay down. Reaching it means no action shortened the wait, so the queue is forced
    // open after a warning.
    if (packetsQueueProcessingDelay == maxPacketWaitTime) {
        Log::warning(
            "Unit.ProcessQueuePackets - packets queue dead lock detected curProcessing={0} usePacketsQueue={1} name='{2}' "
            "guid={3}",
            static_cast<int32_t>(curProcessing), usePacketsQueue ? "True" : "False", GetGameObject()->Name(), GUID());
    }
    // These must be cleared before the loop: the replayed records go through the same handlers as
    // new ones, which would otherwise queue them again.
    usePacketsQueue = false;
    packetsQueueProcessingDelay = -1.f;
    curProcessing = QueuePacketType::None;
    // Marks the replay; OnAttack reads it and does not put a target on hold for a shot that is
    // only being queued.
    packetsQueue.ignorePackets = true;
    while (QueuePacket front = packetsQueue.GetFrontPacket()) {
        // A record behind an action that has started (a shot still aiming) stays at the front.
        if (curProcessing != QueuePacketType::None) {
            usePacketsQueue = true;
            break;
        }
        // The record leaves the queue before it is replayed: a record that starts an action is
        // done with once it has started, so when the action ends nothing replays it again (its
        // second run would release a battle wait that may by then belong to another unit).
        packetsQueue.PopFrontPacket();
        ProcessQueuePacket(front);
        // A move that has started turned queuing on, so the rest waits until its path ends.
        if (usePacketsQueue) break;
    }
    packetsQueue.ignorePackets = false;
}

// Hands the record to the handler that first queued it. False is returned for an empty record
// only; an unknown type is logged and still counts as processed.
bool Unit::ProcessQueuePacket(const QueuePacket& args) {
    if (!args) return false;
    const QueueRecord& r = *args;
    switch (r.type) {
        case QueuePacketType::OnAttack: OnAttack(r.attack); break;
        case QueuePacketType::OnBattlefieldPropertyUpdate: {
            SceneManager* manager = SceneManager::Instance.Get();
            if (BaseObject* obj = manager ? manager->FindObject(r.guid) : nullptr) {
                if (obj != this) Log::warning("Unit.ProcessQueuePacket - OnBattlefieldPropertyUpdate obj != this");
                obj->OnPropertyUpdate(r.prop, r.value);
            }
            break;
        }
        case QueuePacketType::OnPropertyUpdate: OnPropertyUpdate(r.prop, r.value); break;
        case QueuePacketType::OnMove: OnMove(r.pt); break;
        case QueuePacketType::OnNotification: OnNotification(r.code, r.value); break;
        default:
            Log::warning("Unit.ProcessQueuePacket - unknown behaviour for {0} packet", static_cast<int32_t>(r.type));
            break;
    }
    return true;
}

void Unit::initMotion() {
    // The gap between floating texts is counted from this time, so a text shown right after the
    // setup waits out the rest of its gap.
    lastNotificationTime = engine::Time::GameTime();
    gunFire = GetGameObject()->GetComponent<GunFire>();
    if (!gunFire) gunFire = GetGameObject()->AddComponent<GunFire>();
    engineSound = GetGameObject()->GetComponentInChildren<engine::audio::AudioSource>(true);
    if (InBattle() && engineSound) {
        if (SoundController* sound = SoundController::Instance()) sound->Play(engineSound.Get());
    }
}

void Unit::onDeathEffects() {
    Battlefield* battle = Battlefield::Instance.Get();
    if (!battle) return;
    // A tank that has left the map has no place for an explosion, so only one still standing on a
    // cell gets it.
    if (MapPosition() != Point::Unspecified && unitModel) battle->SpawnAttackFx(6, unitModel->GetTransform().Position());
    if (engineSound) SoundController::Stop(engineSound.Get());
    if (battle->SelfUnit.Get() == this) {
        if (SoundController* sound = SoundController::Instance()) sound->PlayVoice(SoundEffectVoice::SelfTankDestroyed);
    }
}
