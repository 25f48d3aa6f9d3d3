/*
 * Fills one shop card from a tank record and keeps its price panels in step with the player's
 * money. Init stores the record, writes the labels and connects the buttons; UpdateCost later
 * recolours a price through the label pointers that Init kept, so it has no effect before Init.
 * FinishInit is a separate step that builds the 3D model from the same stored record. A click buys
 * nothing here: it passes the record to the shop window, or opens the tank info window to compare
 * it with the selected hangar tank.
 */
#include "lobby/TanksShopItem.h"

#include "battle/Unit.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Content.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "lobby/Lobby.h"
#include "lobby/HangarItem.h"
#include "lobby/ShopCamera.h"
#include "lobby/ShopWindow.h"
#include "lobby/TankInfoWindow.h"
#include "lobby/TankModels.h"
#include "lobby/TankTypes.h"

ENGINE_COMPONENT(TanksShopItem)

using engine::GameObject;

namespace {

// The one ability type whose parameter is the number of a shop item, so it is shown as that item's
// name and not as a number.
constexpr int32_t kArtefactAutoBuying = 13;

// Adds the theme controller on first use, so a label whose content has none can still be themed;
// later calls find and reuse it.
void SetTheme(engine::ui::Label* label, TextColorTheme theme) {
    if (!label) return;
    GameObject* go = label->GetGameObject();
    auto* controller = go->GetComponent<TextThemeController>();
    if (!controller) controller = go->AddComponent<TextThemeController>();
    controller->SetTextColorTheme(theme);
}

engine::ui::Label* LabelIn(GameObject* root, std::string_view name) {
    GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<engine::ui::Label>() : nullptr;
}

// The handler keeps an engine::Ptr and asks it for the card at each click, so a click that comes
// after the card is gone does nothing.
void Bind(GameObject* go, engine::Ptr<TanksShopItem> self, void (TanksShopItem::*handler)()) {
    auto* button = go ? go->GetComponent<engine::ui::Button>() : nullptr;
    if (!button) return;
    button->Clicked.Connect([self, handler] {
        if (TanksShopItem* item = self.Get()) (item->*handler)();
    });
}

}  // namespace

std::string TanksShopItem::DamageText(int32_t minDamage, int32_t maxDamage) {
    if (minDamage == maxDamage) return std::to_string(minDamage);
    return Log::FormatArgs("{0}-{1}", minDamage, maxDamage);
}

std::string TanksShopItem::PassiveAbilityText(int32_t type, int32_t param, const std::string& prefix) {
    const std::string key = "PassiveAbility_" + std::to_string(type);
    const std::string pattern = Helper::Localize(key);
    // A text equal to its key is taken as a missing translation; the fallback then leaves the
    // parameter out.
    if (pattern == key) return prefix + Helper::Localize("UnknownPassiveAbility");
    // Type 13 with parameter 4 puts the text of "ShopItem_4" into the pattern; type 2 with
    // parameter 15 puts in "15".
    const std::string arg = type == kArtefactAutoBuying ? Helper::Localize("ShopItem_" + std::to_string(param))
                                                        : std::to_string(param);
    return prefix + Log::FormatArgs(pattern, arg);
}

// The parameter has no part in the name: type 3 gives "PassiveAbility_3", the same string as the
// key of its text.
std::string TanksShopItem::PassiveAbilityIcon(int32_t type, int32_t) { return "PassiveAbility_" + std::to_string(type); }

void TanksShopItem::setText(std::string_view name, const std::string& text) {
    if (engine::ui::Label* label = LabelIn(GetGameObject(), name)) label->SetText(text);
}

