/*
 * Shows up to two tank cards and, in the lobby, starts the sale of an owned tank. The static
 * functions manage the card slots: Show creates or reuses a card and hands it a request, Place
 * then writes the parent and position into that request, and applyData puts them on the transform
 * and has UpdateInfo fill the widgets from the record. Awake enters the card in Instance under the
 * slot Show left in gCreatingSlot. skipClose ties Show, Place and Close together: a card asked to
 * show the tank it already shows stays put and ignores one close.
 */
#include "lobby/TankInfoWindow.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "core/ConfirmWindow.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "engine/ui/Widget.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextInput.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "lobby/ShopOperations.h"
#include "lobby/ShopWindow.h"
#include "lobby/SpecialOfferWindow.h"
#include "lobby/TankTypes.h"
#include "lobby/TanksShopItem.h"

ENGINE_COMPONENT(TankInfoWindow)

using engine::GameObject;

std::array<engine::Ptr<TankInfoWindow>, TankInfoWindow::maxTankInfoWnd> TankInfoWindow::Instance;

namespace {

// The slot a card being created takes.
int gCreatingSlot = 0;

bool InLobby() { return SceneManager::gameMode == GameMode::Lobby; }

bool ShopShown() {
    ShopWindow* shop = ShopWindow::Instance.Get();
    return InLobby() && shop && shop->IsShown();
}

bool SameTank(const ObjectInfoRef& a, const ObjectInfoRef& b) { return a && b && a->TemplateId() == b->TemplateId(); }

// x rounded to the nearest whole number, halves to the even one.
int32_t RoundHalfEven(float x) {
    // nearbyint follows the current rounding mode, so the mode is set for this one call and put
    // back afterwards. 2.5 gives 2 and 3.5 gives 4.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const float r = std::nearbyint(x);
    std::fesetround(saved);
    return static_cast<int32_t>(r);
}

int32_t WithBonus(int32_t flat, int32_t base, float pct) {
    // The percentage applies to base and flat bonus together: base 90, flat 10 and 50 percent give
    // 100 * 1.5 = 150. Base 3 with 50 percent gives 4.5, shown as 4.
    const float x = static_cast<float>(flat + base) * (pct / 100.f + 1.f);
    return RoundHalfEven(x);
}

}  // namespace

TankInfoWindowInfo::TankInfoWindowInfo(ObjectInfoRef pTankInfo, int pPriority)
    : WindowInfoParams(WindowType::TankInfo, SceneTypeFlags::None, WindowInfoFlags::RemoveAfterChangeScene, pPriority,
                       {}, WindowShowFlags::DontUseFade | WindowShowFlags::ContextMenu),
      tankInfo(std::move(pTankInfo)) {
    parent = SceneManager::sceneSpecificRoot;
}

// ---- the cards together ----

TankInfoWindowInfoRef TankInfoWindow::Show(const std::vector<ObjectInfoRef>& pTanksInfo) {
    TankInfoWindowInfoRef first;
    // Two cards have room; any further record is not shown.
    const size_t count = std::min<size_t>(pTanksInfo.size(), maxTankInfoWnd);
    // The index is the slot as well as the place in the list, so a null record leaves its slot
    // untouched: with a null first record and a second one B, B goes to slot 1 and the result is
    // null.
    for (size_t i = 0; i < count; ++i) {
        const ObjectInfoRef& info = pTanksInfo[i];
        if (!info) continue;
        if (!Instance[i]) {
            // Must be set before CreateChild: Awake reads it to learn which entry of Instance to
            // fill, and the lookup after the creation relies on that entry.
            gCreatingSlot = static_cast<int>(i);
            Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), kTemplate, false,
                                "TankInfoWindow_" + std::to_string(i));
        }
        TankInfoWindow* card = Instance[i].Get();
        if (!card) {
            Log::error("TankInfoWindow.Show - there is no tank info card '{0}'", kTemplate);
            continue;
        }
        // The same tank is already on show: the card keeps its request and place, and skipClose
        // makes it survive the next close, such as the one Update does when a tap is released.
        if (card->IsShown() && card->wndInfo && SameTank(card->wndInfo->tankInfo, info)) {
            card->skipClose = true;
            if (i == 0) first = card->wndInfo;
            continue;
        }
        if (card->IsShown()) card->WindowBase::Close(true);
        auto request = std::make_shared<TankInfoWindowInfo>(info, 1000);
        // Set before the base Show, so that Place, called right after this function, finds the new
        // request whether or not initData has run by then.
        card->wndInfo = request;
        card->WindowBase::Show(request);
        if (i == 0) first = request;
    }
    return first;
}

