// The friends' records: the offline time and its text, the choice of the social friend who
// stands for a player, the owner search and the social accounts nobody owns yet.
#include <gtest/gtest.h>

#include <limits>

#include "core/Helper.h"
#include "engine/social/SocialPlatform.h"
#include "friends/FriendsStorage.h"
#include "tests/friends/FriendsTestSupport.h"

namespace {

SocialFriendRef Social(AccountSource source, const std::string& uid) {
    return std::make_shared<SocialFriend>(source, std::make_shared<friendstest::PlatformProfile>(uid), "https://pictures.test/" + uid + ".jpg");
}

int Bit(AccountSource s) { return 1 << static_cast<int>(s); }

class Storage : public ::testing::Test {
protected:
    void SetUp() override { FriendsStorage::OnStartInit(); }
};

TEST_F(Storage, TheOfflineTextFollowsTheServersMinutesAndNoDateRunsOffTheClock) {
    const std::string off = Helper::Localize("PlayerState_Offline"), h = Helper::Localize("HourShort"),
                      d = Helper::Localize("DayShort");
    struct Case {
        int32_t minutes;
        std::string text;
    };
    const Case cases[] = {{30, off + " (<1 " + h + ")"}, {90, off + " (1 " + h + ")"}, {1500, off + " (1 " + d + ")"},
                          // A negative count counts as none, an absurd one as a century at most.
                          {-500, off + " (<1 " + h + ")"},
                          {std::numeric_limits<int32_t>::max(), off + " (" + std::to_string(FriendsStorage::MaxOfflineMinutes / 1440) + " " + d + ")"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        GameFriendRef r = FriendsStorage::AddGameFriend(7, std::nullopt, "Seven", false, 0, 1, 1, c.minutes);
        EXPECT_EQ(r->OfflineTimeString(), c.text);
    }
    // Online: no text, no time; Offline is a flag every record has.
    GameFriendRef on = FriendsStorage::AddGameFriend(8, std::nullopt, "Eight", false, 1, 1, 1, 600);
    EXPECT_EQ(on->OfflineTimeString(), "");
    EXPECT_EQ(on->OfflineTime(), 0.0);
    EXPECT_TRUE(on->CheckPlayerState(PlayerState::Offline));
    // A record without details sorts after every record that has them.
    GameFriendRef bare = FriendsStorage::AddGameFriend(9);
    EXPECT_FALSE(bare->Inited());
    EXPECT_GT(bare->OfflineTime(), FriendsStorage::GetGameFriend(7)->OfflineTime());
}

TEST_F(Storage, TheDisplayedSocialFriendComesFromABoundPlatformAndTheClientsOwnSourceWins) {
    FriendsStorage::bindedPlatforms = Bit(AccountSource::Facebook) | Bit(AccountSource::Google);
    const SocialAccountRows rows = std::vector<SocialAccountRow>{{AccountSource::Apple, "ap"},
                                                                 {AccountSource::Facebook, "fb"},
                                                                 {AccountSource::Google, "gp"}};
    FriendsStorage::AddSocialFriends(AccountSource::Apple, {{"ap", Social(AccountSource::Apple, "ap")}});
    FriendsStorage::AddSocialFriends(AccountSource::Facebook, {{"fb", Social(AccountSource::Facebook, "fb")}});
    GameFriendRef r = FriendsStorage::AddGameFriend(5, rows, "Five", false, 1, 1, 1, 0);
    // Apple is not bound: linked, never displayed; Facebook is taken first.
    EXPECT_EQ(FriendsStorage::GetSocialFriend(AccountSource::Apple, "ap")->accGuid, 5);
    ASSERT_TRUE(r->DisplayedSocialFriend());
    EXPECT_EQ(r->DisplayedSocialFriend()->accountSource, AccountSource::Facebook);
    // The client platform's own source replaces it; another bound one would not.
    FriendsStorage::AddSocialFriends(AccountSource::Google, {{"gp", Social(AccountSource::Google, "gp")}});
    EXPECT_EQ(r->DisplayedSocialFriend()->accountSource, Helper::GetAccountSource());
    FriendsStorage::AddSocialFriends(AccountSource::Facebook, {{"fb", Social(AccountSource::Facebook, "fb")}});
    EXPECT_EQ(r->DisplayedSocialFriend()->accountSource, AccountSource::Google);
    // A player's details from the party keep what the friend details gave.
    r->isFavorite = true;
    FriendsStorage::AddGamePlayer(5, "Five", 3, 9, 64);
    EXPECT_TRUE(r->isFavorite);
    EXPECT_EQ(r->avaId, 1);
    EXPECT_TRUE(r->socialInfo.has_value());
}

TEST_F(Storage, OnlyTheFirstAccountOfAPlatformFindsItsOwnerAndUnownedOnesAreReported) {
    EXPECT_FALSE(FriendsStorage::GetNewSocialFriends().has_value());
    const SocialAccountRows two = std::vector<SocialAccountRow>{{AccountSource::Facebook, "first"},
                                                                {AccountSource::Facebook, "second"}};
    FriendsStorage::AddGameFriend(3, two, "Three", false, 1, 1, 1, 0);
    EXPECT_EQ(FriendsStorage::GetGameFriendBySocialInfo(AccountSource::Facebook, "first")->guid, 3);
    EXPECT_EQ(FriendsStorage::GetGameFriendBySocialInfo(AccountSource::Facebook, "second"), nullptr);
    EXPECT_EQ(FriendsStorage::GetGameFriendBySocialInfo(AccountSource::Facebook, "First"), nullptr);
    FriendsStorage::AddSocialFriends(AccountSource::Facebook, {{"first", Social(AccountSource::Facebook, "first")},
                                                               {"nobody", Social(AccountSource::Facebook, "nobody")}});
    const auto unowned = FriendsStorage::GetNewSocialFriends();
    ASSERT_TRUE(unowned.has_value());
    ASSERT_EQ(unowned->size(), 1u);
    EXPECT_EQ((*unowned)[0], (std::pair<std::string, std::string>{"3", "nobody"}));
    EXPECT_FALSE(FriendsStorage::IsGameFriend(0));
    EXPECT_FALSE(FriendsStorage::IsGameFriend(-3));
}

}  // namespace
