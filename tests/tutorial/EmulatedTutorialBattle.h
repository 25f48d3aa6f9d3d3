#pragma once
// A stand-in for the tutorial's battle script in tests: it hands the battle's requests to the
// local emulator's ordinary battle (the fight request already carries the tutorial's mode and
// scene), so the tutorial's battle steps run on "battlefield3" against an emulated battle.
#include <memory>

#include "net/IServerEmulator.h"
#include "net/ITutorialBattleEmulator.h"

namespace tutorialtest {

#define TUTORIAL_TEST_FORWARD_(Name, Operation, Route, ...)                      \
    REQUEST_IF_##Route(void Send##Name(REQUEST_PARAMETERS(__VA_ARGS__)) override { \
        if (IServerEmulator* e = IServerEmulator::Instance) e->Send##Name(REQUEST_ARGUMENTS(__VA_ARGS__)); \
    })

struct EmulatedTutorialBattle : ITutorialBattleEmulator {
    VOXAN_REQUESTS(TUTORIAL_TEST_FORWARD_)
    // Installed for the test process: every tutorial that starts gets one.
    static void Install() {
        ITutorialBattleEmulator::Create = [] { return std::make_unique<EmulatedTutorialBattle>(); };
    }
};

#undef TUTORIAL_TEST_FORWARD_

}  // namespace tutorialtest