void TankInfoWindow::Place(int slot, GameObject* parent, glm::vec3 localPos) {
    if (slot < 0 || slot >= maxTankInfoWnd) return;
    TankInfoWindow* card = Instance[static_cast<size_t>(slot)].Get();
    // With skipClose set the card was kept as it stood, so its request isn't moved either. Below,
    // only the request changes; the transform follows in applyData.
    if (!card || !card->wndInfo || card->skipClose) return;
    if (parent) card->wndInfo->parent = parent;
    card->wndInfo->localPos = localPos;
}

bool TankInfoWindow::IsTankInfoShown(const ObjectInfoRef& pInfo) {
    for (auto& slot : Instance) {
        TankInfoWindow* card = slot.Get();
        if (!card || !card->IsShown()) continue;
        if (!pInfo || (card->wndInfo && SameTank(card->wndInfo->tankInfo, pInfo))) return true;
    }
    return false;
}

void TankInfoWindow::UpdateInfo(const ObjectInfoRef& pTankInfo) {
    for (auto& slot : Instance) {
        TankInfoWindow* card = slot.Get();
        if (card && card->IsShown() && card->wndInfo && SameTank(card->wndInfo->tankInfo, pTankInfo)) {
            card->UpdateInfo();
            return;
        }
    }
}

// Goes through the per-card Close, so a shown card with skipClose set stays open and merely spends
// the flag.
void TankInfoWindow::Close(int32_t pTankTemplateId, bool pImmediately) {
    for (auto& slot : Instance) {
        TankInfoWindow* card = slot.Get();
        if (!card || !card->IsShown()) continue;
        if (pTankTemplateId < 0 || (card->wndInfo && card->wndInfo->tankInfo &&
                                    card->wndInfo->tankInfo->TemplateId() == pTankTemplateId))
            card->Close(pImmediately);
    }
}

std::string TankInfoWindow::tankInfoLineStr(const ObjectInfo& t, ObjectProperty pTankProp) {
    // b0 and b1 are the ends of a range, or b0 alone the base value; f is the flat and p the
    // percent bonus. Speed, shots and the two ranges leave p at zero, so they show a flat bonus
    // only.
    int32_t b0 = 0, b1 = 0, f = 0;
    float p = 0.f;
    switch (pTankProp) {
        case ObjectProperty::Damage:
            b0 = t.GetIntProperty(ObjectProperty::MinDamage);
            b1 = t.GetIntProperty(ObjectProperty::MaxDamage);
            f = t.GetIntProperty(ObjectProperty::BonusDamage);
            p = t.GetFloatProperty(ObjectProperty::BonusDamagePct);
            break;
        case ObjectProperty::Health:
            b0 = t.GetIntProperty(ObjectProperty::MaxHealth);
            f = t.GetIntProperty(ObjectProperty::BonusHealth);
            p = t.GetFloatProperty(ObjectProperty::BonusHealthPct);
            break;
        case ObjectProperty::Speed:
            b0 = t.GetIntProperty(ObjectProperty::Speed);
            f = t.GetIntProperty(ObjectProperty::BonusSpeed);
            break;
        case ObjectProperty::TurnShots:
            b0 = t.GetIntProperty(ObjectProperty::TurnShots);
            f = t.GetIntProperty(ObjectProperty::BonusTurnShots);
            break;
        case ObjectProperty::SightRange:
            b0 = t.GetIntProperty(ObjectProperty::SightRange);
            f = t.GetIntProperty(ObjectProperty::BonusSightRange);
            break;
        case ObjectProperty::ShootRange:
            b0 = t.GetIntProperty(ObjectProperty::ShootRange);
            f = t.GetIntProperty(ObjectProperty::BonusShootRange);
            break;
        default:
            Log::warning("TankInfoWindow.tankInfoLineStr - unknown behaviour for pTankProp={0}", ObjectPropertyName(pTankProp));
            return {};
    }
    // A negative percentage counts as none.
    if (p < 0.f) p = 0.f;
    // A range needs two different ends. Damage 90 to 110 with flat 10 and 50 percent reads 90-110
    // and, in green, 150-180; without bonuses it reads 90-110. Equal ends fall through to the
    // single value below.
    if (b1 != 0 && b1 != b0) {
        if (p > 0.f) return Log::FormatArgs("{0}-{1}([00ff00]{2}-{3}[-])", b0, b1, WithBonus(f, b0, p), WithBonus(f, b1, p));
        if (f == 0) return Log::FormatArgs("{0}-{1}", b0, b1);
        return Log::FormatArgs("{0}-{1}([00ff00]{2}-{3}[-])", b0, b1, f + b0, f + b1);
    }
    if (p > 0.f) return Log::FormatArgs("{0}([00ff00]{1}[-])", b0, WithBonus(f, b0, p));
    if (f == 0) return std::to_string(b0);
    return Log::FormatArgs("{0}([00ff00]{1}[-])", b0, f + b0);
}

