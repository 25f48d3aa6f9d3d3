// The debug console's ">_" tab stays on screen on every screen, so it must lie where it covers
// nothing: not over a log-in screen's dialog, not over the lobby's panels, not over the battle's
// lists of tanks. Played in a window at
// the two screen sizes of the same shape, a person's clicks reaching every control around it.
#include <string>
#include <vector>

#include "battle/Battlefield.h"
#include "core/ConfirmWindow.h"
#include "engine/ui/Widget.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using engine::GameObject;
using engine::testing::InputDriver;

struct Size {
    int width, height;
};

class ConsoleTab : public lobbytest::LobbyWorld, public ::testing::WithParamInterface<Size> {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{GetParam().width, GetParam().height};
        LobbyWorld::SetUp();
    }
    GameObject* Tab() const { return player->Find("UIRoot2D/ConsoleWindow/ShowHideButton"); }

    // Every drawn widget under root whose rectangle meets the tab's, except backdrops that fill
    // the whole screen (the tab lies over them on every screen).
    std::vector<std::string> Covered(GameObject* root) const {
        std::vector<std::string> out;
        const engine::ui::Rect tab = Tab()->GetComponent<engine::ui::Widget>()->ScreenRect();
        const glm::vec2 screen = player->ScreenSize();
        for (engine::ui::Widget* w : root->GetComponentsInChildren<engine::ui::Widget>()) {
            if (w->FinalAlpha() <= 0.f || w->GetGameObject()->GetTransform().IsChildOf(Tab()->GetTransform().Parent()))
                continue;  // the console's own
            const engine::ui::Rect r = w->ScreenRect();
            if (r.xMin <= 0.f && r.yMin <= 0.f && r.xMax >= screen.x && r.yMax >= screen.y) continue;
            if (!r.Intersect(tab).Empty()) out.push_back(InputDriver::PathOf(w->GetGameObject()));
        }
        return out;
    }
    // The tab can be clicked, and nothing lies over any button of the screen (one scrolled out
    // of its list or disabled is not reached for those reasons).
    void ExpectEverythingReachable(GameObject* root) {
        ASSERT_NE(Tab(), nullptr);
        EXPECT_TRUE(player->Whole(Tab()));
        EXPECT_TRUE(player->Click(Tab()));
        EXPECT_EQ(Covered(root), std::vector<std::string>{});
        for (engine::ui::Button* b : root->GetComponentsInChildren<engine::ui::Button>()) {
            if (!b->Enabled()) continue;
            const ::testing::AssertionResult reach = player->Locate(b->GetGameObject());
            EXPECT_EQ(std::string(reach.message()).find("covered"), std::string::npos) << reach.message();
        }
    }
};

TEST_P(ConsoleTab, CoversNoControlOfTheLogInScreens) {
    Start("login");
    ASSERT_TRUE(tw->RunUntil([] { return Login::Instance && Login::Instance->CurScreen() == LoginScreen::ConfirmAcc; }));
    Login::serverConnected = true;  // the screens as they look while the link is up
    // (The platform's screen gives way to the confirm screen at once on a device with no
    // platform account.)
    for (LoginScreen screen : {LoginScreen::ConfirmAcc, LoginScreen::EmailLogin, LoginScreen::CreateEmailAcc}) {
        SCOPED_TRACE(static_cast<int>(screen));
        Login::Instance->ShowScreen(screen);
        tw->RunFrames(5);
        ASSERT_EQ(Login::Instance->CurScreen(), screen);
        ExpectEverythingReachable(Login::Instance->GetLoginScreen(screen));
    }
}

TEST_P(ConsoleTab, CoversNoControlOfTheLobby) {
    PlayAsNewGuest();
    tw->RunFrames(20);
    // The guest's first lobby may ask about binding the account: a dialog over the lobby.
    if (ConfirmWindow::Instance && ConfirmWindow::Instance->IsShown()) {
        ASSERT_TRUE(tw->RunUntil([] { return ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
        ExpectEverythingReachable(ConfirmWindow::Instance->GetGameObject());
        ASSERT_TRUE(player->Click(Helper::FindChild(ConfirmWindow::Instance->GetGameObject(), "CancelBtn")));
        ASSERT_TRUE(tw->RunUntil([] { return ConfirmWindow::Instance->ProcessState() == WindowProcessState::Hiden; }));
    }
    ExpectEverythingReachable(Lobby::Instance->LobbyScreen());
}

TEST_P(ConsoleTab, CoversNoControlOfTheBattle) {
    PlayAsNewGuest();
    tw->RunFrames(20);
    if (ConfirmWindow::Instance && ConfirmWindow::Instance->IsShown()) {
        ASSERT_TRUE(tw->RunUntil([] { return ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
        ASSERT_TRUE(player->Click(Helper::FindChild(ConfirmWindow::Instance->GetGameObject(), "CancelBtn")));
        ASSERT_TRUE(tw->RunUntil([] { return ConfirmWindow::Instance->ProcessState() == WindowProcessState::Hiden; }));
    }
    // A battle against the computer with a full team of allies, their list at the top left.
    ClientManager::SendFightRequest(101, -1, Cards()[0]->TemplateId());
    ASSERT_TRUE(tw->RunUntil([] { return Battlefield::Instance && Battlefield::Instance->SelfUnit; }, 4000));
    tw->RunFrames(60);
    ExpectEverythingReachable(Tab()->GetTransform().Root()->GetGameObject());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConsoleTab, ::testing::Values(Size{1280, 720}, Size{1920, 1080}),
                         [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

}  // namespace
