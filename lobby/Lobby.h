#pragma once
// Lobby: the controller of the scene "lobby", the screen between battles, and the keeper of the
// process-wide tank cache.
//
// Process-wide (static) state outlives the lobby scene: the tank records by template id
// (tanksInfo, never cleared), the owned tanks (hangarTanksInfo, forgotten when the login scene is
// created), the premium end time, the lobby constants and the one-shot flags. The component exists
// while the scene is loaded: it builds the lobby screen, tells the server that the lobby is
// loaded, turns the player's own object into the MainPlayer with its money counters, and rebuilds
// the hangar strip of tank cards (HangarItem) on the frame after the cache asks for it.
//
// The tank cache follows one request rule for every user: a record whose template is unknown
// (ModelId -1) is set to -2 and its id is asked for with one batched request. A record still at
// -2 when the next need comes (the next hangar list, the next lobby entry) is asked again, so
// one lost answer cannot hide a tank for the rest of the process.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/peer/Value.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Signal.h"
#include "friends/PrepareForBattleInfo.h"
#include "lobby/TankTypes.h"
#include "net/ObjectInfo.h"
#include "net/ObjectType.h"
#include "platform/TelvoController.h"

class HangarItem;
class HangarCamera;
namespace engine::ui {
class Button;
class Label;
class Sprite;
}  // namespace engine::ui

class Lobby : public engine::Component {
public:
    ENGINE_TYPE_NAME(Lobby)
    using Row = engine::peer::Row;
    using Rows = std::vector<Row>;

    // ---- Process-wide ----
    static engine::Ptr<Lobby> Instance;
    static std::unordered_map<int32_t, ObjectInfoRef> tanksInfo;
    // None from the creation of the login scene until the first hangar list.
    static std::optional<std::vector<ObjectInfoRef>> hangarTanksInfo;
    static float premiumEndTime;
    static int32_t tankFromCombatPrice;
    static int32_t tankFromCombatLevelStep;
    static int32_t tankMaxLevel;
    static LobbyFlags lobbyFlags;
    static constexpr float waitPlayersMaxTime = 600.f;
    // The battle preparation of the process (kept with the party); reset when a lobby scene's
    // controller is created.
    static inline PrepareForBattleInfo& PrepareBattleInfo = PrepareForBattleInfo::current;
    // The real time at which the current battle wait began.
    static float waitPlayersStartTime;
    // The template and hangar rows' lengths.
    static constexpr size_t TemplateRowLength = 15, TemplateRowWithAbilityLength = 17, HangarRowLength = 20;

    // Forgets the owned tanks; the login scene calls it when it is created.
    static void OnStartInit();
    static bool CheckFlag(LobbyFlags flag);
    static float PremiumEndTime() { return premiumEndTime; }
    static void SetPremiumEndTime(float value);

    // ---- Shop operations ----
    // A tank was added to the player's hangar (a purchase, a mail gift, a reward): in the lobby it
    // becomes the selected tank of the next hangar rebuild and leaves the shop. Outside the
    // lobby nothing changes.
    static void AddTank(int32_t pTankTemplateId);
    // Premium time was granted: the end time grows by pSeconds - 1 from the running end time, or
    // from now when no premium runs.
    static void AddPremium(int32_t pSeconds);
    // The answers to the buy and sell operations.
    static void OnBuyShopItemResult(int32_t code, int32_t itemType, int32_t id, int32_t currencyType, int32_t param);
    static void OnShopSellOperationResult(int32_t code, int32_t itemType, int32_t id, int32_t param);
    // Offers the level packs of a tank of level 1 or less that can be sold.
    static void OnTankOfferClick(int32_t pTankTemplateId);
    // The gold price of taking a tank of this level out of a battle: the base price, times one
    // more for every tankFromCombatLevelStep levels above the first.
    static int32_t TakeTankFromCombatPrice(int32_t pLevel);

