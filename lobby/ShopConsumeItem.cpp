/*
 * Fills one consumable card and keeps it in step with the kit window. Awake looks up the child
 * widgets first, Init then writes the parts that follow from the record and sets up the price
 * switch, and UpdateData can be repeated to repaint selection, stock and the notice label. The
 * card holds no kit state of its own: it reads the slots and the selection from
 * ConsumesWindow::Instance and passes clicks and price changes back to it.
 */
#include "lobby/ShopConsumeItem.h"

#include "core/Constants.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "lobby/ConsumesWindow.h"

ENGINE_COMPONENT(ShopConsumeItem)

using engine::GameObject;

std::string ShopConsumeItem::ShopName(int32_t templateId) {
    const std::string shopKey = "ConsumeNameShop_" + std::to_string(templateId);
    if (engine::ui::Localization::Exists(shopKey)) return Helper::Localize(shopKey);
    return Helper::Localize("ConsumeName_" + std::to_string(templateId));
}

std::string ShopConsumeItem::Description(const ConsumeInfo& info) {
    return Log::FormatArgs(Helper::Localize("ConsumeDescription_" + std::to_string(info.templateId)), info.Param);
}

std::string ShopConsumeItem::Tooltip(const ConsumeInfo& info) {
    return Log::FormatArgs("[D3832C]{0}[-]\n{1}", Helper::Localize("ConsumeName_" + std::to_string(info.templateId)),
                           Description(info));
}

GameObject* ShopConsumeItem::find(std::string_view name) const { return Helper::FindChild(GetGameObject(), name); }

void ShopConsumeItem::setLabel(std::string_view name, const std::string& text) const {
    if (GameObject* go = find(name))
        if (auto* l = go->GetComponent<engine::ui::Label>()) l->SetText(text);
}

// Unlike setLabel, which writes finished text, this hands over the function that builds the text.
// A missing child or label is passed on as null.
void ShopConsumeItem::composeLabel(std::string_view name, std::function<std::string()> compose) const {
    GameObject* go = find(name);
    engine::ui::ComposeText(go ? go->GetComponent<engine::ui::Label>() : nullptr, std::move(compose));
}

// Widgets the layout lacks leave their pointers null, and later code tests for that.
void ShopConsumeItem::Awake() {
    if (GameObject* go = find("RemoveLbl")) {
        removeLbl = go->GetComponent<engine::ui::Label>();
        go->SetActive(false);
    }
    if (GameObject* go = find("InStockCount")) inStockCountLbl = go->GetComponent<engine::ui::Label>();
    if (GameObject* go = find("CostChk")) costTypeChk = go->GetComponent<engine::ui::Toggle>();
    selectionMark = find("selection");
    if (GameObject* go = find("item_bg")) bgSprite = go->GetComponent<engine::ui::Sprite>();
    // The handler keeps a Ptr and tests it, so a click that comes after the card is gone does
    // nothing.
    engine::Ptr<ShopConsumeItem> self = this;
    if (auto* button = GetGameObject()->GetComponent<engine::ui::Button>())
        button->Clicked.Connect([self] {
            if (ShopConsumeItem* c = self.Get()) c->OnItemClick();
        });
}

// A price of -1 means not sold in that currency and leaves its label blank. With silver 500 and
// gold -1, LabelL reads 500, LabelR is blank and disableChk(false) fixes the switch on silver.
void ShopConsumeItem::Init(const ConsumeInfoRef& pInfo) {
    consumeInfo = pInfo;
    if (!pInfo) return;
    if (GameObject* go = find("icon"))
        if (auto* s = go->GetComponent<engine::ui::Sprite>()) s->SetSpriteName(pInfo->ConsumeIconName());
    // Composed from a copy of the record's figures, since the card outlives none of them.
    const int32_t templateId = pInfo->templateId;
    const ConsumeInfo figures = *pInfo;
    composeLabel("ItemName", [templateId] { return ShopName(templateId); });
    composeLabel("ItemDescription", [figures] { return Description(figures); });
    setLabel("LabelL", pInfo->silverPrice == -1 ? std::string() : std::to_string(pInfo->silverPrice));
    setLabel("LabelR", pInfo->goldPrice == -1 ? std::string() : std::to_string(pInfo->goldPrice));
    engine::ui::Toggle* chk = costTypeChk.Get();
    if (!chk) return;
    if (pInfo->silverPrice != -1 && pInfo->goldPrice != -1) {
        // Set before the handler is connected, so the starting position is not taken for a change
        // by the player.
        chk->Set(false);
        engine::Ptr<ShopConsumeItem> self = this;
        chk->Changed.Connect([self](bool) {
            if (ShopConsumeItem* c = self.Get(); c && !c->settingSwitch) c->OnCostTypeChanged();
        });
    } else {
        disableChk(pInfo->silverPrice == -1);
    }
}

