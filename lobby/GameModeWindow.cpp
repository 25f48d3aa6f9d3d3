/*
 * Lets the player pick one of three battle modes and sends the fight request for the tank selected
 * in the lobby. Show only queues the window, and applyData then adapts the choice to the party.
 * Toggle changes just raise needUpdateGameMode; the next Update of the shown window turns the
 * toggles into fightMode and restyles them. OK closes the window and sends whatever fightMode
 * holds by then.
 */
#include "lobby/GameModeWindow.h"

#include "core/ClientEvents.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "friends/FriendsPartyPanel.h"
#include "net/ClientManager.h"

ENGINE_COMPONENT(GameModeWindow)

using engine::GameObject;

engine::Ptr<GameModeWindow> GameModeWindow::Instance;

namespace {

WINDOW_SINGLETON(ButtleMode, GameModeWindow, "GUI/Lobby/GameModeWindow");

// The order is shared by kDescriptions, gameModesChk and descriptionLbl: 0 is PvE, 1 PvP, 2 BR.
// The literal indices used below depend on it.
constexpr const char* kToggles[3] = {"PvE_Chk", "PvP_Chk", "BR_Chk"};
constexpr const char* kDescriptions[3] = {"DescriptionPvE", "DescriptionPvP", "DescriptionBR"};
// The chosen mode's description stands out; the others are dimmed.
const glm::vec4 kChosenText{1.f, 1.f, 1.f, 1.f};
const glm::vec4 kOtherText{0.55f, 0.55f, 0.55f, 1.f};

}  // namespace

void GameModeWindow::Show() {
    if (!Instance) return;
    WindowsQueue::AddWindow(std::make_shared<WindowInfoParams>(WindowType::ButtleMode, SceneTypeFlags::Lobby,
                                                               WindowInfoFlags::RemoveAfterChangeScene, 5000));
}

void GameModeWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
    GameObject* go = GetGameObject();
    if (auto* ok = Helper::FindChild(go, "GameModeWindow_OkBtn")) {
        if (auto* button = ok->GetComponent<engine::ui::Button>()) {
            engine::Ptr<GameModeWindow> self = this;
            // The handler holds a Ptr and tests it on each call, so a click that finds it empty
            // does nothing.
            button->Clicked.Connect([self] {
                if (GameModeWindow* w = self.Get()) w->OnOkClick();
            });
        }
    }
    for (size_t i = 0; i < 3; ++i) {
        GameObject* chk = Helper::FindChild(go, kToggles[i]);
        // A missing toggle is stored as null, so every later use has to test the entry first.
        gameModesChk[i] = chk ? chk->GetComponent<engine::ui::Toggle>() : nullptr;
        if (engine::ui::Toggle* toggle = gameModesChk[i].Get()) {
            engine::Ptr<GameModeWindow> self = this;
            toggle->Changed.Connect([self](bool on) {
                if (GameModeWindow* w = self.Get()) w->OnGameModeChanged(on);
            });
        } else {
            Log::warning("GameModeWindow.Awake - no toggle '{0}'", kToggles[i]);
        }
        GameObject* lbl = Helper::FindChild(go, kDescriptions[i]);
        descriptionLbl[i] = lbl ? lbl->GetComponent<engine::ui::Label>() : nullptr;
    }
    // Restores the toggle from fightMode. PvE ids lie above PVE_MODE_BASE_ID because
    // updateGameMode adds at least 1 for a solo player, so an id equal to the base or below
    // selects PvP.
    const size_t on = isBattleRoyal() ? 2 : fightMode <= PVE_MODE_BASE_ID ? 1 : 0;
    if (engine::ui::Toggle* toggle = gameModesChk[on].Get()) toggle->Set(true);
}

void GameModeWindow::OnDestroy() {
    // Clears Instance only if it still points here, so a window that awoke later keeps its
    // registration.
    if (Instance.Get() == this) Instance = nullptr;
}

void GameModeWindow::applyData(const WindowInfoRef&) {
    const bool inParty = FriendsPartyPanel::IsInParty();
    if (engine::ui::Toggle* br = gameModesChk[2].Get()) {
        Helper::SetEnableChk(br, !inParty);
        // A party cannot stay on BR, so the choice moves to PvP before the refresh below reads the
        // toggles.
        if (inParty && br->Value())
            if (engine::ui::Toggle* pvp = gameModesChk[1].Get()) pvp->Set(true);
    }
    // Forces a recalculation even when no toggle changed, since the party size is part of the PvE
    // id.
    needUpdateGameMode = true;
}

void GameModeWindow::OnGameModeChanged(bool on) {
    if (on) needUpdateGameMode = true;
}

void GameModeWindow::Update() {
    WindowBase::Update();
    // While the window is hidden, Enter starts nothing and a pending mode update waits.
    if (!IsShown()) return;
    if ((engine::Input::GetKeyUp(engine::KeyCode::Return) || engine::Input::GetKeyUp(engine::KeyCode::KeypadEnter)) &&
        CanProcessKeyClick()) {
        OnOkClick();
        return;
    }
    if (needUpdateGameMode) updateGameMode();
}

void GameModeWindow::updateGameMode() {
    needUpdateGameMode = false;
    auto isOn = [&](size_t i) { return gameModesChk[i] && gameModesChk[i]->Value(); };
    size_t chosen;
    if (isOn(0)) {
        chosen = 0;
        // The PvE id carries the number of players: solo gives base + 1, a party of three base +
        // 3.
        fightMode = PVE_MODE_BASE_ID + (FriendsPartyPanel::IsInParty() ? FriendsPartyPanel::PartyCount() : 1);
    } else if (isOn(1)) {
        chosen = 1;
        fightMode = PVP_5x5_MODE_ID;
    } else {
        // BR is the fallback, also taken when neither of the other toggles is on or present.
        chosen = 2;
        fightMode = PVP_BR_10_MODE_ID;
    }
    for (size_t i = 0; i < 3; ++i) {
        if (engine::ui::Toggle* toggle = gameModesChk[i].Get())
            toggle->GetTransform().SetLocalScale(i == chosen ? glm::vec3(1.f) : glm::vec3(0.75f, 0.75f, 1.f));
        if (engine::ui::Label* label = descriptionLbl[i].Get()) label->SetColor(i == chosen ? kChosenText : kOtherText);
    }
    if (chosen == 0) ClientQueries::TutorialLets(TutorialAct::SelectBattleMode);
}

void GameModeWindow::OnOkClick() {
    if (Lock()) return;
    ClientQueries::TutorialLets(TutorialAct::StartBattle);
    // Closing comes before the checks, so the window goes away even when no request is sent.
    Close(false);
    Lobby* lobby = Lobby::Instance.Get();
    HangarItem* tank = lobby ? lobby->SelectedTank() : nullptr;
    if (!tank) {
        Log::warning("GameModeWindow.OnOkClick - Lobby.Instance.selectedTank == null - WTF?");
        return;
    }
    if (FriendsPartyPanel::IsInParty() && !FriendsPartyPanel::IsPartyLeader()) {
        Log::warning("GameModeWindow.OnOkClick - in party but not a leader - WTF?");
        return;
    }
    // The wait begins before the request goes out, so it is already in place when an answer
    // arrives.
    lobby->BeginFightRequestWait();
    ClientManager::SendFightRequest(fightMode, fightScene, tank->TemplateId());
}

// Closing without OK sends no request, but a fightMode already updated from the toggles is kept.
void GameModeWindow::OnClose(GameObject* go) {
    if (Lock()) return;
    WindowBase::OnClose(go);
}
