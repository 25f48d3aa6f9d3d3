/*
 * Builds the lobby screen and wires its buttons, then keeps the screen in step with the server's
 * values, the window stack and the clock. Awake builds the controls and connects the signals,
 * Start reports to the server, and OnCreate later makes the player, whose silver and gold
 * callbacks feed the money counters. Update runs the hangar rebuild, which waits for that player,
 * and the two countdowns. The countdowns compare stored end times with the engine's real time and
 * redraw only when the last label's step has run out. Controls are looked up by name, and one that
 * is absent is skipped.
 */
#include "lobby/Lobby.h"

#include <algorithm>

#include "chat/ChatWindow.h"
#include "core/ClientEvents.h"
#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/SettingsWindow.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"
#include "engine/scene/Time.h"
#include "engine/system/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "friends/FriendsPartyPanel.h"
#include "friends/Invitations.h"
#include "lobby/BlinkingSprite.h"
#include "lobby/ClippedView.h"
#include "lobby/HangarCamera.h"
#include "lobby/HangarItem.h"
#include "lobby/MoneyCounter.h"
#include "lobby/PlayerInfoPanel.h"
#include "core/TweenerController.h"
#include "lobby/ShopWindow.h"
#include "lobby/SkillsWindow.h"
#include "lobby/SpecialOfferWindow.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"
#include "platform/AnalyticsController.h"

ENGINE_COMPONENT(Lobby)

using engine::GameObject;
using engine::peer::Value;

engine::Ptr<Lobby> Lobby::Instance;
std::unordered_map<int32_t, ObjectInfoRef> Lobby::tanksInfo;
std::optional<std::vector<ObjectInfoRef>> Lobby::hangarTanksInfo;
// A point on the engine::Time::RealTime clock, not a duration; 0 or less means that no premium
// runs.
float Lobby::premiumEndTime = 0.f;
int32_t Lobby::tankFromCombatPrice = -1;
int32_t Lobby::tankFromCombatLevelStep = -1;
int32_t Lobby::tankMaxLevel = -1;
LobbyFlags Lobby::lobbyFlags = LobbyFlags::None;

namespace {

// Accepts null so that the result of a child lookup can be passed straight in.
engine::ui::Label* LabelOf(GameObject* go) { return go ? go->GetComponent<engine::ui::Label>() : nullptr; }

}  // namespace

// ---- creation ----

void Lobby::Awake() {
    Instance = this;
    // The old player is forgotten here so that the rebuild test in Update fails until OnCreate has
    // made the player of this lobby entry.
    MainPlayer::Instance = nullptr;
    if (SceneManager* m = SceneManager::Instance.Get()) m->SetGameMode(GameMode::Lobby);
    else SceneManager::gameMode = GameMode::Lobby;
    WindowsQueue::SetWaitingForSceneLoadComplete(false);
    PrepareBattleInfo.Reset();
    hangarTanksItems.clear();
    // The kept records were named in the language of their time, perhaps changed in a battle since.
    RenameTanks();
    loadGUI();
    engine::Ptr<Lobby> self = this;
    // One handler serves both signals and ignores the window type, because followOpenWindows asks
    // the manager afresh whether any window is open.
    auto follow = [self](WindowType) {
        if (Lobby* l = self.Get()) l->followOpenWindows();
    };
    windowOpenedConnection = ClientEvents::windowOpened.Connect(follow);
    windowClosedConnection = ClientEvents::windowClosed.Connect(follow);
    languageConnection = engine::ui::Localization::LanguageChanged().Connect([self](const std::string&) {
        if (Lobby* l = self.Get()) l->updateLanguageText();
    });
    // Unread chat rooms while the chat window is hidden make the chat button blink.
    chatUnread = ClientEvents::chatUnread.Connect([this](bool unread) { EnableBlinkingSprite("ShowChatWindowBtn", unread); });
}

void Lobby::updateLanguageText() {
    RenameTanks();
    for (auto& [id, card] : hangarTanksItems)
        if (HangarItem* item = card.Get()) item->UpdateTankState();
    updatePremiumState();
    // A zero interval makes each countdown due on the next frame that adds time, so its text is
    // written in the new language at once instead of after the rest of the old step.
    premTimeInfo[0] = 0.f;
    specialOfferTimeInfo[0] = 0.f;
}

