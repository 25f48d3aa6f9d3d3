#pragma once
// The static entry point of every message from the game server. The connection
// handlers and the battle's scene load are here so far; the per-message handlers
// arrive with the decoding of each message.
#include <cstdint>

class PacketsReceiver {
public:
    static void OnConnectionEstablished();
    static void OnConnectionLost();
    // Loads the scene "battlefield" followed by the location number.
    static void OnCombatLoad(int32_t locationId);
};
