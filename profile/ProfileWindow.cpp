/*
 * Runs the lobby's profile window with its statistics, leaderboards and achievements tabs. Show
 * creates or reuses the single window and passes a tab name through initData and applyData to that
 * tab's toggle, whose change event makes OnTabChanged show the content and request what is not
 * held yet. Answers arrive in the On... handlers, which store the data and fill the labels.
 * Statistics and leaderboard pages belong to the window object, while the achievement list and its
 * reward flag are static and outlive it. Awake has to run first, since it finds the parts and
 * connects the toggles.
 */
#include "profile/ProfileWindow.h"

#include <algorithm>
#include <cmath>

#include "core/Constants.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "core/sound/SoundController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Markup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "lobby/Lobby.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"
#include "platform/SocialController.h"
#include "profile/AchievementItem.h"
#include "profile/PlayerProfileWindow.h"
#include "profile/RewardGrants.h"

ENGINE_COMPONENT(ProfileWindow)

using engine::GameObject;

// Set in Awake and cleared in OnDestroy, so it is null whenever no window object exists; the
// static handlers test it before touching the interface.
engine::Ptr<ProfileWindow> ProfileWindow::Instance;
// Empty until OnAchievementsData stores a list. Being static, it can be filled and updated before
// the window is first opened.
std::optional<std::vector<AchievementRecord>> ProfileWindow::achievementsList;
// The last state passed to SetAchivRewardReady; checkAchivsRewardState compares against it so that
// the lobby is told about changes only.
bool ProfileWindow::achivRewardReady = false;

namespace {

WINDOW_SINGLETON(Profile, ProfileWindow, ProfileWindow::kTemplate);

// The position is the mode index used by the page counts, the caches and the columns alike, so the
// order must follow the arguments of OnProfileLeadersData: the second column takes the 3x3 count.
constexpr const char* kColumnNames[ProfileWindow::modesCount] = {"PvP1Leaders", "PvP2Leaders", "PvP3Leaders"};
// The order must match ProfileInfoRecord::classes, because SetProfileInfoData pairs both arrays by
// index.
constexpr const char* kClassLines[ProfileInfoRecord::ClassCount] = {"LightTanks", "MediumTanks", "HeavyTanks",
                                                                     "DestroyerTanks", "SPGTanks"};

// Gives null both when the child is missing and when it lacks the component, so callers need a
// single test.
template <typename T>
T* Find(GameObject* root, std::string_view name) {
    GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<T>() : nullptr;
}

// A missing label is skipped silently, so a layout without one of the optional texts still gets
// the others.
void SetText(GameObject* root, std::string_view name, const std::string& text) {
    if (auto* l = Find<engine::ui::Label>(root, name)) l->SetText(text);
}

void SetActive(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

// Null for a null object and for one without a parent, which lets calls be chained without tests
// between them.
GameObject* ParentOf(GameObject* go) {
    engine::Transform* p = go ? go->GetTransform().Parent() : nullptr;
    return p ? p->GetGameObject() : nullptr;
}

// Whole percent, rounded down for positive counts: 7 of 9 gives 700 / 9 = 77, shown as "77%". With
// no battles the result is "0%" instead of a division by zero.
std::string Percent(int32_t part, int32_t battles) {
    // 64-bit so that a large count cannot overflow before the division truncates toward zero.
    const int64_t v = battles > 0 ? static_cast<int64_t>(part) * 100 / battles : 0;
    return std::to_string(v) + "%";
}

// The constant exists for its initializer, which runs during static initialization and hands the
// profile entry to the lobby menu. The lambdas read the reward flag and open the window only when
// they are called, not at that moment.
[[maybe_unused]] const bool gInLobbyMenu = RewardGrants::JoinLobbyMenu(
    {WindowType::Profile, "Menu_profile", [] { return ProfileWindow::AchivRewardReady(); },
     ProfileWindow::AchievementTabName, [](const std::string& tab) { ProfileWindow::Show(tab); }});

}  // namespace

// ---- showing ----

void ProfileWindow::Show(const std::string& pTab) {
    if (!Instance) Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), kTemplate, true);
    // Read again after the creation, because it is Awake of the new object that sets Instance; it
    // stays null when the template could not be made.
    ProfileWindow* window = Instance.Get();
    if (!window) {
        Log::error("ProfileWindow.Show - there is no window '{0}'", kTemplate);
        return;
    }
    // The tab name travels as the request's data and initData reads it back as std::string, so
    // both places must keep the same type.
    window->Show(std::make_shared<WindowInfoParams>(WindowType::Profile, SceneTypeFlags::Lobby,
                                                    WindowInfoFlags::RemoveAfterChangeScene, 0, pTab,
                                                    WindowShowFlags::None));
}

