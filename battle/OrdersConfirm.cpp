// The server's view of the own orders (the approved record), the answers to the move and shot
// requests that reconcile the planned orders with it, and the orders of allied players that the
// server announces.
#include <algorithm>

#include "battle/Battlefield.h"
#include "battle/Unit.h"
#include "core/Log.h"

namespace {

// Ammo kinds arrive in server messages and index the shell counts, so they are tested before use.
bool ValidAmmo(int32_t ammo) { return ammo >= 0 && ammo < Battlefield::kBulletKinds; }

// While the replay holds messages back, an order event waits in its queue as a record and comes
// back through the same handler when the replay reaches it.
bool holdBackForReplay(Battlefield& battle, QueuePacketType type, int64_t guid, Point pt, int32_t index = 0,
                       int32_t ammo = 0) {
    // True means the event has been queued and the caller must return without applying it. The
    // replay calls the same handlers, so UsePacketsQueue has to be false by then, or the record
    // would be queued again.
    if (!battle.UsePacketsQueue()) return false;
    // Set once, with the first event held back. The record's code field carries the ammo kind.
    if (!battle.markerReplay) {
        battle.markerReplay = [&battle](const QueueRecord& r) {
            if (r.type == QueuePacketType::OnShowMoveMarker) battle.OnShowMoveMarker(r.guid, r.pt);
            if (r.type == QueuePacketType::OnShowShootMarker) battle.OnShowShootMarker(r.guid, r.pt, r.index, r.code);
        };
    }
    QueuePacket r = QueueRecord::Make(type);
    r->guid = guid;
    r->pt = pt;
    r->index = index;
    r->code = ammo;
    battle.packetsQueue.AddPacket(r);
    return true;
}

}  // namespace

void Battlefield::OnSetMoveMarkerResult(int32_t code, Point pt, int32_t /*pRoundNum*/) {
    // The map already shows the move from the tap, so acceptance just updates the approved record.
    if (code == 0) {
        if (approvedActionPoints.empty()) approvedActionPoints.emplace_back(pt, 0);
        approvedActionPoints[0].first = pt;
        return;
    }
    // The approved move is put back first. With code 9 the tapped cell is then tried as a target
    // instead, through the usual checks of doAttack.
    restoreApprovedMarker(1);
    if (code == 9 && pt != Point::Unspecified) doAttack(pt);
}

void Battlefield::OnSetShootMarkerResult(int32_t code, Point pt, int32_t attackIndex, int32_t ammoId, int32_t pRoundNum) {
    if (!ValidAmmo(ammoId) || attackIndex < 0 || attackIndex > 64) {
        Log::warning("Battlefield.OnSetShootMarkerResult code={0} pt={1} attackIndex={2} ammoId={3} - no such shot", code,
                     pt.ToString(), attackIndex, ammoId);
        return;
    }
    const auto k = static_cast<size_t>(ammoId);
    // itemsList holds the approved count and bulletsLeft the planned one, which setSelfShootMarker
    // changed when the request was sent. A negative count is not tracked.
    int32_t& approvedCount = itemsList[0][k];
    const bool withdrawal = pt == Point::Unspecified;
    if (code == 0) {
        if (approvedCount >= 0) approvedCount = std::max(0, approvedCount + (withdrawal ? 1 : -1));
        auto& a = approvedActionPoints;
        if (withdrawal) {
            if (a.size() < 2) return;
            // Later shots move down and the last slot becomes Unspecified, while the size stays.
            // Withdrawing index 0 from move, A, B, C leaves move, B, C, Unspecified, and the next
            // accepted shot at index 2 fills that free slot.
            for (size_t i = static_cast<size_t>(attackIndex) + 1; i + 1 < a.size(); ++i) a[i] = a[i + 1];
            a.back().first = Point::Unspecified;
            return;
        }
        const auto slot = static_cast<size_t>(attackIndex) + 1;
        if (slot < a.size()) {
            a[slot] = {pt, ammoId};
        } else {
            a.emplace_back(pt, ammoId);
        }
        return;
    }
    // Undoes the advance change to the planned count: a refused shot returns its shell, a refused
    // withdrawal takes it again. Code 100 leaves the count alone.
    if (code != 100 && approvedCount >= 0) {
        bulletsLeft[k] = std::max(0, bulletsLeft[k] + (withdrawal ? -1 : 1));
        updateBulletLabel(ammoId);
    }
    Log::warning(
        "Battlefield.OnSetShootMarkerResult code={0} pt={1} attackIndex={2} ammoId={3} curAmmoCount={4} "
        "approvedAmmoCount={5} pRoundNum={6}",
        code, pt.ToString(), attackIndex, ammoId, bulletsLeft[k], approvedCount, pRoundNum);
    restoreApprovedMarker(2);
}