// ---- one card ----

void TankInfoWindow::Awake() {
    slot = gCreatingSlot;
    Instance[static_cast<size_t>(slot)] = this;
    engine::Ptr<TankInfoWindow> self = this;
    if (GameObject* sell = find("SellTankBtn"))
        if (auto* button = sell->GetComponent<engine::ui::Button>())
            button->Clicked.Connect([self] {
                if (TankInfoWindow* w = self.Get()) w->OnSellBtnClick();
            });
    WindowBase::Awake();
}

GameObject* TankInfoWindow::find(std::string_view name) const { return Helper::FindChild(GetGameObject(), name); }

void TankInfoWindow::setText(std::string_view name, const std::string& text) {
    GameObject* go = find(name);
    if (auto* label = go ? go->GetComponent<engine::ui::Label>() : nullptr) label->SetText(text);
}

void TankInfoWindow::composeText(std::string_view name, std::function<std::string()> compose) {
    GameObject* go = find(name);
    engine::ui::ComposeText(go ? go->GetComponent<engine::ui::Label>() : nullptr, std::move(compose));
}

bool TankInfoWindow::Lock() const { return processState != WindowProcessState::Shown || SceneManager::LockControls(); }

void TankInfoWindow::initData(const WindowInfoRef& request) {
    // A request of another type leaves the previous wndInfo in place. The content is then hidden
    // until applyData turns it on again.
    if (auto info = std::dynamic_pointer_cast<TankInfoWindowInfo>(request)) wndInfo = info;
    if (animCont) animCont->SetActive(false);
}

void TankInfoWindow::applyData(const WindowInfoRef&) {
    if (animCont) animCont->SetActive(true);
    if (!wndInfo) return;
    // The parent comes first: the local position is relative to it, and ParentPanel below must
    // find the panel the card now hangs under.
    if (GameObject* parent = wndInfo->parent.Get()) GetTransform().SetParent(&parent->GetTransform(), engine::Placement::KeepLocal);
    GetTransform().SetLocalPosition(wndInfo->localPos);
    // Attached to another window (the special offer), the card draws in front of that window.
    if (auto* panel = animCont ? animCont->GetComponent<engine::ui::Panel>() : nullptr) {
        // Read before the first SetDepth, since a later read would return the raised depth. With
        // an own depth of 10, a parent panel at 40 gives 41, and one at 5 gives 10 again.
        if (baseDepth < 0) baseDepth = panel->Depth();
        const engine::ui::Panel* above = panel->ParentPanel();
        panel->SetDepth(std::max(baseDepth, above ? above->Depth() + 1 : baseDepth));
    }
    UpdateInfo();
}

