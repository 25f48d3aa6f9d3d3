// A leaderboard row clicked in a real window closes the own profile and opens the profile of the
// player it names; a row the server sent without a guid, and the player's own row, open nothing.
#include <gtest/gtest.h>

#include "engine/peer/Value.h"
#include "net/MainPlayer.h"
#include "net/PacketsReceiver.h"
#include "profile/PlayerProfileWindow.h"
#include "profile/ProfileWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using engine::GameObject;
using engine::peer::Value;

class LeaderboardClick : public lobbytest::WindowedLobby {
protected:
    ProfileWindow* OpenLeaders() {
        EXPECT_TRUE(player->Click(Helper::FindChild(Lobby::Instance->LobbyScreen(), "Menu_profile")));
        EXPECT_TRUE(tw->RunUntil([] { return ProfileWindow::Instance && ProfileWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
        ProfileWindow* w = ProfileWindow::Instance.Get();
        EXPECT_TRUE(player->Click(Helper::FindChild(w->GetGameObject(), "LeadersTabChk")));
        EXPECT_TRUE(tw->RunUntil([w] { return w->HasCachedPage(0, 1); }));
        tw->RunFrames(2);
        return w;
    }
    GameObject* Row(ProfileWindow* w, int k) {
        return Helper::FindChild(Helper::FindChild(w->GetGameObject(), "PvP1Leaders"), "PvPLeaderItem_" + std::to_string(k));
    }
    static bool ProfileShown() {
        return PlayerProfileWindow::Instance && PlayerProfileWindow::Instance->ProcessState() == WindowProcessState::Shown;
    }
    static std::string Text(GameObject* root, const char* name) {
        GameObject* go = Helper::FindChild(root, name);
        auto* l = go ? go->GetComponent<engine::ui::Label>() : nullptr;
        return l ? l->Text() : "<none>";
    }
};

TEST_F(LeaderboardClick, ARowOpensThatPlayersProfileAndRowsWithoutAnotherPlayerOpenNothing) {
    ProfileWindow* w = OpenLeaders();
    ASSERT_NE(w, nullptr);
    GameObject* column = Helper::FindChild(w->GetGameObject(), "PvP1Leaders");

    // The next page, then the same page again as a server without guids sends it, its first row
    // the player himself: neither row opens anything, and the own profile stays.
    const std::vector<engine::peer::Row> page = {
        {Value::Int32(4), Value::String("Self"), Value::Int32(0), Value::Int32(0), Value::Int32(9), Value::Int64(MainPlayer::Guid())},
        {Value::Int32(5), Value::String("Nobody"), Value::Int32(0), Value::Int32(0), Value::Int32(8)},
    };
    ASSERT_TRUE(player->Click(Helper::FindChild(column, "NextBtn")));
    ASSERT_TRUE(tw->RunUntil([w] { return w->HasCachedPage(0, 2); }));
    PacketsReceiver::OnProfileLeadersPage(1, 2, &page);
    ASSERT_TRUE(tw->RunUntil([&] { return Text(Row(w, 1), "PlayerName") == "Nobody"; }));
    for (int k : {0, 1}) {
        ASSERT_TRUE(player->Click(Row(w, k))) << k;
        tw->RunFor(1.5f);
        EXPECT_FALSE(ProfileShown()) << k;
        EXPECT_EQ(w->ProcessState(), WindowProcessState::Shown) << k;
    }

    // Back on the first page, the second row is the emulator's second player.
    ASSERT_TRUE(player->Click(Helper::FindChild(column, "PrevBtn")));
    ASSERT_TRUE(tw->RunUntil([&] { return Text(Row(w, 1), "PlayerName") == "PlayerName_2"; }));
    ASSERT_TRUE(player->Click(Row(w, 1)));
    ASSERT_TRUE(tw->RunUntil(ProfileShown));
    PlayerProfileWindow* profile = PlayerProfileWindow::Instance.Get();
    ASSERT_NE(profile->ShownRecord(), nullptr);
    EXPECT_EQ(Text(Helper::FindChild(profile->GetGameObject(), "ProfileInfoTab"), "MainPlayerName"), "PlayerName_2");
    EXPECT_NE(w->ProcessState(), WindowProcessState::Shown);
}

}  // namespace
