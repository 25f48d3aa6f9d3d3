#pragma once
// Unit: one tank on the battlefield, bound to its property bag. It shows the model and, over it,
// a small bar: the player's name, a health fill with a mark every 50 health, an optional
// health/maximum value and, on enemies, the fill left after the round's expected damage. It
// follows its Health and MaxHealth, plays its own death and keeps its row in a side list.
// Movement and shooting build on it. Main thread only.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "battle/AttackInfo.h"
#include "battle/PacketsQueue.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Types.h"
#include "net/BaseObject.h"

class GunFire;
class TextEffect;
namespace engine {
namespace audio {
class AudioSource;
}
class GameObject;
namespace ui {
class Label;
class Sprite;
}  // namespace engine::ui
}  // namespace engine

enum class PassiveAbilityType : int32_t {
    None = 0,
    AirdropToWeakest = 1,
    AddHpPct = 2,
    AddSight = 3,
    AddSpeed = 4,
    BlockCapturing = 5,
    AddDamagePctToLight = 6,
    ExplosionAfterDeath = 7,
    ItemHitting = 8,
    AddShootRangeToHeavy = 9,
    RestoreCapturedBase = 10,
    CapturingBase = 11,
    SplashShooting = 12,
    ArtefactAutoBuying = 13,
    KeepVisibilityAfterDeath = 14,
    VisibilityLifetime = 15,
    LightShooting = 16,
    RestoringHp = 17,
    AddDamagePctToDestroyerAgainstHeavy = 18,
};

class Unit : public BaseObject {
public:
    ENGINE_TYPE_NAME(Unit)
    Unit() { objType = ObjectType::Unit; }

    static constexpr int kSectorHP = 50;
    // Health marks are drawn for at most this many sectors, whatever MaxHealth the server sends.
    static constexpr int kMaxSectorMarks = 64;
    static constexpr int kObjectXFlag = 1;
    // Interface pixels between the tank and its bar.
    static constexpr float kBarHeight = 62.f;

    std::string ToString() const override;
    void SetObjectInfo(ObjectInfoRef info) override;
    bool IsDead() const override;

    // The bar above the tank, found under its interface root (the unit's own object when null);
    // the root goes with the unit.
    void InitGUI(engine::GameObject* guiRoot = nullptr);
    void updateUnitBarInfo();
    void updateHPBar(int32_t health);
    // The screen rectangle the printed name (and the value under it, when shown) would take on
    // the given line; empty while the name is hidden.
    engine::ui::Rect NameScreenRect(int line);
    // Moves the name (and its value) down by whole lines under the bar, so that it clears the
    // names of the tanks beside it (Battlefield::spreadNameLabels).
    void SetNameLine(int line);
    int NameLine() const { return nameLine; }
    // The screen rectangle of the bar and the name under it; empty while the bar is hidden.
    engine::ui::Rect PlateScreenRect();
    // The bar's own screen rectangle; empty while it is hidden.
    engine::ui::Rect BarScreenRect();
    // Lowers the bar (and all under it) by so many screen pixels from its place over the tank,
    // to keep it out from under the interface along the screen's top.
    void SetBarDrop(float pixels);
    float BarDrop() const { return barDrop; }

    bool IsShown() const;
    void SetShown(bool shown);
    bool IsHumanPlayer() const;
    bool HasTurret() const { return static_cast<bool>(turretGO); }
    bool IsEnemyUnit() const;
    bool CheckFlag(int32_t flag) const;
    void SetPosition(const glm::vec3& position);
    int32_t EstimatedDamage() const { return estimatedDamage; }
    void SetEstimatedDamage(int32_t value) {
        if (value >= 0) estimatedDamage = value;
    }
    void UpdateEstimatedDamage();
    // The estimate's bar (UnitBarIcons.cpp): drawn on the frame after a request.
    void updateEstimatedDamage();
    static const glm::vec4 estimateDmgHitColor;
    static const glm::vec4 estimateDmgKillColor;

    // The icon row (UnitBarIcons.cpp): [0] passive abilities, [1] consumables used this round.
    void updatePassiveAbilities(const std::vector<std::pair<int32_t, int32_t>>& pAbilsList);
    void OnNotificationImpl(int32_t code, const std::vector<int32_t>& paramsArr);
    void clearUsedConsumeIcons();
    // The battle's notifications of used consumables and picked-up boxes reach the icon row.
    static void installNotificationIcons();
    static void setPassiveAbilIcon(engine::ui::Sprite* sprite, PassiveAbilityType abillType, int32_t abillParam);
    static void setPassiveAbilText(engine::ui::Label* label, PassiveAbilityType abillType, int32_t abillParam,
                                   const std::string& prefix);
    std::array<std::vector<engine::Ptr<engine::GameObject>>, 2> abilsList;

    void OnDeath(bool pBattleStart);
    void OnRoundStart(int32_t pRoundNum);
    void OnRoundEnd(int32_t pRoundNum);
    void AddBattleRecord(engine::GameObject* record);
    void updateBattleRecord();

    // Static helpers, usable without a battle.
    static std::string getUnitLocalizationText(std::string_view key, int32_t templateId);
    static std::string GetUnitName(int32_t templateId, bool multyLine);
    static std::string GetUnitShortName(int32_t templateId);
    static std::string GetUnitFullDescription(int32_t templateId);
    static bool IsObjectX(int32_t templateId) { return templateId == 10001 || templateId == 10002; }

