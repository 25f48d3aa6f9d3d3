#pragma once
// Battlefield: the controller of a battle scene, reached through Instance. It acknowledges the
// scene's load, takes the battle's constants, creates and removes the tanks and bonus boxes the
// server reports, answers the ready and end-of-turn messages, runs the round timer, hands the
// combat results to their window and leaves the battle. It builds the battle HUD (Battlefield
// HUD.cpp) and holds what the map, camera, input and overlay read of it.
#include <array>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/BattleGameMode.h"
#include "battle/PacketsQueue.h"
#include "core/Point.h"
#include "core/WindowTypes.h"
#include "engine/peer/Value.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Signal.h"
#include "engine/scene3d/Terrain.h"
#include "net/ObjectInfo.h"
#include "net/ObjectType.h"

class BaseObject;
class BattleArrowMesh;
class EffectBase;
class HexMapManager;
class MapItem;
class TextThemeController;
class Unit;
enum class HexGridType : int32_t;
namespace engine::ui {
class Button;
class Label;
class Sprite;
class Widget;
}  // namespace engine::ui
namespace engine::scene3d {
class Animation;
}  // namespace engine::scene3d

// A bonus box waiting for the next airdrop: its bag, its cell and, once the plane's line is
// known, how far along that line it is dropped.
struct DropBoxInfo {
    ObjectInfoRef info;
    Point pt = Point::Unspecified;
    float airPlaneDropDist = 0.f;
    std::string ToString() const;
};

class Battlefield : public engine::Component {
public:
    ENGINE_TYPE_NAME(Battlefield)
    static engine::Ptr<Battlefield> Instance;

    static constexpr float defaultHexCellSize = 4.0f;
    // The HUD's shop buttons are items 100 to 109; the ammunition toggles kinds 0 to 2.
    static constexpr int kShopItems = 10;
    static constexpr int kBulletKinds = 3;
    static const std::vector<std::string> premiumConsumeIcons;
    static const std::vector<int32_t> bulletsTypeOrder;

    // ---- what the map, camera, input and overlay read ----
    engine::Ptr<engine::scene3d::Terrain> Terrain;
    std::array<Point, 2> basesPosition{Point::Unspecified, Point::Unspecified};
    int32_t selfTeamIndex = 0;
    BattleGameMode battleGameMode = BattleGameMode::None;
    // Whether the player's own tank is on the field and alive (taps give orders only then).
    bool selfUnitAlive = false;

    // Whether the controller builds its HUD when it is created; off for a scene shown without an
    // interface (the map's own tests, tools).
    bool buildHUD = true;

