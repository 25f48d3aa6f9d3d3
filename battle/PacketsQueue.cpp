/*
 * Keeps shared records in arrival order and lets callers add, insert, look up and cut out runs of
 * them. Every search goes through GetFirstIndex, which compares pointers, so a caller must keep
 * the pointer it queued to find that record again. In the calls to ToArray and Remove a count of 0
 * means everything from the index to the end.
 */
#include "battle/PacketsQueue.h"

#include <algorithm>

#include "core/Log.h"
#include "net/BaseObject.h"

PacketsQueue::PacketsQueue() : packets(16) { packets.autoresize = true; }

// The caller gets its pointer back even when the record was dropped; looking that pointer up then
// gives -1.
QueuePacket PacketsQueue::AddPacket(QueuePacket args) {
    if (!ignorePackets) packets.Push(args);
    return args;
}

// With A, B, C queued, inserting X before B copies B and C out, cuts the queue down to A, then
// pushes X, B and C. The tail has to be copied before the cut, or those records would be lost.
QueuePacket PacketsQueue::InsertPacket(const QueuePacket& beforePacket, QueuePacket args) {
    const int at = GetFirstIndex(beforePacket);
    if (at < 0) return AddPacket(std::move(args));
    std::vector<QueuePacket> tail = packets.ToArray(at, 0);
    packets.Remove(at, 0);
    packets.Push(args);
    for (QueuePacket& p : tail) packets.Push(std::move(p));
    return args;
}

int PacketsQueue::GetFirstIndex(const QueuePacket& val) const {
    if (!val) return -1;
    // Two records with equal fields still count as different; only the same object matches.
    return packets.FindIndex([&](const QueuePacket& p) { return p == val; });
}

bool PacketsQueue::Remove(const QueuePacket& packet) {
    const int at = GetFirstIndex(packet);
    if (at < 0) return false;
    packets.Remove(at, 1);
    return true;
}

// A null front record reads as None, so callers can test the kind without checking for an empty
// queue first.
QueuePacketType PacketsQueue::TopPacketType() const {
    QueuePacket front = packets.Front();
    return front ? front->type : QueuePacketType::None;
}

// Records ahead of startPacket stay queued, and their order does not change.
std::vector<QueuePacket> PacketsQueue::PopFrontPackets(const QueuePacket& startPacket) {
    const int at = GetFirstIndex(startPacket);
    if (at < 0) return {};
    std::vector<QueuePacket> out = packets.ToArray(at, 0);
    packets.Remove(at, 0);
    return out;
}

// Works in two phases: the run is checked on a copy and cut from the queue only once every record
// fits, so a mismatch halfway leaves the queue whole. With kinds 5, 9, 12 queued and the list {9,
// 5}, starting at the first record fails under checkOrder because 5 is not 9; without it both
// records pass and only 12 stays.
std::optional<std::vector<QueuePacket>> PacketsQueue::PopFrontPackets(const QueuePacket& startPacket,
                                                                      const std::vector<QueuePacketType>* packetsList,
                                                                      bool checkOrder) {
    const int at = GetFirstIndex(startPacket);
    if (at < 0 || !packetsList) return std::nullopt;
    if (packetsList->empty()) return PopFrontPackets(startPacket);
    const int n = static_cast<int>(packetsList->size());
    // The run must fit in full: a start index of 3 with two kinds needs five records, so a queue
    // of four gives null.
    if (at + n > packets.Size()) return std::nullopt;
    std::vector<QueuePacket> run = packets.ToArray(at, n);
    for (int i = 0; i < n; ++i) {
        const QueuePacketType t = run[static_cast<size_t>(i)]->type;
        if (checkOrder) {
            if (t != (*packetsList)[static_cast<size_t>(i)]) {
                Log::warning("PacketsQueue.PopFrontPackets subArr[{2}][0]={0} != packetsList[{2}]={1}",
                             static_cast<int32_t>(t), static_cast<int32_t>((*packetsList)[static_cast<size_t>(i)]), i);
                return std::nullopt;
            }
        } else if (std::find(packetsList->begin(), packetsList->end(), t) == packetsList->end()) {
            Log::warning("PacketsQueue.PopFrontPackets subArr[{1}][0]={0} not in packetsList", static_cast<int32_t>(t), i);
            return std::nullopt;
        }
    }
    packets.Remove(at, n);
    return run;
}

// The text starts with the kind's number, so an OnDestroy record with guid 7 reads "12 7 ".
std::string PacketsQueue::packetInfo(const QueuePacket& packet) {
    if (!packet) return "null ";
    const QueueRecord& r = *packet;
    std::string out = std::to_string(static_cast<int32_t>(r.type)) + " ";
    auto add = [&out](const std::string& s) { out += s + " "; };
    switch (r.type) {
        case QueuePacketType::OnRoundStart: add(std::to_string(r.round)); break;
        case QueuePacketType::OnAttack: add(r.attack ? r.attack->ToString() : "null"); break;
        case QueuePacketType::OnBattlefieldPropertyUpdate:
            add(std::to_string(r.guid));
            add(ObjectPropertyName(r.prop));
            add(r.value.ToString());
            break;
        case QueuePacketType::OnPropertyUpdate:
            add(ObjectPropertyName(r.prop));
            add(r.value.ToString());
            break;
        case QueuePacketType::OnMove:
            add(std::to_string(r.guid));
            add(r.pt.ToString());
            if (!r.subPackets) {
                out += "null ";
            } else {
                out += "{";
                // Nested records go through this same function; an empty list prints "{} " and so
                // stays distinct from a missing one, "null ".
                for (const QueuePacket& s : *r.subPackets) out += packetInfo(s);
                out += "} ";
            }
            break;
        case QueuePacketType::OnShowMoveMarker:
            add(std::to_string(r.guid));
            add(r.pt.ToString());
            break;
        case QueuePacketType::OnShowShootMarker:
            add(std::to_string(r.guid));
            add(r.pt.ToString());
            add(std::to_string(r.index));
            add(std::to_string(r.code));
            break;
        case QueuePacketType::OnDestroy: add(std::to_string(r.guid)); break;
        case QueuePacketType::OnNotification:
            add(std::to_string(r.code));
            add(r.value.ToString());
            break;
        case QueuePacketType::OnCreate:
            add(ObjectTypeName(r.objType));
            add(r.pt.ToString());
            // Only the number of rows is printed, not their contents.
            add(std::to_string(r.rows.size()) + " rows");
            break;
        case QueuePacketType::OnPlayerReady:
            add(std::to_string(r.guid));
            add(std::to_string(r.code));
            break;
        // Kinds without a case, OnCombatResults among them, print their number alone.
        default: break;
    }
    return out;
}