// Collects the window's parts and hides all tab contents; OnTabChanged shows the one that gets
// selected. A missing part is logged and left null, and the window goes on without it.
void ProfileWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
    LeadersTab = find("LeadersTab");
    SetActive(LeadersTab.Get(), false);
    // The statistics content is not part of the window's layout: it is created from its own
    // template beside the leaders tab, so without that tab there is no parent to put it under.
    if (GameObject* parent = ParentOf(LeadersTab.Get())) {
        InfoTab = Helper::CreateChild(parent, kInfoTabTemplate, false);
        SetActive(InfoTab.Get(), false);
    }
    AchievementTab = find("AchievementTab");
    achievementGrid = Helper::FindChild(AchievementTab.Get(), "Grid");
    SetActive(AchievementTab.Get(), false);
    SetActive(achievementGrid.Get(), false);
    titleLbl = Find<engine::ui::Label>(GetGameObject(), "WindowTitle");
    loadingLbl = find("Loading");
    SetActive(loadingLbl.Get(), false);
    if (!LeadersTab || !InfoTab || !AchievementTab || !achievementGrid || !titleLbl || !loadingLbl)
        Log::error("ProfileWindow - the window lacks one of 'LeadersTab', 'AchievementTab/Grid', 'WindowTitle', 'Loading'");
    // The handlers keep engine pointers instead of a raw this, and test the window before use,
    // because a toggle event may come when the window is already gone.
    engine::Ptr<ProfileWindow> self = this;
    for (const char* name : {InfoTabName, LeadersTabName, AchievementTabName}) {
        auto* toggle = Find<engine::ui::Toggle>(GetGameObject(), name);
        if (!toggle) {
            Log::error("ProfileWindow - the window has no tab '{0}'", name);
            continue;
        }
        engine::Ptr<engine::ui::Toggle> t = toggle;
        toggle->Changed.Connect([self, t](bool on) {
            if (ProfileWindow* w = self.Get()) w->OnTabChanged(t.Get(), on);
        });
    }
}

void ProfileWindow::OnDestroy() {
    // Both waits are ended with the window, otherwise a deadline would go on running for an answer
    // that nobody here awaits.
    AnswerDeadline::End(infoWait);
    AnswerDeadline::End(leadersWait);
    // Cleared only if it still points to this object, so the late destruction of an old window
    // does not unregister a newer one.
    if (Instance.Get() == this) Instance = nullptr;
}

GameObject* ProfileWindow::find(std::string_view name) const { return Helper::FindChild(GetGameObject(), name); }

void ProfileWindow::setMoneyPanelDepth(int depth) {
    // The money stays visible above the fade while the window is open, so a claimed reward shows.
    GameObject* money = Helper::FindInScene("MoneyPanel");
    if (!money) return;
    auto* panel = money->GetComponent<engine::ui::Panel>();
    // The money panel may have no Panel component of its own; one is added at first use and found
    // again on later calls.
    if (!panel) panel = money->AddComponent<engine::ui::Panel>();
    panel->SetDepth(depth);
}

void ProfileWindow::initData(const WindowInfoRef& request) {
    setMoneyPanelDepth(11);
    // The pointer form of any_cast yields null for data of another type instead of throwing, so
    // such a request counts as one without a tab name.
    const std::string* tab = request ? std::any_cast<std::string>(&request->data) : nullptr;
    pendingTab = tab ? *tab : std::string();
}

void ProfileWindow::applyData(const WindowInfoRef&) {
    // The layout's default is the statistics tab; a named tab replaces it, and a window shown
    // again keeps the tab it had.
    std::string name = pendingTab;
    // The default applies only while no tab has been checked yet. With an empty request and a
    // checked tab the name stays empty and the method returns without touching the toggles.
    if (name.empty() && !checkedTab) name = InfoTabName;
    if (name.empty()) return;
    auto* toggle = Find<engine::ui::Toggle>(GetGameObject(), name);
    if (!toggle) {
        Log::warning("ProfileWindow.applyData - there is no tab '{0}'", name);
        pendingTab.clear();
        return;
    }
    // Set before the toggle is switched, because OnTabChanged ignores other tabs being switched on
    // while a name is pending. This covers the default name too, which was not in pendingTab until
    // now.
    pendingTab = name;
    toggle->Set(true);
    // OnTabChanged clears the name when the event arrives, but a toggle that was already on may
    // raise none. A name left behind would make later clicks on the other tabs be ignored.
    pendingTab.clear();
}

void ProfileWindow::applyDataFinish(const WindowInfoRef&) {
    // The achievement grid has its own switch apart from its tab: it is turned on here if that tab
    // is the checked one, and turned off again in clearDataPrev.
    if (checkedTab && checkedTab->GetGameObject()->Name() == AchievementTabName) showAchievementGrid(true);
}

void ProfileWindow::clearDataPrev() {
    if (checkedTab && checkedTab->GetGameObject()->Name() == AchievementTabName) showAchievementGrid(false);
}

// Takes back the raised depth that initData gave the money panel.
void ProfileWindow::closeFinish() { setMoneyPanelDepth(5); }

void ProfileWindow::setTabIcon(engine::ui::Toggle* toggle, bool on) {
    if (auto* icon = Find<engine::ui::Widget>(toggle ? toggle->GetGameObject() : nullptr, "TabIcon"))
        icon->SetColor(on ? glm::vec4(1.f) : Constants::disableColor);
}

void ProfileWindow::showLoading(bool on) { SetActive(loadingLbl.Get(), on); }

