// The lobby's tanks in 3D as pictures, drawn by the window backend (offscreen) at 1280x720 in the
// lobby reached against the local emulator: another tank selected and turned in the centre
// panel, the hangar strip scrolled half a card, and a reward that brings a tank.
// HEXTANKS_SCREENSHOT_DIR=DIR keeps the pictures there (docs/screenshots/ holds the repository's).
#include <gtest/gtest.h>

#include <functional>

#include "core/Helper.h"
#include "engine/ui/Button.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "net/PacketsReceiver.h"
#include "profile/RewardWindow.h"
#include "tests/lobby/GuestLobby.h"

namespace {

using engine::peer::Value;

struct Shot {
    const char* name;
    std::function<void()> act;
    std::function<bool()> done;
};

std::vector<HangarItem*> Cards() {
    std::vector<HangarItem*> out;
    for (auto* child : Helper::FindChild(Lobby::Instance->LobbyScreen(), "HangarItemsGrid")->GetTransform().Children())
        if (auto* card = child->GetGameObject()->GetComponent<HangarItem>()) out.push_back(card);
    return out;
}

std::vector<Shot> Shots() {
    return {
        {"lobby-selected-tank",
         [] {
             Cards()[2]->GetGameObject()->GetComponent<engine::ui::Button>()->Clicked.Emit();
             Lobby::Instance->OnDragTankModel({-80.f, 0.f});
         },
         [] { return Lobby::Instance->SelectedTank() == Cards()[2]; }},
        {"lobby-strip-scrolled",
         [] {
             Lobby* lobby = Lobby::Instance.Get();
             lobby->updateHangarCameraPos(lobby->cameraTopLimit - 1.5f * lobby->hangarItemHeight);
         },
         [] { return true; }},
        {"tank-reward",
         [] {
             const std::vector<engine::peer::Row> reward = {{Value::Int32(5), Value::Int32(1007)},
                                                            {Value::Int32(2), Value::Int32(150)}};
             PacketsReceiver::OnCombatMissionReward(10102, &reward);
         },
         [] { return RewardWindow::Instance && RewardWindow::Instance->ProcessState() == WindowProcessState::Shown; }},
    };
}

class TankModelScreenshot : public ::testing::TestWithParam<size_t> {};

TEST_P(TankModelScreenshot, IsDrawnAsThePlayerSeesIt) {
    const Shot shot = Shots()[GetParam()];
    lobbyshots::ShootFromLobby(shot.name, shot.act, shot.done);
}

INSTANTIATE_TEST_SUITE_P(Shots, TankModelScreenshot, ::testing::Range<size_t>(0, 3));

}  // namespace