void Lobby::Start() {
    ClientManager::SendLobbyLoadComplete();
    AnalyticsController::OnEvent(AnalyticsController::Lobby::Show, true);
    // The lobby's hangar needs every owned tank's template: ask again for any still unanswered.
    if (hangarTanksInfo) RequestTemplates(*hangarTanksInfo);
}

void Lobby::OnDestroy() {
    ClientEvents::windowOpened.Disconnect(windowOpenedConnection);
    ClientEvents::windowClosed.Disconnect(windowClosedConnection);
    engine::ui::Localization::LanguageChanged().Disconnect(languageConnection);
    disconnectTankModel();
    // This handler captures a bare this, unlike the other ones, which test a Ptr before use. The
    // disconnect is therefore what keeps it from being called on a destroyed lobby.
    ClientEvents::chatUnread.Disconnect(chatUnread);
    // The pointer is cleared only if it still names this object: a newer lobby whose Awake has
    // already run must keep its own registration.
    if (Instance.Get() == this) Instance = nullptr;
}

GameObject* Lobby::find(std::string_view name) const { return Helper::FindChild(lobbyScreen.Get(), name); }

// Meant for controls that belong in the lobby screen, so a missing one leaves a warning in the
// log. bindButton, in contrast, passes over a missing object silently and suits optional children.
void Lobby::bindClick(std::string_view name, void (Lobby::*handler)()) {
    GameObject* go = find(name);
    if (!go || !go->GetComponent<engine::ui::Button>()) {
        Log::warning("Lobby.loadGUI - no button '{0}' in the lobby screen", name);
        return;
    }
    bindButton(go, handler);
}

void Lobby::bindButton(GameObject* go, void (Lobby::*handler)()) {
    auto* button = go ? go->GetComponent<engine::ui::Button>() : nullptr;
    if (!button) return;
    engine::Ptr<Lobby> self = this;
    // The click may come when the lobby is gone, so the handler keeps a Ptr and tests it at call
    // time instead of holding a bare this.
    button->Clicked.Connect([self, handler] {
        if (Lobby* l = self.Get()) (l->*handler)();
    });
}

