#pragma once
// The scripted tutorial battle, as the request facade reaches it. While a tutorial battle runs
// its script is registered here and answers the requests marked TutorialBattle in
// net/Requests.h (SendName, with the request's own parameters) by calling the PacketsReceiver
// handlers directly, in place of the server.
#include <cstdint>
#include <functional>
#include <memory>

#include "net/Requests.h"

class ITutorialBattleEmulator {
public:
    virtual ~ITutorialBattleEmulator() = default;

    // The running tutorial's battle script; set exactly while a tutorial runs.
    static inline ITutorialBattleEmulator* Instance = nullptr;
    // Makes the script for a tutorial that starts; installed by whoever provides the script (the
    // tutorial registers the script it gets as Instance). None installed: the tutorial's battle
    // requests go where every other request goes.
    static inline std::function<std::unique_ptr<ITutorialBattleEmulator>()> Create;

    // The script fights its own battle: a fight request reaches it with this mode and scene,
    // whatever the screen asked for, and the player's tank.
    static constexpr int32_t BattleMode = 101;
    static constexpr int32_t BattleScene = 3;

    VOXAN_REQUESTS(REQUEST_PURE_VIRTUAL_IN_TUTORIAL)
};