// Handles both halves of a tab change, the old toggle going off and the new one going on. Each
// half shows or hides its own content; only the on half sets the title and requests data.
void ProfileWindow::OnTabChanged(engine::ui::Toggle* toggle, bool on) {
    // The undo below switches toggles itself, which raises this event again; the flag stops those
    // nested calls from being handled as clicks.
    if (!toggle || revertingTab) return;
    const std::string& name = toggle->GetGameObject()->Name();
    if (on && !pendingTab.empty()) {
        if (name != pendingTab) return;
        pendingTab.clear();
    }
    // The lock counts only once the window is shown, so choosing the first tab during opening is
    // not undone by it.
    if (SceneManager::LockControls() && IsShown()) {
        // For the checked tab itself nothing is done: its off event is ignored here, which leaves
        // its content and icon as they were while the other toggle is being reverted.
        if (toggle != checkedTab.Get()) {
            // A tab change while an answer is awaited is undone.
            revertingTab = true;
            toggle->Set(false);
            if (engine::ui::Toggle* checked = checkedTab.Get()) checked->Set(true);
            revertingTab = false;
            setTabIcon(toggle, false);
        }
        return;
    }
    setTabIcon(toggle, on);
    // Updated by the on half alone, so between the two events it still names the tab that was
    // left.
    if (on) checkedTab = toggle;
    if (name == InfoTabName) {
        SetActive(InfoTab.Get(), on);
        if (!on) return;
        engine::ui::SetKeyText(titleLbl.Get(), "ProfileWindow_InfoTitle");
        // A record already received is shown again without a new request; it lasts as long as the
        // window object.
        if (profileInfoData) return;
        GameObject* block = Helper::FindChild(InfoTab.Get(), "ProfileInfoBlock");
        SetText(ParentOf(block), "MainPlayerName", "");
        // The figures stay hidden under the loading mark until OnProfileInfo fills and shows them,
        // so the layout's placeholder texts are not taken for results.
        SetActive(block, false);
        showLoading(true);
        // A repeated request first ends the earlier wait; otherwise its handle would be
        // overwritten and that deadline could no longer be ended.
        AnswerDeadline::End(infoWait);
        infoWait = AnswerDeadline::Begin("the profile statistics");
        ClientManager::SendProfileInfo(MainPlayer::Guid());
    } else if (name == LeadersTabName) {
        SetActive(LeadersTab.Get(), on);
        if (!on) return;
        engine::ui::SetKeyText(titleLbl.Get(), "ProfileWindow_LeadersTitle");
        if (profileLeadersData) return;
        // Undoes the switch made a few lines above: without a summary there are no page counts, so
        // the tab waits for OnProfileLeadersData to show it.
        SetActive(LeadersTab.Get(), false);
        showLoading(true);
        AnswerDeadline::End(leadersWait);
        leadersWait = AnswerDeadline::Begin("the leaderboards summary");
        // Built before the request goes out, so that the columns and their page caches exist by
        // the time the answers come.
        buildLeadersColumns();
        ClientManager::SendProfileLeadersData();
    } else if (name == AchievementTabName) {
        SetActive(AchievementTab.Get(), on);
        if (!on) return;
        engine::ui::SetKeyText(titleLbl.Get(), "ProfileWindow_AchievementsTitle");
        // The sorting is set up once per window object, and before initAchievementItems, whose
        // Reposition call already needs the order.
        if (!achievementItemsMade) {
            achievementItemsMade = true;
            if (auto* grid = achievementGrid ? achievementGrid->GetComponent<engine::ui::Grid>() : nullptr) {
                grid->SetSorting(engine::ui::Sorting::Custom);
                // The grid asks whether a goes before b, so the three-way result is reduced to a
                // test for less than zero.
                grid->SetCustomSort([](engine::Transform* a, engine::Transform* b) {
                    return SortAchievementItems(a->GetGameObject()->GetComponent<AchievementItem>(),
                                                b->GetGameObject()->GetComponent<AchievementItem>()) < 0;
                });
            }
        }
        if (!achievementsList) Log::warning("ProfileWindow.OnTabChanged achievementsList == null !!!");
        // Makes the rows on the first visit and refreshes them on later ones, which brings in a
        // list that arrived while another tab was open.
        initAchievementItems();
        showAchievementGrid(true);
    }
}

// ---- statistics ----

void ProfileWindow::OnProfileInfo(const ProfileInfoRecord& pInfo) {
    AnswerDeadline::End(infoWait);
    infoWait = 0;
    SceneManager::SetLockControls(false);
    showLoading(false);
    // A copy is kept so that the tab need not ask again and UpdatePlayerNameAva can correct the
    // name and avatar in it.
    profileInfoData = pInfo;
    GameObject* block = Helper::FindChild(InfoTab.Get(), "ProfileInfoBlock");
    SetActive(block, true);
    SetProfileInfoData(*profileInfoData, block);
}

void ProfileWindow::OnProfileInfoResult(int32_t) {
    // Success or not, the wait is over; without a record the tab keeps its loading mark and
    // asks again when it is selected again.
    AnswerDeadline::End(infoWait);
    infoWait = 0;
}

// Share of likes for the green bar, from 0 to 1: 30 likes and 10 dislikes give 0.75. Without votes
// the bar stands at one half, and a negative count is taken as zero.
float ProfileWindow::LikesFill(int32_t likes, int32_t dislikes) {
    // Held in 64 bits so that the sum of two large counts cannot overflow.
    const int64_t l = std::max(likes, 0);
    const int64_t d = std::max(dislikes, 0);
    if (l + d == 0) return 0.5f;
    return std::clamp(static_cast<float>(l) / static_cast<float>(l + d), 0.f, 1.f);
}