void Lobby::loadGUI() {
    GameObject* root = SceneManager::sceneSpecificRoot.Get();
    Helper::CreateChild(root, "GUI/PlayerInfoPanel", false);
    lobbyScreen = Helper::CreateChild(root, "GUI/Lobby/LobbyScreen", false);
    // Everything below looks its controls up under lobbyScreen. Without the screen the method
    // stops here, the remaining pointers stay null, and lobbyMenuBuilt is not emitted.
    if (!lobbyScreen) return;
    Helper::CreateChild(lobbyScreen.Get(), "GUI/Lobby/FriendsPartyPanel", false);
    Helper::CreateChild(root, "GUI/Lobby/ChatWindow", false);
    tankModel = Helper::FindInScene("TankModel");
    connectTankModel();

    consumesPanel = find("ConsumesPanel");
    for (int i = 0; i < 3; ++i) {
        GameObject* slot = Helper::FindChild(consumesPanel.Get(), "ConsumeItem_" + std::to_string(i));
        GameObject* icon = Helper::FindChild(slot, "icon");
        // Slot i of the panel is always entry i of consumeItems, and a slot without an icon leaves
        // null there. The icon starts hidden, while the slot's button is bound whether or not an
        // icon exists.
        consumeItems[i] = icon ? icon->GetComponent<engine::ui::Sprite>() : nullptr;
        if (icon) icon->SetActive(false);
        if (auto* button = slot ? slot->GetComponent<engine::ui::Button>() : nullptr) {
            engine::Ptr<Lobby> self = this;
            // The handler receives the slot object itself, since one method serves all three slots
            // and has to tell them apart.
            engine::Ptr<GameObject> slotGo = slot;
            button->Clicked.Connect([self, slotGo] {
                if (Lobby* l = self.Get()) l->OnConsumeItemClick(slotGo.Get());
            });
        }
    }

    menuPanel = find("MenuPanel");
    bindClick("Menu_daily", &Lobby::OnMenuDailyClick);
    bindClick("Menu_shop", &Lobby::OnMenuShopClick);
    bindClick("Menu_talents", &Lobby::OnMenuSkillsClick);
    bindClick("Menu_profile", &Lobby::OnMenuProfileClick);
    bindClick("Menu_messages", &Lobby::OnMenuMessagesClick);
    bindClick("Menu_settings", &Lobby::OnSettingsBtnClick);
    bindClick("Menu_exit", &Lobby::OnExitBtnClick);

    if (GameObject* go = find("PlayBtn")) playBtn = go->GetComponent<engine::ui::Button>();
    bindClick("PlayBtn", &Lobby::OnPlayBtnClick);
    Helper::SetEnableBtn(playBtn.Get(), false);
    if (GameObject* go = find("CancelPlayBtn")) {
        cancelPlayBtn = go->GetComponent<engine::ui::Button>();
        go->SetActive(false);
    }
    bindClick("CancelPlayBtn", &Lobby::OnCancelPlayBtnClick);

    moneyPanel = find("MoneyPanel");
    if (GameObject* tube = Helper::FindChild(moneyPanel.Get(), "tubePanel")) tube->SetActive(false);
    if (GameObject* frame = Helper::FindChild(moneyPanel.Get(), "frame"))
        if (auto* sprite = frame->GetComponent<engine::ui::Sprite>()) sprite->SetWidth(770);

    // The card height is read from the grid before the camera is made, because the top position
    // below is computed from it.
    hangarItemsGridGO = find("HangarItemsGrid");
    if (GameObject* grid = hangarItemsGridGO.Get())
        if (auto* g = grid->GetComponent<engine::ui::Grid>()) hangarItemHeight = g->CellHeight();

    SceneManager::InitAnchors(lobbyScreen.Get());

    // The hangar camera: a clipped view of the rectangle between the two border markers, which
    // the card grid moves under.
    glm::vec2 size{0.f};
    if (GameObject* cam = ClippedView::Create(find("HangarCameraBorders"), "GUI/Lobby/Hangar_Camera", hangarItemsGridGO.Get(), size)) {
        hangarCamera = cam->GetComponent<HangarCamera>();
        // The first card's centre lies half a card below the view's upper edge, measured from the
        // view's middle. With a view 600 high and cards 200 high, y is 300 - 100 = 200, so the
        // card's upper edge meets the edge of the view.
        const glm::vec3 top{0.f, size.y / 2.f - hangarItemHeight / 2.f, 0.f};
        if (hangarCamera) {
            hangarCamera->SetContent(hangarItemsGridGO.Get(), top, cameraTopLimit);
            // The strip starts at its top, and scrolling towards later cards lowers the height
            // from cameraTopLimit to cameraBottomLimit.
            hangarCamera->SetHeight(cameraTopLimit);
        }
        if (SceneManager* m = SceneManager::Instance.Get()) m->AddCamera(CameraType::Hangar_Camera, cam);
    }
    if (GameObject* go = find("HangarPrevBtn")) hangarPrevBtn = go->GetComponent<engine::ui::Button>();
    if (GameObject* go = find("HangarNextBtn")) hangarNextBtn = go->GetComponent<engine::ui::Button>();
    bindClick("HangarPrevBtn", &Lobby::OnHangarPrevBtnClick);
    bindClick("HangarNextBtn", &Lobby::OnHangarNextBtnClick);
    Helper::SetEnableBtn(hangarPrevBtn.Get(), false);
    Helper::SetEnableBtn(hangarNextBtn.Get(), false);
    bindClick("ShowChatWindowBtn", &Lobby::OnShowChatWindowBtnClick);

    Helper::CreateChild(root, "GUI/Lobby/GameModeWindow", false);

    if (GameObject* premium = find("PremiumTimerPanel")) {
        premiumTimerLbl = LabelOf(Helper::FindChild(premium, "timerLbl"));
        bindClick("PremiumOnBG", &Lobby::OnOpenPremiumShop);
        bindClick("PremiumOff", &Lobby::OnOpenPremiumShop);
    }
    // Premium time is static and may still be running from an earlier lobby, so the panel is set
    // from it as soon as the label is known.
    updatePremiumState();
    if (GameObject* offer = find("SpecialOfferTimer")) {
        // The label sits on the offer object itself; UpdateSpecialOffer shows and hides the parent
        // of that object, so the background goes with it.
        specialOfferTimeLeftLbl = LabelOf(offer);
        bindClick("SpecialOfferBG", &Lobby::OnSpecialOfferClicked);
    }
    if (GameObject* wait = find("WaitPlayersTimerCont")) {
        waitPlayersTimerCont = wait;
        timerLbl = LabelOf(Helper::FindChild(wait, "TimerLbl"));
        waitTextLbl = LabelOf(Helper::FindChild(wait, "WaitTextLbl"));
        wait->SetActive(false);
    }
    if (GameObject* take = find("TakeTankFromCombatPanel")) {
        takeTankFromCombatPanel = take;
        take->SetActive(false);
        bindButton(Helper::FindChild(take, "Background"), &Lobby::OnTakeTankFromCombatBtnClick);
    }
    bindButton(Helper::FindChild(moneyPanel.Get(), "silverPanel"), &Lobby::OnBuySilver);
    bindButton(Helper::FindChild(moneyPanel.Get(), "goldPanel"), &Lobby::OnBuyGold);
    // Runs after the offer's label is found, as it needs the label to reach the panel. It may also
    // open the offer window straight away when timeLeft is negative.
    UpdateSpecialOffer();
    // A box to open, letters to read and an achievement's reward blink from the start: their
    // windows light their buttons.
    ClientEvents::lobbyMenuBuilt.Emit();
}

