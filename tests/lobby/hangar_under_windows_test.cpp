// The hangar's cards after a window the player opened from the lobby menu and closed again, in
// a window: the cards can be clicked as before, also when the window's answers rebuilt the
// hangar while it was open (the shop's and the skills' do).
#include <gtest/gtest.h>

#include <string>

#include "tests/lobby/LobbyFixture.h"

namespace {

class HangarUnderWindows : public lobbytest::LobbyWorld {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
    }
};

TEST_F(HangarUnderWindows, TheCardsAnswerAgainOnceTheWindowIsClosed) {
    PlayAsNewGuest();
    tw->RunFrames(20);
    for (const char* menu : {"Menu_daily", "Menu_shop", "Menu_talents", "Menu_profile", "Menu_messages", "Menu_settings"}) {
        SCOPED_TRACE(menu);
        ASSERT_TRUE(player->Click(".../LobbyScreen/.../" + std::string(menu)));
        ASSERT_TRUE(tw->RunUntil([] {
            const auto open = SceneManager::Instance->OpenWindows();
            return !open.empty() && open.back()->ProcessState() == WindowProcessState::Shown;
        }, 600));
        tw->RunFrames(30);  // the window's answers arrive
        WindowBase* shown = SceneManager::Instance->OpenWindows().back();
        ASSERT_TRUE(player->Click(Helper::FindChild(shown->GetGameObject(), "CloseBtn")));
        ASSERT_TRUE(RunUntilNoWindow());
        tw->RunFrames(10);
        EXPECT_TRUE(player->Locate(Helper::FindChild(Cards().front()->GetGameObject(), "infoBtn")));
    }
}

}  // namespace
