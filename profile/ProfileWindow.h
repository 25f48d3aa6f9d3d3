#pragma once
// ProfileWindow: the lobby's window of the player's own profile, with three tabs: the player's
// statistics ("InfoTabChk"), the PvP leaderboards ("LeadersTabChk") and the achievements
// ("AchievementTabChk"). The statistics and the leaderboards are asked for the first time their
// tab is selected and kept as long as the window object lives (the lobby scene); leaderboard
// pages are cached by mode and page until the server's refresh time-out passes, and a page
// change after it asks for the summary again.
//
// The achievements list and the reward-ready flag are process-wide: they arrive with the lobby,
// are kept for the whole run, in any scene, and while the flag is set the lobby's profile button
// blinks and opens the window on the achievements tab.
//
// While the window waits for the statistics or the leaderboard summary, the controls are locked
// with an answer deadline, and a tab change is undone.
//
// Main thread only.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/AnswerDeadline.h"
#include "core/WindowBase.h"
#include "profile/AchievementRecord.h"
#include "profile/ProfileInfoRecord.h"

class AchievementItem;
namespace engine::ui {
class Label;
class Toggle;
}  // namespace engine::ui

class ProfileWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(ProfileWindow)
    using Row = engine::peer::Row;
    using Rows = std::vector<Row>;

    static constexpr const char* kTemplate = "GUI/Lobby/ProfileWindow";
    static constexpr const char* kInfoTabTemplate = "GUI/Lobby/ProfileInfoTab";
    static constexpr const char* kLeaderItemTemplate = "GUI/Lobby/PvPLeaderItem";
    static constexpr const char* InfoTabName = "InfoTabChk";
    static constexpr const char* LeadersTabName = "LeadersTabChk";
    static constexpr const char* AchievementTabName = "AchievementTabChk";
    static constexpr int pageCapacity = 3;
    static constexpr int modesCount = 3;
    static constexpr int TakeReward = 1;  // the achievement operation's sub-code
    static constexpr int TabGroup = 81;   // the toggle group of the three tabs

    static engine::Ptr<ProfileWindow> Instance;

    // Creates the window under the scene's interface root when it is not there yet and queues it,
    // on the tab toggle named pTab (empty: the tab last shown, the statistics the first time).
    static void Show(const std::string& pTab);
    using WindowBase::Show;

    // ---- statistics ----
    // The own record (the receiver routes only the own player's record here).
    void OnProfileInfo(const ProfileInfoRecord& pInfo);
    // The answer to the statistics request for the own player; ends its wait.
    void OnProfileInfoResult(int32_t code);
    // Fills a statistics block; its header widgets are found under the block's parent.
    static void SetProfileInfoData(const ProfileInfoRecord& pInfo, engine::GameObject* pRoot);
    static void setProfileInfoModeLine(engine::GameObject* pParent, int32_t pBattles, int32_t pWins,
                                       int32_t pDmgGiven, int32_t pSurvived, int32_t pRank);
    static std::string platformIconName(PlatformType platformType);
    // The share of likes for the bar beside the counts: 0.5 without votes, never outside 0..1.
    static float LikesFill(int32_t likes, int32_t dislikes);
    // "{battles} ({wins}%)" of the battle royale row, the share rounded half to even.
    static std::string BattleRoyalText(const std::optional<std::pair<int32_t, int32_t>>& battleRoyal);
    // After a name or avatar change: the own record's name and avatar from the main player.
    void UpdatePlayerNameAva();

    // ---- leaderboards ----
    void OnProfileLeadersData(int32_t pPvp1x1pages, int32_t pPvp3x3pages, int32_t pPvp7x7pages,
                              int32_t pRefreshTimeout);
    // A page of mode index 0..2.
    void OnProfileLeadersPage(int32_t pModeIndex, int32_t pPage, std::vector<LeaderboardRow> pageInfo);
    void OnNextPage(engine::GameObject* go);
    void OnPrevPage(engine::GameObject* go);

    // ---- achievements (process-wide) ----
    static std::optional<std::vector<AchievementRecord>> achievementsList;
    static bool AchivRewardReady() { return achivRewardReady; }
    static void SetAchivRewardReady(bool value);
    // Event 163; a missing list keeps the one in force.
    static void OnAchievementsData(const Rows* pAchievementsList);
    // Event 162.
    static void OnAchievementUpdate(const Row* achievementInfo);
    void OnAchievementOperationResult(int32_t code, int32_t pType, int32_t pParam);
    // The grid's order: claimable, unfinished, taken; by id within a group. 0 for the same row.
    static int SortAchievementItems(const AchievementItem* a, const AchievementItem* b);
    // The process's reset when the login scene is created is none: the list outlives log-ins.

    // ---- what the window holds (read by tests and the screens that build on it) ----
    const std::optional<ProfileInfoRecord>& ProfileInfoData() const { return profileInfoData; }
    const std::optional<std::array<int32_t, 4>>& ProfileLeadersData() const { return profileLeadersData; }
    int32_t CurLeadersPage(int mode) const { return curLeadersPage[static_cast<size_t>(mode)]; }
    bool HasCachedPage(int mode, int32_t page) const;
    engine::ui::Toggle* CheckedTab() const { return checkedTab.Get(); }
    const std::map<int32_t, engine::Ptr<AchievementItem>>& AchievementItems() const { return achievementItems; }
    engine::GameObject* AchievementGrid() const { return achievementGrid.Get(); }

    void OnTabChanged(engine::ui::Toggle* toggle, bool on);