    // ---- state ----
    float maxPacketWaitTime = 6.001f;
    bool autoFlyCamera = true;
    bool showPlayerName = true;
    bool showPassiveAbils = true;
    bool showUsedConsumes = true;
    bool showHPValue = false;
    bool roundDistChanged = false;
    engine::Ptr<Unit> SelfUnit;
    ObjectInfoRef SelfUnitInfo;
    std::unordered_map<int64_t, engine::Ptr<Unit>> unitsList;
    engine::Ptr<engine::GameObject> unitsParentGO;
    engine::Ptr<engine::GameObject> itemsParentGO;
    engine::Ptr<engine::ui::Label> timerTimeLbl;
    engine::Ptr<TextThemeController> timerTimeColor;
    engine::Ptr<engine::ui::Sprite> timerProgress;
    engine::Ptr<engine::ui::Label> roundsCounterLbl;
    double roundEndTime = 0;
    int32_t roundTime = 0;
    bool isRoundStart = false;
    bool isSelfRoundReady = false;
    int32_t roundNum = 0;
    engine::Ptr<engine::ui::Button> endRoundBtn;
    engine::Ptr<engine::ui::Label> moneyCounter;
    engine::Ptr<engine::ui::Label> roundMoneyLbl;
    engine::Ptr<engine::GameObject> lampIcon;
    engine::Ptr<engine::GameObject> parachuteIcon;
    engine::Ptr<engine::GameObject> timerPanel;
    engine::Ptr<engine::GameObject> selfBaseInfo;
    engine::Ptr<engine::GameObject> enemyBaseInfo;
    engine::Ptr<engine::GameObject> battleRoyalTanksLeft;
    engine::Ptr<engine::GameObject> bulletsPanelGO;
    engine::Ptr<engine::GameObject> premiumConsumeGO;
    std::array<engine::Ptr<engine::ui::Label>, kBulletKinds> bulletsLbl;
    std::array<std::pair<engine::Ptr<engine::ui::Button>, bool>, kShopItems> shopItems;
    std::array<engine::Ptr<engine::GameObject>, 2> battlefieldRecords;
    engine::Ptr<engine::GameObject> airPlaneGO;
    engine::Ptr<engine::GameObject> exitBattlePanel;
    // The HUD panels that slide out at a round end and back at the next round start: [0] player
    // info panel, [1] timer, [2] minimap, [3] consume panel, [4] shop panel, [5] round money panel,
    // [6] allied list, [7] enemy list. An entry stays empty where the content has no animation;
    // the timer's leaves the list when the own tank dies.
    std::vector<engine::Ptr<engine::scene3d::Animation>> animsHUDlist;
    // Null in a battle without bases; else row 0 for team 1 and row 1 for team 2.
    std::optional<std::array<std::array<int32_t, 5>, 2>> captureBaseInfo;
    int64_t battleId = 0;
    int32_t packetsQueueLastRoundNum = 0;
    bool usePacketsQueue = false;
    float combatResultWaitTimeout = 2.0f;
    std::vector<DropBoxInfo> createBoxesInfo;
    // Destructions held back until a later round, by round.
    std::map<int32_t, std::vector<int64_t>> destroyGuidsList;
    // Destructions held back until a unit reaches the cell; every object in a cell is kept.
    std::vector<std::pair<Point, engine::Ptr<BaseObject>>> destroyObjectsList;
    std::vector<std::pair<engine::Ptr<engine::GameObject>, int32_t>> locationEffects;
    std::vector<std::pair<Point, int32_t>> approvedActionPoints;
    bool isTimeAlarmStarted = false;
    bool isSceneLoadComplete = false;
    // The exit confirmation while it is asked (its request), else null.
    std::shared_ptr<class ConfirmWindowInfo> exitRequest;
    // The results window's request (the results record, built by the floor that shows it) once
    // the results were handed over.
    WindowInfoRef combatResults;

    // ---- orders (Orders.cpp, OrdersConfirm.cpp, DamageEstimate.cpp) ----
    // Per unit: entry [0] the move (cell or Unspecified, 0), entries [1..] the planned shots
    // (cell, ammunition kind) in the order they were planned.
    using ActionPoints = std::vector<std::pair<Point, int32_t>>;
    struct AbilShot {
        Point pt = Point::Unspecified;
        int32_t ammo = 0;
        int32_t round = 0;
    };
    std::unordered_map<int64_t, ActionPoints> actionPointsInfo;
    std::unordered_map<int64_t, std::vector<AbilShot>> abillsShootInfo;
    std::unordered_map<int64_t, std::vector<engine::Ptr<BattleArrowMesh>>> battleArrowsInfo;
    std::unordered_map<Point, int32_t> attackMarkers;
    std::vector<Point> selfUnitMoveZone;
    std::string tileAttackInfoPrefab = "GUI/Battlefield/TileAttackInfo";
    // Per attacker, its planned damage on each target.
    std::unordered_map<int64_t, std::map<int64_t, int32_t>> damageInfo;
    bool needUpdateSelfTankPropertyInfo = false;

