// The lobby's side of battle readiness: the play and cancel buttons, the answer to the fight
// request, the states of the preparation with the wait panel and its give-up after 600 s, and the
// hand-over of combat results.
#include <cmath>

#include "chat/ChatWindow.h"
#include "core/AnswerDeadline.h"
#include "core/ConfirmWindow.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "friends/FriendsPartyPanel.h"
#include "friends/Invitations.h"
#include "lobby/BlinkingSprite.h"
#include "lobby/GameModeWindow.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"

// Start of the current wait in real-time seconds, shared by the timer on screen and by the answer
// handler, which tells a timeout from a cancel by it.
float Lobby::waitPlayersStartTime = 0.f;

namespace {

using State = PrepareForBattleState;

float Now() { return static_cast<float>(engine::Time::RealTime()); }

int64_t OwnGuid() { return MainPlayer::Instance ? MainPlayer::Instance->GUID() : 0; }

void NoticeLine(ChatRoomType room, ChatSenderType kind, const std::string& text) {
    ChatWindow::AddMessage(room, kind, nullptr, text, false);
}

// Only opens a colour tag; a text that needs it closed brings its own "[-]", as the one for
// WaitingSelf does.
std::string Themed(TextColorTheme theme, const std::string& text) {
    return "[" + TextThemeController::GetColorThemeHexStr(theme) + "]" + text;
}

}  // namespace

// ---- the play button ----

void Lobby::OnPlayBtnClick() {
    if (SceneManager::LockControls() || !SelectedTank()) return;
    // A kit slot still to be bought: the player is asked first.
    HangarItem* tank = SelectedTank();
    // A negative id in one of the three slots makes the kit incomplete; 0 or more passes. A tank
    // without info is not asked about and goes straight on.
    bool incomplete = false;
    if (tank->tankInfo) {
        for (ObjectProperty slot : {ObjectProperty::Consume1_id, ObjectProperty::Consume2_id, ObjectProperty::Consume3_id})
            incomplete = incomplete || tank->tankInfo->GetIntProperty(slot) < 0;
    }
    if (!incomplete) {
        onPlayClick();
        return;
    }
    // The window may be answered much later, so the lobby is reached through a Ptr, and only OK
    // with the lobby still there goes on to onPlayClick. The tank is not passed along: onPlayClick
    // looks up the selection itself where it needs one.
    engine::Ptr<Lobby> self = this;
    ConfirmWindow::ShowConfirmWindowKey(
        ConfirmBtnType::YesNo, "ConsumesWindow_Title", "StartFightWithUncompletedConsumes", 0,
        [self](const WindowInfoRef& info) {
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(info.get());
            if (Lobby* l = self.Get(); l && ci && ci->resultCode == ConfirmWindowControl::OkBtn) l->onPlayClick();
        },
        WindowShowFlags::None, 11);
}

// One button does two jobs, chosen by the preparation state: confirm readiness while WaitingSelf,
// or open the mode choice while None. In the other states a click only stops the blinking.
void Lobby::onPlayClick() {
    EnableBlinkingSprite("PlayBtn", false);
    switch (PrepareBattleInfo.prepareBattleState) {
        case State::WaitingSelf: {
            // A member confirms: the battle call's line closes unanswered, and the readiness goes
            // to the party, which relays it back (then the state changes).
            HangarItem* tank = SelectedTank();
            if (!tank) break;
            Invitations::RemoveInviteInfo(ChatMsgType::BattleReadyRequest, nullptr, nullptr, Invitations::NoAnswer, true);
            FriendsPartyPanel::SendBattleReady(PrepareBattleInfo.mode, tank->TemplateId(), PrepareBattleInfo.scene,
                                               tank->Level());
            break;
        }
        case State::None:
            if (FriendsPartyPanel::IsInParty() && !FriendsPartyPanel::IsPartyLeader()) return;
            GameModeWindow::Show();
            break;
        default: break;
    }
}

