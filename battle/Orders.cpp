// The planning side of the battle: a tap becomes a move or a shot of the own tank, every planned
// order of the own tank and its allies is shown on the map (cell markers, per-cell shot counters,
// arrows), each change is sent at once, the own move zone is marked and the turn is ended.
// The server's answers reconcile these orders (OrdersConfirm.cpp).
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "battle/BattleArrowMesh.h"
#include "battle/Battlefield.h"
#include "battle/HexGridType.h"
#include "battle/InputManager.h"
#include "battle/SelectionGrid.h"
#include "core/ClientEvents.h"
#include "core/Spawner.h"
#include "battle/Unit.h"
#include "battle/hexmap/HexMapManager.h"
#include "battle/hexmap/MapItem.h"
#include "battle/hexmap/Tile.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/sound/SoundController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Label.h"
#include "net/ClientManager.h"

using Orvan::Sound::SoundController;
using Orvan::Sound::SoundEffectVoice;

namespace {

// Stands in for an ammo kind when setBattleArrow deals with a move. It lies below zero, so it
// cannot collide with a kind that ValidAmmo accepts.
constexpr int32_t kMoveArrow = -1;

// Guards the arrays indexed by ammo kind and the casts from a kind to an enum value, so it has to
// run before either.
bool ValidAmmo(int32_t ammo) { return ammo >= 0 && ammo < Battlefield::kBulletKinds; }

void PlayVoice(SoundEffectVoice voice) {
    if (SoundController* sound = SoundController::Instance()) sound->PlayVoice(voice);
}

// The unit's turns towards an order belong to its motion; until the motion has its own, the
// model looks at the cell at once (the hull for a move, the turret, or the hull without one, for a shot).
void LookAtCell(engine::GameObject* part, Point cell) {
    HexMapManager* m = HexMapManager::Instance.Get();
    if (!part || !m || cell == Point::Unspecified) return;
    // The direction is taken from the part's world position, so a turret is aimed from where it
    // stands, not from the hull's origin.
    const glm::vec3 dir = m->GetPositionByCellIndex(cell) - part->GetTransform().Position();
    // A part standing right over the cell has no direction in the ground plane, so it keeps its
    // present heading.
    if (glm::length(glm::vec2(dir.x, dir.z)) < 1e-4f) return;
    // Yaw is measured from +z towards +x, hence atan2(x, z): a cell straight along +x gives 90
    // degrees, one along +z gives 0.
    const float yaw = glm::degrees(std::atan2(dir.x, dir.z));
    float parentYaw = 0.f;
    // The angle set below is local, so the yaw of the whole parent chain is subtracted from it.
    // With a hull at 30 degrees and a target at 90, the turret gets 60. This holds while the
    // parents turn about the y axis alone.
    for (engine::Transform* t = part->GetTransform().Parent(); t; t = t->Parent()) parentYaw += t->LocalEulerAngles().y;
    part->GetTransform().SetLocalEulerAngles({0.f, yaw - parentYaw, 0.f});
}
void turnHullTo(Unit* unit, Point cell) { LookAtCell(unit->unitModel.Get(), cell); }
void turnToAttackTarget(Unit* unit, Point cell) {
    LookAtCell(unit->HasTurret() ? unit->turretGO.Get() : unit->unitModel.Get(), cell);
}

// Relies on the attack markers in HexGridType following A_AttackMarker in the order of the ammo
// kinds. The argument is not checked here, so callers pass it through ValidAmmo first.
HexGridType AttackKind(int32_t ammo) {
    return static_cast<HexGridType>(static_cast<int32_t>(HexGridType::A_AttackMarker) + ammo);
}

// A cell's widget counts own shots and those of allies in two separate labels. The result is null
// when the label's object or its component is missing.
engine::ui::Label* CounterLabel(engine::GameObject* widget, bool own) {
    engine::GameObject* go = Helper::FindChild(widget, own ? "SelfAttackCountLbl" : "OtherAttackCountLbl");
    return go ? go->GetComponent<engine::ui::Label>() : nullptr;
}

}  // namespace

