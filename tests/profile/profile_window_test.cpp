// The profile window played against the local emulator after a guest log-in: the achievements
// (their order, claims and the blinking menu button), the statistics, the leaderboards with their
// page cache, and another player's profile with its cache by guid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chat/ChatWindow.h"
#include "core/ConfirmWindow.h"
#include "core/ContextMenuWindow.h"
#include "core/WindowsQueue.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Sprite.h"
#include "lobby/BlinkingSprite.h"
#include "net/PacketsReceiver.h"
#include "profile/AchievementItem.h"
#include "profile/PlayerProfileWindow.h"
#include "profile/ProfileWindow.h"
#include "tests/fixtures/NullServerEmulator.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using engine::GameObject;

// Clicks and opens the profile windows in a lobby served by the local emulator and judges them by
// their labels, sprites and row order. A call observer notes the name of each packet handler that
// runs, and comparing those counts before and after a step tells a new request from an answer out
// of a cache. Windows, the receiver and the emulator pointer are reached through statics, so what
// a test changes there has to be undone. The last test swaps the emulator for a silent one and
// delivers the records itself.
class ProfilePlay : public lobbytest::LobbyWorld {
protected:
    // The window size is set before the base SetUp runs, and the observer is added after it, so
    // calls made during that set-up are not in the list.
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
        PacketsReceiver::SetCallObserver([this](const PacketsReceiver::HandlerCall& c) { calls.push_back(c.handler); });
    }
    // The observer captures this fixture and is held by a static, so it is removed first; a later
    // call would otherwise write into a destroyed list.
    void TearDown() override {
        PacketsReceiver::SetCallObserver(nullptr);
        LobbyWorld::TearDown();
    }
    int Count(const std::string& handler) const { return static_cast<int>(std::count(calls.begin(), calls.end(), handler)); }

    // A null window makes the wait fail by time-out instead of crashing. The pointer is captured
    // once, so the window must already exist when this is called.
    bool RunUntilShown(WindowBase* w) {
        return tw->RunUntil([w] { return w && w->ProcessState() == WindowProcessState::Shown; });
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The result can
    // thus be null after a failure, and the caller has to check it.
    ProfileWindow* OpenFromMenu() {
        EXPECT_TRUE(player->Click("Menu_profile"));
        EXPECT_TRUE(RunUntilShown(ProfileWindow::Instance.Get()));
        return ProfileWindow::Instance.Get();
    }
    // Searches below the given root only, which matters because rows and columns repeat the same
    // label names.
    std::string Text(GameObject* root, std::string_view name) const {
        GameObject* go = Helper::FindChild(root, name);
        auto* l = go ? go->GetComponent<engine::ui::Label>() : nullptr;
        return l ? l->Text() : "<none>";
    }
    // The achievement ids in the grid's order.
    std::vector<int32_t> GridOrder(ProfileWindow* w) const {
        std::vector<int32_t> ids;
        // Reads the order from the grid component's own list, which is the order the window
        // intends, not where the rows have ended up.
        for (engine::Transform* t : w->AchievementGrid()->GetComponent<engine::ui::Grid>()->ChildList())
            ids.push_back(t->GetGameObject()->GetComponent<AchievementItem>()->id);
        return ids;
    }
    // Sorted by their place on screen (rows top to bottom, two to a row), not by the child order.
    std::vector<int32_t> ScreenOrder(ProfileWindow* w) const {
        std::vector<std::pair<glm::vec2, int32_t>> items;
        for (engine::Transform* t : w->AchievementGrid()->GetTransform().Children())
            items.push_back({glm::vec2(t->LocalPosition()), t->GetGameObject()->GetComponent<AchievementItem>()->id});
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            // A larger y is higher on screen, so y sorts downwards and x upwards within a row.
            // Places (0, 0), (100, 0) and (0, -50) come out in just that order. The two items of a
            // row must share exactly the same y.
            return a.first.y != b.first.y ? a.first.y > b.first.y : a.first.x < b.first.x;
        });
        std::vector<int32_t> ids;
        for (auto& [pos, id] : items) ids.push_back(id);
        return ids;
    }
    int32_t Gold() const { return MainPlayer::MainPlayerInfo()->GetIntProperty(ObjectProperty::Gold); }

    // Handler names in the order they ran, never cleared during a test, so later steps compare
    // with a count taken earlier.
    std::vector<std::string> calls;
};

