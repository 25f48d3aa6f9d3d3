#pragma once
// ShopConsumeItem: one card of the kit window's list ("GUI/Lobby/ShopConsumeItem"): the
// consumable's icon, name, description, stock and its price switch (off = silver, on = gold).
// A consumable sold in one currency only has its switch fixed on that currency.
#include <functional>
#include <string>

#include "core/ConsumeInfo.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine::ui {
class Label;
class Sprite;
class Toggle;
}  // namespace engine::ui

class ShopConsumeItem : public engine::Component {
public:
    ENGINE_TYPE_NAME(ShopConsumeItem)

    void Init(const ConsumeInfoRef& pInfo);
    void UpdateData();
    // Whether the purchase is paid in gold; writing changes the switch only when both prices exist.
    bool GoldBuy() const;
    void SetGoldBuy(bool gold);
    void OnCostTypeChanged();
    void OnItemClick();

    const ConsumeInfoRef& Info() const { return consumeInfo; }
    bool SwitchFixed() const { return switchFixed; }
    // The name text of a consumable: the shop card's own key when the table has it.
    static std::string ShopName(int32_t templateId);
    // The description text with the consumable's strength as {0}.
    static std::string Description(const ConsumeInfo& info);
    // The tooltip of a consumable: its name in the tooltip colour, a line break, its description.
    static std::string Tooltip(const ConsumeInfo& info);

protected:
    void Awake() override;

private:
    engine::GameObject* find(std::string_view name) const;
    void setLabel(std::string_view name, const std::string& text) const;
    void composeLabel(std::string_view name, std::function<std::string()> compose) const;
    void disableChk(bool gold);

    ConsumeInfoRef consumeInfo;
    engine::Ptr<engine::ui::Label> removeLbl;
    engine::Ptr<engine::ui::Label> inStockCountLbl;
    engine::Ptr<engine::ui::Toggle> costTypeChk;
    engine::Ptr<engine::GameObject> selectionMark;
    engine::Ptr<engine::ui::Sprite> bgSprite;
    bool switchFixed = false;
    bool settingSwitch = false;
};
