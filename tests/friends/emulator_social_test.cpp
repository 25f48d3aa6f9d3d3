// The emulator's social side as the lobby meets it: the social test friends of the lobby entry,
// matched with their owners (the player's own bound account among them), and a party battle the
// emulator cannot fight, refused with a line instead of a silent wait.
#include "tests/lobby/LobbyFixture.h"

#include "chat/ChatWindow.h"
#include "friends/FriendsPartyPanel.h"
#include "lobby/GameModeWindow.h"

namespace {

class EmulatorSocial : public lobbytest::LobbyWorld {
protected:
    void SetUp() override {
        LobbyWorld::SetUp();
        FriendsPartyPanel::Install();
    }
    bool PartyLine(const std::string& text) const {
        for (const auto& m : ChatWindow::chatHistory[static_cast<size_t>(ChatRoomType::Party)].ToList())
            if (m->Message == text) return true;
        return false;
    }
};

TEST_F(EmulatorSocial, TheLobbyEntrysSocialFriendsFindTheirOwners) {
    PlayAsNewGuest();
    ASSERT_TRUE(tw->RunUntil([] { return FriendsPartyPanel::FriendsCount() == 10; }, 600));
    struct Case {
        AccountSource source;
        const char* uid;
        int64_t owner;  // -1: the player himself
    };
    const Case cases[] = {{AccountSource::Facebook, "uid_fb_1", 100}, {AccountSource::Apple, "uid_ap_1", 100},
                          {AccountSource::Facebook, "uid_fb_2", 103}, {AccountSource::Facebook, "uid_fb_3", 104},
                          {AccountSource::Apple, "uid_ap_2", 106},    {AccountSource::Apple, "uid_ap_3", 108},
                          {AccountSource::VKontakte, "uid_vk_1", 110}, {AccountSource::Apple, "uid_ap_4", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        SocialFriendRef social = FriendsStorage::GetSocialFriend(c.source, c.uid);
        ASSERT_TRUE(social);
        EXPECT_EQ(social->accGuid, c.owner < 0 ? MainPlayer::Guid() : c.owner);
    }
    for (int64_t found : {100, 104, 106}) EXPECT_TRUE(FriendsPartyPanel::IsFriend(found));
    // Every account has its owner now: nothing is left to report.
    EXPECT_FALSE(FriendsStorage::GetNewSocialFriends().has_value());
}

TEST_F(EmulatorSocial, APartyBattleAgainstPlayersIsRefusedWithALine) {
    PlayAsNewGuest();
    FriendsPartyPanel::OnInviteParty(ChatWindow::AddChatPlayer("Someone", 500));
    ASSERT_TRUE(tw->RunUntil([] { return FriendsPartyPanel::IsInParty(500); }, 300));
    ASSERT_TRUE(tw->RunUntil([] { return !SceneManager::LockControls(); }, 300));
    ClientManager::SendFightRequest(GameModeWindow::PVP_5x5_MODE_ID, -1, 1001);
    tw->RunFrames(10);
    EXPECT_TRUE(PartyLine(Helper::Localize("Emulator_PartyBattleRefused")));
    EXPECT_EQ(PrepareForBattleInfo::current.prepareBattleState, PrepareForBattleState::None);
    EXPECT_EQ(SceneManager::gameMode, GameMode::Lobby);
}

}  // namespace