    // ---- economy (BattleEconomy.cpp) ----
    // [0] price of one shell by kind, [1] price of shop item 100 + i.
    std::array<std::vector<int32_t>, 2> shopPrices;
    // [0] approved shells by kind (below 0 = unlimited), [1] consumable per slot, [2] premium.
    std::array<std::vector<int32_t>, 3> itemsList{{{0, 0, 0}, {0, 0, 0}, {-1, 0}}};
    std::array<int32_t, kBulletKinds> bulletsLeft{};
    int32_t currentBulletType = 0;

    // ---- modes ----
    BattleGameMode BattlefieldGameMode() const { return battleGameMode; }
    void SetBattlefieldGameMode(BattleGameMode mode);
    bool IsPvP() const { return isPvP(battleGameMode); }
    bool IsPvE() const { return isPvE(battleGameMode); }
    bool IsBattleRoyal() const { return isBattleRoyal(battleGameMode); }
    float BattlefieldScaleFactor() const;
    int32_t SelfTeamIndex() const { return selfTeamIndex; }
    // The player's side for team-indexed settings: the own team, 0 in a battle royal, and
    // never outside 0..1.
    int32_t SideIndex() const;

    // ---- messages ----
    void OnBattlefieldConstants(const std::vector<int32_t>* pCaptureInfo, int64_t pBattleId,
                                BattleGameMode pBattleGameMode);
    void OnCreate(ObjectType objType, Point pt, const std::vector<engine::peer::Row>& props);
    void OnDestroyObject(int64_t guid);
    void OnPlayerReady(int64_t guid, int32_t mode);
    void OnSceneLoadComplete();
    void OnEndTurnResult(int32_t code, int32_t mode, int32_t pRoundNum);
    void OnLeaveBattlefieldResult(int32_t code);
    void OnCombatResults(const WindowInfoRef& pWndInfo);
    void OnCombatResultShow();
    // The round start as the dispatcher reports it: the timer's end (0 = no timer) and length.
    void OnRoundTimer(int32_t timeLeft);
    // The round's opening and close as far as the controller, the units and the held-back
    // destructions need them; the round flow's camera, panels and pauses build on these.
    void OnRoundStart(int32_t pRoundNum);
    void OnRoundEnd();
    // A property update of a battle object: stored in its bag, whose callbacks redraw it.
    void OnBattlefieldPropertyUpdate(int64_t guid, ObjectProperty prop, const engine::peer::Value& value);

    // ---- operations other parts call ----
    void DestroyObjectAtPoint(Point pt);
    void OnDestroyObjectImpl(BaseObject* obj);
    Unit* GetPlayerUnit(int64_t pPlayerGuid) const;
    void createBox(const ObjectInfoRef& info, Point pt);
    void OnUnitDeath(Unit* unit);
    // The round end and start move the held-back destructions on (the round flow calls them);
    // the start destroys the lists of every round up to previousRound.
    void MoveDestroyGuidsOfRound(int32_t round);
    void DestroyHeldBackObjects(int32_t previousRound);

    // ---- replay queue (RoundQueue.cpp) ----
    PacketsQueue packetsQueue;
    double packetsProcessingStartTime = -1;  // end of the hard pause; -1 never set, 0 ended
    float packetsQueueProcessingDelay = -1;   // length of the queue wait; -1 idle
    double packetsQueueProcessingStartTime = -1;  // end of the queue wait
    QueuePacketType curProcessing = QueuePacketType::None;
    int64_t waitingObjectGuid = 0;
    double roundEffectsEndTime = 0;
    // When the round reward (message id 50) began to wait for the units; -1 when it does not.
    double rewardWaitSince = -1;
    bool UsePacketsQueue() const { return packetsProcessingStartTime > 0 || usePacketsQueue; }
    void SetUsePacketsQueue(bool value);
    void WaitPacketsProcessing(float delay);
    void WaitPacketsQueueProcessing(float delay, int64_t pWaitingObjectGuid);
    float RoundEffectsTime() const { return static_cast<float>(roundEffectsEndTime); }
    void SetRoundEffectsTime(float duration);
    bool UnitsReadyForRoundStart() const;
    void updateUsePacketsQueueFlag(QueuePacketType curPacket, int64_t activeGuid);
    void ProcessQueuePackets();
    bool ProcessQueuePacket();
    bool SkipPacketsInQueue(QueuePacketType pStopPacket);
    // Replays a held-back order marker (kinds OnShowMoveMarker and OnShowShootMarker); the
    // orders set it. Without it such records are passed over.
    std::function<void(const QueueRecord&)> markerReplay;

