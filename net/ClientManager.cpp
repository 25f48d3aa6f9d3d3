#include "net/ClientManager.h"

#include <tuple>

#include "core/DebugConsole.h"
#include "core/Log.h"
#include "net/IServerEmulator.h"
#include "net/ITutorialBattleEmulator.h"
#include "net/VoxanClient.h"

ClientManager::Mode ClientManager::mode = ClientManager::Mode::NotInitialised;

namespace {

bool IsEmulatorName(const std::string& server) { return server == ClientManager::EmulatorServer; }

void ReportMissingEmulator(const char* where) {
    Log::error("ClientManager.{0} - emulation is on but no server emulator exists; nothing will answer", where);
}

}  // namespace

// ---- state and connection ----

void ClientManager::Init(const std::string& server) {
    if (IsEmulatorName(server)) {
        mode = Mode::Emulation;
        if (!IServerEmulator::Instance) ReportMissingEmulator("Init");
        return;
    }
    mode = Mode::Network;
    VoxanClient::Init(server);
}

void ClientManager::Reconnect(const std::string& server) {
    bool toEmulator = IsEmulatorName(server);
    if (mode == Mode::Network) {
        if (VoxanClient* client = VoxanClient::Instance.Get()) {
            if (toEmulator) {
                client->Disconnect();
            } else {
                client->Reconnect(server);
            }
        } else if (!toEmulator) {
            VoxanClient::Init(server);
        }
    } else if (!toEmulator) {
        // From emulation (or before Init): the existing client reconnects, else one is made.
        if (VoxanClient* client = VoxanClient::Instance.Get()) {
            client->Reconnect(server);
        } else {
            VoxanClient::Init(server);
        }
    }
    mode = toEmulator ? Mode::Emulation : Mode::Network;
    if (toEmulator && !IServerEmulator::Instance) ReportMissingEmulator("Reconnect");
}

bool ClientManager::IsServerEmulation() { return mode == Mode::Emulation; }
bool ClientManager::Inited() { return static_cast<bool>(VoxanClient::Instance); }

bool ClientManager::Connected() {
    switch (mode) {
        case Mode::Emulation: return IServerEmulator::Instance != nullptr;
        case Mode::Network: return VoxanClient::Instance && VoxanClient::Instance->Connected();
        default: return false;
    }
}

std::string ClientManager::OfflineReason() {
    if (mode == Mode::Emulation || !VoxanClient::Instance) return {};
    return VoxanClient::Instance->OfflineReason();
}

// ---- requests ----

namespace {

// What the tutorial battle's script is handed: the request's own arguments, except for the
// fight request, which asks for the script's battle whatever the screen asked for.
template <typename Request, typename... A>
std::tuple<const A&...> TutorialArguments(Request, const A&... args) {
    return std::tuple<const A&...>(args...);
}
std::tuple<int32_t, int32_t, int32_t> TutorialArguments(requests::FightRequest, int32_t, int32_t, int32_t tankTemplate) {
    return {ITutorialBattleEmulator::BattleMode, ITutorialBattleEmulator::BattleScene, tankTemplate};
}

}  // namespace

// The rules, in order: a request marked for the tutorial battle goes to its script while one
// runs, in emulation too; before Init nobody serves a request; in emulation the server emulator
// serves it; otherwise the network client sends it.
template <typename Request, typename Serve, typename... A>
void ClientManager::Deliver(const Serve& serve, const A&... args) {
    if constexpr (Request::toTutorialBattle) {
        if (ITutorialBattleEmulator* script = ITutorialBattleEmulator::Instance) {
            std::apply([&](const auto&... a) { serve(*script, a...); }, TutorialArguments(Request{}, args...));
            return;
        }
    }
    switch (mode) {
        case Mode::NotInitialised:
            Log::warning("ClientManager.{0} - not initialised; the request is dropped", Request::name);
            break;
        case Mode::Emulation:
            if (IServerEmulator* emulator = IServerEmulator::Instance) {
                serve(*emulator, args...);
            } else {
                Log::error("ClientManager.{0} - no server emulator exists; the request is dropped", Request::name);
            }
            break;
        case Mode::Network:
            if (VoxanClient* client = VoxanClient::Instance.Get()) client->Send<Request>(args...);
            break;
    }
}

#define CLIENT_MANAGER_SENDER_(Name, Operation, route, ...)                                                   \
    void ClientManager::Send##Name(REQUEST_PARAMETERS(__VA_ARGS__)) {                                           \
        Deliver<requests::Name>([](auto& server, const auto&... a) { server.Send##Name(a...); }               \
                                __VA_OPT__(, REQUEST_ARGUMENTS(__VA_ARGS__)));                                  \
    }
VOXAN_REQUESTS(CLIENT_MANAGER_SENDER_)
#undef CLIENT_MANAGER_SENDER_

// ---- the debug console ----

void ClientManager::InstallConsoleSenders() {
    DebugConsole::SetSenders([](const std::string& line) { ClientManager::SendChatMessage(line); },
                             [](const std::string& line) {
                                 // The interpreter keeps the commands that point the client at
                                 // another server to development builds.
                                 if (IServerEmulator* emulator = IServerEmulator::Instance) {
                                     emulator->SendChatMessage(line);
                                 } else {
                                     Log::error("DebugConsole.OnSubmit - no server emulator exists; '{0}' is not answered",
                                                line);
                                 }
                             });
}