void TanksShopItem::Init(ObjectInfoRef record, ShopCamera*) {
    tankInfo = std::move(record);
    // An empty record leaves the card as the content made it, with no button connected.
    if (!tankInfo) return;
    const ObjectInfo& t = *tankInfo;
    GameObject* root = GetGameObject();
    auto get = [&t](ObjectProperty p) { return t.GetIntProperty(p); };
    const std::string classKey = "TankClass_" + std::to_string(get(ObjectProperty::Class));
    const std::string nameKey = Lobby::TankNameKey(t.TemplateId());
    // The keys are captured by value, so the function refers neither to the record nor to the
    // locals of this call.
    engine::ui::ComposeText(LabelIn(root, "TankName"), [classKey, nameKey] {
        return Log::FormatArgs("{0} {1}", Helper::Localize(classKey), Helper::Localize(nameKey));
    });
    setText("Param1Val", DamageText(get(ObjectProperty::MinDamage), get(ObjectProperty::MaxDamage)));
    setText("Param2Val", std::to_string(get(ObjectProperty::MaxHealth)));
    setText("Param3Val", std::to_string(get(ObjectProperty::Speed)));
    setText("Param4Val", std::to_string(get(ObjectProperty::TurnShots)));
    setText("Param5Val", std::to_string(get(ObjectProperty::SightRange)));
    setText("Param6Val", std::to_string(get(ObjectProperty::ShootRange)));

    const int32_t bonusSilver = get(ObjectProperty::BonusSilver), bonusExp = get(ObjectProperty::BonusExp);
    // One bonus is enough to make the card premium, and both lines are then written: silver 50
    // with experience 0 shows "+50%" and "+0%".
    const bool premium = bonusSilver != 0 || bonusExp != 0;
    if (premium) {
        setText("Param7Val", Log::FormatArgs("+{0}%", bonusSilver));
        setText("Param8Val", Log::FormatArgs("+{0}%", bonusExp));
    }
    if (GameObject* p = Helper::FindChild(root, "PremiumParams")) p->SetActive(premium);
    // The stats stand 10 units higher on a premium card, at y 5 instead of -5; x and z stay as the
    // content has them.
    if (GameObject* p = Helper::FindChild(root, "TankParams")) {
        glm::vec3 pos = p->GetTransform().LocalPosition();
        pos.y = premium ? 5.f : -5.f;
        p->GetTransform().SetLocalPosition(pos);
    }

    const int32_t ability = get(ObjectProperty::PassiveAbilityType);
    if (GameObject* p = Helper::FindChild(root, "PassiveAbility")) {
        p->SetActive(ability > 0);
        if (ability > 0) {
            const int32_t param = get(ObjectProperty::PassiveAbilityParam);
            if (auto* sprite = p->GetComponent<engine::ui::Sprite>()) sprite->SetSpriteName(PassiveAbilityIcon(ability, param));
            engine::ui::ComposeText(LabelIn(p, "AbilityDescriptionLbl"),
                                    [ability, param] { return PassiveAbilityText(ability, param, ""); });
        }
    }
    setText("tankLevel", std::to_string(get(ObjectProperty::Level)));

    engine::Ptr<TanksShopItem> self = this;
    GameObject* real = Helper::FindChild(root, "realPanel");
    // A negative price means the tank is not sold for that currency: the panel is hidden and its
    // label pointer is not set, which makes UpdateCost return early. A price of 0 still shows the
    // panel.
    const int32_t gold = get(ObjectProperty::Gold);
    if (real) {
        real->SetActive(gold >= 0);
        if (gold >= 0) {
            realLbl = LabelIn(real, "realLbl");
            if (realLbl) realLbl->SetText(std::to_string(gold));
            Bind(real, self, &TanksShopItem::OnRealBuy);
        }
    }
    GameObject* silverPanel = Helper::FindChild(root, "silverPanel");
    const int32_t silver = get(ObjectProperty::Silver);
    engine::ui::Label* name = LabelIn(root, "TankName");
    auto* bg = Helper::FindChild(root, "ItemBG") ? Helper::FindChild(root, "ItemBG")->GetComponent<engine::ui::Sprite>() : nullptr;
    if (silverPanel) silverPanel->SetActive(silver >= 0);
    // The look follows the silver price alone: a tank with both prices gets the ordinary name
    // theme and an untinted background.
    if (silver < 0) {
        SetTheme(name, TextColorTheme::Gold);
        if (bg) bg->SetColor({174.f / 255.f, 1.f, 0.f, 1.f});
    } else {
        if (silverPanel) {
            silverLbl = LabelIn(silverPanel, "silverLbl");
            if (silverLbl) silverLbl->SetText(std::to_string(silver));
            Bind(silverPanel, self, &TanksShopItem::OnMoneyBuy);
        }
        SetTheme(name, TextColorTheme::OrangeText3);
        if (bg) bg->SetColor(glm::vec4(1.f));
    }
    Bind(Helper::FindChild(root, "compareBtn"), self, &TanksShopItem::OnCompareBtnClick);
    // Comes last because it works on the price panels that are active, which the lines above have
    // just decided.
    UpdateRequirements();
}