// Outside a running round, or without a living own tank, the controls count as locked whatever the
// scene says; otherwise the scene's own lock decides.
bool Battlefield::ControlsLocked() const {
    if (!isRoundStart || !SelfUnit || !selfUnitAlive || SelfUnit->IsDead()) return true;
    return SceneManager::LockControls();
}

bool Battlefield::IsEnemyUnit(const Unit* unit) const { return unit && unit->IsEnemyUnit(); }

// Compares GUIDs rather than pointers, and is false while there is no own tank.
bool Battlefield::IsMainPlayerUnit(const BaseObject* obj) const {
    return SelfUnit && obj && SelfUnit->GUID() == obj->GUID();
}

// Gives null for a GUID that is not in unitsList, so callers have to test the result.
Unit* Battlefield::unitByGuid(int64_t guid) const {
    auto it = unitsList.find(guid);
    return it == unitsList.end() ? nullptr : it->second.Get();
}

// ---- taps ----

void Battlefield::onBattlefieldTap(Point clickPt, BaseObject* clickObj) {
    if (!SelfUnit || clickPt == Point::Unspecified) return;
    // A unit under the tap makes it a shot at its cell. A map item leaves the decision to the cell
    // rules below, and other objects swallow the tap.
    if (clickObj) {
        if (dynamic_cast<Unit*>(clickObj)) {
            doAttack(clickPt);
            return;
        }
        if (!dynamic_cast<MapItem*>(clickObj)) return;
    }
    SelectionGrid* grid = SelectionGrid::Instance.Get();
    // A cell already inside an attack marking takes a further shot instead of a move, even if the
    // tank could drive there.
    if (grid && grid->CheckPointInAttackSelection(clickPt)) {
        doAttack(clickPt);
        return;
    }
    const int64_t self = SelfUnit->GUID();
    // Entry 0 of the list is the planned move and the shots follow from entry 1. An Unspecified
    // cell in entry 0 means no move, and the entry must exist before own[0] is read below.
    ActionPoints& own = actionPointsInfo[self];
    if (own.empty()) own.emplace_back(Point::Unspecified, 0);
    // Takes the move back on the map first and then tells the server, the same order as for a new
    // move below.
    auto withdrawMove = [&] {
        onShowMoveMarkerImpl(self, Point::Unspecified);
        ClientManager::SendSetMoveMarker(Point::Unspecified, roundNum);
    };
    // A second tap on the planned destination cancels the move. If the selected ammo kind is 1 or
    // higher, the same tap also plans a shot at that cell.
    if (own[0].first == clickPt) {
        withdrawMove();
        if (currentBulletType >= 1) doAttack(clickPt);
        return;
    }
    // A cell that another unit in the plan is going to move to is not offered as a destination, so
    // the tap is taken as a shot. The own move was already dealt with above.
    for (const auto& [guid, points] : actionPointsInfo) {
        if (!points.empty() && points[0].first == clickPt) {
            doAttack(clickPt);
            return;
        }
    }
    // A move needs a cell inside the marked move zone that carries no ThermalImager marking.
    // Without a grid the zone cannot be checked, and the tap becomes a shot.
    if (!grid || !grid->CheckPointInSelection(HexGridType::MoveZone, clickPt) ||
        grid->CheckPointInSelection(HexGridType::ThermalImager, clickPt)) {
        doAttack(clickPt);
        return;
    }
    // The old move has to be withdrawn first: setting a new one overwrites entry 0 without
    // removing the previous marker and arrow.
    if (own[0].first != Point::Unspecified) withdrawMove();
    // The move is shown before the server has answered. A refusal is undone later in
    // OnSetMoveMarkerResult.
    onShowMoveMarkerImpl(self, clickPt);
    PlayVoice(SoundEffectVoice::Move);
    ClientManager::SendSetMoveMarker(clickPt, roundNum);
}