// Follows two waiting rewards through the window: the initial order, the drawing of a row in
// progress, then both claims. The second claim leaves its row in place, which separates the
// payment from the reordering that a new record brings.
TEST_F(ProfilePlay, TheBlinkingButtonOpensTheAchievementsInTheirOrderAndClaimsPayAndMoveTheRows) {
    PlayAsNewGuest();
    // Achievements 3 and 9 wait to be taken: the menu button blinks with the achievements tab.
    ASSERT_TRUE(ProfileWindow::AchivRewardReady());
    auto* blink = Helper::FindInScene("Menu_profile")->GetComponent<BlinkingSprite>();
    ASSERT_TRUE(blink->IsBlinking());

    ProfileWindow* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(blink->IsBlinking());
    EXPECT_TRUE(ProfileWindow::AchivRewardReady());  // the click stops the blinking, not the flag
    // With rewards waiting, the menu button must lead straight to the achievements tab.
    ASSERT_NE(w->CheckedTab(), nullptr);
    EXPECT_EQ(w->CheckedTab()->GetGameObject()->Name(), "AchievementTabChk");
    EXPECT_EQ(Count("OnProfileInfo"), 0);  // the statistics tab was never selected
    EXPECT_EQ(w->AchievementItems().size(), 18u);
    // Three groups, each by ascending id: rewards ready to take (3, 9), then the unfinished ones,
    // then the completed 2 at the very end.
    const std::vector<int32_t> order = {3, 9, 1, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 2};
    EXPECT_EQ(GridOrder(w), order);
    // The child order alone would not show that the grid has really placed the rows that way.
    EXPECT_EQ(ScreenOrder(w), order);

    // A row as the record draws it: achievement 1 is on star 2 with 4500 of 10000.
    GameObject* row1 = w->AchievementItems().at(1)->GetGameObject();
    EXPECT_EQ(row1->Name(), "AchievementItem_1");
    EXPECT_EQ(Text(row1, "AchivName"), Helper::Localize("AchievementName_1"));
    EXPECT_EQ(Text(row1, "progressLbl"), "4500/10000");
    EXPECT_FLOAT_EQ(Helper::FindChild(row1, "star1")->GetComponent<engine::ui::Sprite>()->FillAmount(), 1.f);
    // Star 1 is already earned and full, star 2 shows 4500 / 10000 = 0.45, and star 3 has not been
    // started.
    EXPECT_FLOAT_EQ(Helper::FindChild(row1, "star2")->GetComponent<engine::ui::Sprite>()->FillAmount(), 0.45f);
    EXPECT_FLOAT_EQ(Helper::FindChild(row1, "star3")->GetComponent<engine::ui::Sprite>()->FillAmount(), 0.f);
    EXPECT_FALSE(Helper::FindChild(row1, "RewardBtn")->ActiveSelf());
    GameObject* row2 = w->AchievementItems().at(2)->GetGameObject();
    EXPECT_EQ(Text(row2, "rewardSum"), "30");
    EXPECT_TRUE(Helper::FindChild(row2, "AchivCompleted")->ActiveSelf());

    // Taking achievement 3: 20 gold, its next star, and the row moves among the unfinished.
    const int32_t gold = Gold();
    GameObject* row3 = w->AchievementItems().at(3)->GetGameObject();
    ASSERT_TRUE(Helper::FindChild(row3, "RewardBtn")->ActiveSelf());
    // The row may lie outside the visible part of the list, so it is scrolled in before the click.
    ASSERT_TRUE(player->ScrollIntoView(Helper::FindChild(row3, "RewardBtn")));
    ASSERT_TRUE(player->Click(Helper::FindChild(row3, "RewardBtn")));
    // Gives the claim time to be answered and the grid time to place its rows again.
    tw->RunFrames(2);
    EXPECT_EQ(Gold(), gold + 20);
    EXPECT_FALSE(Helper::FindChild(row3, "RewardBtn")->ActiveSelf());
    EXPECT_EQ(Text(row3, "progressLbl"), "10/100");
    // With 10 of 100 on its next star, achievement 3 is no longer claimable, so it leaves the
    // front and falls between 1 and 4 by id. Achievement 9 now leads and the completed 2 stays
    // last.
    EXPECT_EQ(GridOrder(w), (std::vector<int32_t>{9, 1, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 2}));
    EXPECT_EQ(ScreenOrder(w), GridOrder(w));
    EXPECT_TRUE(ProfileWindow::AchivRewardReady());  // achievement 9 still waits

    // Taking achievement 9 pays too; the emulator sends no new record for it, so it stays.
    GameObject* claim9 = Helper::FindChild(w->AchievementItems().at(9)->GetGameObject(), "RewardBtn");
    ASSERT_TRUE(player->ScrollIntoView(claim9));
    ASSERT_TRUE(player->Click(claim9));
    tw->RunFrames(2);
    // Measured from the balance before the first claim: 20 for achievement 3 and 20 for
    // achievement 9.
    EXPECT_EQ(Gold(), gold + 40);
    EXPECT_EQ(GridOrder(w).front(), 9);
}