// Needs costTypeChk to be present, which Init has checked. The lamp greyed is that of the currency
// not on offer: LampL, the silver side, when gold is fixed.
void ShopConsumeItem::disableChk(bool gold) {
    switchFixed = true;
    engine::ui::Toggle* chk = costTypeChk.Get();
    chk->Set(gold);
    if (auto* collider = chk->GetGameObject()->GetComponent<engine::ui::Collider>()) collider->SetEnabled(false);
    chk->SetIsEnabled(false);
    for (const char* part : {gold ? "LampL" : "LampR", "SwitcherOn", "SwitcherOff", "Background"})
        if (GameObject* go = Helper::FindChild(chk->GetGameObject(), part))
            if (auto* s = go->GetComponent<engine::ui::Sprite>()) s->SetColor(Constants::disableColor);
}

// A card without a switch counts as paid in silver.
bool ShopConsumeItem::GoldBuy() const { return costTypeChk && costTypeChk->Value(); }

void ShopConsumeItem::SetGoldBuy(bool gold) {
    if (!costTypeChk || switchFixed) return;
    // While this flag is up the Changed handler skips OnCostTypeChanged, so a switch set by code
    // does not mark the kit's cost as changed.
    settingSwitch = true;
    costTypeChk->Set(gold);
    settingSwitch = false;
}

void ShopConsumeItem::OnCostTypeChanged() {
    ConsumesWindow* w = ConsumesWindow::Instance.Get();
    if (!w || !consumeInfo) return;
    // The cost is marked only when this record sits in a kit slot; flipping the switch of an
    // unfitted consumable leaves it alone.
    for (int i = 0; i < ConsumesWindow::consumesKitSize; ++i)
        if (w->SlotInfo(i) == consumeInfo) {
            w->MarkCostChanged();
            return;
        }
}

void ShopConsumeItem::OnItemClick() {
    if (ConsumesWindow* w = ConsumesWindow::Instance.Get()) w->OnItemClick(this);
}

void ShopConsumeItem::UpdateData() {
    ConsumesWindow* w = ConsumesWindow::Instance.Get();
    if (!consumeInfo) return;
    const bool selected = w && w->SelectedItemInfo() == consumeInfo.get();
    if (GameObject* go = selectionMark.Get()) go->SetActive(selected);
    if (engine::ui::Sprite* bg = bgSprite.Get()) bg->SetColor(selected ? glm::vec4(0.f, 1.f, 0.f, 1.f) : glm::vec4(1.f));
    // Hidden first, so a notice from an earlier pass does not outlast its reason.
    if (removeLbl) removeLbl->GetGameObject()->SetActive(false);
    engine::ui::Sprite* iconBg = nullptr;
    if (GameObject* go = find("icon_bg")) iconBg = go->GetComponent<engine::ui::Sprite>();
    const std::string stock = std::to_string(consumeInfo->inStockCount);
    // The slot holding this very record wins and ends the method. A slot with another consumable
    // of the same type only sets the notice and lets the search go on: if slot 0 has the same type
    // and slot 2 this record, the label ends as the remove text. Without a kit window the loop is
    // skipped.
    for (int i = 0; w && i < ConsumesWindow::consumesKitSize; ++i) {
        const ConsumeInfoRef& slot = w->SlotInfo(i);
        if (!slot) continue;
        if (slot == consumeInfo) {
            if (inStockCountLbl) inStockCountLbl->SetText(stock);
            if (iconBg) iconBg->SetSpriteName("button_icon_hover");
            if (removeLbl) {
                engine::ui::SetKeyText(removeLbl.Get(), "ConsumesWindow_RemoveConsumeItem");
                removeLbl->GetGameObject()->SetActive(true);
            }
            return;
        }
        if (slot->consumeType == consumeInfo->consumeType && removeLbl) {
            engine::ui::SetKeyText(removeLbl.Get(), "ConsumesWindow_SameTypeConsumeItem");
            removeLbl->GetGameObject()->SetActive(true);
        }
    }
    // Reached only when no slot holds the record; undoes the hover sprite a previous pass may have
    // set.
    if (iconBg) iconBg->SetSpriteName("button_icon");
    if (inStockCountLbl) inStockCountLbl->SetText(stock);
}