void Battlefield::doAttack(Point clickPt) {
    HexMapManager* m = HexMapManager::Instance.Get();
    if (!SelfUnit || !SelfUnitInfo || !m) return;
    Tile* tile = m->GetTile(clickPt);
    // Cells off the map and cells with an obstacle cannot be targeted, and such a tap ends here
    // without a notice.
    if (!tile || tile->obstacleType != GlobalObstacleType::None) return;
    const Point own = SelfUnit->MapPosition();
    // The limit is inclusive: with a range of 5, a cell 5 steps away is accepted and one 6 steps
    // away brings up the notice.
    if (m->CellsDistance(own, clickPt) > SelfUnitInfo->GetIntProperty(ObjectProperty::ShootRangeMod)) {
        SceneManager::ShowNotificationText(engine::ui::Localization::Get("AttackMarkerOutOfRange"), 2.f,
                                           TextColorTheme::RedText, SceneTypeFlags::Battlefield,
                                           WindowInfoFlags::RemoveAfterChangeScene);
        return;
    }
    ActionPoints& list = actionPointsInfo[SelfUnit->GUID()];
    if (list.empty()) list.emplace_back(Point::Unspecified, 0);
    // Runs from the last shot to the first, because each withdrawal erases an entry and moves the
    // later ones down. With three shots the list has four entries, so k goes 2, 1, 0; with none it
    // starts at -1 and nothing happens. Each shot's own kind is passed along so that the right
    // shell is given back.
    auto withdrawAll = [&] {
        for (int32_t k = static_cast<int32_t>(list.size()) - 2; k >= 0; --k) {
            setSelfShootMarker(Point::Unspecified, k, list[static_cast<size_t>(k) + 1].second);
        }
    };
    // The number of planned shots, as entry 0 is the move. It is also the index the next shot will
    // get.
    const int32_t n = static_cast<int32_t>(list.size()) - 1;
    // A tap on the tank's own cell clears its planned shots; the planned move stays.
    if (clickPt == own) {
        withdrawAll();
        return;
    }
    const int32_t turnShots = SelfUnitInfo->GetIntProperty(ObjectProperty::TurnShots);
    if (turnShots <= 0) return;
    // The kind to fire: the selected one, or a suitable one when it has no shells left. With no
    // shells of any kind nothing is planned (a limited count never goes below zero).
    int32_t ammo = ValidAmmo(currentBulletType) ? currentBulletType : 0;
    // Zero means used up, while a negative count passes as available. detectSuitableBulletsType
    // may change currentBulletType, so the kind is read again and its count tested once more.
    if (bulletsLeft[static_cast<size_t>(ammo)] == 0) {
        detectSuitableBulletsType();
        ammo = ValidAmmo(currentBulletType) ? currentBulletType : 0;
        if (bulletsLeft[static_cast<size_t>(ammo)] == 0) return;
    }
    int32_t index = n;
    // With all shots of the turn planned, a tap where every one of them already aims withdraws
    // them. Otherwise the oldest makes room: with two shots at A and B, a tap on C withdraws index
    // 0, B moves down to index 0 and C is added at index 1.
    if (n >= turnShots) {
        const bool allHere = std::all_of(list.begin() + 1, list.end(), [&](const auto& e) { return e.first == clickPt; });
        if (allHere) {
            withdrawAll();
            return;
        }
        setSelfShootMarker(Point::Unspecified, 0, list[1].second);
        index = n - 1;
    }
    setSelfShootMarker(clickPt, index, ammo);
}

// Each planning or withdrawal of an own shot from a tap passes through here, which keeps the map,
// the shell count and the server in step. For a withdrawal, ammo must be the kind of the entry at
// index, or the wrong count gets the shell back.
void Battlefield::setSelfShootMarker(Point pt, int32_t index, int32_t ammo) {
    if (!SelfUnit || !ValidAmmo(ammo)) return;
    onShowShootMarkerImpl(SelfUnit->GUID(), pt, index, ammo);
    // A negative entry in itemsList marks a kind whose shells are not counted, so bulletsLeft
    // stays untouched. For a counted kind with 3 left, planning a shot gives 2 and withdrawing it
    // gives 3 again.
    if (itemsList[0].size() > static_cast<size_t>(ammo) && itemsList[0][static_cast<size_t>(ammo)] >= 0) {
        int32_t& left = bulletsLeft[static_cast<size_t>(ammo)];
        left = std::max(0, left + (pt == Point::Unspecified ? 1 : -1));
        updateBulletLabel(ammo);
    }
    if (pt != Point::Unspecified) PlayVoice(SoundEffectVoice::Attack);
    ClientManager::SendSetShootMarker(pt, index, ammo, roundNum);
}