protected:
    void Awake() override;
    void OnDestroy() override;
    void initData(const WindowInfoRef& request) override;
    void applyData(const WindowInfoRef& request) override;
    void applyDataFinish(const WindowInfoRef& request) override;
    void clearDataPrev() override;
    void closeFinish() override;

private:
    static bool achivRewardReady;
    static void checkAchivsRewardState();
    static bool achievementsTabShown();

    engine::GameObject* find(std::string_view name) const;
    void setMoneyPanelDepth(int depth);
    void setTabIcon(engine::ui::Toggle* toggle, bool on);
    void showLoading(bool on);
    void buildLeadersColumns();
    void changeLeadersPage(int mode, int32_t page);
    void onChangePage(engine::GameObject* go, int offset);
    void updateLeadersPage(int mode, const std::vector<LeaderboardRow>& rows);
    void updatePvPItemInfo(engine::GameObject* item, const LeaderboardRow& row);
    void onLeaderClick(int mode, int index);
    void initAchievementItems();
    void showAchievementGrid(bool on);

    engine::Ptr<engine::ui::Toggle> checkedTab;
    engine::Ptr<engine::ui::Label> titleLbl;
    engine::Ptr<engine::GameObject> loadingLbl;
    engine::Ptr<engine::GameObject> InfoTab;
    engine::Ptr<engine::GameObject> LeadersTab;
    engine::Ptr<engine::GameObject> AchievementTab;
    engine::Ptr<engine::GameObject> achievementGrid;
    std::string pendingTab;
    bool revertingTab = false;

    std::optional<ProfileInfoRecord> profileInfoData;
    AnswerDeadline::Ticket infoWait = 0;

    std::optional<std::array<int32_t, 4>> profileLeadersData;
    double leadersRefreshEndTime = 0;
    std::array<std::optional<std::map<int32_t, std::vector<LeaderboardRow>>>, modesCount> profileLeadersPageData;
    std::array<int32_t, modesCount> curLeadersPage{0, 0, 0};
    std::array<engine::Ptr<engine::GameObject>, modesCount> pvpLeaderColumn;
    // The players of the rows each column shows, by row, for a click on a row.
    std::array<std::vector<int64_t>, modesCount> shownLeaderGuids;
    bool leadersColumnsBuilt = false;
    AnswerDeadline::Ticket leadersWait = 0;

    bool achievementItemsMade = false;
    std::map<int32_t, engine::Ptr<AchievementItem>> achievementItems;
};
