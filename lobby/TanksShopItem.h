#pragma once
// TanksShopItem: one tank card of the shop's tanks tab (content "GUI/Lobby/TanksShopItem"): the
// tank's class and name, six stats, the premium bonuses, the passive ability, the level, and a
// gold and a silver price panel, each clickable only while the player's money covers it. Its
// 3D model is put on later (FinishInit), a few frames apart from the other cards'.
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "net/ObjectInfo.h"

class ShopCamera;
namespace engine::ui {
class Label;
}

class TanksShopItem : public engine::Component {
public:
    ENGINE_TYPE_NAME(TanksShopItem)

    void Init(ObjectInfoRef record, ShopCamera* camera);
    // prop Gold or Silver: the price label turns red and the panel unclickable while amount is
    // below the card's price in that currency. Other properties are ignored.
    void UpdateCost(ObjectProperty prop, int32_t amount);
    void FinishInit();
    bool IsInitFinished() const { return initFinished; }
    void OnRealBuy();
    void OnMoneyBuy();
    void OnCompareBtnClick();

    const ObjectInfoRef& TankInfo() const { return tankInfo; }
    int32_t TemplateId() const { return tankInfo ? tankInfo->TemplateId() : 0; }
    engine::GameObject* TankGO() const { return tankGO.Get(); }
    engine::ui::Label* RealLbl() const { return realLbl.Get(); }
    engine::ui::Label* SilverLbl() const { return silverLbl.Get(); }

    // The passive ability's text as the units show it: the prefix and the localized
    // "PassiveAbility_" + type formatted with the parameter ("ShopItem_" + parameter for the
    // automatic purchase of a battle item), or "UnknownPassiveAbility"; and its icon's sprite.
    static std::string PassiveAbilityText(int32_t type, int32_t param, const std::string& prefix);
    static std::string PassiveAbilityIcon(int32_t type, int32_t param);
    // "{0}-{1}" of min and max damage, or one number when they are equal.
    static std::string DamageText(int32_t minDamage, int32_t maxDamage);

private:
    void UpdateRequirements();
    void setText(std::string_view name, const std::string& text);

    ObjectInfoRef tankInfo;
    engine::Ptr<engine::GameObject> tankGO;
    bool initFinished = false;
    engine::Ptr<engine::ui::Label> realLbl;
    engine::Ptr<engine::ui::Label> silverLbl;
};