// The arguments select one of three cases: a cell with a negative index is an ability shot, a cell
// with another index is an ordinary shot, and an Unspecified cell withdraws the ordinary shot at
// that index.
void Battlefield::onShowShootMarkerImpl(int64_t guid, Point pt, int32_t index, int32_t ammo) {
    if (!ValidAmmo(ammo)) {
        Log::warning("Battlefield.onShowShootMarkerImpl guid={0} pt={1} index={2} - ammoId={3} is no ammunition", guid,
                     pt.ToString(), index, ammo);
        return;
    }
    Unit* unit = unitByGuid(guid);
    if (pt != Point::Unspecified && index < 0) {
        // An ability shot that arrives between rounds belongs to the next one. After round 3 it is
        // stored with round 4, so ordersOnRoundStart does not discard it when round 4 begins.
        const int32_t r = isRoundStart ? roundNum : roundNum + 1;
        abillsShootInfo[guid].push_back(AbilShot{pt, ammo, r});
        setBattleArrow(unit, pt, ammo, true, r, true);
        // Between rounds the shot gets its arrow but no cell marking; ordersRemarkAbilityShots
        // adds the marking and the damage estimate from the stored record.
        if (!isRoundStart) return;
        changeTileAttackSelection(pt, guid, true, ammo);
    } else if (pt != Point::Unspecified) {
        changeTileAttackMarker(pt, guid, true, ammo);
        ActionPoints& list = actionPointsInfo[guid];
        if (list.empty()) list.emplace_back(Point::Unspecified, 0);
        // The shot goes to the end of the list whatever index was given, so shots have to arrive
        // in order for index and entry to agree.
        list.emplace_back(pt, ammo);
        // The unit faces its first planned shot, not the one just added.
        if (unit) turnToAttackTarget(unit, list[1].first);
        setBattleArrow(unit, pt, ammo, true, roundNum, false);
    } else {
        // Uses find so that a withdrawal for an unknown unit does not create an entry. Index 0
        // means list entry 1, and an index past the end is ignored.
        auto it = actionPointsInfo.find(guid);
        if (it == actionPointsInfo.end() || index < 0 || static_cast<size_t>(index) + 1 >= it->second.size()) return;
        // The withdrawn entry takes back its own marker and arrow, whatever kind the message names.
        const auto [cell, ownAmmo] = it->second[static_cast<size_t>(index) + 1];
        // cell and ownAmmo are copies, so they stay valid after the erase on the next line.
        changeTileAttackMarker(cell, guid, false, ownAmmo);
        it->second.erase(it->second.begin() + index + 1);
        setBattleArrow(unit, cell, ownAmmo, false, 0, false);
    }
    // The estimate depends on the unit's planned shots, so it is refreshed after the list has
    // changed.
    if (unit) UpdateDamageInfo(unit);
}

// Updates the map and the plan without sending anything, which lets taps, server announcements and
// restored orders share it. An Unspecified cell withdraws the move.
void Battlefield::onShowMoveMarkerImpl(int64_t guid, Point pt) {
    const bool own = SelfUnit && SelfUnit->GUID() == guid;
    const HexGridType kind = own ? HexGridType::SelfMoveMarker : HexGridType::FriendMoveMarker;
    SelectionGrid* grid = SelectionGrid::Instance.Get();
    Unit* unit = unitByGuid(guid);
    ActionPoints& list = actionPointsInfo[guid];
    if (list.empty()) list.emplace_back(Point::Unspecified, 0);
    if (pt == Point::Unspecified) {
        // A withdrawal carries no cell, so the marker and arrow to remove are found through the
        // cell stored in entry 0.
        const Point old = list[0].first;
        if (old != Point::Unspecified) {
            if (grid) grid->ClearSelection(kind, old);
            setBattleArrow(unit, old, kMoveArrow, false, 0, false);
        }
    } else {
        if (grid) grid->SetSelection(kind, pt, 0);
        // A unit that is not shown still gets its destination marked, but is neither turned nor
        // given an arrow, which would start at its position.
        if (unit && unit->IsShown()) {
            turnHullTo(unit, pt);
            setBattleArrow(unit, pt, kMoveArrow, true, roundNum, false);
        }
    }
    list[0].first = pt;
}

