/*
 * Shows the result of a battle and passes karma changes on to its player rows. OnCombatResults
 * builds one shared record from the server's rows and gives it to a chat line and, if it belongs
 * to the battle on screen, to the battle; Show puts such a record in the window queue. initData
 * then fills the texts and creates the rows, applyData hides the grid, and applyDataFinish shows
 * it and delivers the karma updates kept until then. In the battle scene, closing the window asks
 * the server for the lobby.
 */
#include "profile/CombatResultWindow.h"

#include <cstdlib>

#include "battle/Battlefield.h"
#include "battle/InputManager.h"
#include "battle/Unit.h"
#include "chat/ChatMessageLine.h"
#include "chat/ChatWindow.h"
#include "core/AnswerDeadline.h"
#include "core/ClientEvents.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/WindowsQueue.h"
#include "core/sound/SoundController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/system/Random.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "net/ClientManager.h"

ENGINE_COMPONENT(CombatResultWindow)

using engine::GameObject;
using Orvan::Sound::SoundController;
using Orvan::Sound::SoundEffectJingle;

engine::Ptr<CombatResultWindow> CombatResultWindow::Instance;
// Karma totals that came while no window was shown, one entry per player guid. They are static so
// that they can be gathered before a window exists.
std::optional<std::vector<std::pair<int64_t, std::pair<int32_t, int32_t>>>> CombatResultWindow::karmaUpdateInfo;

namespace {

WINDOW_SINGLETON(CombatResult, CombatResultWindow, "GUI/Battlefield/CombatResultWindow");

engine::ui::Label* LabelAt(GameObject* root, std::string_view name) {
    GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<engine::ui::Label>() : nullptr;
}
void SetText(GameObject* root, std::string_view name, const std::string& text) {
    if (engine::ui::Label* label = LabelAt(root, name)) label->SetText(text);
}
void SetActive(GameObject* root, std::string_view name, bool on) {
    if (GameObject* go = Helper::FindChild(root, name)) go->SetActive(on);
}
std::string TwoDigits(int32_t v) { return (v >= 0 && v < 10 ? "0" : "") + std::to_string(v); }
// Equal values show once; otherwise the base is followed by the actual value in green markup, so
// 100 and 150 give 100([00ff00]150[-]).
std::string BaseAndChanged(int32_t base, int32_t value) {
    return base == value ? std::to_string(value) : Log::Format("{0}([00ff00]{1}[-])", {std::to_string(base), std::to_string(value)});
}

}  // namespace

void CombatResultWindow::Show(const CombatResultWindowInfoRef& pInfo) {
    // The battle makes a new window for each result: the request goes to this one.
    Instance = this;
    // A null request queues nothing, though Instance has already moved to this window.
    if (pInfo) WindowsQueue::AddWindow(pInfo);
}

void CombatResultWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
    gridGO = Helper::FindChild(GetGameObject(), "Grid");
}

void CombatResultWindow::OnDestroy() {
    // A newer window may have taken Instance already; an old one being destroyed must not clear
    // it.
    if (Instance.Get() == this) Instance = nullptr;
}

// Turns long party ids into small numbers in the order they are first met: ids 70, 0, 90, 70 give
// 1, 0, 2, 1. An id of 0 or less means no party.
int32_t CombatResultWindow::GetPartyNum(int64_t partyId) {
    if (partyId <= 0) return 0;
    auto it = partyIDs.find(partyId);
    // The size is read before the insertion, so the first party gets 1 and 0 stays free for
    // "none".
    if (it == partyIDs.end()) it = partyIDs.emplace(partyId, static_cast<int32_t>(partyIDs.size()) + 1).first;
    return it->second;
}