    // ---- Tank cache ----
    // The record of a template, made on first request; null (with a warning) for an id of 0 or
    // less and before the first hangar list.
    static ObjectInfoRef GetTankInfo(int32_t pTemplId);
    // The text key of a tank's name; a record's name is that text in the language of the moment.
    static std::string TankNameKey(int32_t pTemplId) { return "UnitName_" + std::to_string(pTemplId); }
    // Writes every known tank's name again in the current language.
    static void RenameTanks();
    // Connects, once per process, the cache's answer on the event seam: a kit consumable used in
    // a battle leaves the tank's slot holding the spent consumable (its id negated).
    static void ConnectEvents();
    static void OnTanksTemplateInfo(const Rows* pInfo);
    static void OnHangarTanksList(const Rows* hangar);
    // props: {ObjectProperty, value} rows.
    static void OnHangarTankPropertyUpdate(int32_t pTankTemplateId, const Rows& props);
    static int32_t HangarTanksMaxLevel();
    static bool IsTankInHangar(int32_t pTemplateId);
    static bool IsTankInHangar(const ObjectInfoRef& pTankInfo);
    static void RemoveHangarTank(const ObjectInfoRef& info, int32_t id);
    // The request rule: asks, in one request, for every record given whose template is not known
    // (ModelId -1, or -2 from an earlier need that was never answered). Nothing when all are known.
    static void RequestTemplates(const std::vector<ObjectInfoRef>& records);

    // ---- The combat kit (lobby/KitPanel.cpp) ----
    // Buys every slot of the tank still to buy, when the player's money covers them all.
    static void BuyConsumes(int32_t tankId);
    // Refills the tank's kit from stock or by purchase when its AutoRefill bit is set.
    static void AutoRechargeTankConsumes(int32_t tankId);
    void OnConsumesTemplateInfoCallback();
    void UpdateConsumesPanel();
    void OnConsumeItemClick(engine::GameObject* go);
    // The money panel's depth: raised over windows that show the player's money.
    void SetMoneyPanelDepth(int depth);

    // ---- The scene's controller ----
    void OnCreate(ObjectType objType, const Rows& props);
    void OnSceneLoadComplete();
    void OnUnloadScene(const std::string& pNewSceneName);
    void OnSilverMoneyUpdate(ObjectProperty prop, const engine::peer::Value& prevValue, ObjectInfo& info);
    void OnGoldMoneyUpdate(ObjectProperty prop, const engine::peer::Value& prevValue, ObjectInfo& info);
    void updatePremiumState();
    void UpdateSpecialOffer();
    void updateSpecialOfferCountdown();
    // Switches the blinking of a named control of the lobby screen; returns the data kept with it
    // (empty when none, also when the control or its blinking is missing, with a warning).
    std::string EnableBlinkingSprite(std::string_view pSprite, bool pEnable, std::string pData = {});

    // Menu and buttons (nothing while the controls are locked).
    void OnMenuDailyClick();
    void OnMenuShopClick();
    void OnMenuSkillsClick();
    void OnMenuProfileClick();
    void OnMenuMessagesClick();
    void OnSettingsBtnClick();
    void OnExitBtnClick();
    void OnShowChatWindowBtnClick();
    void OnSpecialOfferClicked();
    void OnPlayBtnClick();
    // The shop's entries in the lobby: one more level, taking the selected tank out of a battle,
    // and the premium, silver and gold displays that open the shop on their tabs.
    void OnAddTankLevelClick();
    void UpdateTakeTankFromCombatPanel();
    void OnTakeTankFromCombatBtnClick();
    void OnOpenPremiumShop();
    void OnBuySilver();
    void OnBuyGold();

    // ---- Battle readiness and the fight request (PrepareForBattle.cpp) ----
    void onPlayClick();
    void OnCancelPlayBtnClick();
    void UpdatePlayBtnState();
    // A hangar tank is selected and its state is Normal.
    bool CanFight() const;
    void ChangeBattleReadyState(PrepareForBattleState pState, bool pOnlyInit);
    void OnFightRequestResult(int32_t code, int32_t fightMode, int32_t fightScene, int32_t tankTemplate);
    // Locks the controls until the answer to a fight request, with its deadline.
    void BeginFightRequestWait();