// ---- markers and counters ----

void Battlefield::changeTileAttackSelection(Point pPt, int64_t guid, bool addMarker, int32_t ammoId) {
    SelectionGrid* grid = SelectionGrid::Instance.Get();
    if (!grid || !ValidAmmo(ammoId)) return;
    // Kinds 1 and 2 cover an area whose radius comes from the firing unit; the other kinds mark
    // the target cell with radius 0. Removal uses the radius valid at that moment, which is why
    // OnBulletRangeChanged re-marks planned shots when a radius changes.
    int32_t radius = 0;
    if (Unit* unit = unitByGuid(guid); unit && unit->Info()) {
        if (ammoId == 2) radius = unit->Info()->GetIntProperty(ObjectProperty::SplashShotRadius);
        if (ammoId == 1) radius = unit->Info()->GetIntProperty(ObjectProperty::LightShotRadius);
    }
    if (addMarker) {
        grid->SetSelection(AttackKind(ammoId), pPt, radius);
    } else {
        grid->RemoveSelection(AttackKind(ammoId), pPt, radius);
    }
}

// attackMarkers holds the number of ordinary shots planned at a cell by all units together, while
// the widget's two labels split that number into own and allied shots. The widget goes when the
// total reaches zero.
void Battlefield::changeTileAttackMarker(Point pPt, int64_t guid, bool addMarker, int32_t ammoId) {
    changeTileAttackSelection(pPt, guid, addMarker, ammoId);
    // Counters exist during a round only; outside it just the marking on the grid changes.
    if (!isRoundStart) return;
    const int32_t delta = addMarker ? 1 : -1;
    const bool own = SelfUnit && SelfUnit->GUID() == guid;
    HexMapManager* m = HexMapManager::Instance.Get();
    Tile* tile = m ? m->GetTile(pPt) : nullptr;
    engine::GameObject* tileGO = tile ? tile->GetGameObject() : nullptr;
    if (auto it = attackMarkers.find(pPt); it != attackMarkers.end()) {
        it->second += delta;
        engine::GameObject* widget = tileGO ? Helper::FindChild(tileGO, "TileAttackInfo") : nullptr;
        // The last shot at this cell is gone, so its entry and widget go too. The next shot there
        // starts again at 1 with a new widget.
        if (it->second <= 0) {
            attackMarkers.erase(it);
            if (widget) Spawner::DestroyObject(widget, true);
            return;
        }
        engine::ui::Label* lbl = CounterLabel(widget, own);
        if (!lbl) return;
        // The label's text is the only store of the separate count. Empty text counts as 0 and 0
        // is written as empty text: "2" with a withdrawal becomes "1", and "1" becomes blank.
        int32_t value = delta;
        if (!lbl->Text().empty()) value += std::atoi(lbl->Text().c_str());
        if (value < 0) {
            Log::warning("Battlefield.updateTileAttackInfo(pPt={0}, pGuid={1}, addMarker={2}) - attackCounter < 0 lbl.text='{3}'",
                         pPt.ToString(), guid, addMarker ? "True" : "False", lbl->Text());
            lbl->SetText("");
        } else {
            lbl->SetText(value == 0 ? std::string() : std::to_string(value));
        }
        return;
    }
    if (!addMarker) {
        Log::warning("Battlefield.updateTileAttackInfo(pPt={0}, pGuid={1}, addMarker={2}) - no pt in attackMarkers",
                     pPt.ToString(), guid, "False");
        return;
    }
    // The total is recorded even if the tile or the widget is missing, so a later withdrawal still
    // finds its entry.
    attackMarkers[pPt] = 1;
    if (!tileGO) return;
    engine::GameObject* widget = Spawner::Spawn(tileAttackInfoPrefab);
    if (!widget) return;
    // The prefab's scale is read before the widget gets its parent and is set again afterwards, so
    // that it remains the local scale.
    const glm::vec3 scale = widget->GetTransform().LocalScale();
    widget->SetName("TileAttackInfo");
    widget->GetTransform().SetParent(&tileGO->GetTransform(), engine::Placement::KeepLocal);
    widget->GetTransform().SetLocalScale(scale);
    if (SelectionGrid* grid = SelectionGrid::Instance.Get()) {
        const glm::vec3 centre = grid->GetTerrainHexPosition(pPt);
        // A zero vector is taken as no known centre, and the widget then keeps the place it has.
        if (centre != glm::vec3(0.f)) widget->GetTransform().SetPosition(centre);
    }
    const bool turned = selfTeamIndex != 0 && !IsBattleRoyal();
    widget->GetTransform().SetLocalEulerAngles({0.f, 0.f, turned ? 180.f : 0.f});
    Helper::SetLayer(widget, "BattlefieldText");
    // Both labels are written, so text left in the prefab cannot show up as a count.
    if (engine::ui::Label* mine = CounterLabel(widget, true)) mine->SetText(own ? "1" : "");
    if (engine::ui::Label* other = CounterLabel(widget, false)) other->SetText(own ? "" : "1");
}