// Opens the tab directly instead of through the menu, compares the labels with the emulator's
// fixed figures, then reopens the window to show that the record is reused.
TEST_F(ProfilePlay, TheStatisticsTabAsksOnceAndShowsThePlayersFigures) {
    PlayAsNewGuest();
    ProfileWindow::Show("InfoTabChk");
    ProfileWindow* w = ProfileWindow::Instance.Get();
    ASSERT_TRUE(RunUntilShown(w));
    // The emulator has answered by the time the window is shown, so the data is checked without
    // another wait.
    ASSERT_TRUE(w->ProfileInfoData().has_value());
    EXPECT_FALSE(SceneManager::LockControls());
    // One request gives one record and one result; a second of either would mean the tab asked
    // twice.
    EXPECT_EQ(Count("OnProfileInfo"), 1);
    EXPECT_EQ(Count("OnProfileInfoResult"), 1);
    GameObject* block = Helper::FindInScene("ProfileInfoBlock");
    ASSERT_TRUE(block && block->ActiveInHierarchy());
    EXPECT_FALSE(Helper::FindChild(w->GetGameObject(), "Loading")->ActiveSelf());
    EXPECT_EQ(Text(block, "DestroyedTanksVal"), "1200");
    EXPECT_EQ(Text(block, "DamageGivenVal"), "2000000");
    EXPECT_EQ(Text(block, "BattleRoyalStatVal"), "1260 (52%)");
    // The name, likes and avatar are outside the block, so they are reached through its parent.
    GameObject* header = block->GetTransform().Parent()->GetGameObject();
    // The same name as the lobby's.
    EXPECT_EQ(Text(header, "MainPlayerName"), MainPlayer::MainPlayerInfo()->GetStringProperty(ObjectProperty::Name));
    EXPECT_EQ(Text(header, "likeLbl"), "1000");
    EXPECT_EQ(Text(header, "dislikeLbl"), "600");
    // The bar shows the share of likes: 1000 / (1000 + 600) = 0.625.
    EXPECT_FLOAT_EQ(Helper::FindChild(header, "progressGreenBG")->GetComponent<engine::ui::Sprite>()->FillAmount(), 0.625f);
    auto* platform = Helper::FindChild(header, "PlatformIcon")->GetComponent<engine::ui::Sprite>();
    EXPECT_TRUE(platform->Enabled());
    EXPECT_EQ(platform->SpriteName(), "android_platform_ico");  // 320 = Facebook web + Android
    EXPECT_EQ(Helper::FindChild(header, "AvatarIcon")->GetComponent<engine::ui::Sprite>()->SpriteName(), "avatar_1");
    // Expected label texts of one table line, kept as strings because the percent signs are part
    // of what is shown.
    struct Line { const char* name; const char* battles; const char* wins; const char* dmg; const char* survived; const char* base; };
    for (const Line& l : {Line{"LightTanks", "800", "43%", "187", "31%", "470"},
                          Line{"HeavyTanks", "4260", "85%", "258", "38%", "5821"},
                          Line{"allTanks", "6880", "72%", "319", "39%", "9093"}}) {
        GameObject* line = Helper::FindChild(block, l.name);
        EXPECT_EQ(Text(line, "Battles"), l.battles) << l.name;
        EXPECT_EQ(Text(line, "Wins"), l.wins) << l.name;
        EXPECT_EQ(Text(line, "AvrgDmg"), l.dmg) << l.name;
        EXPECT_EQ(Text(line, "SurvivedInBattles"), l.survived) << l.name;
        EXPECT_EQ(Text(line, "BasePoints"), l.base) << l.name;
    }
    // Closed and opened again in the same lobby: the record is kept, nothing is asked.
    w->Close(true);
    ProfileWindow::Show("");
    // The same pointer is waited on again: closing the window hides it and does not destroy it.
    ASSERT_TRUE(RunUntilShown(w));
    EXPECT_EQ(w->CheckedTab()->GetGameObject()->Name(), "InfoTabChk");
    EXPECT_EQ(Count("OnProfileInfo"), 1);
}