// Battles with the share of wins in brackets. One win in 8 battles is 12.5 percent and reads "8
// (12%)", three wins are 37.5 percent and read "8 (38%)", since halves go to the even number. A
// missing row reads like zero battles.
std::string ProfileWindow::BattleRoyalText(const std::optional<std::pair<int32_t, int32_t>>& battleRoyal) {
    if (!battleRoyal) return "0 (0%)";
    const auto [battles, wins] = *battleRoyal;
    int32_t pct = 0;
    if (battles >= 1) {
        const float share = static_cast<float>(wins) / static_cast<float>(battles) * 100.f;
        pct = static_cast<int32_t>(std::nearbyint(share));  // the default rounding: half to even
    }
    return std::to_string(battles) + " (" + std::to_string(pct) + "%)";
}

void ProfileWindow::SetProfileInfoData(const ProfileInfoRecord& pInfo, GameObject* pRoot) {
    if (!pRoot) return;
    SetText(pRoot, "DestroyedTanksVal", std::to_string(pInfo.destroyed));
    SetText(pRoot, "DetectedTanksVal", std::to_string(pInfo.detected));
    SetText(pRoot, "DamagedTanksVal", std::to_string(pInfo.damaged));
    SetText(pRoot, "DamageGivenVal", std::to_string(pInfo.damageGiven));
    SetText(pRoot, "DamageReceivedVal", std::to_string(pInfo.damageReceived));
    SetText(pRoot, "BattleRoyalStatVal", BattleRoyalText(pInfo.battleRoyal));

    // Name, avatar, platform icon and likes lie beside the statistics block, not in it, so they
    // are looked up from its parent.
    GameObject* header = ParentOf(pRoot);
    // Player names come from other players: shown as typed, never as markup.
    SetText(header, "MainPlayerName", engine::ui::EscapeMarkup(pInfo.name));
    if (auto* avatar = Find<engine::ui::Sprite>(header, "AvatarIcon"))
        avatar->SetSpriteName("avatar_" + std::to_string(pInfo.avatarId));
    if (auto* icon = Find<engine::ui::Sprite>(header, "PlatformIcon")) {
        const std::string sprite = platformIconName(pInfo.platform);
        // A platform without an icon switches the sprite off, so the picture of an earlier player
        // does not stay.
        icon->SetEnabled(!sprite.empty());
        if (!sprite.empty()) {
            icon->SetSpriteName(sprite);
            icon->MakePixelPerfect();
        }
    }
    const int32_t L = pInfo.likes, D = pInfo.dislikes;
    // The social achievements belong to the local player, so a record with another guid reports
    // none.
    if (pInfo.guid == MainPlayer::Guid()) {
        using Orvan::PlatformServices::Achievements;
        using Orvan::PlatformServices::SocialController;
        const int64_t total = static_cast<int64_t>(L) + D;
        if (total >= 100) SocialController::SendAchievementData(Achievements::Get100Likes);
        if (total > 100 && static_cast<float>(L) / static_cast<float>(total) >= 0.8f)
            SocialController::SendAchievementData(Achievements::Get80PercentLikes);
    }
    SetText(header, "likeLbl", std::to_string(L));
    SetText(header, "dislikeLbl", std::to_string(D));
    if (auto* fill = Find<engine::ui::Sprite>(header, "progressGreenBG")) fill->SetFillAmount(LikesFill(L, D));

    // The bottom line is computed from summed counts, not from the class percentages, so each
    // class weighs by its battles: 5 wins of 10 and 9 wins of 90 make 14 of 100, shown as 14%, not
    // the mean of 50% and 10%.
    ProfileClassStats sum;
    for (size_t c = 0; c < ProfileInfoRecord::ClassCount; ++c) {
        const ProfileClassStats& s = pInfo.classes[c];
        setProfileInfoModeLine(Helper::FindChild(pRoot, kClassLines[c]), s.battles, s.wins, s.damage, s.survived,
                               s.basePoints);
        sum.battles += s.battles;
        sum.wins += s.wins;
        sum.damage += s.damage;
        sum.survived += s.survived;
        sum.basePoints += s.basePoints;
    }
    setProfileInfoModeLine(Helper::FindChild(pRoot, "allTanks"), sum.battles, sum.wins, sum.damage, sum.survived,
                           sum.basePoints);
}

// Fills one line, for a class or for all tanks. Damage is the whole-number average per battle, so
// 1000 over 3 battles shows 333, and zero without battles; a negative pRank means no value and
// leaves the field blank.
void ProfileWindow::setProfileInfoModeLine(GameObject* pParent, int32_t pBattles, int32_t pWins, int32_t pDmgGiven,
                                           int32_t pSurvived, int32_t pRank) {
    if (!pParent) return;
    SetText(pParent, "Battles", std::to_string(pBattles));
    SetText(pParent, "Wins", Percent(pWins, pBattles));
    SetText(pParent, "AvrgDmg", std::to_string(pBattles > 0 ? pDmgGiven / pBattles : 0));
    SetText(pParent, "SurvivedInBattles", Percent(pSurvived, pBattles));
    SetText(pParent, "BasePoints", pRank < 0 ? std::string() : std::to_string(pRank));
}

