#pragma once
// Turns each received event and operation response into a call of its handler.
// The drain of VoxanClient hands every message here, on the main thread.
#include "engine/peer/Messages.h"

class PacketDecoder {
public:
    static void DecodeEvent(const engine::peer::EventData& event);
    static void DecodeResponse(const engine::peer::OperationResponse& response);
};
