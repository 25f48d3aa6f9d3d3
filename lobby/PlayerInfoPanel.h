#pragma once
// PlayerInfoPanel: the player panel (content "GUI/PlayerInfoPanel"), one per scene. It shows the
// player's name and avatar and one bar: in the lobby the selected tank's experience towards its
// next level, with the tank's level and the button that buys a level; in a battle the own tank's
// health.
#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Signal.h"
#include "net/ObjectInfo.h"

class BaseObject;
class HangarItem;
namespace engine::ui {
class Label;
class Sprite;
}  // namespace engine::ui

class PlayerInfoPanel : public engine::Component {
public:
    ENGINE_TYPE_NAME(PlayerInfoPanel)
    static engine::Ptr<PlayerInfoPanel> Instance;

    void InitPlayerInfoPanel(BaseObject* player);
    // Null means the main player.
    void UpdatePlayerNameAva(BaseObject* player);
    void UpdateLevelExpInfo(HangarItem* pTankItem);
    void EnableAddTankLevelBtn(bool pState);
    void OnAddTankLevelClick();
    void OnHealthUpdate(ObjectProperty prop, const engine::peer::Value& prevValue, ObjectInfo& info);

    // The bar shows value of max: max below 0 counts as 0, value is clamped into [0, max], the
    // fill is value / max (0 for no max), the text "{value}/{max}".
    static void progressUpdate(int32_t propVal, int32_t maxPropVal, engine::ui::Sprite* bar, engine::ui::Label* label);

    engine::ui::Sprite* HpProgressBar() const { return hpProgressBar.Get(); }
    engine::ui::Label* HpProgressBarVal() const { return hpProgressBarVal.Get(); }
    engine::ui::Label* PlayerLvl() const { return playerLvl.Get(); }
    engine::GameObject* AddTankLevelGO() const { return addTankLevelGO.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ptr<engine::ui::Sprite> hpProgressBar;
    engine::Ptr<engine::ui::Label> hpProgressBarVal;
    engine::Ptr<engine::ui::Label> playerLvl;
    engine::Ptr<engine::GameObject> addTankLevelGO;
    // The battle's own unit, once created, is the one the panel shows.
    engine::Connection selfUnitCreated;
};
