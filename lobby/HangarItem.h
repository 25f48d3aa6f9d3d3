#pragma once
// HangarItem: one tank card of the lobby's hangar strip (content "GUI/Lobby/HangarItem"). It shows
// the tank's name, its class and level (in place of the tank's model, which the card shows once
// the tank models exist), a mark while the tank is in a battle, a selection mark and a mark for a
// level the player has not looked at yet. A click selects the tank; drags scroll the strip.
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "net/ObjectInfo.h"

class HangarCamera;
namespace engine::ui {
class Label;
class Sprite;
}  // namespace engine::ui

class HangarItem : public engine::Component {
public:
    ENGINE_TYPE_NAME(HangarItem)

    void Init(ObjectInfoRef pInfo, HangarCamera* pDragCam);
    void UpdateTankState();
    void UpdateLeveleUpState();
    void UpdateTankOfferStatus();
    void LockItem(bool pState);
    void OnHangarItemClick();
    void OnInfoClick();
    void OnOfferClick();
    void OnOfferClickResult(int32_t pResultCode);

    bool InCombat() const;
    int32_t Level() const;
    int32_t TemplateId() const;
    std::string Name() const;
    std::string ToString() const;

    // "Medium\nLevel 12": what the card shows of the tank until it shows the model.
    static std::string ClassAndLevelText(const ObjectInfo& info);

    ObjectInfoRef tankInfo;
    engine::Ptr<engine::GameObject> unitGO;

protected:
    void Awake() override;

private:
    void applyNameColor(bool locked);

    engine::Ptr<engine::ui::Label> tankStatusLbl;
    engine::Ptr<engine::ui::Sprite> itemBG;
    engine::Ptr<engine::ui::Label> tankNameLbl;
};
