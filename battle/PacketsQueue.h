#pragma once
// The replay queue's records and the queue itself. After a round end the server sends the
// round's results faster than they can be shown; the battle controller, and each unit for the
// messages that concern it alone, hold them back here and replay them in arrival order once the
// animations before them have ended. Records are compared by identity: the same record object is
// kept elsewhere (the bonus-box notifications waiting for a move) and found again in the queue.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/AttackInfo.h"
#include "core/Point.h"
#include "core/FifoQueue.h"
#include "core/WindowTypes.h"
#include "engine/peer/Value.h"
#include "net/ObjectProperty.h"
#include "net/ObjectType.h"

enum class QueuePacketType : int32_t {
    None = 0,
    OnRoundStart = 1,
    OnRoundEnd = 2,
    OnUnitStartTurn = 3,
    OnUnitEndTurn = 4,
    OnAttack = 5,
    OnBattlefieldPropertyUpdate = 6,
    OnPropertyUpdate = 7,
    OnCombatResults = 8,
    OnMove = 9,
    OnShowMoveMarker = 10,
    OnShowShootMarker = 11,
    OnDestroy = 12,
    OnNotification = 13,
    OnCreate = 14,
    OnPlayerReady = 15,
    OnSceneLoadComplete = 16,
};

struct QueueRecord;
using QueuePacket = std::shared_ptr<QueueRecord>;

// One held-back message: its kind and the arguments of the handler that made it. Which fields a
// kind uses, in the handler's order:
//   OnRoundStart {round = number}; OnRoundEnd {}; OnAttack {attack};
//   OnBattlefieldPropertyUpdate {guid, prop, value}; OnPropertyUpdate {prop, value};
//   OnCombatResults {results}; OnMove {guid, pt, subPackets (the controller's queue only)};
//   OnShowMoveMarker {guid, pt}; OnShowShootMarker {guid, pt, index = attack index, code = ammo};
//   OnDestroy {guid}; OnNotification {code, value = parameter list};
//   OnCreate {objType, pt, rows}; OnPlayerReady {guid, code = mode}; OnSceneLoadComplete {}.
struct QueueRecord {
    QueuePacketType type = QueuePacketType::None;
    int64_t guid = 0;
    Point pt = Point::Unspecified;
    int32_t round = 0;
    int32_t code = 0;
    int32_t index = 0;
    ObjectProperty prop = ObjectProperty::Max;
    ObjectType objType = ObjectType::Unknown;
    engine::peer::Value value;
    AttackInfoRef attack;
    WindowInfoRef results;  // the results window's request
    std::vector<engine::peer::Row> rows;
    // Records that travel with a move (a bonus-box notification), or null.
    std::shared_ptr<std::vector<QueuePacket>> subPackets;

    static QueuePacket Make(QueuePacketType type) {
        auto r = std::make_shared<QueueRecord>();
        r->type = type;
        return r;
    }
};

class PacketsQueue {
public:
    PacketsQueue();

    // While set, every append is dropped (the owner replays its records).
    bool ignorePackets = false;

    // Appends the record unless appends are ignored; returns it either way.
    QueuePacket AddPacket(QueuePacket args);
    // Puts the record before beforePacket; appends it when beforePacket is not queued.
    QueuePacket InsertPacket(const QueuePacket& beforePacket, QueuePacket args);
    // The record's position from the front, by identity; -1 when absent or null.
    int GetFirstIndex(const QueuePacket& val) const;
    QueuePacketType TopPacketType() const;
    int Size() const { return packets.Size(); }
    QueuePacket GetFrontPacket() const { return packets.Front(); }
    QueuePacket PopFrontPacket() { return packets.Pop(); }
    void Clear() { packets.Clear(); }
    // Removes the record (by identity); false when it is not queued.
    bool Remove(const QueuePacket& packet);
    // Removes and returns startPacket and every record behind it; empty when it is not queued.
    std::vector<QueuePacket> PopFrontPackets(const QueuePacket& startPacket);
    // Removes and returns the run of records from startPacket on whose kinds are packetsList
    // (in that order with checkOrder, else each one of them); an empty list takes everything
    // from startPacket on. Null (nothing removed) when startPacket is not queued, the list is
    // null or a record does not fit.
    std::optional<std::vector<QueuePacket>> PopFrontPackets(const QueuePacket& startPacket,
                                                            const std::vector<QueuePacketType>* packetsList,
                                                            bool checkOrder);

    // Debug text of a record: each element's text followed by a blank, a nested list in braces.
    static std::string packetInfo(const QueuePacket& packet);
    void ToLog(const std::string&) const {}

private:
    FifoQueue<QueuePacket> packets;
};