void Lobby::OnCancelPlayBtnClick() {
    if (SceneManager::LockControls()) return;
    if (!PrepareBattleInfo.IsBattlePrepare()) {
        Log::warning("Lobby.OnCancelPlayBtnClick battleReadyState == PrepareForBattleState.None");
        return;
    }
    // The wait begins before the request goes out, and OnFightRequestResult ends it. The state is
    // left alone here: it changes to Abort only when the answer brings a mode of 0 or less.
    BeginFightRequestWait();
    ClientManager::SendFightRequest(-1, 0, 0);
}

bool Lobby::CanFight() const {
    HangarItem* tank = SelectedTank();
    return tank && tank->tankInfo &&
           tank->tankInfo->GetIntProperty(ObjectProperty::State) == static_cast<int32_t>(TankState::Normal);
}

void Lobby::UpdatePlayBtnState() {
    // A party member who does not lead can press play only to confirm, so the button has to be
    // refreshed when WaitingSelf begins or ends.
    const bool enabled = CanFight() && (!FriendsPartyPanel::IsInParty() || FriendsPartyPanel::IsPartyLeader() ||
                                        PrepareBattleInfo.prepareBattleState == State::WaitingSelf);
    Helper::SetEnableBtn(playBtn.Get(), enabled, true);
}

void Lobby::BeginFightRequestWait() {
    // An earlier ticket is ended first, so the lobby keeps at most one open wait.
    AnswerDeadline::End(fightRequestTicket);
    fightRequestTicket = AnswerDeadline::Begin("FightRequest");
}

// ---- the answer ----

void Lobby::OnFightRequestResult(int32_t code, int32_t fightMode, int32_t fightScene, int32_t tankTemplate) {
    AnswerDeadline::End(fightRequestTicket);
    fightRequestTicket = 0;
    // Controls are released before the code is looked at, so a refused request does not leave the
    // lobby locked. A nonzero code leaves the preparation state as it was.
    SceneManager::SetLockControls(false);
    if (code != 0) {
        Log::error("Lobby.OnFightRequestResult code={0}", code);
        return;
    }
    const bool searching = PrepareBattleInfo.prepareBattleState == State::SearchBattle;
    // A mode of 0 or less ends the preparation. Once waitPlayersMaxTime has passed it is reported
    // as a timeout; sooner than that, only a party gets a line, with the player's own name put
    // into it.
    if (fightMode <= 0) {
        const float waited = std::floor(Now() - waitPlayersStartTime);
        if (waited >= waitPlayersMaxTime) {
            const ChatRoomType room = FriendsPartyPanel::IsPartyLeader() ? ChatRoomType::Party : ChatRoomType::Private;
            NoticeLine(room, ChatSenderType::NotificationBad,
                       Helper::Localize(searching ? "FightSearchTimeout" : "FightReadyTimeout"));
        } else if (FriendsPartyPanel::IsInParty()) {
            const std::string self = ChatWindow::selfChatPlayer ? ChatWindow::selfChatPlayer->Name() : std::string();
            NoticeLine(ChatRoomType::Party, ChatSenderType::NotificationBad,
                       Log::Format(Helper::Localize(searching ? "FightSearchAborted" : "FightReadyCanceled"), {self}));
        }
        ChangeBattleReadyState(State::Abort, false);
        return;
    }
    // Without a selected tank (it may have gone since the request) the level is not known.
    HangarItem* tank = SelectedTank();
    PrepareBattleInfo.Set(OwnGuid(), fightMode, fightScene, tankTemplate, tank ? tank->Level() : 0);
    // Each side passes through two states in one go. The leader's first call only restarts the
    // timer, and the second writes the text and swaps play for cancel. For the others the first
    // call swaps the buttons without a text, since SearchBattle writes its own and restarts the
    // timer.
    if (FriendsPartyPanel::IsPartyLeader()) {
        ChangeBattleReadyState(State::WaitingSelf, true);
        ChangeBattleReadyState(State::WaitingOthers, false);
        NoticeLine(ChatRoomType::Party, ChatSenderType::NotificationGood, Helper::Localize("PrepareToFight_1"));
    } else {
        ChangeBattleReadyState(State::WaitingOthers, true);
        ChangeBattleReadyState(State::SearchBattle, false);
    }
}