std::string ProfileWindow::platformIconName(PlatformType platformType) {
    // The raw number serves the bit tests below, for values that are none of the listed platforms.
    const auto v = static_cast<uint32_t>(platformType);
    switch (platformType) {
        case PlatformType::WinPC: return "winPC_platform_ico";
        case PlatformType::WebVKontakte:
        case PlatformType::WebGLVKontakte: return "vk_web_platform_ico";
        case PlatformType::WinWSA: return "win_platform_ico";
        case PlatformType::Android: return "android_platform_ico";
        case PlatformType::IOS: return "apple_platform_ico";
        case PlatformType::WebFacebook:
        case PlatformType::WebGLFacebook:
        case PlatformType::FacebookGameroom: return "facebook_platform_ico";
        case PlatformType::SteamWin:
        case PlatformType::SteamOSX:
        case PlatformType::SteamLinux: return "steam_platform_ico";
        case PlatformType::Kartridge: return "kartridge_platform_ico";
        default: break;
    }
    // The first matching bit decides, so the order matters: a value that reached this point with
    // both 64 and 16 set gets the Android icon, not the Windows one. An empty name tells the
    // caller to hide the icon.
    if (v & 64u) return "android_platform_ico";
    if (v & 128u) return "apple_platform_ico";
    if (v & (1024u | 2048u | 4096u)) return "steam_platform_ico";
    if (v & 16u) return "win_platform_ico";
    if (v & 65536u) return "facebook_platform_ico";
    if (v & (4u | 8192u)) return "vk_web_platform_ico";
    return "";
}

// Writes the player's current name and avatar into the kept record as well as the labels. As the
// statistics are not requested again, changing the labels alone would leave the record out of
// date; without a record there is nothing to correct.
void ProfileWindow::UpdatePlayerNameAva() {
    if (!profileInfoData) return;
    ObjectInfoRef info = MainPlayer::MainPlayerInfo();
    if (!info) return;
    profileInfoData->name = info->GetStringProperty(ObjectProperty::Name);
    profileInfoData->avatarId = info->GetIntProperty(ObjectProperty::AvatarId);
    GameObject* header = ParentOf(Helper::FindChild(InfoTab.Get(), "ProfileInfoBlock"));
    SetText(header, "MainPlayerName", engine::ui::EscapeMarkup(profileInfoData->name));
    if (auto* avatar = Find<engine::ui::Sprite>(header, "AvatarIcon"))
        avatar->SetSpriteName("avatar_" + std::to_string(profileInfoData->avatarId));
}

// ---- leaderboards ----

void ProfileWindow::buildLeadersColumns() {
    // The columns are built once per window object: a repeated request (after a summary that never
    // came) must not add a second set of rows.
    if (leadersColumnsBuilt) return;
    leadersColumnsBuilt = true;
    engine::Ptr<ProfileWindow> self = this;
    for (int i = 0; i < modesCount; ++i) {
        GameObject* column = Helper::FindChild(LeadersTab.Get(), kColumnNames[i]);
        // Stored even when null; the other leaderboard methods reach the column through this slot.
        pvpLeaderColumn[static_cast<size_t>(i)] = column;
        if (!column) {
            Log::error("ProfileWindow - the leaders tab has no column '{0}'", kColumnNames[i]);
            continue;
        }
        for (auto [btnName, offset] : {std::pair{"NextBtn", 1}, std::pair{"PrevBtn", -1}}) {
            GameObject* btnGO = nullptr;
            // Only direct children are considered, because onChangePage finds the column as the
            // parent of the clicked button.
            for (engine::Transform* c : column->GetTransform().Children())
                if (c->GetGameObject()->Name() == btnName) btnGO = c->GetGameObject();
            auto* btn = btnGO ? btnGO->GetComponent<engine::ui::Button>() : nullptr;
            if (!btn) continue;
            engine::Ptr<GameObject> clicked = btnGO;
            const int step = offset;  // a structured binding cannot be captured by every compiler we build with
            btn->Clicked.Connect([self, clicked, step] {
                ProfileWindow* w = self.Get();
                if (!w) return;
                if (step > 0) w->OnNextPage(clicked.Get());
                else w->OnPrevPage(clicked.Get());
            });
        }
        // An engaged cache marks a column that was found. For a missing column it stays empty, and
        // OnProfileLeadersPage drops the pages sent for it.
        profileLeadersPageData[static_cast<size_t>(i)].emplace();
        GameObject* grid = Helper::FindChild(column, "Grid");
        // A fixed set of rows is made once and reused for each page; the number in the name is how
        // updateLeadersPage finds them again.
        for (int k = 0; k < pageCapacity; ++k) {
            GameObject* item = Helper::CreateChild(grid, kLeaderItemTemplate, false, "PvPLeaderItem_" + std::to_string(k));
            if (auto* btn = item ? item->GetComponent<engine::ui::Button>() : nullptr) {
                const int mode = i;
                // The handler keeps the row's position and not a guid, since the same row shows
                // different players as pages change; onLeaderClick looks up the current guid.
                btn->Clicked.Connect([self, mode, k] {
                    if (ProfileWindow* w = self.Get()) w->onLeaderClick(mode, k);
                });
            }
        }
        if (auto* g = grid ? grid->GetComponent<engine::ui::Grid>() : nullptr) g->Reposition();
        // Hidden until updateLeadersPage has filled the rows.
        SetActive(grid, false);
    }
}