void TankInfoWindow::UpdateInfo() {
    if (!wndInfo || !wndInfo->tankInfo) return;
    const ObjectInfoRef& record = wndInfo->tankInfo;
    const ObjectInfo& t = *record;
    // Class, level and name go through composeText with their values captured, so that they can be
    // composed again in another language; the plain numbers need only setText.
    const std::string classKey = "TankClass_" + std::to_string(t.GetIntProperty(ObjectProperty::Class));
    const int32_t level = t.GetIntProperty(ObjectProperty::Level);
    composeText("tankClassLbl", [classKey] { return Helper::Localize(classKey); });
    composeText("tankLevelLbl", [level] { return Log::FormatArgs("{0} {1}", Helper::Localize("Level"), level); });
    composeText("tankNameLbl", [nameKey = Lobby::TankNameKey(t.TemplateId())] { return Helper::Localize(nameKey); });
    static const std::pair<const char*, ObjectProperty> lines[] = {
        {"tankDmgValLbl", ObjectProperty::Damage},         {"tankArmorValLbl", ObjectProperty::Health},
        {"tankSpeedValLbl", ObjectProperty::Speed},        {"tankShotsValLbl", ObjectProperty::TurnShots},
        {"tankSightRangeValLbl", ObjectProperty::SightRange}, {"tankAttackRangeValLbl", ObjectProperty::ShootRange}};
    for (const auto& [label, prop] : lines) setText(label, tankInfoLineStr(t, prop));

    Lobby* lobby = Lobby::Instance.Get();
    HangarItem* selected = lobby ? lobby->SelectedTank() : nullptr;
    // Compares the record references, whereas SameTank compares template ids, so the marker asks
    // for the hangar's selected record itself.
    if (GameObject* marker = find("SelectedTankMarker")) marker->SetActive(selected && selected->tankInfo == record);

    const int32_t bonusSilver = t.GetIntProperty(ObjectProperty::BonusSilver), bonusExp = t.GetIntProperty(ObjectProperty::BonusExp);
    const bool bonus = bonusSilver != 0 || bonusExp != 0;
    if (GameObject* bonusParams = find("bonusParams")) bonusParams->SetActive(bonus);
    if (bonus) {
        setText("tankSilverBonusValLbl", Log::FormatArgs("+{0}%", bonusSilver));
        setText("tankExpBonusValLbl", Log::FormatArgs("+{0}%", bonusExp));
    }
    if (GameObject* name = find("tankNameLbl")) {
        auto* theme = name->GetComponent<TextThemeController>();
        if (!theme) theme = name->AddComponent<TextThemeController>();
        theme->SetTextColorTheme(bonus ? TextColorTheme::Gold : TextColorTheme::OrangeText3);
    }

    // h gathers the height of the optional blocks: 88 for the bonuses, then the ability, then the
    // sell button, which is placed from the sum so far and adds its 90 afterwards. With bonuses,
    // no ability and a sell button, the button sits at 156 - 88 = 68 and the background is 88 + 90
    // + 545 = 723 high.
    float h = bonus ? 88.f : 0.f;
    const int32_t ability = t.GetIntProperty(ObjectProperty::PassiveAbilityType);
    if (GameObject* passive = find("PassiveAbility")) {
        passive->SetActive(ability > 0);
        if (ability > 0) {
            const int32_t param = t.GetIntProperty(ObjectProperty::PassiveAbilityParam);
            if (GameObject* icon = Helper::FindChild(passive, "PassiveAbilityIcon"))
                if (auto* sprite = icon->GetComponent<engine::ui::Sprite>())
                    sprite->SetSpriteName(TanksShopItem::PassiveAbilityIcon(ability, param));
            // Without the bonus block the ability moves up by 93 into its room.
            passive->GetTransform().SetLocalPosition(bonus ? glm::vec3(0.f) : glm::vec3(0.f, 93.f, 0.f));
            if (GameObject* d = Helper::FindChild(passive, "AbilityDescriptionLbl")) {
                if (auto* label = d->GetComponent<engine::ui::Label>()) {
                    engine::ui::ComposeText(label, [ability, param] { return TanksShopItem::PassiveAbilityText(ability, param, "     "); });
                    // The printed height depends on the text, so it is measured after composing.
                    // It is scaled by the parent, cut to a whole number and padded by 30: 40 at
                    // scale 1.5 adds 60 + 30 = 90.
                    const float scale = d->GetTransform().Parent() ? d->GetTransform().Parent()->LocalScale().y : 1.f;
                    h += static_cast<float>(static_cast<int32_t>(label->PrintedSize().y * scale)) + 30.f;
                }
            }
        }
    }

    // Selling is for an owned tank in the lobby, and not from inside the shop or the special offer.
    SpecialOfferWindow* offer = SpecialOfferWindow::Instance.Get();
    const bool canSell = InLobby() && !ShopShown() && !(offer && offer->IsShown()) && Lobby::IsTankInHangar(record);
    if (GameObject* sellRoot = find("SellBtnRoot")) {
        sellRoot->SetActive(canSell);
        if (canSell) {
            sellRoot->GetTransform().SetLocalPosition({0.f, 156.f - h, 0.f});
            h += 90.f;
            // Combat or a pending fight leaves the button visible but disabled; OnSellBtnClick
            // tests both again, as they may change while the card is open.
            const bool inCombat = t.GetIntProperty(ObjectProperty::State) == static_cast<int32_t>(TankState::InCombat);
            Helper::SetEnableBtn(find("SellTankBtn"), !inCombat && !ShopOperations::WaitingForFight());
        }
    }
    if (GameObject* bg = find("BG"))
        if (auto* sprite = bg->GetComponent<engine::ui::Sprite>()) sprite->SetHeight(static_cast<int>(h + 545.f));
}

