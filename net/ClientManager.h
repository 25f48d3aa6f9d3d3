#pragma once
// The facade through which every screen talks to the game server. Each request goes, in
// this order of precedence: to the tutorial's battle script while a tutorial runs (only the
// requests marked TutorialBattle in net/Requests.h), to the local server emulator in
// emulation, otherwise to the network client, which sends it while connected. The answers
// come back as PacketsReceiver handler calls whoever served the request.
//
// Until Init has run the facade serves nobody: requests are dropped with a warning,
// Connected is false and IsServerEmulation is false.
//
// Emulation needs an emulator registered in IServerEmulator::Instance; the client has none of
// its own yet. Without one, switching emulation on logs an error, requests in emulation are
// dropped with an error, and Connected stays false: nothing pretends to answer.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Point.h"
#include "engine/peer/Value.h"
#include "net/Requests.h"

class ClientManager {
public:
    using Value = engine::peer::Value;

    // The server name that selects the local emulator.
    static constexpr const char* EmulatorServer = "EMULATOR";

    // "EMULATOR" switches emulation on; any other name is a game server's address, for
    // which the network client is created (and connects).
    static void Init(const std::string& server);
    static void Reconnect(const std::string& server);
    static bool IsServerEmulation();
    // A network client exists.
    static bool Inited();
    // The debug console's senders, installed at start-up: "/" lines go out as chat commands
    // through this facade, "*" lines to the server emulator of every build.
    static void InstallConsoleSenders();
    // In emulation: an emulator is registered. Otherwise: the network client is connected.
    static bool Connected();
    // Why the network client lost or could not make its connection; empty in emulation.
    static std::string OfflineReason();
    // Emulation off again, as before the first Init of a run (tests, with no network client).
    static void ResetProcessState() { mode = Mode::NotInitialised; }

    // ---- requests ----
    // One sender per row of net/Requests.h, ClientManager::SendName(parameters), for example
    //     static void SendSetMoveMarker(Point cell, int32_t roundNum);
#define CLIENT_MANAGER_SENDER_(Name, Operation, Route, ...) static void Send##Name(REQUEST_PARAMETERS(__VA_ARGS__));
    VOXAN_REQUESTS(CLIENT_MANAGER_SENDER_)
#undef CLIENT_MANAGER_SENDER_

private:
    enum class Mode { NotInitialised, Emulation, Network };
    static Mode mode;

    // Hands a request to whoever serves it now; serve(server, args...) calls the request's
    // operation on an emulator or on the tutorial battle's script.
    template <typename Request, typename Serve, typename... A>
    static void Deliver(const Serve& serve, const A&... args);
};