// Reads the battle mode and the player's guid from wndInfo, so initData must have set it first. A
// row that cannot be created is left out.
void CombatResultWindow::addRows(const std::vector<CombatPlayerResult>& rows, bool isEnemy) {
    const bool pve = isPvE(wndInfo->battleGameMode);
    const bool royal = isBattleRoyal(wndInfo->battleGameMode);
    for (const CombatPlayerResult& row : rows) {
        GameObject* go = Helper::CreateChild(gridGO.Get(), "GUI/Battlefield/CombatResultRecord", false);
        auto* record = go ? go->GetComponent<CombatResultRecord>() : nullptr;
        if (record) record->Init(row, wndInfo->selfGuid, isEnemy, pve, royal, GetPartyNum(row.partyId));
    }
}

void CombatResultWindow::initData(const WindowInfoRef& request) {
    // A request of another type gives null, and the window's contents are left as they are.
    wndInfo = std::dynamic_pointer_cast<CombatResultWindowInfo>(request);
    if (!wndInfo) return;
    const CombatResultWindowInfo& info = *wndInfo;
    GameObject* go = GetGameObject();
    SetText(go, "roundsVal", std::to_string(info.roundsCount));
    SetText(go, "expVal", BaseAndChanged(info.expBase, info.exp));
    SetText(go, "silverRewardVal", BaseAndChanged(info.silverRewardBase, info.silverReward));
    // Minutes are not split into hours: 125 seconds show as 02:05 and 3725 as 62:05.
    SetText(go, "timeVal", TwoDigits(info.time / 60) + ":" + TwoDigits(info.time % 60));

    // The player's own team is added first, so its parties also get the lowest numbers.
    addRows(info.TeamRows(info.selfTeamIndex), false);
    for (const auto& [team, rows] : info.playersInfo)
        if (team != info.selfTeamIndex) addRows(rows, true);

    const bool royal = isBattleRoyal(info.battleGameMode);
    // Team 1 has its base points at index 1; any other team index reads slot 0 as its own and slot
    // 1 as the enemy's.
    const BasePoints& own = info.basePointsInfo[info.selfTeamIndex == 1 ? 1 : 0];
    const BasePoints& enemy = info.basePointsInfo[info.selfTeamIndex == 1 ? 0 : 1];
    for (const char* name : {"friendFrags", "enemyFrags", "baseCaptureTitle"}) SetActive(go, name, !royal);
    // A base that needs less than 1 point is treated as absent, and both its icon and its value
    // are hidden.
    SetActive(go, "selfBase", !royal && own.needed >= 1);
    SetActive(go, "selfBaseVal", !royal && own.needed >= 1);
    SetActive(go, "enemyBase", !royal && enemy.needed >= 1);
    SetActive(go, "enemyBaseVal", !royal && enemy.needed >= 1);
    SetActive(go, "resultStatusAdd", !royal && std::abs(info.ResultSign()) == 1);
    if (!royal) {
        // Frags are counted from the other side's losses: the friendly figure is what the enemies
        // lost, the enemy figure what the player's team lost.
        SetText(go, "friendFrags", std::to_string(info.AllEnemyLoses()));
        SetText(go, "enemyFrags", std::to_string(info.TeamLoses(info.selfTeamIndex)));
        auto base = [](const BasePoints& b) { return std::to_string(b.points) + "/" + std::to_string(b.needed); };
        if (own.needed >= 1) SetText(go, "selfBaseVal", base(own));
        if (enemy.needed >= 1) SetText(go, "enemyBaseVal", base(enemy));
    }

    auto colour = [&](std::string_view name, TextColorTheme theme) {
        if (engine::ui::Label* label = LabelAt(go, name)) label->SetColor(TextThemeController::GetColorTheme(theme));
    };
    const char* key = info.IsVictory() ? "CombatResultStatus_Victory" : info.IsDefeat() ? "CombatResultStatus_Defeat"
                                                                                         : "CombatResultStatus_Draw";
    engine::ui::SetKeyText(LabelAt(go, "resultStatus"), key);
    if (info.IsVictory()) {
        colour("resultStatus", TextColorTheme::LightGreenText2);
        colour("friendFrags", TextColorTheme::LightGreenText3);
        colour("enemyFrags", TextColorTheme::RedText);
    } else if (info.IsDefeat()) {
        colour("resultStatus", TextColorTheme::RedText);
        colour("friendFrags", TextColorTheme::GreenText);
        colour("enemyFrags", TextColorTheme::RedText);
    } else {
        // A draw colours the status alone and leaves the two frag labels as they are.
        colour("resultStatus", TextColorTheme::Yellow);
    }

    // A result opened from a chat line outside the battle scene stops here: no jingle, and no
    // battle to tell.
    if (SceneManager::gameMode != GameMode::Battlefield) return;
    if (SoundController* sound = SoundController::Instance()) {
        SoundEffectJingle jingle = SoundEffectJingle::Defeat;
        // A random value above 0.7 picks the anthem over the usual victory jingle. Any result but
        // a victory keeps the starting value.
        if (info.IsVictory()) jingle = engine::Random::Value() > 0.7f ? SoundEffectJingle::Anthem : SoundEffectJingle::Victory;
        sound->PlayJingle(jingle, 0.6f);
    }
    if (Battlefield* battle = Battlefield::Instance.Get()) battle->OnCombatResultShow();
}