// ---- the server's lobby entry ----

void Lobby::OnCreate(ObjectType objType, const Rows& props) {
    if (objType != ObjectType::MainPlayer) {
        Log::warning("Lobby.OnCreate objType={0} - unknown behaviour", ObjectTypeName(objType));
        return;
    }
    ObjectInfoRef info = ObjectInfo::Create();
    // All properties are stored before the player gets the record and before any callback is
    // registered, so the panels and money counters start from a complete record. A row with fewer
    // than two values, or whose first value is not an int32, is skipped without giving up the
    // others.
    for (const Row& row : props) {
        const int32_t* prop = row.size() >= 2 ? row[0].AsInt32() : nullptr;
        if (!prop) {
            Log::warning("Lobby.OnCreate - a property row without its property is skipped");
            continue;
        }
        info->SetProperty(static_cast<ObjectProperty>(*prop), row[1]);
    }
    SceneManager::HideLoading();
    GameObject* go = GetGameObject()->GetWorld().CreateGameObject("MainPlayer");
    auto* player = go->AddComponent<MainPlayer>();
    player->SetObjectInfo(info);
    if (SceneManager* m = SceneManager::Instance.Get()) m->AddObject(player);
    if (PlayerInfoPanel* panel = PlayerInfoPanel::Instance.Get()) panel->InitPlayerInfoPanel(player);
    FriendsPartyPanel::OnSetMainPlayer(*info);
    engine::Ptr<Lobby> self = this;
    info->RegisterPropertyCallback(
        ObjectProperty::Silver, this,
        [self](ObjectProperty p, const Value& prev, ObjectInfo& i) {
            if (Lobby* l = self.Get()) l->OnSilverMoneyUpdate(p, prev, i);
        },
        true);
    // Registered after the lobby's own silver callback, which lowers the stored value by the
    // amount held back; the shop has to read the lowered one. The gold pair below keeps the same
    // order.
    info->RegisterPropertyCallback(ObjectProperty::Silver, this, &ShopWindow::UpdateMoney);
    info->RegisterPropertyCallback(
        ObjectProperty::Gold, this,
        [self](ObjectProperty p, const Value& prev, ObjectInfo& i) {
            if (Lobby* l = self.Get()) l->OnGoldMoneyUpdate(p, prev, i);
        },
        true);
    info->RegisterPropertyCallback(ObjectProperty::Gold, this, &ShopWindow::UpdateMoney);
}

void Lobby::setMoneyCounter(std::string_view label, int32_t value, CounterType type) {
    GameObject* go = Helper::FindChild(moneyPanel.Get(), label);
    if (auto* counter = go ? go->GetComponent<MoneyCounter>() : nullptr) counter->SetValue(value, type, true, -1.f, -1.f);
}