// ---- arrows ----

void Battlefield::setBattleArrow(Unit* unit, Point pPt, int32_t pAmmoId, bool pSetState, int32_t pRoundNum, bool pAbil) {
    if (!unit) {
        Log::warning("Battlefield.setBattleArrow - pUnit == null pPt={0} pAmmoId={1} pSetState={2}", pPt.ToString(),
                     pAmmoId, pSetState ? "True" : "False");
        return;
    }
    // Shots cast their ammo kind straight to the arrow type, so the values of BattleArrowType must
    // match the ammo kinds. A move has its own type.
    const auto type = pAmmoId == kMoveArrow ? BattleArrowType::Move : static_cast<BattleArrowType>(pAmmoId);
    const int64_t guid = unit->GUID();
    if (pSetState) {
        // The arrow starts at the unit's cell at this moment. If none can be created, nothing is
        // stored.
        if (BattleArrowMesh* arrow = BattleArrowMesh::Create(unit->MapPosition(), pPt, type, pRoundNum, pAbil)) {
            auto& list = battleArrowsInfo[guid];
            if (list.empty()) list.reserve(4);
            list.emplace_back(arrow);
        }
        return;
    }
    auto it = battleArrowsInfo.find(guid);
    if (it == battleArrowsInfo.end()) {
        Log::warning("Battlefield.setBattleArrow - destroy arrow - no arrow for pUnit.GUID={0} pPt={1} pAmmoId={2}", guid,
                     pPt.ToString(), pAmmoId);
        return;
    }
    auto& list = it->second;
    // Takes away one arrow per call. Two shots of the same kind at one cell have two arrows, and
    // withdrawing one shot leaves the other arrow in place. The return after the erase matters, as
    // the iterator is no longer valid.
    for (auto a = list.begin(); a != list.end(); ++a) {
        BattleArrowMesh* arrow = a->Get();
        if (arrow && arrow->endPt == pPt && arrow->arrowMeshType == type) {
            arrow->Destroy();
            list.erase(a);
            return;
        }
    }
}

// ---- move zone, own tank, end of turn ----

void Battlefield::UpdateSelfUnitMoveZone(Point /*pt*/) {
    SelectionGrid* grid = SelectionGrid::Instance.Get();
    HexMapManager* m = HexMapManager::Instance.Get();
    // The old zone is cleared before the checks, so a missing tank or a speed of 0 leaves no
    // reachable cells marked.
    if (grid) grid->ClearSelection(HexGridType::MoveZone);
    selfUnitMoveZone.clear();
    if (!SelfUnit || !SelfUnitInfo || !m) return;
    const int32_t d = SelfUnitInfo->GetIntProperty(ObjectProperty::SpeedMod);
    if (d == 0) return;
    // The marked cells are what onBattlefieldTap tests, so this has to run again whenever position
    // or speed changes.
    selfUnitMoveZone = m->GetAreaPoints(SelfUnit->MapPosition(), d, UnitMoveType::Ground, ObjectType::Unknown);
    if (grid) {
        for (const Point& p : selfUnitMoveZone) grid->SetSelection(HexGridType::MoveZone, p, 0);
    }
}