// The rows made by initData stay hidden from here until applyDataFinish shows them.
void CombatResultWindow::applyData(const WindowInfoRef&) {
    if (gridGO) gridGO->SetActive(false);
    ClientQueries::TutorialLets(TutorialAct::ResultsApplied);
}

void CombatResultWindow::applyDataFinish(const WindowInfoRef&) {
    if (GameObject* grid = gridGO.Get()) {
        grid->SetActive(true);
        // The rows are laid out once the grid is active again.
        if (auto* g = grid->GetComponent<engine::ui::Grid>()) g->Reposition();
    }
    if (!karmaUpdateInfo) return;
    // The list is taken out and reset before it is used, so the loop runs over its own copy and an
    // update kept later starts a new list.
    const auto updates = std::move(*karmaUpdateInfo);
    karmaUpdateInfo.reset();
    for (const auto& [guid, karma] : updates) karmaUpdate(guid, karma.first, karma.second);
}

void CombatResultWindow::Update() {
    WindowBase::Update();
    // Enter counts only once the window is fully shown. In the battle scene closing also leaves
    // the battle, so a key released while the window is still opening must not do it.
    if (processState != WindowProcessState::Shown) return;
    if ((engine::Input::GetKeyUp(engine::KeyCode::Return) || engine::Input::GetKeyUp(engine::KeyCode::KeypadEnter)) &&
        CanProcessKeyClick())
        Close(false);
}

// initData only adds rows. Left in place, the old ones would stand beside the new, and getRecord
// could return a row of the previous result.
void CombatResultWindow::clearDataPrev() { Helper::DestroyChildren(gridGO.Get(), "CombatResultRecord", true); }

void CombatResultWindow::closeFinish() {
    if (gridGO) gridGO->SetActive(false);
    // Outside the battle scene closing just hides the rows; the steps below leave the battle.
    if (SceneManager::gameMode != GameMode::Battlefield) return;
    if (InputManager* input = InputManager::Instance.Get()) input->SetEnableMovingInput(false);
    SceneManager::ShowLoading(0, -1.f);
    // The window queue is told to wait for the new scene before the request for the lobby goes
    // out.
    WindowsQueue::SetWaitingForSceneLoadComplete(true);
    ClientManager::SendGoLobby();
}

// ---- karma ----

CombatResultRecord* CombatResultWindow::getRecord(int64_t pGuid) const {
    // A window without a grid searches an empty list and so finds no record.
    for (CombatResultRecord* record : gridGO ? gridGO->GetComponentsInChildren<CombatResultRecord>(true)
                                             : std::vector<CombatResultRecord*>{})
        if (record->Guid() == pGuid) return record;
    return nullptr;
}