void TanksShopItem::UpdateRequirements() {
    for (const char* panelName : {"realPanel", "silverPanel"}) {
        GameObject* panel = Helper::FindChild(GetGameObject(), panelName);
        if (!panel || !panel->ActiveSelf()) continue;
        Helper::SetEnableBtn(panel, true);
        if (GameObject* icon = Helper::FindChild(panel, "icon"))
            if (auto* sprite = icon->GetComponent<engine::ui::Sprite>()) sprite->SetColor(glm::vec4(1.f));
    }
}

void TanksShopItem::UpdateCost(ObjectProperty prop, int32_t amount) {
    if (!tankInfo || (prop != ObjectProperty::Silver && prop != ObjectProperty::Gold)) return;
    const bool isSilver = prop == ObjectProperty::Silver;
    engine::ui::Label* label = isSilver ? silverLbl.Get() : realLbl.Get();
    if (!label) return;
    const int32_t price = tankInfo->GetIntProperty(prop);
    // An equal amount is enough: at a price of 500, 500 covers it and 499 does not. The Gold theme
    // here means affordable, for silver prices too.
    const bool covers = amount >= price;
    SetTheme(label, covers ? TextColorTheme::Gold : TextColorTheme::RedText);
    if (GameObject* panel = Helper::FindChild(GetGameObject(), isSilver ? "silverPanel" : "realPanel"))
        if (auto* collider = panel->GetComponent<engine::ui::Collider>()) collider->SetEnabled(covers);
}

void TanksShopItem::FinishInit() {
    // Set before the record is checked, so a card without a record also counts as finished, though
    // it has no model.
    initFinished = true;
    if (!tankInfo) return;
    // Call this once per card: each call creates a model and overwrites the pointer that TankGO
    // returns. The model takes the card's own layer.
    tankGO = TankModels::Create(GetGameObject(), tankInfo->GetIntProperty(ObjectProperty::ModelId), {-405.f, -105.f, -100.f},
                                {6.f, 140.f, -15.f}, 60.f, GetGameObject()->Layer());
}

// The flag given to OnTankBuy picks the currency: true for gold, false for silver.
void TanksShopItem::OnRealBuy() {
    if (ShopWindow* shop = ShopWindow::Instance.Get()) shop->OnTankBuy(true, tankInfo);
}
void TanksShopItem::OnMoneyBuy() {
    if (ShopWindow* shop = ShopWindow::Instance.Get()) shop->OnTankBuy(false, tankInfo);
}

void TanksShopItem::OnCompareBtnClick() {
    Lobby* lobby = Lobby::Instance.Get();
    HangarItem* selected = lobby ? lobby->SelectedTank() : nullptr;
    ShopWindow* shop = ShopWindow::Instance.Get();
    // Everything the comparison needs is checked before anything changes, so a missing hangar tank
    // or shop leaves the fade panel and the camera as they were.
    if (!selected || !selected->tankInfo || !shop) return;
    if (GameObject* fade = SceneManager::FadePanel.Get())
        if (auto* panel = fade->GetComponent<engine::ui::Panel>()) panel->SetDepth(15);
    shop->EnableShopCamera(false);
    GameObject* anchor = Helper::FindChild(shop->GetGameObject(), "AnchorCenter");
    // Show comes first, with this card's tank and then the selected one; Place then puts index 0
    // at x -115 and index 1 at x 200, at the same height.
    TankInfoWindow::Show({tankInfo, selected->tankInfo});
    TankInfoWindow::Place(0, anchor, {-115.f, -100.f, 0.f});
    TankInfoWindow::Place(1, anchor, {200.f, -100.f, 0.f});
}