// Speed changes the reachable cells at once, while the property display is merely flagged for a
// later refresh.
void Battlefield::OnSelfTankPropertyUpdate(ObjectProperty prop) {
    if (prop == ObjectProperty::SpeedMod) UpdateSelfUnitMoveZone();
    needUpdateSelfTankPropertyInfo = true;
}

void Battlefield::OnBulletRangeChanged(int64_t unitGuid, int32_t ammoId, int32_t prevRadius, int32_t newRadius) {
    auto it = actionPointsInfo.find(unitGuid);
    SelectionGrid* grid = SelectionGrid::Instance.Get();
    if (it == actionPointsInfo.end() || !ValidAmmo(ammoId)) return;
    // Starts at 1 to skip the move, whose second value is not an ammo kind. Each matching shot is
    // unmarked with the old radius and marked with the new one; removing with the new radius would
    // not match the area that was set.
    for (size_t i = 1; i < it->second.size(); ++i) {
        if (it->second[i].second != ammoId || !grid) continue;
        grid->RemoveSelection(AttackKind(ammoId), it->second[i].first, prevRadius);
        grid->SetSelection(AttackKind(ammoId), it->second[i].first, newRadius);
    }
    if (ammoId == 2 && it->second.size() > 1) UpdateDamageInfo(unitByGuid(unitGuid));
}

void Battlefield::OnEndRoundBtnClick() {
    // isSelfRoundReady stops a second click from ending the same turn twice.
    if (ControlsLocked() || isSelfRoundReady || !ClientQueries::TutorialLets(TutorialAct::EndRound)) return;
    if (endRoundBtn) Helper::SetEnableBtn(endRoundBtn.Get(), false, true);
    // Input is shut off before the message goes out, so no further tap can change the orders once
    // the turn is declared finished.
    if (InputManager* input = InputManager::Instance.Get()) input->SetEnableMovingInput(false);
    isSelfRoundReady = true;
    SceneManager::SetLockControls(true);
    ClientManager::SendEndTurn(1, roundNum);
}

// ---- round hooks ----

bool Battlefield::ordersOnBattleStart() {
    bool alliedHumans = false;
    for (auto& [guid, unit] : unitsList) {
        Unit* u = unit.Get();
        // Enemy units get no callbacks, as the plans kept here are those of the own side.
        if (!u || !u->Info() || IsEnemyUnit(u)) continue;
        if (u != SelfUnit.Get() && u->IsHumanPlayer()) alliedHumans = true;
        // The callbacks run long after this loop, so they hold the GUID by value and look the unit
        // up again when they are called.
        const int64_t g = guid;
        u->Info()->RegisterPropertyCallback(ObjectProperty::LightShotRadius, u,
                                            [this, g](ObjectProperty, const engine::peer::Value& prev, ObjectInfo& info) {
                                                // The previous radius is needed to remove the
                                                // marking made with it. A previous value that is not
                                                // an int32 counts as 0, the single target cell.
                                                OnBulletRangeChanged(g, 1, prev.IsInt32() ? *prev.AsInt32() : 0,
                                                                     info.GetIntProperty(ObjectProperty::LightShotRadius));
                                            });
        u->Info()->RegisterPropertyCallback(ObjectProperty::SplashShotRadius, u,
                                            [this, g](ObjectProperty, const engine::peer::Value& prev, ObjectInfo& info) {
                                                OnBulletRangeChanged(g, 2, prev.IsInt32() ? *prev.AsInt32() : 0,
                                                                     info.GetIntProperty(ObjectProperty::SplashShotRadius));
                                            });
        u->Info()->RegisterPropertyCallback(ObjectProperty::MinDamageMod, u,
                                            [this, g](ObjectProperty, const engine::peer::Value&, ObjectInfo&) {
                                                UpdateDamageInfo(unitByGuid(g));
                                            });
    }
    return alliedHumans;
}