    // ---- round results (RoundResults.cpp) ----
    // Bonus-box notifications waiting for the collecting unit's next move, by unit.
    std::unordered_map<int64_t, QueuePacket> bonusBoxNotificationPackets;
    // The shooter of the last queued high-explosive shot and the fragments gathered behind it.
    struct SubAttacks {
        int64_t shooter = 0;
        std::shared_ptr<std::vector<AttackInfoRef>> list;
    };
    std::optional<SubAttacks> subAttackPackets;
    std::vector<int64_t> lastDetectedEnemies;
    // Radar and thermal-imager cells received between rounds, shown at the next round start.
    std::map<HexGridType, std::vector<Point>> roundMarkersInfo;
    std::array<int32_t, 2> intuitionCode{-1, -1};
    int32_t roundMoney = 0;
    // The effect templates by slot (muzzle flashes, projectiles, hits, explosion, flare).
    std::vector<std::string> attackFxPrefabs{
        "Effects/MuzzleFlash",      "Effects/Shell",           "Effects/HitLight",          "Effects/HitGround",
        "Effects/HitExplosive",     "Effects/HitUnit",         "Effects/TankExplosion",     "Effects/ShellLight",
        "Effects/MuzzleFlashHeavy", "Effects/MuzzleFlashSPG",  "Effects/MuzzleFlashObjectX", "Effects/AirdropFlare"};
    void OnMoveResult(int64_t guid, Point pt, std::shared_ptr<std::vector<QueuePacket>> subPackets = nullptr);
    void OnShootResult(const AttackInfoRef& pAttackInfo);
    void OnAttackImpl(const AttackInfoRef& pAttackInfo);
    void OnNotification(int32_t code, const engine::peer::Value& paramsArr);
    void OnNotificationImpl(int32_t code, const engine::peer::Value& paramsArr);
    static void OnNotificationMoneyStartCallback(EffectBase& pE);
    bool IsPlayersAlive() const;
    // A pooled copy of an effect slot's template at a position; null for an empty slot.
    engine::GameObject* SpawnAttackFx(size_t slot, const glm::vec3& position);

    // ---- round flow (RoundFlow.cpp) ----
    engine::Signal<bool> RoundStateChanged;
    bool IsRoundStart() const { return isRoundStart; }
    void SetIsRoundStart(bool value);
    void OnBattleStart();
    void clearApprovedSetMarkers(int32_t markertype);
    void updateLocationEffectsRound();
    void updateMinimap();
    float cameraNormalDist = 0, cameraNormalTilt = 0, cameraNormalRotate = 0;
    float cameraObserverDist = 0, cameraObserverTilt = 0, cameraObserverRotate = 0;
    float miniMapCamSize = 0;
    engine::Ptr<engine::GameObject> minimapCamera;
    // The HUD widget whose screen rectangle the minimap camera draws into, and the map's shape
    // (width over height) kept inside it.
    engine::Ptr<engine::ui::Widget> minimapRender;
    float minimapAspect = 1.f;
    // Whether the round-start sequence still runs (the queue's tests and the lead read it).
    bool roundStartProcessRunning = false;