void CombatResultWindow::karmaUpdate(int64_t pGuid, int32_t pLike, int32_t pDislike) {
    CombatResultRecord* record = getRecord(pGuid);
    if (!record) {
        Log::warning("CombarResultWindow.karmaUpdate recGO == null for pGuid={0}", pGuid);
        return;
    }
    record->KarmaUpdate(pLike, pDislike);
}

void CombatResultWindow::OnCombatResults(const Row* commonPart, const Rows* team1, const Rows* team2) {
    auto info = std::make_shared<CombatResultWindowInfo>(commonPart, team1, team2);
    const std::string text = Log::Format(Helper::Localize("ChatLine_CombatMessage"),
                                         {Unit::GetUnitName(info->selfTankId, false), std::to_string(info->exp),
                                          std::to_string(info->silverReward)});
    ChatWindow::AddMessage(ChatRoomType::Notifications, ChatSenderType::ServerNotification, ChatMsgType::CombatResults,
                           nullptr, text, info, true);
    Battlefield* battle = Battlefield::Instance.Get();
    // A result for a battle other than the one on screen reaches the chat alone, where its line
    // can still open it.
    if (SceneManager::Instance && SceneManager::gameMode == GameMode::Battlefield && battle &&
        battle->battleId == info->battleId)
        battle->OnCombatResults(info);
}

// Gives the chat lines two callbacks, one for a result's summary and one to open its window.
void CombatResultWindow::ConnectChat() {
    ChatMessageLine::Neighbours& n = ChatMessageLine::neighbours;
    n.combatSummary = [](const std::any& param) {
        // The pointer form of any_cast gives null for a payload of another type instead of
        // throwing. It matches the exact type, so the line has to carry a
        // CombatResultWindowInfoRef.
        const CombatResultWindowInfoRef* info = std::any_cast<CombatResultWindowInfoRef>(&param);
        if (!info || !*info) return std::make_pair(0, 0);
        const BattleGameMode mode = (*info)->battleGameMode;
        // The second number is the kind of battle: 1 against the computer, 2 battle royale, 0 any
        // other.
        return std::make_pair((*info)->ResultSign(), isPvE(mode) ? 1 : isBattleRoyal(mode) ? 2 : 0);
    };
    n.showCombatResults = [](const std::any& param) {
        const CombatResultWindowInfoRef* info = std::any_cast<CombatResultWindowInfoRef>(&param);
        if (!info || !*info) return;
        // One window at most: a second line's button hands its record to the same window.
        if (!Instance)
            Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), "GUI/Battlefield/CombatResultWindow", true);
        // Instance is read again because the new window's Awake sets it. If none could be created,
        // nothing is shown.
        if (CombatResultWindow* window = Instance.Get()) window->Show(*info);
    };
}

void CombatResultWindow::OnKarmaUpdate(int64_t pGuid, int32_t pLike, int32_t pDislike) {
    CombatResultWindow* window = Instance.Get();
    if (window && window->processState == WindowProcessState::Shown) {
        window->karmaUpdate(pGuid, pLike, pDislike);
        return;
    }
    if (!karmaUpdateInfo) karmaUpdateInfo.emplace();
    for (auto& [guid, karma] : *karmaUpdateInfo) {
        if (guid == pGuid) {
            // Updates carry totals, not steps, so the latest replaces the one kept: (1, 0)
            // followed by (2, 0) leaves (2, 0).
            karma = {pLike, pDislike};
            return;
        }
    }
    karmaUpdateInfo->push_back({pGuid, {pLike, pDislike}});
}

// Any answer ends the wait and frees the controls, whatever its values. The button's colour was
// set at the click, and the new counts come through OnKarmaUpdate.
void CombatResultWindow::OnKarmaVoteResult(int32_t, int64_t, int32_t) {
    CombatResultRecord::EndVoteWait();
    SceneManager::SetLockControls(false);
}
