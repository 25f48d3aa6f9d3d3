#include "net/PacketsReceiver.h"

#include <string>

#include "engine/scene/World.h"
#include "engine/system/Log.h"
#include "net/VoxanClient.h"

void PacketsReceiver::OnConnectionEstablished() { engine::log::Info("PacketsReceiver.OnConnectionEstablished"); }

void PacketsReceiver::OnConnectionLost() {
    std::string reason = VoxanClient::Instance ? VoxanClient::Instance->OfflineReason() : std::string();
    engine::log::Info("PacketsReceiver.OnConnectionLost reason='" + reason + "'");
}

void PacketsReceiver::OnCombatLoad(int32_t locationId) {
    if (engine::World* world = engine::World::Current()) world->LoadScene("battlefield" + std::to_string(locationId));
}