void Battlefield::ordersOnRoundStart() {
    // Arrows of earlier rounds go back to the pool; every living friendly unit plans afresh.
    for (auto& [guid, arrows] : battleArrowsInfo) {
        std::erase_if(arrows, [&](const engine::Ptr<BattleArrowMesh>& a) {
            // An arrow made between rounds for an ability shot already carries the new round's
            // number and survives; arrows with a lower number are destroyed and empty handles
            // dropped.
            if (a && a->roundNum >= roundNum) return false;
            if (a) a->Destroy();
            return true;
        });
    }
    // Ability shots of rounds that are over go.
    for (auto& [guid, shots] : abillsShootInfo) {
        std::erase_if(shots, [&](const AbilShot& s) { return s.round < roundNum; });
    }
    for (auto& [guid, unit] : unitsList) {
        Unit* u = unit.Get();
        if (!u || u->IsDead() || IsEnemyUnit(u)) continue;
        // Cuts the list back to the move slot with no move in it, so the first shot of the round
        // lands in entry 1.
        actionPointsInfo[guid].assign(1, {Point::Unspecified, 0});
        damageInfo[guid].clear();
    }
}

void Battlefield::ordersRemarkAbilityShots() {
    for (auto& [guid, shots] : abillsShootInfo) {
        Unit* attacker = unitByGuid(guid);
        if (!attacker || attacker->IsDead()) continue;
        // Marks the grid without going through changeTileAttackMarker, so ability shots do not
        // enter the per-cell counts, just as when they first arrive.
        for (auto s = shots.rbegin(); s != shots.rend(); ++s) changeTileAttackSelection(s->pt, guid, true, s->ammo);
        if (!shots.empty()) UpdateDamageInfo(attacker);
    }
}

void Battlefield::ordersOnRoundEnd() {
    HexMapManager* m = HexMapManager::Instance.Get();
    // attackMarkers is the list of cells that may carry a widget, so it is cleared after this
    // loop. The planned orders themselves stay until ordersOnRoundStart resets them.
    for (const auto& [pt, count] : attackMarkers) {
        Tile* tile = m ? m->GetTile(pt) : nullptr;
        engine::GameObject* widget = tile ? Helper::FindChild(tile->GetGameObject(), "TileAttackInfo") : nullptr;
        if (widget) Spawner::DestroyObject(widget, true);
    }
    attackMarkers.clear();
    if (SelectionGrid* grid = SelectionGrid::Instance.Get()) grid->ClearSelection(HexGridType::MoveZone);
    selfUnitMoveZone.clear();
}

void Battlefield::ordersOnUnitDeath(Unit* unit) {
    if (!unit) return;
    const int64_t guid = unit->GUID();
    // Its planned damage is taken back from its targets before its orders go.
    if (auto it = damageInfo.find(guid); it != damageInfo.end()) {
        for (const auto& [target, amount] : it->second) {
            if (Unit* t = unitByGuid(target)) {
                // Takes back just this unit's share: a target with an estimate of 120, of which 50
                // came from here, is left with 70. The result is kept from going below zero.
                t->SetEstimatedDamage(std::max(0, t->EstimatedDamage() - amount));
                t->UpdateEstimatedDamage();
            }
        }
        damageInfo.erase(it);
    }
    // With its orders gone, the unit's planned destination no longer turns taps on that cell into
    // shots.
    actionPointsInfo.erase(guid);
    abillsShootInfo.erase(guid);
    // Its arrows show orders that no longer exist: a wreck carries none over the map.
    if (auto it = battleArrowsInfo.find(guid); it != battleArrowsInfo.end()) {
        for (auto& arrow : it->second) {
            if (arrow) arrow->Destroy();
        }
        battleArrowsInfo.erase(it);
    }
    updateBattleRoyalTanksLeft();
}
