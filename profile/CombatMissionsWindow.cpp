/*
 * Keeps the daily box and the missions with their countdowns, shows them in a window and sends the
 * requests to take a reward or replace a mission. OnCombatMissionsInfo turns the seconds of a new
 * list into deadlines on the real-time clock, redraws an open window and refreshes the reward
 * flag. updateCombatMission draws an item from its record, and Update counts the labels down from
 * the deadlines. The list, deadlines, prices and answer ticket are static, so they outlive a
 * window instance. Requests open an answer wait, which the result or the arriving reward ends.
 */
#include "profile/CombatMissionsWindow.h"

#include <algorithm>
#include <limits>

#include "core/ClientEvents.h"
#include "core/ConfirmWindow.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/WindowsQueue.h"
#include "core/sound/SoundController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "lobby/Lobby.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"
#include "net/RowReader.h"
#include "platform/SocialController.h"
#include "profile/RewardGrants.h"
#include "profile/RewardWindow.h"

ENGINE_COMPONENT(CombatMissionsWindow)

using engine::GameObject;

engine::Ptr<CombatMissionsWindow> CombatMissionsWindow::Instance;
// Empty until a first complete list arrives, which is why readers test it before indexing.
std::optional<std::vector<MissionRecord>> CombatMissionsWindow::missionsInfo;
bool CombatMissionsWindow::rewardReady = false;
// Real-time moments, not durations; 0 means no countdown. Index 0 is the daily box, 1 and 2 the
// missions.
std::array<double, 3> CombatMissionsWindow::newTaskStartTime{};
// Holds the missions alone, so index j belongs to mission j + 1; the reset prices and buttons are
// laid out the same way.
std::array<double, 2> CombatMissionsWindow::curTaskEndTime{};
std::array<int32_t, 2> CombatMissionsWindow::resetTaskPrice{};
AnswerDeadline::Ticket CombatMissionsWindow::answerWait = 0;