void TankInfoWindow::OnSellBtnClick() {
    if (Lock() || !wndInfo || !wndInfo->tankInfo) return;
    ObjectInfoRef record = wndInfo->tankInfo;
    // The static overload with -1 goes to each shown card, and it runs before the checks below, so
    // a refused sale closes them too.
    Close(-1, true);
    if (record->GetIntProperty(ObjectProperty::State) == static_cast<int32_t>(TankState::InCombat) ||
        ShopOperations::WaitingForFight())
        return;
    const int32_t sellPrice = record->GetIntProperty(ObjectProperty::SellPrice);
    const int32_t id = record->TemplateId();
    const std::string text =
        Log::FormatArgs("{0} '{1} {2}'", Helper::Localize("Sell"),
                        Helper::Localize("TankClass_" + std::to_string(record->GetIntProperty(ObjectProperty::Class))),
                        record->GetStringProperty(ObjectProperty::Name));
    ConfirmWindowInfoRef dialog = ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize("SellTank_Title"), text, 0,
        [id](const WindowInfoRef& info) {
            auto* d = dynamic_cast<ConfirmWindowInfo*>(info.get());
            if (d && d->resultCode == ConfirmWindowControl::OkBtn) ShopOperations::SendSell(ShopItemType::Tank, id, 0);
        },
        WindowShowFlags::None, 11);
    dialog->textPos = {0.f, 110.f, 0.f};
    // OK starts disabled and is enabled by the input handler alone. If the line or its input can't
    // be created, the early returns below leave it disabled and the sale can't be confirmed.
    dialog->SetButtonInfo(ConfirmWindowControl::OkBtn, true, false);
    ShopOperations::AddPriceLine(*dialog, "icon_silver", ShopOperations::PlainPriceText(sellPrice), {85.f, 100.f, 0.f});
    GameObject* line = Helper::CreateChild(nullptr, kSellLineTemplate, false);
    if (!line) return;
    dialog->AddToDynamicContent(line);
    line->GetTransform().SetLocalPosition({0.f, -100.f, 0.f});
    GameObject* inputGO = Helper::FindChild(line, "SellConfirmInput");
    auto* input = inputGO ? inputGO->GetComponent<engine::ui::TextInput>() : nullptr;
    if (!input) return;
    input->SetValidation(engine::ui::TextInput::Validation::Integer);
    const std::string expected = std::to_string(sellPrice);
    // A weak reference, so that the input's handler doesn't keep the dialog's request alive; once
    // the request is gone the handler does nothing.
    std::weak_ptr<ConfirmWindowInfo> weak = dialog;
    input->Changed.Connect([weak, expected](const std::string& value) {
        ConfirmWindowInfoRef d = weak.lock();
        if (!d) return;
        // The texts must be equal: for a price of 1500 the input 1500 enables OK, while 01500 or
        // 150 doesn't, and deleting a digit disables it again.
        const bool match = value == expected;
        // The state goes into the request and, if the window is showing this very request, into
        // the live button too; another dialog's button is left alone.
        d->SetButtonInfo(ConfirmWindowControl::OkBtn, true, match);
        ConfirmWindow* window = ConfirmWindow::Instance.Get();
        if (window && window->WndInfo() == d) window->SetButtonInfo(ConfirmWindowControl::OkBtn, true, match);
    });
}

void TankInfoWindow::OnClose(GameObject*) {
    if (!Lock()) Close(false);
}

void TankInfoWindow::Close(bool pImmediately) {
    if (skipClose) {
        skipClose = false;
        return;
    }
    WindowBase::Close(pImmediately);
    if (ShopShown()) {
        if (ShopWindow* shop = ShopWindow::Instance.Get()) shop->EnableShopCamera(true);
        if (GameObject* fade = SceneManager::FadePanel.Get())
            if (auto* panel = fade->GetComponent<engine::ui::Panel>()) panel->SetDepth(WindowBase::kFadeDepth);
    }
}

void TankInfoWindow::Update() {
    // A card is never on the open-window stack; the release that closes it is read below.
    if (processState != WindowProcessState::Shown || Lock()) return;
    // Both cards read the same release, so one tap closes the two unless skipClose holds one back.
    // A touch counts only when it is the single one on the screen.
    bool release = engine::Input::GetKeyUp(engine::KeyCode::Escape);
    if (engine::Input::TouchCount() == 1 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Ended) release = true;
    if (SceneManager::useMouse && engine::Input::GetMouseButtonUp(0)) release = true;
    if (release) Close(false);
}