// While a window holds a granted amount back (the video reward's stash), every value the server
// sends, which already includes it, is stored and shown without it; the window credits it when it
// closes. The subtraction comes before the counter, so later callbacks see the lowered value too.
void Lobby::OnSilverMoneyUpdate(ObjectProperty, const Value&, ObjectInfo& info) {
    // If the server sends 1500 while 200 is held, 1300 is stored and shown. The subtraction
    // belongs to a value newly sent: running it twice on the same stored value would take the held
    // amount off twice.
    if (const int32_t held = ClientQueries::MoneyHeldBack().silver; held > 0)
        info.SetPropertySilent(ObjectProperty::Silver, Value::Int32(info.GetIntProperty(ObjectProperty::Silver) - held));
    setMoneyCounter("silverLbl", info.GetIntProperty(ObjectProperty::Silver), CounterType::Silver);
}
void Lobby::OnGoldMoneyUpdate(ObjectProperty, const Value&, ObjectInfo& info) {
    if (const int32_t held = ClientQueries::MoneyHeldBack().gold; held > 0)
        info.SetPropertySilent(ObjectProperty::Gold, Value::Int32(info.GetIntProperty(ObjectProperty::Gold) - held));
    setMoneyCounter("goldLbl", info.GetIntProperty(ObjectProperty::Gold), CounterType::Gold);
}

void Lobby::OnSceneLoadComplete() {
    ClientEvents::lobbySceneLoaded.Emit();
    UpdateSpecialOffer();
    // The flag is used up by one load: its bit is cleared, the other bits stay, and lobbyReady is
    // not emitted this time.
    if (CheckFlag(LobbyFlags::LevelUpMsg)) {
        lobbyFlags = static_cast<LobbyFlags>(static_cast<int32_t>(lobbyFlags) & ~static_cast<int32_t>(LobbyFlags::LevelUpMsg));
        return;
    }
    // Listeners of lobbyReady are told only when the screen is free. The check comes after
    // UpdateSpecialOffer and lobbySceneLoaded, so a window opened by either of them counts too.
    if (SceneManager* m = SceneManager::Instance.Get(); m && m->IsOpenWindow()) return;
    ClientEvents::lobbyReady.Emit();
}

void Lobby::OnUnloadScene(const std::string& pNewSceneName) {
    Invitations::RemoveAllInviteInfo(ChatMsgType::BattleReadyRequest, false);
    Invitations::RemoveAllInviteInfo(ChatMsgType::FriendshipRequest, false);
    Invitations::RemoveAllInviteInfo(ChatMsgType::PartyRequest, false);
    // A preparation is cancelled only when the lobby is being loaded again. On the way to another
    // scene, such as a battle, it is left as it is.
    if (pNewSceneName == "lobby" && PrepareBattleInfo.IsBattlePrepare()) OnCancelPlayBtnClick();
}

// ---- per frame ----

void Lobby::Update() {
    HangarCamera* cam = hangarCamera.Get();
    if (cam && cam->GetGameObject()->ActiveInHierarchy()) {
        float y = cam->Height();
        // Only the lower end is checked here: a strip scrolled past its last card has its motion
        // stopped and is put back on the limit, so that the remaining speed does not carry it off
        // again next frame.
        if (y < cameraBottomLimit) {
            cam->StopMotion();
            y = cameraBottomLimit;
        }
        updateHangarCameraPos(y);
    }
    // The rebuild needs the grid, the player and the owned tanks, which arrive at different times,
    // so the request stays pending until all three are there. Until then a pending tank info
    // update can still run; in a frame with a rebuild it is left out.
    if (needUpdateHangar && hangarItemsGridGO && MainPlayer::Instance && hangarTanksInfo) {
        updateHangar();
        // The strip's camera is left alone while there are no cards, so its visibility has to be
        // settled again once the rebuild has made some.
        followOpenWindows();
    } else if (needUpdateTankInfo) {
        UpdateTankInfo();
    }
    updatePremiumCountdown();
    // Only the special offer's countdown waits a frame after a given-up battle wait.
    if (!updateBattleWait()) updateSpecialOfferCountdown();
}

