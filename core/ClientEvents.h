#pragma once
// The client's event seam: what a lower floor tells the floors above it. The code where a thing
// happens emits one of these signals and includes only core/; whoever wants to react (the
// tutorial, the chat, friends and party, the sound) connects itself, so no floor includes a
// higher one to tell it something. Questions a lower floor asks of a higher one are the
// queries at the end: each answers its neutral value until its owner installs an answer.
//
// Process-wide, main thread only. Tests run one process per case, so connections never leak
// between cases; code that connects from a component disconnects in its OnDestroy.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/GameMode.h"
#include "core/Point.h"
#include "core/WindowTypes.h"
#include "engine/peer/Value.h"
#include "engine/scene/Signal.h"

class BaseObject;

class ClientEvents {
public:
    // ---- Windows ----
    static inline engine::Signal<WindowType> windowOpened;
    static inline engine::Signal<WindowType> windowClosed;
    // A window's content (lists, prices, rows from the server) has been filled in.
    static inline engine::Signal<WindowType> windowContentLoaded;

    // ---- Scenes and battles ----
    static inline engine::Signal<GameMode> sceneEntered;
    static inline engine::Signal<GameMode> sceneLeft;
    static inline engine::Signal<> battleEntered;
    static inline engine::Signal<> battleLeft;
    // A battle round has started; the argument is its number.
    static inline engine::Signal<int32_t> roundStarted;
    // A tap on the battlefield that reached the map (not an interface element), by cell.
    static inline engine::Signal<Point> battlefieldTapped;

    // ---- Lobby ----
    // The server answered a shop purchase: code, item type, id, currency, parameter.
    static inline engine::Signal<int32_t, int32_t, int32_t, int32_t, int32_t> purchaseAnswered;

    // ---- Settings ----
    static inline engine::Signal<> settingsChanged;

    // ---- Chat ----
    // Once a frame, before the window queue runs: the chat link drains what its thread received.
    static inline engine::Signal<> chatTick;
    // The chat link stops with this quit message ("Player logoff", "Application close").
    static inline engine::Signal<const std::string&> chatStop;
    // The lobby chat window was shown (true) or hidden (false), also when it applies its stored
    // state on creation: the lobby hides the selected tank's model while it is shown.
    static inline engine::Signal<bool> chatWindowShown;
    // The lobby chat window is shown maximised (true) or not: the hangar camera is off meanwhile.
    static inline engine::Signal<bool> chatWindowMaximized;
    // A room has unread lines while the lobby chat window is hidden: the lobby's chat button
    // blinks while this last said true.
    static inline engine::Signal<bool> chatUnread;

    // ---- The battle, the kit and the special offer ----
    // The server confirmed the battle scene's load (the guided tutorial starts here).
    static inline engine::Signal<> battleSceneLoaded;
    // A battle round has ended; the argument is its number.
    static inline engine::Signal<int32_t> roundEnded;
    // A consumable of the own tank's kit was used in the battle: the tank's template id, the kit
    // slot (0..2) and the consumable's template id.
    static inline engine::Signal<int32_t, int32_t, int32_t> battleConsumeUsed;
    // The consumables' descriptions (or the shop's list of them) have arrived.
    static inline engine::Signal<> consumesDescribed;
    // A bought special offer's bundle is granted: the offer's index and the granted rows.
    static inline engine::Signal<int32_t, const std::vector<engine::peer::Row>&> specialOfferRewarded;
    // In the kit window: a consumable was clicked (its template id, and whether it is in the kit
    // now: a click on one already there takes it out); the kit was confirmed (OK).
    static inline engine::Signal<int32_t, bool> kitConsumeSelected;
    static inline engine::Signal<> kitConfirmed;
    // The battle created the player's own unit (a net/ BaseObject).
    static inline engine::Signal<BaseObject*> battleSelfUnitCreated;

    // ---- The lobby and the screens above it ----
    // The player asked the lobby for a window that a floor above owns (its menu, its prompts):
    // the type and the tab to open on ("": the window's first). The window's owner shows it.
    static inline engine::Signal<WindowType, const std::string&> windowAsked;
    // The lobby's menu has been built: whoever has news for the player lights its menu button.
    static inline engine::Signal<> lobbyMenuBuilt;
    // The lobby has loaded with no window open and no message of its own to show: the moment
    // for a floor above to ask the player something.
    static inline engine::Signal<> lobbyReady;
    // The shop's tank templates have arrived: windows that list tanks fill in their tooltips.
    static inline engine::Signal<> tankTemplatesArrived;
    // The lobby scene has loaded (the server's answer to its load came); emitted before the
    // lobby's own work on it, so that the guided tutorial shows its step first.
    static inline engine::Signal<> lobbySceneLoaded;

    // ---- Log-in and the guided tutorial ----
    // The login scene is created: process-wide state of the floors above starts anew.
    static inline engine::Signal<> loginStarted;
    // The server's tutorial progress after log-in: the id of the last finished step, 0 for a new
    // player, below 0 for no tutorial.
    static inline engine::Signal<int32_t> tutorialProgressReceived;
    // The server's reward for the end of the tutorial (its rows of type and amount).
    static inline engine::Signal<const std::vector<engine::peer::Row>*> tutorialRewardReceived;
};

// What the player did that a step of the guided tutorial may wait for. The screens of the lower
// floors report it through ClientQueries::TutorialLets.
enum class TutorialAct : int32_t {
    TapCell,           // a tap on a battle cell (with the cell)
    EndRound,          // the battle's end-of-round button
    BuyBullet,         // a buy button of the ammunition panel
    SelectBullet,      // an ammunition kind chosen (after the change)
    UseConsume,        // a consumable of the battle panel
    BuyShopItem,       // a battle shop button
    RoundStartShown,   // the round-start presentation has ended
    SelectBattleMode,  // the game-mode window's first mode is on
    StartBattle,       // the game-mode window's OK, before it closes
    OpenDailyBox,      // the daily box's first item is opened, before it is asked for
    ResultsApplied,    // the combat results window has shown its results
};

// Questions the lower floors ask; each owner installs its answer when it exists.
class ClientQueries {
public:
    // Whether the guided tutorial runs now. False until the tutorial installs its answer.
    // The battle chat panel takes the battle's Escape first (clearing its input, collapsing its
    // list); true when it did. Answered by the panel while it lives.
    static inline std::function<bool()> battleChatEscape;
    static bool BattleChatTookEscape() { return battleChatEscape && battleChatEscape(); }
    static inline std::function<bool()> tutorialRunning;
    static bool IsTutorial() { return tutorialRunning && tutorialRunning(); }

    // The player does act (on the cell, for a tap). The tutorial, while it runs, finishes its step
    // when the step waits for this act, and answers whether the act may be carried out: during
    // the tutorial only the act its step waits for is. Without a tutorial every act may.
    static inline std::function<bool(TutorialAct, Point)> tutorialAct;
    static bool TutorialLets(TutorialAct act, Point cell = Point::Unspecified) {
        return !tutorialAct || tutorialAct(act, cell);
    }

    // Silver and gold that a window above the lobby holds back from the money panel until it
    // closes (the video reward's stash); the lobby shows the server's amounts less these.
    // Nothing is held back until the window installs its answer.
    struct HeldBackMoney {
        int32_t silver = 0;
        int32_t gold = 0;
    };
    static inline std::function<HeldBackMoney()> moneyHeldBack;
    static HeldBackMoney MoneyHeldBack() { return moneyHeldBack ? moneyHeldBack() : HeldBackMoney{}; }
};