void ProfileWindow::OnProfileLeadersData(int32_t pPvp1x1pages, int32_t pPvp3x3pages, int32_t pPvp7x7pages,
                                         int32_t pRefreshTimeout) {
    AnswerDeadline::End(leadersWait);
    leadersWait = 0;
    showLoading(false);
    SceneManager::SetLockControls(false);
    SetActive(LeadersTab.Get(), true);
    // Does nothing when the columns exist; it is repeated here because the loop below needs them
    // even if the summary came without the tab asking for it.
    buildLeadersColumns();
    profileLeadersData = std::array<int32_t, 4>{pPvp1x1pages, pPvp3x3pages, pPvp7x7pages, pRefreshTimeout};
    // Reckoned from arrival: a timeout of 300 received at second 1000 makes the pages stale after
    // second 1300, which changeLeadersPage checks.
    leadersRefreshEndTime = engine::Time::RealTime() + pRefreshTimeout;
    for (int i = 0; i < modesCount; ++i) {
        GameObject* column = pvpLeaderColumn[static_cast<size_t>(i)].Get();
        const int32_t pages = (*profileLeadersData)[static_cast<size_t>(i)];
        for (const char* name : {"NextBtn", "PrevBtn", "PageInfo"}) SetActive(Helper::FindChild(column, name), pages > 1);
        int32_t& cur = curLeadersPage[static_cast<size_t>(i)];
        // Zero means that no page was chosen yet. A page that still exists is kept over a refresh,
        // while page 5 of a list shrunk to 3 pages falls back to page 1.
        if (cur == 0 || cur > pages) cur = 1;
        if (pages < 1) {
            SetActive(Helper::FindChild(column, "PageLoading"), false);
            SetActive(Helper::FindChild(column, "Grid"), false);
        } else {
            changeLeadersPage(i, cur);
        }
    }
}

// Moves one column to a page and shows it from the cache if possible, else requests it. Pages
// count from 1; mode is the zero-based column index.
void ProfileWindow::changeLeadersPage(int mode, int32_t page) {
    const auto m = static_cast<size_t>(mode);
    // Recorded before any return: after a refresh OnProfileLeadersData resumes at this page, and
    // OnProfileLeadersPage compares against it to decide whether an arriving page is displayed.
    curLeadersPage[m] = page;
    GameObject* column = pvpLeaderColumn[m].Get();
    const int32_t pages = profileLeadersData ? (*profileLeadersData)[m] : 0;
    if (pages > 1) {
        for (engine::Transform* c : column ? column->GetTransform().Children() : std::vector<engine::Transform*>{}) {
            GameObject* go = c->GetGameObject();
            if (go->Name() == "NextBtn") Helper::SetEnableBtn(go, page < pages);
            else if (go->Name() == "PrevBtn") Helper::SetEnableBtn(go, page > 1);
        }
        engine::ui::ComposeText(Find<engine::ui::Label>(column, "PageInfo"), [page, pages] {
            return Helper::Localize("PageShort") + " " + std::to_string(page) + "/" + std::to_string(pages);
        });
    }
    const int32_t timeout = profileLeadersData ? (*profileLeadersData)[3] : 0;
    // Past the end time the held pages are dropped for all columns and a new summary is requested.
    // Its handler sets a new end time and calls this method again for each column with pages,
    // which then finds an empty cache and asks for its page. A timeout of zero or less switches
    // the refresh off.
    if (timeout > 0 && engine::Time::RealTime() > leadersRefreshEndTime) {
        for (auto& cache : profileLeadersPageData)
            if (cache) cache->clear();
        ClientManager::SendProfileLeadersData();
        return;
    }
    auto& cache = profileLeadersPageData[m];
    if (cache) {
        auto it = cache->find(page);
        if (it != cache->end()) {
            updateLeadersPage(mode, it->second);
            return;
        }
    }
    SetActive(Helper::FindChild(column, "Grid"), false);
    SetActive(Helper::FindChild(column, "PageLoading"), true);
    // The request counts modes from 1, while the columns here and the index given to
    // OnProfileLeadersPage start at 0.
    ClientManager::SendProfileLeadersPage(mode + 1, page);
}

void ProfileWindow::OnNextPage(GameObject* go) { onChangePage(go, 1); }
void ProfileWindow::OnPrevPage(GameObject* go) { onChangePage(go, -1); }

void ProfileWindow::onChangePage(GameObject* go, int offset) {
    if (SceneManager::LockControls()) return;
    GameObject* column = ParentOf(go);
    if (!column) return;
    for (int i = 0; i < modesCount; ++i) {
        if (column->Name() == kColumnNames[i]) {
            // The page stays in range through changeLeadersPage, which enables PrevBtn above page
            // 1 and NextBtn below the last page.
            changeLeadersPage(i, curLeadersPage[static_cast<size_t>(i)] + offset);
            return;
        }
    }
}

// A page received without rows counts as cached too, since the test is for its key and not its
// content.
bool ProfileWindow::HasCachedPage(int mode, int32_t page) const {
    if (mode < 0 || mode >= modesCount) return false;
    const auto& cache = profileLeadersPageData[static_cast<size_t>(mode)];
    return cache && cache->count(page) != 0;
}