void Lobby::followOpenWindows() {
    SceneManager* manager = SceneManager::Instance.Get();
    // Without a manager no window can be open, so the tank and the strip are shown.
    const bool noWindow = !manager || !manager->IsOpenWindow();
    ShowTankModel(noWindow, false);
    // The chat window, which hides the strip while it is maximised, comes with the chat.
    if (HangarCamera* c = hangarCamera.Get(); c && !hangarTanksItems.empty()) c->GetGameObject()->SetActive(noWindow);
}

void Lobby::updatePremiumCountdown() {
    if (premiumEndTime <= 0.f) return;
    // Entry 0 is the interval the last label asked for and entry 1 the time gathered since. With
    // an interval of 60, the label is redrawn on the first frame where the gathered time exceeds
    // 60. Unscaled time keeps this pace independent of the game's time scale.
    premTimeInfo[1] += engine::Time::UnscaledDeltaTime();
    if (premTimeInfo[0] >= premTimeInfo[1]) return;
    premTimeInfo[1] = 0.f;
    const float left = premiumEndTime - static_cast<float>(engine::Time::RealTime());
    // The last second counts as expired: with an end time of 500 and a clock at 499.5, 0.5 is
    // left, so the end time becomes 0 and the panel switches to its off state. Zeroing it also
    // ends this countdown at its first test.
    if (left >= 1.f) {
        float step = 0.f;
        if (premiumTimerLbl) premiumTimerLbl->SetText(Helper::GetTimeLabel(step, left, Helper::DayTimeFormat::Days_Hours_0M));
        premTimeInfo[0] = step;
    } else {
        premiumEndTime = 0.f;
        updatePremiumState();
    }
}

void Lobby::updatePremiumState() {
    GameObject* panel = find("PremiumTimerPanel");
    const bool on = premiumEndTime > 0.f;
    if (GameObject* go = Helper::FindChild(panel, "PremiumOn")) go->SetActive(on);
    if (GameObject* go = Helper::FindChild(panel, "PremiumOff")) go->SetActive(!on);
    if (!premiumTimerLbl) return;
    if (!on) {
        premiumTimerLbl->SetText("");
        return;
    }
    // The step is needed only for the call and is dropped; the interval used by the countdown is
    // left to updatePremiumCountdown.
    float step = 0.f;
    premiumTimerLbl->SetText(Helper::GetTimeLabel(step, premiumEndTime - static_cast<float>(engine::Time::RealTime()),
                                                  Helper::DayTimeFormat::Days_Hours_0M));
}

void Lobby::UpdateSpecialOffer() {
    engine::ui::Label* label = specialOfferTimeLeftLbl.Get();
    engine::Transform* parent = label ? label->GetTransform().Parent() : nullptr;
    // The sign chooses the case: negative opens the offer window and keeps the timer hidden,
    // positive shows the timer, and zero only hides it.
    const int32_t left = SpecialOfferWindow::timeLeft;
    if (parent) parent->GetGameObject()->SetActive(left > 0);
    if (left < 0) {
        if (SpecialOfferWindow* w = SpecialOfferWindow::Create()) w->Show(100);
    } else if (left > 0) {
        // Makes the countdown write the new time on the next frame. The colour is reset as well,
        // since an earlier offer may have left it red.
        specialOfferTimeInfo[0] = 0.f;
        if (label) label->SetColor(TextThemeController::GetColorTheme(TextColorTheme::DimGreen));
    }
}

