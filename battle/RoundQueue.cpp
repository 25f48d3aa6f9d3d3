// The battle's replay queue: the hard pause, queueing with its waits, the replay loop and
// skipping. Times are the scene clock (engine::Time::GameTime), which stands still while the
// game is paused.
#include "battle/Battlefield.h"
#include "battle/Unit.h"
#include "core/Log.h"
#include "engine/scene/Time.h"

namespace {
double Now() { return engine::Time::GameTime(); }
}  // namespace

// A wait already in range, such as the 0.8 s of a move, is kept. Switching the queue off leaves
// the stored wait as it is.
void Battlefield::SetUsePacketsQueue(bool value) {
    usePacketsQueue = value;
    if (!value) return;
    // Queueing always has an end: the action that switched it on normally ends it earlier by a
    // shorter wait; this one is the fallback.
    if (packetsQueueProcessingDelay > maxPacketWaitTime) {
        Log::warning(
            "Battlefield.UsePacketsQueue packetsQueueProcessingDelay > maxPacketWaitTime packetsQueueProcessingDelay={0} "
            "maxPacketWaitTime={1}",
            packetsQueueProcessingDelay, maxPacketWaitTime);
    }
    // A negative delay means that no wait is set. With neither a wait nor a hard pause
    // ProcessQueuePackets returns at once, so queued records would stay where they are.
    if (packetsQueueProcessingDelay < 0 || packetsQueueProcessingDelay > maxPacketWaitTime) {
        WaitPacketsQueueProcessing(maxPacketWaitTime, 0);
    }
}

// The hard pause is stored as an absolute time, and 0 stands for no pause. A delay of 0 or less
// therefore lifts it.
void Battlefield::WaitPacketsProcessing(float delay) { packetsProcessingStartTime = delay > 0 ? Now() + delay : 0.0; }

// The sign of the guid says what the caller may do. Minus 17 claims the wait for unit 17 whoever
// held it, plus 17 changes it if it is free or already belongs to 17, and 0 overrides any owner. A
// call with plus 18 during 17's wait returns without effect.
void Battlefield::WaitPacketsQueueProcessing(float delay, int64_t pWaitingObjectGuid) {
    // A unit may end only the wait that belongs to it.
    if (pWaitingObjectGuid > 0 && waitingObjectGuid != 0 && waitingObjectGuid != pWaitingObjectGuid) return;
    waitingObjectGuid = delay <= 0 ? 0 : (pWaitingObjectGuid < 0 ? -pWaitingObjectGuid : pWaitingObjectGuid);
    packetsQueueProcessingDelay = delay;
    packetsQueueProcessingStartTime = Now() + delay;
}

void Battlefield::SetRoundEffectsTime(float duration) {
    const double now = Now();
    // The end time moves later but not earlier: at 100 with an end of 104, a duration of 3 changes
    // nothing and one of 6 gives 106.
    if (roundEffectsEndTime > now && roundEffectsEndTime - now >= duration) return;
    roundEffectsEndTime = now + duration;
}

bool Battlefield::UnitsReadyForRoundStart() const {
    for (const auto& [guid, unit] : unitsList) {
        if (unit && !unit->UnitReadyForRoundStart()) return false;
    }
    return true;
}

// Handlers call this before they ask whether to queue. The first move or shot of an idle battle
// claims curProcessing and plays at once; the next one finds it busy and switches the queue on.
void Battlefield::updateUsePacketsQueueFlag(QueuePacketType curPacket, int64_t activeGuid) {
    if (packetsProcessingStartTime > 0) return;
    const bool busy = curProcessing != QueuePacketType::None;
    switch (curPacket) {
        case QueuePacketType::OnRoundStart:
            if (busy) {
                SetUsePacketsQueue(true);
            } else if (roundEffectsEndTime > Now()) {
                // With the remaining effect time set first, SetUsePacketsQueue finds a delay and
                // keeps it, unless it exceeds maxPacketWaitTime.
                WaitPacketsQueueProcessing(static_cast<float>(roundEffectsEndTime - Now()), 0);
                SetUsePacketsQueue(true);
            }
            break;
        case QueuePacketType::OnAttack:
        case QueuePacketType::OnMove:
            if (!busy) {
                curProcessing = curPacket;
            } else {
                SetUsePacketsQueue(true);
            }
            break;
        case QueuePacketType::OnNotification:
            if (busy) SetUsePacketsQueue(true);
            // For a notification this argument carries the message id, not a unit.
            if (activeGuid == 50) {
                const double now = Now();
                if (rewardWaitSince < 0) rewardWaitSince = now;
                // The reward waits for the units, but not for ever: a unit that never finishes
                // must not hold the round.
                const bool waitedLongEnough = now - rewardWaitSince >= maxPacketWaitTime;
                if (UnitsReadyForRoundStart() || waitedLongEnough) {
                    if (!UnitsReadyForRoundStart()) {
                        Log::warning("Battlefield.OnNotification msgId=50 - units not ready after {0} s; the reward "
                                     "waits no longer",
                                     now - rewardWaitSince);
                    }
                    rewardWaitSince = -1;
                    curProcessing = QueuePacketType::None;
                } else {
                    SetUsePacketsQueue(true);
                    // The reward is tried again every half second until one of the two conditions
                    // above holds.
                    WaitPacketsQueueProcessing(0.5f, 0);
                }
            }
            break;
        default: break;
    }
}