// Goes forward to a new page, back to a cached one, and forward again once the time-out has
// passed, watching the handler counts to see what each click asks for.
TEST_F(ProfilePlay, TheLeadersTabPagesForwardAndBackFromItsCacheAndAsksAgainAfterTheTimeOut) {
    PlayAsNewGuest();
    ProfileWindow::Show("LeadersTabChk");
    ProfileWindow* w = ProfileWindow::Instance.Get();
    ASSERT_TRUE(RunUntilShown(w));
    // Indexes 0 and 1 are two modes; each has its first page loaded on opening, without a click.
    ASSERT_TRUE(tw->RunUntil([&] { return w->HasCachedPage(0, 1) && w->HasCachedPage(1, 1); }));
    ASSERT_TRUE(w->ProfileLeadersData().has_value());
    // This page count is the 100 that the column's label shows as 1/100.
    EXPECT_EQ((*w->ProfileLeadersData())[0], 100);
    EXPECT_EQ((*w->ProfileLeadersData())[3], 10);
    GameObject* column = Helper::FindChild(w->GetGameObject(), "PvP1Leaders");
    GameObject* first = Helper::FindChild(column, "PvPLeaderItem_0");
    EXPECT_EQ(Text(first, "Place"), "1");
    EXPECT_EQ(Text(first, "PlayerName"), "PlayerName_1");
    EXPECT_EQ(Text(first, "RankVal"), "9990");
    EXPECT_EQ(Helper::FindChild(first, "lavr")->GetComponent<engine::ui::Sprite>()->SpriteName(), "lavr_gold");
    EXPECT_EQ(Text(column, "PageInfo"), Helper::Localize("PageShort") + " 1/100");
    auto* prev = Helper::FindChild(column, "PrevBtn")->GetComponent<engine::ui::Button>();
    auto* next = Helper::FindChild(column, "NextBtn")->GetComponent<engine::ui::Button>();
    // Page 1 has nothing before it, so only the forward button works.
    EXPECT_FALSE(prev->IsEnabled());
    EXPECT_TRUE(next->IsEnabled());

    // Opening the tab has already asked for pages, so the count is compared with this start value
    // and not with zero.
    const int pagesAsked = Count("OnProfileLeadersPage");
    ASSERT_TRUE(player->Click(next->GetGameObject()));
    ASSERT_TRUE(tw->RunUntil([&] { return w->HasCachedPage(0, 2); }));
    EXPECT_EQ(Count("OnProfileLeadersPage"), pagesAsked + 1);
    // A page holds three rows: places 1 to 3 on page 1, so page 2 starts at 4. The rank value
    // falls by 10 a place, from 9990 to 9960.
    EXPECT_EQ(Text(first, "Place"), "4");
    EXPECT_EQ(Text(first, "RankVal"), "9960");
    EXPECT_FALSE(Helper::FindChild(first, "lavr")->ActiveSelf());  // place 4 has no laurel
    EXPECT_TRUE(prev->IsEnabled());

    ASSERT_TRUE(player->Click(prev->GetGameObject()));  // page 1 from the cache
    tw->RunFrames(3);
    EXPECT_EQ(Count("OnProfileLeadersPage"), pagesAsked + 1);
    EXPECT_EQ(Text(first, "Place"), "1");

    // Past the refresh time-out, a page change asks for the summary again, not for a page; the
    // summary then asks for the current page of every mode that has pages.
    const int summaries = Count("OnProfileLeadersData");
    // One more than the 10 checked at index 3 of the summary, so the cached data has run out.
    tw->RunFor(11);
    ASSERT_TRUE(player->Click(next->GetGameObject()));
    tw->RunFrames(3);
    EXPECT_EQ(Count("OnProfileLeadersData"), summaries + 1);
    // The click still turns the page, so the page asked for after the summary is 2 and not 1.
    EXPECT_EQ(w->CurLeadersPage(0), 2);
    EXPECT_TRUE(w->HasCachedPage(0, 2));
    // Page 2 was cached before as well, so its presence alone proves little; the missing page 1
    // shows that the cache was emptied.
    EXPECT_FALSE(w->HasCachedPage(0, 1));  // the old pages were dropped
}

