/*
 * Turns a disconnect reason into its name for texts; a value cast from a byte outside the five
 * listed, such as 9, gives "?".
 */
#include "engine/peer/Messages.h"

namespace engine::peer {

const char* DisconnectReasonName(DisconnectReason reason) {
    switch (reason) {
        case DisconnectReason::ClientRequest: return "ClientRequest";
        case DisconnectReason::ServerTimeout: return "ServerTimeout";
        case DisconnectReason::ServerUserLimit: return "ServerUserLimit";
        case DisconnectReason::ServerLogic: return "ServerLogic";
        case DisconnectReason::UnknownApplication: return "UnknownApplication";
    }
    return "?";
}

}  // namespace engine::peer
