#pragma once
// The scripted tutorial battle, as the request facade reaches it. While a tutorial runs
// its script is registered here and answers the battle requests by calling the
// PacketsReceiver handlers directly, in place of the server.
#include <cstdint>

#include "core/Point.h"

class ITutorialBattleEmulator {
public:
    virtual ~ITutorialBattleEmulator() = default;

    // The running tutorial's battle script; set exactly while a tutorial runs.
    static inline ITutorialBattleEmulator* Instance = nullptr;

    virtual void SendFightRequest(int32_t mode, int32_t scene, int32_t tankTemplate) = 0;
    virtual void SendCombatLoadComplete() = 0;
    virtual void SendLeaveCombat() = 0;
    virtual void SendGoLobby() = 0;
    virtual void SendEndTurn(int32_t mode, int32_t roundNum) = 0;
    virtual void SendSetMoveMarker(Point pt, int32_t roundNum) = 0;
    virtual void SendSetShootMarker(Point pt, int32_t num, int32_t ammoId, int32_t roundNum) = 0;
    virtual void SendBuyOperation(int32_t id, int32_t count) = 0;
    virtual void SendUseConsume(int32_t consumeTemplate, int32_t roundNum) = 0;
};