    // ---- Hangar ----
    void updateHangar();
    void SelectHangarItem(HangarItem* hItem);
    void UpdateSelectedTankActions();
    void UpdateTankInfo();
    void LockHangar(bool pState);
    void ShowTankModel(bool pState, bool pDefaultRotation);
    void setCameraToSelectedTank();
    void updateHangarCameraPos(float y);
    void OnHangarPrevBtnClick();
    void OnHangarNextBtnClick();
    void OnDragTankModel(glm::vec2 delta);
    // The holder of the selected tank's model ("TankModel" in the scene).
    engine::GameObject* TankModel() const { return tankModel.Get(); }
    // The hangar camera's height now (cameraTopLimit while there is no camera).
    float HangarCameraHeight() const;

    HangarItem* SelectedTank() const;
    const std::map<int32_t, engine::Ptr<HangarItem>>& HangarTanksItems() const { return hangarTanksItems; }
    engine::GameObject* LobbyScreen() const { return lobbyScreen.Get(); }
    HangarCamera* GetHangarCamera() const { return hangarCamera.Get(); }

    bool needUpdateHangar = true;
    bool needUpdateTankInfo = false;
    float hangarItemHeight = 0.f;
    float cameraTopLimit = 10164.f;
    float cameraBottomLimit = 10164.f;
    float specialOfferTimeInfo[3] = {0.f, 0.f, 10.f};
    float premTimeInfo[2] = {0.f, 0.f};

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void loadGUI();
    engine::GameObject* find(std::string_view name) const;
    void bindClick(std::string_view name, void (Lobby::*handler)());
    void bindButton(engine::GameObject* go, void (Lobby::*handler)());
    void setMoneyCounter(std::string_view label, int32_t value, CounterType type);
    void destroyCards();
    // The selected tank's model (LobbyTankModel.cpp): its view and the signals that hide it; a
    // copy of the card's model in the holder.
    void connectTankModel();
    void disconnectTankModel();
    void putSelectedModel(HangarItem* hItem);
    // The wait timer and its give-up; true when the wait was given up in this frame.
    bool updateBattleWait();
    // The strip's view and the tank model follow the window stack: shown exactly while no window
    // is open, so a rebuild made under a window is seen once the window closes.
    void followOpenWindows();
    void updatePremiumCountdown();
    // The texts the lobby writes itself (cards, the selected tank, the timers) in the language
    // just chosen; the screen's fixed texts follow through their keys.
    void updateLanguageText();

    uint64_t fightRequestTicket = 0;
    engine::Connection windowOpenedConnection, windowClosedConnection, languageConnection, chatShownConnection;
    // As the lobby chat window last told (ClientEvents::chatWindowShown); hidden until it tells.
    bool chatWindowShown = false;

    engine::Connection chatUnread;
    engine::Ptr<engine::GameObject> tankModel;
    engine::Ptr<HangarCamera> hangarCamera;
    engine::Ptr<HangarItem> selectedTank;
    engine::Ptr<engine::GameObject> lobbyScreen;
    engine::Ptr<engine::GameObject> consumesPanel;
    engine::Ptr<engine::GameObject> menuPanel;
    engine::Ptr<engine::GameObject> takeTankFromCombatPanel;
    engine::Ptr<engine::GameObject> moneyPanel;
    engine::Ptr<engine::GameObject> hangarItemsGridGO;
    std::map<int32_t, engine::Ptr<HangarItem>> hangarTanksItems;
    engine::Ptr<engine::ui::Button> playBtn;
    engine::Ptr<engine::ui::Button> cancelPlayBtn;
    engine::Ptr<engine::ui::Button> hangarPrevBtn;
    engine::Ptr<engine::ui::Button> hangarNextBtn;
    engine::Ptr<engine::ui::Sprite> consumeItems[3];
    engine::Ptr<engine::ui::Label> premiumTimerLbl;
    engine::Ptr<engine::ui::Label> specialOfferTimeLeftLbl;
    engine::Ptr<engine::GameObject> waitPlayersTimerCont;
    engine::Ptr<engine::ui::Label> timerLbl;
    engine::Ptr<engine::ui::Label> waitTextLbl;
};