    // ---- airdrop (Airdrop.cpp) ----
    // The boxes the plane carries on its current flight (taken from createBoxesInfo when it
    // starts); a box created during the flight waits for the next one.
    std::vector<DropBoxInfo> airdropBoxes;
    float airPlaneSpeed = 150.f;
    float parachuteSpeed = 50.f;
    engine::Routine airPlaneFlyProcess();
    engine::Routine parachuteIconProcess();
    engine::Routine parachuteProcess(DropBoxInfo boxInfo);

    // ---- HUD (BattlefieldHUD.cpp) ----
    void loadGUI();
    void ApplySettings();
    void OnSettingsBtnClick();
    void OnExitBattleBtnClick();
    // The exit confirmation closed; confirmed means its OK button.
    void OnExitConfirmClosed(bool confirmed);
    void OnEndRoundBtnClick();
    void HighlightZone(Point center, int32_t radius, bool highlight);
    void MoveHighlightZone(Point from, Point to, int32_t radius);
    void SetRoundMarkerZone(HexGridType type, const std::vector<Point>& cells, int32_t param);
    void AddLocationEffect(engine::GameObject* effect, int32_t rounds);
    // A tap on a cell of the map, with the first object standing there (or null).
    void OnBattlefieldClick(Point cell, BaseObject* object);
    // A pinch or wheel amount; positive brings the camera closer.
    void OnZoomCamera(float amount);
    void OnMoneyUpdate(const engine::peer::Value& prevValue);
    // The panels hide by playing their clip forwards and show by playing it backwards from its end.
    void showHideHUD(bool pShow);
    static void showHideAnim(bool pShow, engine::scene3d::Animation* animation);
    bool FirstHUDAnimationPlaying() const;

    // ---- orders ----
    bool ControlsLocked() const;
    bool IsEnemyUnit(const Unit* unit) const;
    bool IsMainPlayerUnit(const BaseObject* obj) const;
    // The tap rules, after the tutorial and the listeners had the tap.
    void onBattlefieldTap(Point clickPt, BaseObject* clickObj);
    void doAttack(Point clickPt);
    void setSelfShootMarker(Point pt, int32_t index, int32_t ammo);
    void onShowShootMarkerImpl(int64_t guid, Point pt, int32_t index, int32_t ammo);
    void onShowMoveMarkerImpl(int64_t guid, Point pt);
    void changeTileAttackSelection(Point pPt, int64_t guid, bool addMarker, int32_t ammoId);
    void changeTileAttackMarker(Point pPt, int64_t guid, bool addMarker, int32_t ammoId);
    void setBattleArrow(Unit* unit, Point pPt, int32_t pAmmoId, bool pSetState, int32_t pRoundNum, bool pAbil);
    void UpdateSelfUnitMoveZone(Point pt = Point::Unspecified);
    void OnSelfTankPropertyUpdate(ObjectProperty prop);
    void OnBulletRangeChanged(int64_t unitGuid, int32_t ammoId, int32_t prevRadius, int32_t newRadius);
    // What the round's opening and close do to the orders (the round flow calls these).
    void ordersOnRoundStart();
    void ordersOnRoundEnd();
    // A unit died: its orders, arrows, markers and planned damage go.
    void ordersOnUnitDeath(Unit* unit);
    // The first round start: the callbacks by which the orders follow the friendly units'
    // radii and damage; whether an allied human player fights beside the player.
    bool ordersOnBattleStart();
    // The round-start sequence marks the ability shots kept from earlier rounds again, with
    // their damage estimate.
    void ordersRemarkAbilityShots();
    Unit* unitByGuid(int64_t guid) const;
    // ---- confirmations and allied markers ----
    void OnSetMoveMarkerResult(int32_t code, Point pt, int32_t pRoundNum);
    void OnSetShootMarkerResult(int32_t code, Point pt, int32_t attackIndex, int32_t ammoId, int32_t pRoundNum);
    void OnShowMoveMarker(int64_t guid, Point pt);
    void OnShowShootMarker(int64_t guid, Point pt, int32_t attackIndex, int32_t ammoId);
    void restoreApprovedMarker(int32_t markerType);
    // ---- damage estimate ----
    void UpdateDamageInfo(Unit* pAttacker);
    void estimateUnitDamage(Unit* pAttacker, Point pPt, std::map<int64_t, int32_t>& map);
    Unit* getUnitByMapPosition(Point pt) const;
    // ---- economy ----
    void OnBulletChanged(int32_t kind);
    void updateBulletLabel(int32_t kind);
    void detectSuitableBulletsType();
    void OnBuyBulletBtnClick(int32_t kind);
    void OnShopPrices(const std::vector<engine::peer::Row>* prices);
    void OnItemsList(const std::vector<engine::peer::Row>* items);
    void updateShopItemsInfo(float wait);
    void OnShopItemClick(int32_t id);
    void OnBuyOperationResult(int32_t code, int32_t id, int32_t count);
    void UpdateConsumesPanel();
    void OnConsumeItemClick(int32_t slot);
    void updatePremiumConsume();
    void updateBulletPriceTips();
    void remakeTips();
    void OnPremiumConsumeItemClick();
    void OnUseConsumeResult(int32_t code, int32_t consumeTemplate, int32_t pRoundNum);
    void wireEconomyGUI();
    // ---- capture bases, lamp, battle royale ----
    void showCaptureBaseGUI(engine::GameObject* baseGO, int32_t teamIndex);
    void updateCaptureBasePoints(engine::GameObject* baseGO, int32_t pBaseIndex, int32_t pCapturedPoints);
    void captureBaseNotification();
    // The block of a team's base as its living blockers stand: the panel's icon and the ring's
    // colours; blockEnded redraws an open ring after the last blocker died.
    void showBaseBlock(int32_t team, bool blockEnded);
    void updateBattleRoyalTanksLeft();
    void updateBattleRoyaleSelfTankInfo();
    static std::string tankInfoLineStr(const ObjectInfo& info, ObjectProperty property);
    void updateUnitsPassiveAbilities();
    void JoinBattleChannel();
    // The lamp's level announced (the intuition notification); the lamp follows on its frames.
    void SetIntuitionLevel(int32_t level);