void Lobby::updateSpecialOfferCountdown() {
    if (SpecialOfferWindow::specialOfferEndTime <= 0.f) return;
    specialOfferTimeInfo[1] += engine::Time::UnscaledDeltaTime();
    // Works as the premium countdown does, with entry 0 as the interval and entry 1 as the time
    // gathered; entry 2 is used only in the last hour.
    if (specialOfferTimeInfo[0] >= specialOfferTimeInfo[1]) return;
    specialOfferTimeInfo[1] = 0.f;
    const float left = SpecialOfferWindow::specialOfferEndTime - static_cast<float>(engine::Time::RealTime());
    if (left < 1.f) {
        SpecialOfferWindow::OnUpdateSpecialOfferTime(0);
        return;
    }
    engine::ui::Label* label = specialOfferTimeLeftLbl.Get();
    float step = 0.f;
    const std::string text = Helper::GetTimeLabel(step, left, Helper::DayTimeFormat::HMS);
    specialOfferTimeInfo[0] = step;
    if (label) label->SetText(text);
    // At 3600 seconds or more the refresh ends here. From 3599 down the label turns red and the
    // animation below is paced.
    if (left >= 3600.f) return;
    specialOfferTimeInfo[2] += step;
    if (label) label->SetColor(TextThemeController::GetColorTheme(TextColorTheme::RedText));
    // Entry 2 adds up the steps since the last animation and starts at 10, so the first one comes
    // sooner. With steps of 1 second it plays on the 11th refresh, when the sum reaches 21, and
    // from then on at every 21st.
    if (specialOfferTimeInfo[2] > 20.f) {
        specialOfferTimeInfo[2] = 0.f;
        engine::Transform* parent = label ? label->GetTransform().Parent() : nullptr;
        if (auto* tweens = parent ? parent->GetGameObject()->GetComponent<TweenerControllersManager>() : nullptr) tweens->Begin();
    }
}

std::string Lobby::EnableBlinkingSprite(std::string_view pSprite, bool pEnable, std::string pData) {
    GameObject* go = find(pSprite);
    if (!go) {
        Log::warning("Lobby.EnableBlinkingSprite - can't find sprite '{0}'", pSprite);
        return {};
    }
    auto* blink = go->GetComponent<BlinkingSprite>();
    if (!blink) {
        Log::warning("Lobby.EnableBlinkingSprite - can't find BlinkingSprite script in sprite '{0}'", pSprite);
        return {};
    }
    return blink->Enable(pEnable, std::move(pData));
}

// ---- menu ----

void Lobby::OnMenuDailyClick() {
    // The lock is tested before anything else in each of these handlers, so a click ignored under
    // the lock also leaves the button blinking.
    if (SceneManager::LockControls()) return;
    EnableBlinkingSprite("Menu_daily", false);
    ClientEvents::windowAsked.Emit(WindowType::CombatMissions, "");
}
void Lobby::OnMenuShopClick() {
    if (SceneManager::LockControls()) return;
    ShopWindow::Show("");
}
void Lobby::OnMenuSkillsClick() {
    if (SceneManager::LockControls()) return;
    EnableBlinkingSprite("Menu_talents", false);
    SkillsWindow::Show();
}
void Lobby::OnMenuProfileClick() {
    if (SceneManager::LockControls()) return;
    // Switching the blinking off returns the data kept with it, and that data goes to the profile
    // window with the request. The call must therefore stay part of this request and not be made
    // earlier on its own.
    ClientEvents::windowAsked.Emit(WindowType::Profile, EnableBlinkingSprite("Menu_profile", false));
}
void Lobby::OnMenuMessagesClick() {
    if (SceneManager::LockControls()) return;
    EnableBlinkingSprite("Menu_messages", false);
    ClientEvents::windowAsked.Emit(WindowType::Post, "");
}
void Lobby::OnSettingsBtnClick() {
    if (SceneManager::LockControls()) return;
    SettingsWindow::Show();
}
void Lobby::OnExitBtnClick() {
    if (SceneManager::LockControls()) return;
    ConfirmWindow::ShowConfirmWindowKey(
        ConfirmBtnType::YesNo, "Login_ExitGame", "Login_ExitGameAsk", 0,
        [](const WindowInfoRef& info) {
            // The application quits only on the OK button; any other result, or an info object of
            // another type, leaves the game running.
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(info.get());
            if (ci && ci->resultCode == ConfirmWindowControl::OkBtn) engine::Application::Quit();
        },
        WindowShowFlags::None, 11);
}
void Lobby::OnShowChatWindowBtnClick() {
    if (SceneManager::LockControls()) return;
    ChatWindow::OnShowChatWindow();
}
void Lobby::OnSpecialOfferClicked() {
    // Zero means that there is no offer to show. A negative value passes, as it does in
    // UpdateSpecialOffer.
    if (SceneManager::LockControls() || SpecialOfferWindow::timeLeft == 0) return;
    if (SpecialOfferWindow* w = SpecialOfferWindow::Create()) w->Show(1000);
}