    engine::Ptr<engine::GameObject> unitModel;
    engine::Ptr<engine::GameObject> turretGO;
    engine::Ptr<engine::GameObject> unitGUI;
    engine::Ptr<engine::GameObject> unitGUIRoot;
    engine::Ptr<engine::GameObject> unitBar;
    engine::Ptr<engine::ui::Sprite> healthBarGO;
    engine::Ptr<engine::ui::Sprite> expectedDmgBarGO;
    engine::Ptr<engine::ui::Label> playerNameLabel;
    int nameLine = 0;
    float barDrop = 0.f;  // screen pixels
    engine::Ptr<engine::ui::Label> hpValueLabel;
    engine::Ptr<engine::GameObject> bufsListGrid;
    engine::Ptr<engine::GameObject> battlefieldRecord;
    int32_t estimatedDamage = 0;
    bool needUpdateEstimatedDamage = false;
    bool isDeadFlag = false;
    bool rotatedTurret = false;

    // The number of sector marks under the bar's "bg" (for the bar's readers and tests).
    int SectorMarkCount() const;

    // ---- floating texts (UnitTexts.cpp) ----
    // A floating text over the tank: it starts at least pPrevEffectWaitTime after the tank's
    // previous text began, and the next round waits until it has played.
    TextEffect* ShowNotificationText(const std::string& pMsg, const glm::vec4& pMsgColor, float effectTime,
                                     const glm::vec3& startPos, const glm::vec3& endPos, float scale,
                                     float pPrevEffectWaitTime);
    void hpEffect(int32_t pHP, const std::string& pText);
    // Shows a replayed hit: the damage text, and the health the bar shows until the server's
    // own update (a tank is never killed here).
    void UpdateHPDamage(const AttackInfoRef& pAttackInfo);
    double lastNotificationTime = 0;
    // The icon of a used consumable or a picked-up box over the bar; set by the icon row.
    static inline std::function<void(Unit&, int32_t code, const engine::peer::Value& paramsArr)> showNotificationIcon;

    // ---- movement, shooting and the own queue (UnitMotion.cpp) ----
    static constexpr float maxPacketWaitTime = 5.0f;
    static constexpr float noMoveRotationMinAngle = 5.0f;
    static inline const glm::vec3 terrainNormal{0.f, 1.f, 0.f};
    float moveSpeed = 1.5f;
    float maxRadiansDelta = 150.f;
    float maxMagnitudeDelta = 10.f;
    Point lastRotPoint = Point::Unspecified;
    glm::vec3 targetDirectionOrt{0.f, 0.f, 1.f};
    glm::vec3 moveDirection{0.f, 0.f, 1.f};
    glm::vec3 attackDirection{0.f, 0.f, 1.f};
    glm::vec3 attackDirectionOrt{0.f, 0.f, 1.f};
    glm::vec3 rotDirection{0.f};
    glm::vec3 tankNormal{0.f, 0.f, 1.f};
    std::vector<Point> movePath;
    int movePathStep = 0;
    glm::vec3 stepEndPos{0.f};
    glm::vec3 stepStartPos{0.f};
    float stepDist = 0.f;
    PacketsQueue packetsQueue;
    bool usePacketsQueue = false;
    float packetsQueueProcessingDelay = -1.f;
    double packetsQueueProcessingStartTime = -1.0;
    QueuePacketType curProcessing = QueuePacketType::None;
    AttackInfoRef lastAttackInfo;
    engine::Ptr<GunFire> gunFire;
    // The first audio source among the unit's children: the engine's sound.
    engine::Ptr<engine::audio::AudioSource> engineSound;

    float RotateSpeed() const;
    float MoveSpeed() const { return moveSpeed * 2.f; }
    void OnMove(Point pt);
    bool OnMove(const std::vector<Point>& pathPoints);
    void OnAttack(const AttackInfoRef& pAttackInfo);
    void OnPropertyUpdate(ObjectProperty prop, const engine::peer::Value& value) override;
    void OnNotification(int32_t code, const engine::peer::Value& paramsArr);
    void ProcessSubPackets(const std::shared_ptr<std::vector<QueuePacket>>& subPackets);
    bool ProcessQueuePacket(const QueuePacket& args);
    void ProcessQueuePackets();
    void SetPacketsQueueProcessingDelayTime(float delay);
    bool UsePacketsQueue() const { return usePacketsQueue; }
    void SetUsePacketsQueue(bool value) { usePacketsQueue = value; }
    bool UnitReadyForRoundStart() const { return movePath.empty() && packetsQueue.Size() == 0; }
    bool rotateToPoint(Point pEnd, bool rotateToTarget);
    bool rotateToAttackTarget(Point pEnd);
    void SetRotation(const glm::vec3& direction);
    void OnMovePathEnd(Point endPt);
    engine::Routine AskAirdrop();
    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // The shot visuals and the engine's sound, and the sound started in a battle.
    void initMotion();
    // The wreck's explosion where the tank stood, the engine falling silent, the voice.
    void onDeathEffects();
    void updateRotate();
    void updateAttackRotation();
    void updateMoving(float dTime);
    void startAttackEffect();
    engine::Routine runAttackEffect();
    glm::vec3 terrainPosition(Point pt) const;
    void OnHealthUpdate(ObjectProperty prop, const engine::peer::Value& prevValue, ObjectInfo& info);
    void rebuildSectorMarks(int32_t maxHealth);
    void positionGUI();
};