namespace {

WINDOW_SINGLETON(CombatMissions, CombatMissionsWindow, "GUI/Lobby/CombatMissionsWindow");

engine::ui::Label* ChildLabel(GameObject* root, std::string_view name) {
    GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<engine::ui::Label>() : nullptr;
}

// An id of 0 or below has no text key, so the label is emptied and does not keep the text of an
// earlier mission.
void SetDescription(engine::ui::Label* label, int32_t missionId) {
    if (missionId > 0) engine::ui::SetKeyText(label, "CombatMissionText_" + std::to_string(missionId));
    else engine::ui::ComposeText(label, [] { return std::string(); });
}

void SetActive(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

int32_t PlayerGold() {
    MainPlayer* player = MainPlayer::Instance.Get();
    const ObjectInfoRef info = player ? player->MainPlayerInfo() : nullptr;
    return info ? info->GetIntProperty(ObjectProperty::Gold) : 0;
}


// The daily box needs its id and seconds; a mission all four of its elements.
std::optional<MissionRecord> ReadMission(const engine::peer::Row& row, bool daily) {
    RowReader r(row, "CombatMissionsWindow.OnCombatMissionsInfo");
    const size_t need = daily ? 2 : 4;
    // Elements beyond those needed are not read and stay 0, as the last two do for the daily box.
    int32_t v[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < need; ++i) {
        const int32_t* x = r.Get<int32_t>(i);
        if (!x) return std::nullopt;
        v[i] = *x;
    }
    return MissionRecord{v[0], v[1], v[2], v[3]};
}

// Joins the lobby menu during static initialisation; the menu gets callbacks to ask for a ready
// reward and to open the window.
[[maybe_unused]] const bool gInLobbyMenu = RewardGrants::JoinLobbyMenu(
    {WindowType::CombatMissions, "Menu_daily", [] { return CombatMissionsWindow::RewardReady(); }, "",
     [](const std::string&) { CombatMissionsWindow::Show(); }});

}  // namespace

float CombatMissionsWindow::ProgressFill(const MissionRecord& r) {
    if (r.target <= 0) return 0.f;
    return std::clamp(static_cast<float>(r.progress) / static_cast<float>(r.target), 0.f, 1.f);
}

// ---- Process-wide ----

void CombatMissionsWindow::OnCombatMissionsInfo(const Rows* pInfo, int32_t pResetEasyPrice, int32_t pResetHardPrice) {
    // Built on the side, so a list that turns out too short leaves the records, prices and
    // deadlines as they were.
    std::vector<MissionRecord> list;
    if (pInfo) {
        for (size_t i = 0; i < pInfo->size(); ++i) {
            std::optional<MissionRecord> r = ReadMission((*pInfo)[i], i == 0);
            // A record's position decides which item it fills, so skipping a bad row would shift
            // the later ones. Reading stops instead, and the list is still usable if enough rows
            // came before.
            if (!r) break;
            list.push_back(*r);
        }
    }
    if (list.size() < ItemsCount) {
        Log::warning("CombatMissionsWindow.OnCombatMissionsInfo - {0} records fit of the {1} needed; the old list stays",
                     list.size(), ItemsCount);
        return;
    }
    missionsInfo = std::move(list);
    resetTaskPrice = {pResetEasyPrice, pResetHardPrice};
    // Both sets are cleared first, since the loop below writes an end time just for items without
    // a running cooldown.
    newTaskStartTime = {};
    curTaskEndTime = {};
    const double now = engine::Time::RealTime();
    for (int i = 0; i < ItemsCount; ++i) {
        const MissionRecord& r = (*missionsInfo)[static_cast<size_t>(i)];
        // With now at 100 and 50 seconds in the record, a completed mission gets a cooldown
        // deadline of 150 and no end time, and an unfinished one gets no cooldown and an end time
        // of 150. A box that is ready has 0 seconds and must stay at 0; adding now would start a
        // countdown that is already over.
        newTaskStartTime[static_cast<size_t>(i)] = (i == 0 || r.Completed()) ? r.seconds : 0;
        if (newTaskStartTime[static_cast<size_t>(i)] > 0) newTaskStartTime[static_cast<size_t>(i)] += now;
        else if (i >= 1) curTaskEndTime[static_cast<size_t>(i - 1)] = r.Completed() ? 0. : now + r.seconds;
    }
    if (SceneManager::gameMode == GameMode::Lobby)
        if (CombatMissionsWindow* w = Instance.Get(); w && w->IsShown()) w->updateCombatMissions();
    checkRewardState();
}

void CombatMissionsWindow::checkRewardState() {
    bool ready = false;
    if (missionsInfo)
        for (size_t i = 0; i < missionsInfo->size(); ++i) {
            const MissionRecord& r = (*missionsInfo)[i];
            // The daily box needs just its seconds at 0; a mission must be completed as well,
            // because the seconds of an unfinished one are the time left to do it.
            if ((i == 0 || r.Completed()) && r.seconds == 0) ready = true;
        }
    // The lobby sprite is touched on a change of state alone, not on each new list.
    if (ready != rewardReady) SetRewardReady(ready);
}

void CombatMissionsWindow::SetRewardReady(bool value) {
    // Stored before the early returns, so the flag is right even when the lobby is absent or the
    // open window makes blinking pointless.
    rewardReady = value;
    if (SceneManager::gameMode != GameMode::Lobby) return;
    CombatMissionsWindow* w = Instance.Get();
    if (w && w->IsShown()) return;
    if (Lobby* lobby = Lobby::Instance.Get()) lobby->EnableBlinkingSprite("Menu_daily", value);
}

bool CombatMissionsWindow::DaylyRewardReady() { return missionsInfo && !missionsInfo->empty() && (*missionsInfo)[0].seconds == 0; }

double CombatMissionsWindow::DailyBoxWait() {
    // Infinity stands for "not known yet", which a caller must not take for a finite time.
    if (!missionsInfo || missionsInfo->empty()) return std::numeric_limits<double>::infinity();
    if ((*missionsInfo)[0].seconds == 0) return 0.;
    // The record's seconds keep their value from the server until Update marks the box ready, so
    // the deadline may already have passed; max turns that into 0. A deadline of 150 at time 120
    // gives 30.
    return std::max(0., newTaskStartTime[0] - engine::Time::RealTime());
}

void CombatMissionsWindow::Show() {
    RewardGrants::ShowLobbyWindow("GUI/Lobby/CombatMissionsWindow", WindowType::CombatMissions);
}

void CombatMissionsWindow::EndAnswerWait() {
    // With no ticket open the controls are unlocked directly. If End returns false for a real
    // ticket, the lock is left alone.
    if (!AnswerDeadline::End(answerWait) && answerWait == 0) SceneManager::SetLockControls(false);
    answerWait = 0;
}

void CombatMissionsWindow::OnCombatMissionReward(int32_t pMissionId, const Rows* pReward) {
    EndAnswerWait();
    // The division drops the last three digits, so id 2005 gives text 3 and ids below 1000 give
    // text 1.
    RewardWindow::Show("CombatMissionsWindow_Title", "CombatMissionCompleteText_" + std::to_string(pMissionId / 1000 + 1),
                       "CombatMissionRewardText", pReward, 1000,
                       WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue);
    if (auto* sound = Orvan::Sound::SoundController::Instance())
        sound->PlayJingle(Orvan::Sound::SoundEffectJingle::DailyTaskComplete, 0.6f);
    using Orvan::PlatformServices::Achievements;
    using Orvan::PlatformServices::SocialController;
    if (IsDailyReward(pMissionId)) SocialController::SendAchievementData(Achievements::DailyRewards);
    else if (IsEasyTask(pMissionId)) SocialController::SendAchievementData(Achievements::EasyTasksCompleted);
    else if (IsHardTask(pMissionId)) SocialController::SendAchievementData(Achievements::HardTasksCompleted);
}

// ---- The window ----

void CombatMissionsWindow::Awake() {
    // Finds the widgets of the items by their numbered names and connects the buttons. The
    // handlers hold Ptrs to the window and the button, so a click after the window is gone does
    // nothing, and a vanished button arrives as null, which both click methods reject.
    Instance = this;
    WindowBase::Awake();
    GameObject* go = GetGameObject();
    engine::Ptr<CombatMissionsWindow> self = this;
    for (int i = 0; i < ItemsCount; ++i) {
        GameObject* item = Helper::FindChild(go, "CombatMissionItem_" + std::to_string(i));
        combatMissionItems[static_cast<size_t>(i)] = item;
        newTaskStartTimeLbl[static_cast<size_t>(i)] = ChildLabel(item, "cooldownText");
        if (i >= 1) {
            curTaskEndTimeLbl[static_cast<size_t>(i - 1)] = ChildLabel(item, "timeLeft");
            if (GameObject* b = Helper::FindChild(item, "ResetBtn_" + std::to_string(i))) {
                resetTask[static_cast<size_t>(i - 1)] = b->GetComponent<engine::ui::Button>();
                engine::Ptr<GameObject> bp = b;
                if (auto* button = b->GetComponent<engine::ui::Button>())
                    button->Clicked.Connect([self, bp] {
                        if (CombatMissionsWindow* w = self.Get()) w->OnResetTask(bp.Get());
                    });
            }
        }
        if (GameObject* open = Helper::FindChild(item, "OpenBtn")) {
            engine::Ptr<GameObject> op = open;
            if (auto* button = open->GetComponent<engine::ui::Button>())
                button->Clicked.Connect([self, op] {
                    if (CombatMissionsWindow* w = self.Get()) w->OnOpenBox(op.Get());
                });
        }
        // Items stay hidden until updateCombatMission shows them, so nothing half-filled appears
        // without a list.
        SetActive(item, false);
    }
}

void CombatMissionsWindow::initData(const WindowInfoRef&) {
    // closeFinish puts the depth back to 5; in the tutorial it is not raised here.
    if (!RewardGrants::IsTutorial()) RewardGrants::SetMoneyPanelDepth(25);
    updateCombatMissions();
}

void CombatMissionsWindow::closeFinish() {
    RewardGrants::SetMoneyPanelDepth(5);
    // Undoes the disabling that updateCombatMission does during the tutorial.
    if (RewardGrants::IsTutorial())
        for (auto& b : resetTask) Helper::SetEnableBtn(b.Get(), true, true);
}

void CombatMissionsWindow::updateCombatMissions() {
    if (!missionsInfo) {
        Log::warning("CombatMissionsWindow.updateCombatMissions - {0}", "missionsInfo == null");
        return;
    }
    // updateCombatMission indexes the list without a check of its own and relies on this one.
    if (missionsInfo->size() < ItemsCount) {
        Log::warning("CombatMissionsWindow.updateCombatMissions - {0}", "missionsInfo.Length < combatMissionItems.Length");
        return;
    }
    for (int k = 0; k < ItemsCount; ++k) updateCombatMission(k);
}

void CombatMissionsWindow::updateCombatMission(int k) {
    const MissionRecord& r = (*missionsInfo)[static_cast<size_t>(k)];
    GameObject* item = combatMissionItems[static_cast<size_t>(k)].Get();
    // A box-like item is either counting down to its opening or ready; a mission that is not
    // box-like is still being played. The visibility of the parts below follows from these states.
    const bool boxLike = k == 0 || r.Completed();
    const bool ready = boxLike && r.seconds == 0;
    // The pair holds the refresh interval and the time since the last refresh. Two zeros make
    // Update write the label on its next frame with a positive delta.
    newTaskStartInfo[static_cast<size_t>(k)] = std::array<float, 2>{0.f, 0.f};
    engine::ui::Label* cooldown = newTaskStartTimeLbl[static_cast<size_t>(k)].Get();
    engine::ui::ComposeText(cooldown, [] { return std::string("00:00:00"); });
    SetActive(item, true);
    SetDescription(ChildLabel(item, "MissionDescLbl"), r.id);
    // The label's parent is switched, so whatever surrounds the time appears and disappears with
    // it.
    if (cooldown && cooldown->GetGameObject()->GetTransform().Parent())
        SetActive(cooldown->GetGameObject()->GetTransform().Parent()->GetGameObject(), boxLike && !ready);
    if (GameObject* gift = Helper::FindChild(item, "gift_icon"))
        if (auto* s = gift->GetComponent<engine::ui::Sprite>()) {
            s->SetSpriteName(ready ? "icon_menu_daily_awards" : "box_prize");
            if (ready) s->SetSize(180, 184);
            else s->SetSize(158, 184);
        }
    SetActive(Helper::FindChild(item, "OpenBtn"), ready);
    if (k >= 1) {
        const size_t j = static_cast<size_t>(k - 1);
        curTaskEndInfo[j] = std::array<float, 2>{0.f, 0.f};
        const bool running = !boxLike;
        engine::ui::Button* reset = resetTask[j].Get();
        engine::ui::Label* timeLeft = curTaskEndTimeLbl[j].Get();
        SetActive(Helper::FindChild(item, "progressBG"), running);
        if (reset) reset->GetGameObject()->SetActive(running);
        // Hidden during a cooldown, when there is neither a mission to play nor a reward to take.
        SetActive(Helper::FindChild(item, "MissionTextBg"), running || ready);
        SetActive(Helper::FindChild(item, "TextRoot"), running || ready);
        if (timeLeft) timeLeft->GetGameObject()->SetActive(running || ready);
        if (r.Completed()) {
            // Stays in place because a completed mission has no end time, so Update does not write
            // over this label.
            engine::ui::SetKeyText(timeLeft, "CombatMissionCompleted");
            RewardGrants::SetTheme(timeLeft, TextColorTheme::LightGreenText3);
        } else {
            if (auto* p = ChildLabel(item, "progressText"))
                p->SetText(Log::FormatArgs("{0}/{1}", r.progress, r.target));
            if (GameObject* fill = Helper::FindChild(item, "progressFill"))
                if (auto* s = fill->GetComponent<engine::ui::Sprite>()) s->SetFillAmount(ProgressFill(r));
            engine::ui::ComposeText(timeLeft, [] { return std::string(); });
            // 86400 seconds are one day: 86399 left gives the dark red theme, a full day the
            // orange one.
            RewardGrants::SetTheme(timeLeft, r.seconds < 86400 ? TextColorTheme::DarkRedText : TextColorTheme::OrangeText2);
            if (reset) {
                engine::ui::Label* sum = ChildLabel(reset->GetGameObject(), "goldSum");
                if (sum) sum->SetText(std::to_string(resetTaskPrice[j]));
                // The button stays enabled when gold is short; confirming then leads to the shop.
                RewardGrants::SetTheme(sum, PlayerGold() < resetTaskPrice[j] ? TextColorTheme::RedText : TextColorTheme::Gold);
                Helper::SetEnableBtn(reset, true, true);
            }
        }
    }
    // Must come after the enabling above, or the reset buttons would be usable in the tutorial.
    if (RewardGrants::IsTutorial())
        for (auto& b : resetTask) Helper::SetEnableBtn(b.Get(), false, true);
}

// Counts both kinds of deadline down. A label is rewritten when the time since its last refresh
// exceeds the interval that GetTimeLabel returns through its first argument. The remaining time is
// taken from the deadline and the clock, so frame deltas decide when to refresh and cannot make
// the countdown drift.
void CombatMissionsWindow::Update() {
    WindowBase::Update();
    const float dt = engine::Time::UnscaledDeltaTime();
    const double now = engine::Time::RealTime();
    for (size_t i = 0; i < 3; ++i) {
        if (newTaskStartTime[i] <= 0 || !newTaskStartInfo[i]) continue;
        auto& info = *newTaskStartInfo[i];
        info[1] += dt;
        if (!(info[0] < info[1])) continue;
        info[1] = 0.f;
        double remaining = newTaskStartTime[i] - now;
        // Less than one second counts as over: 0.9 left is shown as 0, and clearing the deadline
        // ends the countdown.
        if (remaining < 1) {
            newTaskStartTime[i] = 0;
            remaining = 0;
            // The daily box becomes ready locally, by zeroing its seconds and redrawing it. For
            // the missions just the countdown stops; their records change with the next list.
            if (i == 0 && missionsInfo && !missionsInfo->empty()) {
                (*missionsInfo)[0].seconds = 0;
                updateCombatMission(0);
            }
        }
        float step = 0.f;
        Helper::GetTimeLabel(step, static_cast<float>(remaining), Helper::DayTimeFormat::Days_HMS);
        // Stored after the possible redraw, which resets the pair to zeros.
        if (newTaskStartInfo[i]) (*newTaskStartInfo[i])[0] = step;
        const auto seconds = static_cast<float>(remaining);
        // The seconds are captured by value, so the composer can make the text again later without
        // the locals of this frame.
        engine::ui::ComposeText(newTaskStartTimeLbl[i].Get(), [seconds] {
            float unused = 0.f;
            return Helper::GetTimeLabel(unused, seconds, Helper::DayTimeFormat::Days_HMS);
        });
    }
    for (size_t j = 0; j < 2; ++j) {
        if (curTaskEndTime[j] <= 0 || !curTaskEndInfo[j]) continue;
        auto& info = *curTaskEndInfo[j];
        info[1] += dt;
        if (!(info[0] < info[1])) continue;
        info[1] = 0.f;
        double remaining = curTaskEndTime[j] - now;
        if (remaining < 1) {
            // The label ends at zero time and the mission is not redrawn here.
            curTaskEndTime[j] = 0;
            remaining = 0;
        }
        float step = 0.f;
        Helper::GetTimeLabel(step, static_cast<float>(remaining), Helper::DayTimeFormat::Days_Hours_0M);
        info[0] = step;
        // The time's unit is a word of the language too, so the composer makes the whole line.
        const auto seconds = static_cast<float>(remaining);
        engine::ui::ComposeText(curTaskEndTimeLbl[j].Get(), [seconds] {
            float unused = 0.f;
            return Log::FormatArgs("{0} {1}", Helper::Localize("CombatMissionTimeLeft"),
                                   Helper::GetTimeLabel(unused, seconds, Helper::DayTimeFormat::Days_Hours_0M));
        });
    }
}

// Pushes the elapsed time past the interval: with an interval of 60 it becomes 61, and the next
// Update rebuilds the line.
void CombatMissionsWindow::updateLanguageText() {
    // The texts follow the language by themselves; the running times are made again at once.
    for (size_t j = 0; j < curTaskEndInfo.size(); ++j)
        if (curTaskEndTime[j] > 0 && curTaskEndInfo[j]) (*curTaskEndInfo[j])[1] = (*curTaskEndInfo[j])[0] + 1.f;
}

void CombatMissionsWindow::OnOpenBox(GameObject* go) {
    if (SceneManager::LockControls() || !go || !missionsInfo) return;
    GameObject* item = go->GetTransform().Parent() ? go->GetTransform().Parent()->GetGameObject() : nullptr;
    const std::string& name = item ? item->Name() : std::string();
    // The item number is the last character of the parent's name: "CombatMissionItem_2" gives '2'
    // - '0' = 2. This holds for single digits; an empty name gives -1 and is refused below.
    const int k = name.empty() ? -1 : name.back() - '0';
    if (k < 0 || k >= ItemsCount || static_cast<size_t>(k) >= missionsInfo->size()) {
        Log::warning("CombatMissionsWindow.OnOpenBox - unknown behaviour for go.name='{0}'", name);
        return;
    }
    // The tutorial's daily-box step ends here, before the operation is sent.
    if (k == 0) ClientQueries::TutorialLets(TutorialAct::OpenDailyBox);
    // The wait is opened before the request goes out, so its ticket exists by the time an answer
    // arrives.
    answerWait = AnswerDeadline::Begin("the reward of mission " + std::to_string((*missionsInfo)[static_cast<size_t>(k)].id));
    ClientManager::SendCombatMissionOperation(static_cast<int32_t>(MissionOperationCode::TakeReward),
                                              (*missionsInfo)[static_cast<size_t>(k)].id);
}

void CombatMissionsWindow::OnResetTask(GameObject* go) {
    if (SceneManager::LockControls() || !go || !missionsInfo) return;
    int k = 0;
    if (go->Name() == "ResetBtn_1") k = 1;
    else if (go->Name() == "ResetBtn_2") k = 2;
    else {
        Log::warning("CombatMissionsWindow.OnResetTask - unknown behaviour for go.name='{0}'", go->Name());
        return;
    }
    // The prices have no entry for the daily box, hence k - 1: ResetBtn_1 reads index 0.
    const int32_t price = resetTaskPrice[static_cast<size_t>(k - 1)];
    // Judged at the click and captured, so the dialog's price line and the handler agree even if
    // the gold changes meanwhile.
    const bool haveMoney = PlayerGold() >= price;
    const int32_t id = (*missionsInfo)[static_cast<size_t>(k)].id;
    auto info = ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize("CombatMissionReset"), Helper::Localize("CombatMissionReset_Tooltip"), 0,
        [haveMoney](const WindowInfoRef& closed) {
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(closed.get());
            if (!ci || ci->resultCode != ConfirmWindowControl::OkBtn || ci->Params.empty()) return;
            if (!haveMoney) {
                RewardGrants::ShowShop("MoneyTabChk");
                return;
            }
            // The handler captures no window: the id comes from the dialog's own parameters and
            // the ticket is static, so it works after this window has closed.
            const int32_t* missionId = std::any_cast<int32_t>(&ci->Params[0]);
            if (!missionId) return;
            answerWait = AnswerDeadline::Begin("replacing mission " + std::to_string(*missionId));
            ClientManager::SendCombatMissionOperation(static_cast<int32_t>(MissionOperationCode::ResetTask), *missionId);
        },
        WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue, 15);
    // Must stay the first parameter and keep the type int32_t, since the handler reads Params[0]
    // with an any_cast to that type.
    info->Params.push_back(id);
    info->textPos = {0.f, 45.f, 0.f};
    info->textSpacing = Point{0, 15};
    if (GameObject* line = RewardGrants::PriceLine(haveMoney, price)) {
        line->GetTransform().SetLocalPosition({55.f, 20.f, 0.f});
        info->AddToDynamicContent(line);
    }
}

void CombatMissionsWindow::OnGetCombatMissionRewardResult(int32_t pCode, int32_t pType, int32_t pMissionId) {
    // A failed request brings no reward, so the wait ends here for either operation.
    if (pCode != 0) {
        Log::error("CombatMissionsWindow.OnGetCombatMissionRewardResult pCode={0} for pMissionId={1}", pCode, pMissionId);
        EndAnswerWait();
        return;
    }
    // An opened box keeps the lock until its reward arrives.
    if (static_cast<MissionOperationCode>(pType) == MissionOperationCode::TakeReward) return;
    // Other operations, such as a replacement, have no reward to wait for, so the result itself
    // ends the wait.
    EndAnswerWait();
}
