// A battle against the computer reached and played by a person's clicks in a window, on the
// local emulator: PLAY, the kit's question, the game mode and Fight, then the shell kinds on
// the HUD, whose checkmark must move with the kind to fire. The emulator's battle is the one a
// new player meets first.
#include <gtest/gtest.h>

#include "battle/Battlefield.h"
#include "core/ConfirmWindow.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "lobby/GameModeWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using lobbytest::LobbyWorld;

class BattleAgainstComputer : public LobbyWorld {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
    }
    static bool Shown(WindowBase* w) { return w && w->ProcessState() == WindowProcessState::Shown; }
    // From the lobby into the first round, every step a click.
    void ClickIntoABattle() {
        PlayAsNewGuest();
        tw->RunFrames(20);
        ASSERT_TRUE(player->Click(".../LobbyScreen/PlayBtn"));
        ASSERT_TRUE(tw->RunUntil([] { return Shown(ConfirmWindow::Instance.Get()) || Shown(GameModeWindow::Instance.Get()); }, 600));
        if (Shown(ConfirmWindow::Instance.Get())) {
            ASSERT_TRUE(player->Click(Helper::FindChild(ConfirmWindow::Instance->GetGameObject(), "OkBtn")));
            ASSERT_TRUE(tw->RunUntil([] { return Shown(GameModeWindow::Instance.Get()); }, 600));
        }
        ASSERT_TRUE(player->Click(GameModeWindow::Instance->gameModesChk[0]->GetGameObject()));
        ASSERT_TRUE(player->Click(Helper::FindChild(GameModeWindow::Instance->GetGameObject(), "GameModeWindow_OkBtn")));
        ASSERT_TRUE(tw->RunUntil([] {
            Battlefield* b = Battlefield::Instance.Get();
            return b && b->SelfUnit && b->isRoundStart;
        }, 4000));
        tw->RunUntil([] { return !SceneManager::LockControls(); }, 600);
        tw->RunFrames(30);
    }
};

TEST_F(BattleAgainstComputer, TheShellKindsSwitchByClicks) {
    ClickIntoABattle();
    Battlefield& b = *Battlefield::Instance;
    int switched = 0;
    for (int kind : {1, 2, 0}) {
        SCOPED_TRACE(kind);
        if (b.bulletsLeft[static_cast<size_t>(kind)] == 0) continue;
        ++switched;
        ASSERT_TRUE(player->Click(".../BattlefieldConsumePanel/.../Bullet_" + std::to_string(kind)));
        tw->RunFrames(2);
        EXPECT_EQ(b.currentBulletType, kind) << "shells " << b.bulletsLeft[0] << " " << b.bulletsLeft[1] << " " << b.bulletsLeft[2];
        // The checkmark moves to it, as the player sees it.
        for (int k = 0; k < 3; ++k) {
            engine::GameObject* mark = player->Find(".../BattlefieldConsumePanel/.../Bullet_" + std::to_string(k) + "/Checkmark");
            const bool seen = mark->ActiveInHierarchy() && mark->GetComponent<engine::ui::Widget>()->FinalAlpha() > 0.5f;
            EXPECT_EQ(seen, k == kind) << "the checkmark of kind " << k;
        }
    }
    EXPECT_EQ(switched, 3) << "the battle's opening gave no shells of some kind";
}

}  // namespace
