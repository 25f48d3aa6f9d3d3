#pragma once
// The least the battle needs of services that other parts of the client own and that are not
// built yet: the tutorial's running flag. Each
// keeps the name the rest of the client will know it by; the full services replace these.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/peer/Value.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "profile/CombatResultWindow.h"


// The tutorial's step engine, reduced to what the battle asks of it: whether one runs, and the
// start once the server confirmed the battle scene's load.
class TutorialManager {
public:
    static bool IsTutorial() { return running; }
    static void SetRunning(bool on) { running = on; }
    // What starting the tutorial does; nothing until the tutorial is built.
    static std::function<void()> startHook;
    static void StartTutorial() {
        if (startHook) startHook();
    }

private:
    static inline bool running = false;
};
