// The hangar strip as a player meets it around the lobby's windows: a window that brings a
// rebuild of the strip while it is open (the mail's tank templates, a tank gift, a mission's tank
// reward) must leave the strip, its cards and the player panel whole once it closes.
#include "engine/ui/Label.h"
#include "lobby/HangarCamera.h"
#include "net/PacketsReceiver.h"
#include "profile/PostWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;

class HangarStrip : public LobbyWorld {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
    }
    // The strip is there for the player: its view is active and every card on it can be pointed
    // at after scrolling to it; the selected card's tank fills the player panel.
    void ExpectStripWhole(size_t cards) {
        Lobby* lobby = Lobby::Instance.Get();
        ASSERT_NE(lobby->GetHangarCamera(), nullptr);
        EXPECT_TRUE(lobby->GetHangarCamera()->GetGameObject()->ActiveInHierarchy());
        ASSERT_EQ(Cards().size(), cards);
        HangarItem* selected = lobby->SelectedTank();
        ASSERT_NE(selected, nullptr);
        EXPECT_TRUE(player->ScrollIntoView(selected->GetGameObject()));
        EXPECT_TRUE(player->Locate(selected->GetGameObject()));
        const ObjectInfo& tank = *selected->tankInfo;
        EXPECT_EQ(LabelText("HPVal"), std::to_string(tank.GetIntProperty(ObjectProperty::Experience)) + "/" +
                                          std::to_string(tank.GetIntProperty(ObjectProperty::LevelExperience)));
        EXPECT_GT(tank.GetIntProperty(ObjectProperty::LevelExperience), 0) << selected->ToString();
    }
    void OpenMail() {
        ASSERT_TRUE(player->Click(Helper::FindInScene("Menu_messages")));
        ASSERT_TRUE(tw->RunUntil([] { return PostWindow::Instance && PostWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
        tw->RunFrames(30);
    }
    void CloseMail() {
        ASSERT_TRUE(player->Click(Helper::FindChild(PostWindow::Instance->GetGameObject(), "CloseBtn")));
        ASSERT_TRUE(tw->RunUntil([] { return PostWindow::Instance->ProcessState() == WindowProcessState::Hiden; }));
        tw->RunFrames(5);
    }
};

TEST_F(HangarStrip, ClosingTheMailLeavesTheStripWhole) {
    PlayAsNewGuest();
    OpenMail();
    CloseMail();
    ExpectStripWhole(6);
}

TEST_F(HangarStrip, ATankTakenFromTheMailJoinsTheStripAndIsSelected) {
    PlayAsNewGuest();
    OpenMail();
    engine::GameObject* row = nullptr;
    for (auto* child : PostWindow::Instance->PostListGrid()->GetTransform().Children())
        if (child->GetGameObject()->Name() == "11") row = child->GetGameObject();  // tank 2
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(player->ScrollIntoView(Helper::FindChild(row, "ActionBtn")));
    ASSERT_TRUE(player->Click(Helper::FindChild(row, "ActionBtn")));
    ASSERT_TRUE(tw->RunUntil([] { return Lobby::IsTankInHangar(2); }));
    tw->RunFrames(30);
    CloseMail();
    ASSERT_TRUE(tw->RunUntil([] { return !Lobby::Instance->needUpdateHangar; }));
    ExpectStripWhole(7);
    EXPECT_EQ(Lobby::Instance->SelectedTank()->TemplateId(), 2);
}

}  // namespace
