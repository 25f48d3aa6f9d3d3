/*
 * Keeps the call observer and the battle-load flag behind accessors that return references, so the
 * handlers read and write the same state through them.
 */
#include "net/PacketsReceiver.h"

#include <string>

#include "engine/system/Log.h"

// The handlers themselves live in net/receive/, one file per area.

PacketsReceiver::CallObserver& PacketsReceiver::callObserver() {
    // Built on the first call, so static initialization order cannot matter; starts empty.
    static CallObserver observer;
    return observer;
}

bool& PacketsReceiver::battleLoadStarted() {
    static bool started = false;
    return started;
}

void PacketsReceiver::SetCallObserver(CallObserver observer) { callObserver() = std::move(observer); }

void PacketsReceiver::notHandled(std::string_view handler) {
    engine::log::Info("PacketsReceiver." + std::string(handler) + " - not handled: its receiver is not part of the client yet");
}