// Covers the first look, the context menu on the avatar with its ignore question, and the cache by
// guid, which is filled, used and then cleared for this player.
TEST_F(ProfilePlay, AnotherPlayersProfileShowsThatPlayerAndASecondLookAsksNothing) {
    PlayAsNewGuest();
    const int64_t other = 77;
    PlayerProfileWindow::Show(other);
    PlayerProfileWindow* w = PlayerProfileWindow::Instance.Get();
    ASSERT_TRUE(RunUntilShown(w));
    ASSERT_NE(w->ShownRecord(), nullptr);
    EXPECT_EQ(w->ShownRecord()->guid, other);
    EXPECT_EQ(Count("OnProfileInfo"), 1);
    EXPECT_FALSE(SceneManager::LockControls());
    GameObject* tab = Helper::FindChild(w->GetGameObject(), "ProfileInfoTab");
    EXPECT_TRUE(tab->ActiveSelf());
    EXPECT_FALSE(Helper::FindChild(w->GetGameObject(), "Loading")->ActiveSelf());
    EXPECT_EQ(Text(tab, "MainPlayerName"), "Player_77");
    EXPECT_EQ(Text(tab, "DestroyedTanksVal"), "1200");

    // The avatar opens the chat and friends menu of that player.
    ASSERT_TRUE(player->Click("AvatarBG"));
    ContextMenuWindow* menu = ContextMenuWindow::Instance.Get();
    ASSERT_TRUE(RunUntilShown(menu));
    // An offline player who is neither friend nor party member: four items, only ignoring enabled.
    auto* items = dynamic_cast<ContextMenuWindowInfo*>(menu->WndInfoParams().get());
    // The window holds its parameters by their base type; the cast gives null if it was opened
    // with another kind.
    ASSERT_NE(items, nullptr);
    // Copied into pairs so that one comparison checks the keys, their order and which are enabled.
    std::vector<std::pair<std::string, bool>> shown;
    for (const auto& item : items->menuItemKeys) shown.push_back({item.key, item.enabled});
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"ChatMenu_AddToIgnore", true},
                                                                 {"ChatMenu_WritePrivateMsg", false},
                                                                 {"FriendMenu_InviteParty", false},
                                                                 {"FriendMenu_AddFriend", false}}));
    ASSERT_TRUE(player->Click("AvatarBG"));  // a second click closes it
    EXPECT_TRUE(tw->RunUntil([&] { return menu->ProcessState() == WindowProcessState::Hiden; }, 60));

    // Ignoring him asks first; Yes marks his chat record.
    ASSERT_TRUE(player->Click("AvatarBG"));
    ASSERT_TRUE(RunUntilShown(menu));
    ASSERT_TRUE(player->Click(Helper::FindChild(menu->GetGameObject(), "ChatMenu_AddToIgnore")));
    ASSERT_TRUE(tw->RunUntil([] { return ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
    // The question and the later notice appear in the same ConfirmWindow, so its state alone
    // cannot tell them apart. The parameters are kept to recognise when they have been replaced.
    const WindowInfoRef question = ConfirmWindow::Instance->WndInfoParams();
    auto yes = [&] { ASSERT_TRUE(player->Click(Helper::FindChild(ConfirmWindow::Instance->GetGameObject(), "OkBtn"))); };
    yes();
    // The emulator's player 77 is called Player_77, and the chat record is looked up by both guid
    // and name.
    ASSERT_TRUE(tw->RunUntil([] { return ChatWindow::GetChatPlayer(int64_t{77}, "Player_77")->Ignored(); }));
    // The notice that he is ignored follows.
    ASSERT_TRUE(tw->RunUntil([&] {
        return ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown &&
               ConfirmWindow::Instance->WndInfoParams() != question;
    }));
    yes();
    ASSERT_TRUE(tw->RunUntil([] { return !SceneManager::Instance->IsOpenWindow(); }));

    w->Close(true);
    tw->RunFrames(2);
    PlayerProfileWindow::Show(other);
    ASSERT_TRUE(RunUntilShown(w));
    EXPECT_EQ(Count("OnProfileInfo"), 1);  // from the cache
    EXPECT_EQ(w->ShownRecord()->guid, other);
    // Only the cached record is dropped here, while the window is still open; the effect shows on
    // the next Show.
    PlayerProfileWindow::RemoveInfo(other);
    w->Close(true);
    PlayerProfileWindow::Show(other);
    // Checked with no frame in between, so Show itself must send the request.
    EXPECT_EQ(Count("OnProfileInfo"), 2);  // forgotten: asked again
}

// Two orders of events are tried: a record that arrives before its window has been shown, and a
// stranger's record that arrives while the window waits for another player. Neither may put the
// wrong player on screen or leave a second window in the queue.
TEST_F(ProfilePlay, ARecordFillsOnlyTheRequestOfItsPlayerAndAnEarlyOneFillsTheQueuedRequest) {
    PlayAsNewGuest();
    // A server that answers later: the records are delivered by the test.
    static NullServerEmulator silent;
    // Replaced only after the log-in, which needs the answering emulator. The silent one is
    // static, so the global pointer stays valid even if an ASSERT ends the test early.
    IServerEmulator::Instance = &silent;
    // Takes a well-formed record from the emulator and hands it to the receiver directly, with no
    // request behind it. The rows live only until the call returns.
    auto deliver = [](int64_t guid) {
        const auto rows = ServerEmulator::ProfileRecord(guid).ToRows();
        PacketsReceiver::OnProfileInfo(&rows);
    };
    PlayerProfileWindow::Show(int64_t{77});
    PlayerProfileWindow* w = PlayerProfileWindow::Instance.Get();
    // The controls stay locked while the request is unanswered.
    EXPECT_TRUE(SceneManager::LockControls());
    deliver(77);  // before the queue has shown the window
    auto queued = [] {
        return std::count_if(WindowsQueue::Requests().begin(), WindowsQueue::Requests().end(),
                             [](const WindowInfoRef& r) { return r->wndType == WindowType::PlayerProfile; });
    };
    // The early record must fill the request already waiting in the queue and not add another.
    EXPECT_EQ(queued(), 1);
    ASSERT_TRUE(RunUntilShown(w));
    ASSERT_NE(w->ShownRecord(), nullptr);
    EXPECT_EQ(w->ShownRecord()->guid, 77);
    tw->RunFrames(5);
    // The frames give the queue a chance to bring up a leftover request, if there were one.
    EXPECT_EQ(queued(), 0);  // no second window waits
    w->Close(true);

    PlayerProfileWindow::Show(int64_t{78});
    ASSERT_TRUE(RunUntilShown(w));
    EXPECT_EQ(w->ShownRecord(), nullptr);  // loading
    deliver(90);                           // someone else's record: kept, not shown
    EXPECT_EQ(w->ShownRecord(), nullptr);
    // The record of player 90 goes into the cache under its own guid, while the window goes on
    // waiting for 78.
    ASSERT_NE(w->CachedRecord(90), nullptr);
    EXPECT_TRUE(Helper::FindChild(w->GetGameObject(), "Loading")->ActiveSelf());
    deliver(78);
    // No frame is run after the delivery, so the matching record must be shown within the
    // receiver's call.
    ASSERT_NE(w->ShownRecord(), nullptr);
    EXPECT_EQ(w->ShownRecord()->guid, 78);
    EXPECT_FALSE(Helper::FindChild(w->GetGameObject(), "Loading")->ActiveSelf());
    EXPECT_EQ(queued(), 0);
    // The pointer is shared by the whole process, so the silent emulator must not stay behind for
    // the next test.
    IServerEmulator::Instance = nullptr;
}

}  // namespace