// ---- the states ----

void Lobby::ChangeBattleReadyState(PrepareForBattleState pState, bool pOnlyInit) {
    // Stored before the switch, because UpdatePlayBtnState reads it from PrepareBattleInfo.
    PrepareBattleInfo.prepareBattleState = pState;
    auto setWaitText = [&](const char* second, TextColorTheme theme, const char* format) {
        if (engine::ui::Label* label = waitTextLbl.Get())
            label->SetText(Themed(theme, Log::Format(format, {Helper::Localize("ReadyToBattle_BattleMode"),
                                                              Helper::Localize(second)})));
    };
    auto setTimer = [&] {
        if (engine::ui::Label* label = timerLbl.Get()) label->SetText("0:00");
    };
    switch (pState) {
        case State::Abort:
            if (cancelPlayBtn) cancelPlayBtn->GetGameObject()->SetActive(false);
            if (playBtn) playBtn->GetGameObject()->SetActive(true);
            EnableBlinkingSprite("PlayBtn", false);
            // Reset comes before UpdatePlayBtnState, which reads PrepareBattleInfo.
            PrepareBattleInfo.Reset();
            UpdatePlayBtnState();
            UpdateSelectedTankActions();
            break;
        case State::WaitingSelf:
            waitPlayersStartTime = Now();
            setTimer();
            if (!pOnlyInit) {
                setWaitText("ReadyToBattle_ConfirmReady", TextColorTheme::LightRed, "{0}\n{1}[-]");
                EnableBlinkingSprite("PlayBtn", true);
                // A member's play button opens only in this state, so it is refreshed now.
                UpdatePlayBtnState();
            }
            break;
        case State::WaitingOthers:
            if (!pOnlyInit) setWaitText("ReadyToBattle_WaitingOther", TextColorTheme::LightGreenText3, "{0}\n{1}");
            UpdateSelectedTankActions();
            if (cancelPlayBtn) cancelPlayBtn->GetGameObject()->SetActive(true);
            if (playBtn) playBtn->GetGameObject()->SetActive(false);
            break;
        case State::SearchBattle:
            waitPlayersStartTime = Now();
            setWaitText("ReadyToBattle_SearchEnemy", TextColorTheme::LightGreenText3, "{0}\n{1}");
            setTimer();
            break;
        default:
            Log::warning("Lobby.onBattleReadyStateChanged - unknown behaviour for PrepareBattleInfo.prepareBattleState={0}",
                         static_cast<int32_t>(pState));
            break;
    }
    // The field is read again instead of pState, as Abort's Reset comes in between.
    if (waitPlayersTimerCont) waitPlayersTimerCont->SetActive(PrepareBattleInfo.prepareBattleState != State::None);
}

// Returns true only on the call that gives up. Hiding the panel makes later calls return at the
// first test, so the request is sent once per wait. A party member who does not lead only loses
// the panel, since sending the request is left to the leader.
bool Lobby::updateBattleWait() {
    engine::GameObject* panel = waitPlayersTimerCont.Get();
    if (!panel || !panel->ActiveSelf()) return false;
    const int32_t s = static_cast<int32_t>(std::floor(Now() - waitPlayersStartTime));
    if (s >= static_cast<int32_t>(waitPlayersMaxTime)) {
        panel->SetActive(false);
        if (!FriendsPartyPanel::IsInParty() || FriendsPartyPanel::IsPartyLeader()) {
            BeginFightRequestWait();
            ClientManager::SendFightRequest(-1, 0, 0);
        }
        return true;
    }
    if (engine::ui::Label* label = timerLbl.Get()) {
        // 125 seconds gives "2:05"; the seconds are padded to two digits, the minutes are not.
        const int32_t sec = s % 60;
        label->SetText(std::to_string(s / 60) + ":" + (sec < 10 ? "0" : "") + std::to_string(sec));
    }
    return false;
}
