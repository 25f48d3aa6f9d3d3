#pragma once
// HangarItem: one tank card of the lobby's hangar strip (content "GUI/Lobby/HangarItem"). It shows
// the tank's name, its 3D model (hidden while the tank is in a battle, when the card shows
// "TankInCombat" instead), a selection mark and a mark for a level the player has not looked at
// yet. A click selects the tank; drags scroll the strip.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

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

    // Where the model stands on the card: in front of it, turned to show its side and top.
    static constexpr glm::vec3 kModelPosition{10.f, -5.f, -70.f};
    static constexpr glm::vec3 kModelEuler{20.f, -125.f, 20.f};
    static constexpr float kModelScale = 35.f;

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