void ProfileWindow::OnProfileLeadersPage(int32_t pModeIndex, int32_t pPage, std::vector<LeaderboardRow> pageInfo) {
    if (pModeIndex < 0 || pModeIndex >= modesCount) {
        Log::warning("ProfileWindow.OnProfileLeadersPage - there is no leaderboard of mode {0}; the page is dropped",
                     pModeIndex + 1);
        return;
    }
    auto& cache = profileLeadersPageData[static_cast<size_t>(pModeIndex)];
    if (!cache) {
        Log::warning("ProfileWindow.OnProfileLeadersPage - page {0} of mode {1} came before its column; it is dropped",
                     pPage, pModeIndex + 1);
        return;
    }
    // The rows are moved into the cache, replacing an earlier copy of the page, and read from
    // there afterwards because pageInfo has been emptied into it.
    const auto& rows = (*cache)[pPage] = std::move(pageInfo);
    // A page that arrives after the player has turned further is only stored; displaying it would
    // replace the page now chosen.
    if (curLeadersPage[static_cast<size_t>(pModeIndex)] == pPage) updateLeadersPage(pModeIndex, rows);
}

void ProfileWindow::updateLeadersPage(int mode, const std::vector<LeaderboardRow>& rows) {
    GameObject* column = pvpLeaderColumn[static_cast<size_t>(mode)].Get();
    GameObject* grid = Helper::FindChild(column, "Grid");
    SetActive(grid, true);
    SetActive(Helper::FindChild(column, "PageLoading"), false);
    // Kept in the same order as the rows on screen, so position k in the grid and position k here
    // mean the same player. Refilled with every page shown.
    std::vector<int64_t>& guids = shownLeaderGuids[static_cast<size_t>(mode)];
    guids.clear();
    for (const LeaderboardRow& row : rows) guids.push_back(row.guid);
    for (int k = 0; k < pageCapacity; ++k) {
        GameObject* item = Helper::FindChild(grid, "PvPLeaderItem_" + std::to_string(k));
        // A page shorter than the grid hides the surplus rows, which may still hold players of the
        // page before.
        if (static_cast<size_t>(k) < rows.size()) updatePvPItemInfo(item, rows[static_cast<size_t>(k)]);
        else SetActive(item, false);
    }
}

void ProfileWindow::updatePvPItemInfo(GameObject* item, const LeaderboardRow& row) {
    if (!item) return;
    item->SetActive(true);
    SetText(item, "Place", std::to_string(row.place));
    SetText(item, "PlayerName", engine::ui::EscapeMarkup(row.playerName));
    if (auto* avatar = Find<engine::ui::Sprite>(item, "AvatarIcon"))
        avatar->SetSpriteName("avatar_" + std::to_string(row.avatarId));
    SetText(item, "RankVal", row.RankText());
    GameObject* lavr = Helper::FindChild(item, "lavr");
    const char* sprites[] = {"lavr_gold", "lavr_silver", "lavr_bronz"};
    // Limits the laurel to the first three places and keeps the index inside the array: place 2
    // takes sprites[1], the silver one.
    const bool medal = row.place >= 1 && row.place <= 3;
    SetActive(lavr, medal);
    if (medal)
        if (auto* s = lavr->GetComponent<engine::ui::Sprite>()) s->SetSpriteName(sprites[row.place - 1]);
}

void ProfileWindow::onLeaderClick(int mode, int index) {
    if (SceneManager::LockControls() || ProcessState() != WindowProcessState::Shown) return;
    const std::vector<int64_t>& guids = shownLeaderGuids[static_cast<size_t>(mode)];
    // Also covers a click before a page has been shown, when the list of guids is still empty.
    if (index < 0 || static_cast<size_t>(index) >= guids.size()) return;
    const int64_t guid = guids[static_cast<size_t>(index)];
    // A row without a guid names nobody we can ask for; the own row's figures are on the
    // statistics tab of this very window.
    if (guid <= 0 || guid == MainPlayer::Guid()) return;
    // One window at a time: his profile waits in the queue until this one has closed.
    PlayerProfileWindow::Show(guid);
    OnClose(nullptr);
}

// ---- achievements ----

void ProfileWindow::SetAchivRewardReady(bool value) {
    // Stored before the game mode is tested, so a change outside the lobby is kept and the lobby
    // menu can read it later through AchivRewardReady.
    achivRewardReady = value;
    if (SceneManager::gameMode != GameMode::Lobby) return;
    if (Lobby* lobby = Lobby::Instance.Get()) lobby->EnableBlinkingSprite("Menu_profile", value, AchievementTabName);
}

void ProfileWindow::checkAchivsRewardState() {
    // Without a list nothing is known about rewards, so the flag keeps its value instead of
    // falling to false.
    if (!achievementsList) return;
    const bool ready = std::any_of(achievementsList->begin(), achievementsList->end(),
                                   [](const AchievementRecord& r) { return r.RewardReady(); });
    if (ready != achivRewardReady) SetAchivRewardReady(ready);
}

// Tells the static handlers whether the achievements are on screen; it is false when no window
// exists or no tab was checked yet.
bool ProfileWindow::achievementsTabShown() {
    ProfileWindow* w = Instance.Get();
    return SceneManager::gameMode == GameMode::Lobby && w && w->checkedTab &&
           w->checkedTab->GetGameObject()->Name() == AchievementTabName;
}