// Brings the plan back to the approved record, the move for type 1 and the shots for type 2.
// Nothing is sent, as the server already holds this state.
void Battlefield::restoreApprovedMarker(int32_t markerType) {
    if (!SelfUnit) return;
    const int64_t self = SelfUnit->GUID();
    auto it = actionPointsInfo.find(self);
    if (it == actionPointsInfo.end() || it->second.empty() || approvedActionPoints.empty()) return;
    ActionPoints& p = it->second;
    const ActionPoints& a = approvedActionPoints;
    if (markerType == 1) {
        if (a[0].second < 0 || a[0].first == p[0].first) return;
        if (a[0].first == Point::Unspecified) {
            onShowMoveMarkerImpl(self, Point::Unspecified);
        } else {
            // The refused move goes first, so that its marker and arrow do not stay behind.
            if (p[0].first != Point::Unspecified) onShowMoveMarkerImpl(self, Point::Unspecified);
            onShowMoveMarkerImpl(self, a[0].first);
        }
        return;
    }
    if (markerType != 2) return;
    Unit* unit = SelfUnit.Get();
    auto removeFrom = [&](size_t from) {
        // Removes shots from the end together with their markers and arrows. The size check keeps
        // the move in entry 0.
        while (p.size() > from && p.size() > 1) {
            const auto [cell, ammo] = p.back();
            changeTileAttackMarker(cell, self, false, ammo);
            setBattleArrow(unit, cell, ammo, false, 0, false);
            p.pop_back();
        }
    };
    if (a.size() < p.size()) removeFrom(a.size());
    for (size_t i = 1; i < a.size(); ++i) {
        if (a[i].second < 0) return;
        const bool named = a[i].first != Point::Unspecified;
        // An entry that agrees with the record stays. At the first difference the plan is cut from
        // there and refilled below: with A, C approved and B, C planned, both planned shots go and
        // A and C are added. An Unspecified slot ends the approved shots.
        if (named && (p.size() <= i || (p[i].first == a[i].first && p[i].second == a[i].second))) {
            // kept as it is
        } else {
            removeFrom(i);
            if (!named) break;
        }
        if (p.size() <= i && ValidAmmo(a[i].second)) {
            changeTileAttackMarker(a[i].first, self, true, a[i].second);
            p.push_back(a[i]);
            setBattleArrow(unit, a[i].first, a[i].second, true, roundNum, false);
        }
    }
    UpdateDamageInfo(unit);
}

void Battlefield::OnShowMoveMarker(int64_t guid, Point pt) {
    if (holdBackForReplay(*this, QueuePacketType::OnShowMoveMarker, guid, pt)) return;
    // An announced own move is approved by definition, so it enters the record before it is shown.
    if (SelfUnit && SelfUnit->GUID() == guid) {
        if (approvedActionPoints.empty()) approvedActionPoints.emplace_back(pt, 0);
        approvedActionPoints[0] = {pt, 0};
    }
    onShowMoveMarkerImpl(guid, pt);
}

void Battlefield::OnShowShootMarker(int64_t guid, Point pt, int32_t attackIndex, int32_t ammoId) {
    // A negative attackIndex is let through, as it denotes an ability shot.
    if (!ValidAmmo(ammoId) || attackIndex > 64) {
        Log::warning("Battlefield.OnShowShootMarker guid={0} pt={1} attackIndex={2} - ammoId={3} is no shot", guid,
                     pt.ToString(), attackIndex, ammoId);
        return;
    }
    if (holdBackForReplay(*this, QueuePacketType::OnShowShootMarker, guid, pt, attackIndex, ammoId)) return;
    // Ability shots stay out of the approved record, which holds the move and the numbered shots.
    if (SelfUnit && SelfUnit->GUID() == guid && attackIndex >= 0) {
        // Each announced shot takes its own entry, so a later refusal restores it rather than
        // cutting it off behind an entry it never had.
        const auto slot = static_cast<size_t>(attackIndex) + 1;
        // Slots skipped by the index are filled as Unspecified: index 2 on a record holding just
        // the move makes it four entries long.
        if (approvedActionPoints.size() <= slot) approvedActionPoints.resize(slot + 1, {Point::Unspecified, 0});
        approvedActionPoints[slot] = {pt, ammoId};
    }
    onShowShootMarkerImpl(guid, pt, attackIndex, ammoId);
}