    // The round timer's text, colour and fill for a remaining time, as the frame shows them.
    struct TimerView {
        std::string text;
        bool red = false;
        float fill = 0.f;
    };
    static TimerView TimerViewFor(double remaining, int32_t roundTime);

    // Everyone who acts on taps listens here (the orders, the tutorial).
    engine::Signal<Point, BaseObject*> BattlefieldClicked;

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // The minimap camera follows its HUD widget (anchored and sliding with the HUD).
    void placeMinimap();
    // Names of tanks side by side would print over each other: each name that meets one placed
    // before it (in the order the tanks were created) drops a line, up to a few lines. Before
    // that, a bar that would lie under the timer or a base's points is lowered clear of them,
    // and so is a bar that would lie over the bar or the name of a tank created before it.
    void spreadNameLabels();
    engine::Routine roundStartProcess(bool pSessionRestoring);
    void updateTimer();
    bool timerShownRed = false;
    void createUnit(ObjectType objType, Point pt, const ObjectInfoRef& info);
    void setEndTurnEnabled(bool enabled);
    void faceEnemyBase(Unit* unit);
    // Gives the unit its row in its side's players list, once.
    void AddBattlefieldRecord(Unit* unit);
    HexMapManager* map() const;
    // Saved settings reach the battle while it lives (ClientEvents::settingsChanged).
    engine::Connection settingsChanged;
    // The tooltips made in code follow a language change (Localization::LanguageChanged).
    engine::Connection languageChanged;
    // After every unit has put its bar over its tank (World::AfterLateUpdate).
    engine::Connection barsPlaced;
    // The base tiles tell where the teams' bases are.
    engine::Connection basePlaced;
};