void ProfileWindow::OnAchievementsData(const Rows* pAchievementsList) {
    if (!pAchievementsList) {
        Log::warning("ProfileWindow.OnAchievementsData - the event has no list; the list in force is kept");
        return;
    }
    // The new list replaces the old one whole, whether or not a window exists.
    achievementsList = AchievementRecord::ReadList(*pAchievementsList, "ProfileWindow.OnAchievementsData");
    // If another tab is open the rows are left alone; OnTabChanged brings them up to date when the
    // achievements tab is selected.
    if (achievementsTabShown()) {
        ProfileWindow* w = Instance.Get();
        SceneManager::SetLockControls(false);
        w->showLoading(false);
        SetActive(w->AchievementTab.Get(), true);
        w->initAchievementItems();
    }
    checkAchivsRewardState();
}

void ProfileWindow::OnAchievementUpdate(const Row* achievementInfo) {
    if (!achievementsList) {
        Log::warning("ProfileWindow.OnAchievementUpdate achievementsList == null !!!");
        return;
    }
    if (!achievementInfo) {
        Log::warning("ProfileWindow.OnAchievementUpdate - the event has no record; it is dropped");
        return;
    }
    const auto rec = AchievementRecord::Read(*achievementInfo, "ProfileWindow.OnAchievementUpdate");
    if (!rec) return;
    auto it = std::find_if(achievementsList->begin(), achievementsList->end(),
                           [&](const AchievementRecord& r) { return r.id == rec->id; });
    // Only a known id is updated; a record for an id missing from the list is not added.
    if (it != achievementsList->end()) *it = *rec;
    ProfileWindow* w = Instance.Get();
    // Rows exist only after the achievements tab was opened once. Before that the stored list is
    // enough, because the rows will be made from it.
    if (SceneManager::gameMode == GameMode::Lobby && w && !w->achievementItems.empty()) {
        auto item = w->achievementItems.find(rec->id);
        if (item != w->achievementItems.end() && item->second) {
            item->second->UpdateProgress(*rec);
        } else {
            Log::warning("ProfileWindow.OnAchievementUpdate - can't find achievement item with id={0}", rec->id);
        }
    }
    checkAchivsRewardState();
}

// Creates one row per achievement the first time and afterwards passes the new progress to the
// existing rows, so they are not built twice. Without a list it returns and leaves the map empty,
// so a later call can still build them.
void ProfileWindow::initAchievementItems() {
    if (!achievementsList) return;
    GameObject* grid = achievementGrid.Get();
    if (achievementItems.empty()) {
        auto* sv = Find<engine::ui::ScrollView>(AchievementTab.Get(), "ScrollView");
        for (const AchievementRecord& rec : *achievementsList) {
            if (achievementItems.count(rec.id)) continue;  // a list naming an id twice gets one row
            GameObject* go = Helper::CreateChild(grid, AchievementItem::kTemplate, false);
            auto* item = go ? go->GetComponent<AchievementItem>() : nullptr;
            if (!item) continue;
            item->Init(rec, sv);
            achievementItems[rec.id] = item;
        }
    } else {
        for (const AchievementRecord& rec : *achievementsList) {
            auto it = achievementItems.find(rec.id);
            if (it != achievementItems.end() && it->second) it->second->UpdateProgress(rec);
        }
    }
    // Arranges the rows after either branch, since new progress may change the group they are
    // sorted by.
    if (auto* g = grid ? grid->GetComponent<engine::ui::Grid>() : nullptr) g->Reposition();
}

void ProfileWindow::showAchievementGrid(bool on) { SetActive(achievementGrid.Get(), on); }

void ProfileWindow::OnAchievementOperationResult(int32_t code, int32_t pType, int32_t pParam) {
    // Released before the result is examined, so that a refused operation or an unknown type does
    // not leave the controls locked.
    SceneManager::SetLockControls(false);
    if (code != 0) {
        Log::warning("ProfileWindow.OnAchievementOperationResult code={0} pType={1} pParam={2}", code, pType, pParam);
        return;
    }
    if (pType != TakeReward) {
        Log::warning("ProfileWindow.OnAchievementOperationResult - unknown behaviour for pType={0}", pType);
        return;
    }
    auto it = achievementItems.find(pParam);
    if (it == achievementItems.end() || !it->second) {
        Log::warning("ProfileWindow.OnAchievementOperationResult - can't find achievement with id={0}", pParam);
        return;
    }
    // Puts the claimed achievement in its new place; OnAchievementUpdate changes the row's
    // progress but makes no Reposition call itself.
    if (auto* g = achievementGrid ? achievementGrid->GetComponent<engine::ui::Grid>() : nullptr) g->Reposition();
    if (auto* sound = Orvan::Sound::SoundController::Instance())
        sound->PlayJingle(Orvan::Sound::SoundEffectJingle::Achievement, 0.6f);
}

// Orders by group first and by id within a group, so group 0 with id 9 comes before group 1 with
// id 2. Null items go first. The id settles ties, which keeps the order the same at each
// Reposition.
int ProfileWindow::SortAchievementItems(const AchievementItem* a, const AchievementItem* b) {
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    const int ga = static_cast<int>(a->Group()), gb = static_cast<int>(b->Group());
    if (ga != gb) return ga < gb ? -1 : 1;
    if (a->id != b->id) return a->id < b->id ? -1 : 1;
    return 0;
}
