#pragma once
// The local developer emulator of the game server, as the request facade reaches it.
// An emulator answers a request by calling the PacketsReceiver handlers directly, on the
// main thread, with the arguments a server message would carry. The client has no
// emulator of its own yet: while none is registered here, emulation answers nothing.
//
// It serves every request of net/Requests.h, as SendName with the request's own parameters:
//     void SendSetMoveMarker(Point cell, int32_t roundNum)
// The developer console's "*" command lines arrive as SendChatMessage, answered as server
// chat replies.
#include "net/Requests.h"

class IServerEmulator {
public:
    virtual ~IServerEmulator() = default;

    // The emulator that answers requests in emulation; none until one is registered.
    static inline IServerEmulator* Instance = nullptr;

    VOXAN_REQUESTS(REQUEST_PURE_VIRTUAL)
};