void Battlefield::ProcessQueuePackets() {
    const double now = Now();
    if (packetsProcessingStartTime > 0) {
        if (now < packetsProcessingStartTime) return;
        packetsProcessingStartTime = 0;
        // The end of the hard pause does not cut short a queue wait that is still running.
        if (packetsQueueProcessingDelay > -1 && now < packetsQueueProcessingStartTime) return;
    } else if (packetsQueueProcessingDelay <= -1 || now < packetsQueueProcessingStartTime) {
        return;
    }
    // The exact comparison works because the fallback wait stores this very value unchanged.
    if (packetsQueueProcessingDelay == maxPacketWaitTime) {
        Log::warning(
            "Battlefield.ProcessQueuePackets - packets queue dead lock detected curProcessing={0} usePacketsQueue={1} "
            "waitingObjectGuid={2}",
            static_cast<int32_t>(curProcessing), UsePacketsQueue() ? "True" : "False", waitingObjectGuid);
    }
    // The state is cleared before the loop, so that the replayed handlers act instead of queueing
    // their message again.
    usePacketsQueue = false;
    packetsQueueProcessingDelay = -1;
    curProcessing = QueuePacketType::None;
    packetsQueue.ignorePackets = true;
    while (packetsProcessingStartTime <= 0) {
        QueuePacket front = packetsQueue.GetFrontPacket();
        if (!ProcessQueuePacket()) break;
        // A handler that switched the queue back on has not played its record, which stays for the
        // next run. With two queued moves the first plays and sets its wait, and the second finds
        // curProcessing busy and stops here.
        if (usePacketsQueue) break;
        // The replayed record goes, wherever the handler left it.
        packetsQueue.Remove(front);
    }
    packetsQueue.ignorePackets = false;
}

bool Battlefield::ProcessQueuePacket() {
    QueuePacket p = packetsQueue.GetFrontPacket();
    if (!p) return false;
    const QueueRecord& r = *p;
    switch (r.type) {
        case QueuePacketType::OnRoundStart: OnRoundStart(r.round); break;
        case QueuePacketType::OnRoundEnd: OnRoundEnd(); break;
        case QueuePacketType::OnAttack: OnShootResult(r.attack); break;
        case QueuePacketType::OnBattlefieldPropertyUpdate: OnBattlefieldPropertyUpdate(r.guid, r.prop, r.value); break;
        case QueuePacketType::OnCombatResults: OnCombatResults(r.results); break;
        case QueuePacketType::OnMove: OnMoveResult(r.guid, r.pt, r.subPackets); break;
        case QueuePacketType::OnShowMoveMarker:
        case QueuePacketType::OnShowShootMarker:
            if (markerReplay) markerReplay(r);
            break;
        case QueuePacketType::OnDestroy: OnDestroyObject(r.guid); break;
        case QueuePacketType::OnNotification: OnNotification(r.code, r.value); break;
        case QueuePacketType::OnCreate: OnCreate(r.objType, r.pt, r.rows); break;
        case QueuePacketType::OnPlayerReady: OnPlayerReady(r.guid, r.code); break;
        case QueuePacketType::OnSceneLoadComplete: OnSceneLoadComplete(); break;
        // A type without a case still returns true, so the loop removes its record instead of
        // stopping at it.
        default: break;
    }
    return true;
}

// Drops records from the front up to the first one of the given type, which stays queued. For
// move, shot, round start and a stop at OnRoundStart, the round start is left and the result is
// true. If the type is absent the queue ends up empty and the result is false.
bool Battlefield::SkipPacketsInQueue(QueuePacketType pStopPacket) {
    packetsProcessingStartTime = -1;
    usePacketsQueue = false;
    curProcessing = QueuePacketType::None;
    bool found = false;
    if (pStopPacket == QueuePacketType::None) {
        packetsQueue.Clear();
    } else {
        while (packetsQueue.Size() > 0) {
            if (packetsQueue.TopPacketType() == pStopPacket) {
                found = true;
                break;
            }
            packetsQueue.PopFrontPacket();
        }
    }
    // 0 marks a replay as pending, -1 as not due.
    packetsQueueProcessingDelay = packetsQueue.Size() > 0 ? 0.f : -1.f;
    return found;
}
