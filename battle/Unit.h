#pragma once
// Unit: one tank on the battlefield, bound to its property bag. It shows the model and, over it,
// a small bar: the player's name, a health fill with a mark every 50 health, an optional
// health/maximum value and, on enemies, the fill left after the round's expected damage. It
// follows its Health and MaxHealth, plays its own death and keeps its row in a side list.
// Movement and shooting build on it. Main thread only.
#include <array>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Object.h"
#include "net/BaseObject.h"

namespace engine {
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
    engine::Ptr<engine::ui::Label> hpValueLabel;
    engine::Ptr<engine::GameObject> bufsListGrid;
    engine::Ptr<engine::GameObject> battlefieldRecord;
    int32_t estimatedDamage = 0;
    bool needUpdateEstimatedDamage = false;
    bool isDeadFlag = false;
    bool rotatedTurret = false;

    // The number of sector marks under the bar's "bg" (for the bar's readers and tests).
    int SectorMarkCount() const;

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnHealthUpdate(ObjectProperty prop, const engine::peer::Value& prevValue, ObjectInfo& info);
    void rebuildSectorMarks(int32_t maxHealth);
    void positionGUI();
};
