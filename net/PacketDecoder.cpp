#include "net/PacketDecoder.h"

#include "core/Log.h"
#include "net/PacketsReceiver.h"
#include "net/VoxanClient.h"

using engine::peer::EventData;
using engine::peer::OperationResponse;

void PacketDecoder::DecodeEvent(const EventData& event) {
    switch (static_cast<VoxanClient::EventCode>(event.code)) {
        case VoxanClient::EventCode::CombatLoad: {
            const auto* location = event[static_cast<uint8_t>(VoxanClient::ParameterKey::TemplateId)];
            const int32_t* id = location ? location->AsInt32() : nullptr;
            if (!id) {
                Log::error("PacketDecoder.DecodeEvent CombatLoad: key 5 must be an int, the message is dropped");
                return;
            }
            PacketsReceiver::OnCombatLoad(*id);
            // Messages after this one wait until the battle scene reports itself loaded.
            if (VoxanClient* client = VoxanClient::Instance.Get()) client->PauseMessageQueue();
            return;
        }
        default:
            Log::warning("PacketDecoder.DecodeEvent - event code={0} is not decoded yet", static_cast<int>(event.code));
            return;
    }
}

void PacketDecoder::DecodeResponse(const OperationResponse& response) {
    Log::warning("PacketDecoder.DecodeResponse - operation code={0} returnCode={1} is not decoded yet",
                 static_cast<int>(response.operationCode), response.returnCode);
}
