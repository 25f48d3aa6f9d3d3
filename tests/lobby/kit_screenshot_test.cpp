// The kit window, the skills window, the special offer and the offer's reward window, drawn by the
// window backend (offscreen) at 1280x720 in the lobby reached against the local emulator.
// HEXTANKS_SCREENSHOT_DIR=DIR keeps the pictures there (docs/screenshots/ holds the repository's).
#include <gtest/gtest.h>

#include <functional>

#include "core/Helper.h"
#include "emulator/ServerEmulator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/SdlBackend.h"
#include "engine/system/Application.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/OffscreenScene.h"
#include "engine/ui/Button.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "lobby/SkillsWindow.h"
#include "lobby/SpecialOfferWindow.h"
#include "login/Login.h"
#include "net/MainPlayer.h"
#include "net/PacketsReceiver.h"
#include "profile/RewardWindow.h"
#include "tests/fixtures/ScreenshotCheck.h"
#include "tests/lobby/GuestLobby.h"

namespace {

using engine::peer::Value;

// One picture: its name, the action that brings the window up and the test that says it can be
// drawn. The two callbacks are handed on unrun.
struct Shot {
    const char* name;
    std::function<void()> open;
    std::function<bool()> shown;
};

// A null window gives false, so a condition that begins with this call can go on to dereference
// the window's Instance after &&.
bool FullyShown(WindowBase* w) { return w && w->ProcessState() == WindowProcessState::Shown; }

engine::GameObject* LobbyChild(std::string_view name) { return Helper::FindChild(Lobby::Instance->LobbyScreen(), name); }

// Building the list touches no lobby object: each lookup sits inside a lambda and happens when
// that lambda is called. The position in the list is the test's parameter.
std::vector<Shot> Shots() {
    return {
        {"kit-window",
         [] {
             // A reference, so the edits land in the selected tank's own record. They come before
             // the click, so the three slots already differ (5, -1, 0) when the window is asked
             // for.
             ObjectInfo& tank = *Lobby::Instance->SelectedTank()->tankInfo;
             tank.SetProperty(ObjectProperty::Consume1_id, Value::Int32(5));
             tank.SetProperty(ObjectProperty::Consume2_id, Value::Int32(-1));
             tank.SetProperty(ObjectProperty::Consume3_id, Value::Int32(0));
             Helper::FindChild(LobbyChild("ConsumesPanel"), "ConsumeItem_2")->GetComponent<engine::ui::Button>()->Clicked.Emit();
         },
         [] { return FullyShown(ConsumesWindow::Instance.Get()) && ConsumesWindow::Instance->GetShopConsumeItem(14); }},
        {"skills-window",
         [] {
             ObjectInfo& tank = *Lobby::Instance->SelectedTank()->tankInfo;
             tank.SetProperty(ObjectProperty::SkillPoints, Value::Int32(3));
             // Four entries that mix positive, negative and zero values, set with the points
             // before the button is clicked.
             tank.SetProperty(ObjectProperty::SkillUpgrades, Value::Int32Array({23, -101, 204, 0}));
             LobbyChild("Menu_talents")->GetComponent<engine::ui::Button>()->Clicked.Emit();
         },
         [] { return FullyShown(SkillsWindow::Instance.Get()) && SkillsWindow::Instance->SelectedSkill(); }},
        {"special-offer",
         [] { LobbyChild("SpecialOfferBG")->GetComponent<engine::ui::Button>()->Clicked.Emit(); },
         [] { return FullyShown(SpecialOfferWindow::Instance.Get()); }},
        {"offer-reward",
         [] {
             // Two rows of two integers each. The vector is local and passed by address, so it
             // lives only until this lambda returns.
             const std::vector<engine::peer::Row> reward = {{Value::Int32(2), Value::Int32(350)},
                                                            {Value::Int32(1), Value::Int32(25000)}};
             PacketsReceiver::OnCombatMissionReward(10103, &reward);
         },
         [] { return FullyShown(RewardWindow::Instance.Get()); }},
    };
}

class KitScreenshot : public ::testing::TestWithParam<size_t> {};

TEST_P(KitScreenshot, TheWindowIsDrawnOverTheLobby) {
    // Copied, because the vector returned by Shots() is destroyed at the end of this statement and
    // a reference to its element would dangle.
    const Shot shot = Shots()[GetParam()];
    lobbyshots::ShootFromLobby(shot.name, shot.open, shot.shown);
}

// The end is exclusive: 0 to 3 index the four shots. Change it together with the list, since a
// fifth shot would not run and a shorter list would be read past its end.
INSTANTIATE_TEST_SUITE_P(Windows, KitScreenshot, ::testing::Range<size_t>(0, 4));

}  // namespace
