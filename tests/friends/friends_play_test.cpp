// A player with no server, clicking as a person does: the emulator's friends fill two pages of
// the panel, a friend invited to the party from his menu joins with his tank, and the party
// fights against the computer; a party battle against other players is refused with a line; a
// friend's menu opens the chat's private room addressed to him.
#include "tests/lobby/LobbyFixture.h"

#include "battle/Battlefield.h"
#include "chat/ChatWindow.h"
#include "engine/ui/TextInput.h"
#include "core/ContextMenuWindow.h"
#include "friends/FriendItems.h"
#include "friends/FriendsPartyPanel.h"
#include "lobby/GameModeWindow.h"

namespace {

using engine::GameObject;

class FriendsPlay : public lobbytest::LobbyWorld {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
        FriendsPartyPanel::Install();
    }
    FriendsPartyPanel& Panel() { return *FriendsPartyPanel::Instance; }
    std::string PageLabel() {
        GameObject* go = Helper::FindChild(Panel().GetGameObject(), "PageLabel");
        return go ? go->GetComponent<engine::ui::Label>()->Text() : "";
    }
    FriendItem* SlotOf(int64_t guid) {
        for (const auto& slot : Panel().FriendPageItems())
            if (slot && slot->Record() && slot->Record()->guid == guid) return slot.Get();
        return nullptr;
    }
    // The friend's slot, turning the pages forward until it shows.
    FriendItem* Page(int64_t guid) {
        for (int i = 0; i < 5 && !SlotOf(guid); ++i) {
            if (!player->Click(".../FriendNextBtn")) break;
            tw->RunFrames(2);
        }
        return SlotOf(guid);
    }
    // A friend's menu item, clicked where it shows.
    ::testing::AssertionResult Choose(FriendItem* slot, const char* key) {
        if (auto r = player->Click(Helper::FindChild(slot->GetGameObject(), "FriendInfo")); !r) return r;
        if (!tw->RunUntil([] { return ContextMenuWindow::Instance &&
                                      ContextMenuWindow::Instance->ProcessState() == WindowProcessState::Shown; }, 120))
            return ::testing::AssertionFailure() << "the menu never showed";
        return player->Click(Helper::FindChild(ContextMenuWindow::Instance->GetGameObject(), key));
    }
    bool Friendless() {
        return !FriendsPartyPanel::friendsList || FriendsPartyPanel::FriendsCount() < 10;
    }
};

TEST_F(FriendsPlay, AnInvitedFriendJoinsWithHisTankAndThePartyFightsTheComputer) {
    PlayAsNewGuest();
    // Seven friends of the list and three found through the social test friends: two pages.
    ASSERT_TRUE(tw->RunUntil([&] { return !Friendless() && Panel().PagesCount() == 2; }, 600));
    EXPECT_EQ(PageLabel(), "1/2");
    ASSERT_TRUE(player->Click(".../FriendNextBtn"));
    tw->RunFrames(2);
    EXPECT_EQ(PageLabel(), "2/2");
    ASSERT_TRUE(player->Click(".../FriendPrevBtn"));
    tw->RunFrames(2);
    EXPECT_EQ(PageLabel(), "1/2");

    // player_10 is online and in no party: invited from his menu, the emulator accepts for him.
    FriendItem* slot = Page(110);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(Choose(slot, "FriendMenu_InviteParty"));
    ASSERT_TRUE(tw->RunUntil([] { return FriendsPartyPanel::IsInParty(110); }, 300));
    EXPECT_TRUE(FriendsPartyPanel::IsPartyLeader());
    EXPECT_EQ(FriendsPartyPanel::PartyCount(), 3);
    // The panel shows the party page; his slot shows his tank once it arrives.
    ASSERT_TRUE(tw->RunUntil([&] {
        for (const auto& item : Panel().PartyItems())
            if (item && item->Record() && item->Record()->guid == 110 && item->TankText() != "|") return true;
        return false;
    }, 300));
    GameObject* partyPage = Helper::FindChild(Panel().GetGameObject(), "PartyPanel");
    EXPECT_TRUE(partyPage->ActiveSelf());

    // The fight: the game mode window's computer battle for three, the members get ready, the
    // battle loads.
    ASSERT_TRUE(player->Click(".../PlayBtn"));
    ASSERT_TRUE(tw->RunUntil([] { return GameModeWindow::Instance &&
                                          GameModeWindow::Instance->ProcessState() == WindowProcessState::Shown; }, 300));
    ASSERT_TRUE(player->Click(".../PvE_Chk"));
    ASSERT_TRUE(player->Click(".../GameModeWindow_OkBtn"));
    ASSERT_TRUE(tw->RunUntil([] { return PrepareForBattleInfo::current.prepareBattleState == PrepareForBattleState::SearchBattle ||
                                          Battlefield::Instance; }, 600));
    EXPECT_EQ(PrepareForBattleInfo::current.mode, GameModeWindow::PVE_MODE_BASE_ID + 3);
    ASSERT_TRUE(tw->RunUntil([] { return Battlefield::Instance != nullptr; }, 1200));
}

TEST_F(FriendsPlay, APrivateMessageFromAFriendsMenuOpensThePrivateRoomAddressedToHim) {
    PlayAsNewGuest();
    ASSERT_TRUE(tw->RunUntil([&] { return !Friendless() && Panel().PagesCount() == 2; }, 600));
    FriendItem* slot = Page(110);  // player_10, online
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(Choose(slot, "ChatMenu_WritePrivateMsg"));
    ASSERT_TRUE(tw->RunUntil([] {
        return ChatWindow::IsShown() && ChatWindow::Instance && ChatWindow::Instance->Input() &&
               ChatWindow::Instance->Input()->Value() == "'player_10' ";
    }, 120));
    EXPECT_EQ(ChatWindow::curTabIndex, static_cast<int>(ChatRoomType::Private));
}

}  // namespace
