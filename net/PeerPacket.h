#pragma once
// A record of the hand-over from the network service thread to the main thread:
// a received event or operation response, or a change of the connection.
#include <cstdint>
#include <variant>

#include "engine/peer/Messages.h"

enum class PeerPacketKind : int32_t {
    Event = 1,
    OperationResponse = 2,
    Connected = 3,
    Disconnected = 4,
};

// What the drain does after a record was handed to the dispatcher.
enum class DispatchResult {
    Continue,      // go on with the next record
    StopForFrame,  // the record was abandoned: the rest waits for the next frame
    Pause,         // nothing more until the paused processing is resumed (a battle scene loads)
};

struct PeerPacket {
    // Kept as a plain integer: the drain must cope with a kind it does not know.
    int32_t kind = 0;
    std::variant<std::monostate, engine::peer::EventData, engine::peer::OperationResponse> payload;

    static PeerPacket Of(PeerPacketKind k) { return PeerPacket{static_cast<int32_t>(k), {}}; }
    static PeerPacket Of(engine::peer::EventData e) {
        return PeerPacket{static_cast<int32_t>(PeerPacketKind::Event), std::move(e)};
    }
    static PeerPacket Of(engine::peer::OperationResponse r) {
        return PeerPacket{static_cast<int32_t>(PeerPacketKind::OperationResponse), std::move(r)};
    }
    const engine::peer::EventData* Event() const { return std::get_if<engine::peer::EventData>(&payload); }
    const engine::peer::OperationResponse* Response() const {
        return std::get_if<engine::peer::OperationResponse>(&payload);
    }
};
