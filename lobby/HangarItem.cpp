/*
 * Ties one tank record to a card of the strip and passes the card's clicks on to the lobby and the
 * tank info window. Awake finds the child widgets, then Init stores the record, builds the model,
 * connects the buttons and runs the first refresh. The refresh is a chain from UpdateTankState
 * through UpdateLeveleUpState to UpdateTankOfferStatus, so calling an earlier step also runs the
 * later ones. Values are read from tankInfo when asked for, so a changed record shows on the card
 * after a refresh. The selection itself is kept by the lobby.
 */
#include "lobby/HangarItem.h"

#include "core/Constants.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "lobby/HangarCamera.h"
#include "lobby/Lobby.h"
#include "lobby/TankInfoWindow.h"
#include "lobby/TankModels.h"
#include "lobby/TankTypes.h"

ENGINE_COMPONENT(HangarItem)

using engine::GameObject;

namespace {
engine::ui::Label* LabelOf(GameObject* go) { return go ? go->GetComponent<engine::ui::Label>() : nullptr; }
}  // namespace

// Init and the refresh methods use these pointers, so they must be found first. A widget missing
// from the content leaves its pointer null, and the later code skips it.
void HangarItem::Awake() {
    GameObject* go = GetGameObject();
    tankStatusLbl = LabelOf(Helper::FindChild(go, "tankStatusLbl"));
    if (GameObject* bg = Helper::FindChild(go, "Background")) itemBG = bg->GetComponent<engine::ui::Sprite>();
    tankNameLbl = LabelOf(Helper::FindChild(go, "tankNameLbl"));
}

void HangarItem::applyNameColor(bool locked) {
    engine::ui::Label* name = tankNameLbl.Get();
    if (!name) return;
    // A locked card gets the disabled color whatever its bonuses are. Unlocked, either bonus is
    // enough for gold: BonusSilver 0 with BonusExp 50 gives gold, and both at 0 give the ordinary
    // orange.
    TextColorTheme theme = TextColorTheme::DisableButton;
    if (!locked) {
        const bool bonus = tankInfo && (tankInfo->GetIntProperty(ObjectProperty::BonusSilver) != 0 ||
                                        tankInfo->GetIntProperty(ObjectProperty::BonusExp) != 0);
        theme = bonus ? TextColorTheme::Gold : TextColorTheme::OrangeText2;
    }
    auto* controller = name->GetGameObject()->GetComponent<TextThemeController>();
    // The controller is added the first time a color is applied and found again on later calls.
    if (!controller) controller = name->GetGameObject()->AddComponent<TextThemeController>();
    controller->SetTextColorTheme(theme);
    controller->UpdateTextColor();
}

// Meant to run once per card, since a second call would connect the click handlers again and build
// another model. Lobby::updateHangar keeps to this by calling it just for newly created cards.
void HangarItem::Init(ObjectInfoRef pInfo, HangarCamera*) {
    tankInfo = std::move(pInfo);
    // The card's name follows the language, whatever the kept record was named in.
    if (engine::ui::Label* name = tankNameLbl.Get()) {
        // The lambda holds its own copy of the key and no pointer to the card, so the text can be
        // composed again without relying on the card.
        if (tankInfo) engine::ui::ComposeText(name, [key = Lobby::TankNameKey(TemplateId())] { return Helper::Localize(key); });
        else name->SetText(std::string());
    }
    applyNameColor(false);
    // The tank's model, drawn by the card's view over its background and clipped by the strip.
    unitGO = TankModels::Create(GetGameObject(), tankInfo ? tankInfo->GetIntProperty(ObjectProperty::ModelId) : -1,
                                kModelPosition, kModelEuler, kModelScale, GetGameObject()->Layer());
    if (auto* button = GetGameObject()->GetComponent<engine::ui::Button>()) {
        // The handlers keep an engine::Ptr and check it at each click instead of capturing a raw
        // this, so a click that finds no card does nothing.
        engine::Ptr<HangarItem> self = this;
        button->Clicked.Connect([self] {
            if (HangarItem* h = self.Get()) h->OnHangarItemClick();
        });
    }
    engine::Ptr<HangarItem> self = this;
    // Both small buttons share one connection path, and a button missing from the content is
    // skipped.
    for (auto [name, click] : {std::pair{"infoBtn", &HangarItem::OnInfoClick}, std::pair{"offerBtn", &HangarItem::OnOfferClick}}) {
        GameObject* go = Helper::FindChild(GetGameObject(), name);
        const auto handler = click;  // a structured binding cannot be captured by every compiler we build with
        if (auto* button = go ? go->GetComponent<engine::ui::Button>() : nullptr)
            button->Clicked.Connect([self, handler] {
                if (HangarItem* h = self.Get()) (h->*handler)();
            });
    }
    // The mark is switched off before UpdateTankState, which may reselect this card and switch it
    // on again.
    if (GameObject* sel = Helper::FindChild(GetGameObject(), "selIcon")) sel->SetActive(false);
    // Drags on the card and its buttons bubble up to the hangar camera, which scrolls the strip.
    UpdateTankState();
}

void HangarItem::UpdateTankState() {
    if (GameObject* unit = unitGO.Get()) unit->SetActive(!InCombat());
    Lobby* lobby = Lobby::Instance.Get();
    // Selecting the card again makes the lobby refresh its play button, actions and model for the
    // new state. A player's click on the selected card does not do this, as OnHangarItemClick
    // ignores it.
    if (lobby && lobby->SelectedTank() == this) lobby->SelectHangarItem(this);
    if (engine::ui::Label* status = tankStatusLbl.Get()) {
        status->GetGameObject()->SetActive(InCombat());
        if (InCombat()) status->SetText(Helper::Localize("TankInCombat"));
    }
    UpdateLeveleUpState();
}

void HangarItem::UpdateLeveleUpState() {
    if (GameObject* mark = Helper::FindChild(GetGameObject(), "lvlupIcon")) {
        // Without a record the flags are 0 and the mark is hidden.
        const int32_t flags = tankInfo ? tankInfo->GetIntProperty(ObjectProperty::ClientFlags) : 0;
        mark->SetActive((flags & static_cast<int32_t>(TankClientFlags::LevelUp)) != 0);
    }
    UpdateTankOfferStatus();
}

// The offer button needs a record, level 1 and a positive sell price: level 1 with a price of 500
// shows it, level 2 with the same price hides it.
void HangarItem::UpdateTankOfferStatus() {
    if (GameObject* offer = Helper::FindChild(GetGameObject(), "offerBtn"))
        offer->SetActive(tankInfo && Level() == 1 && tankInfo->GetIntProperty(ObjectProperty::SellPrice) > 0);
}

void HangarItem::LockItem(bool pState) {
    applyNameColor(pState);
    if (engine::ui::Sprite* bg = itemBG.Get()) bg->SetColor(pState ? glm::vec4(0.5f, 0.5f, 0.5f, 1.f) : glm::vec4(1.f));
    // The gray tint is only visual; disabling the card's own collider is what stops it from taking
    // input.
    if (auto* collider = GetGameObject()->GetComponent<engine::ui::Collider>()) collider->SetEnabled(!pState);
}

void HangarItem::OnHangarItemClick() {
    Lobby* lobby = Lobby::Instance.Get();
    if (lobby && lobby->SelectedTank() != this) lobby->SelectHangarItem(this);
}

// Works as a toggle: a click for a tank whose info is already shown closes the window.
void HangarItem::OnInfoClick() {
    if (!tankInfo) return;
    if (TankInfoWindow::IsTankInfoShown(tankInfo)) {
        TankInfoWindow::Close(-1, false);
        return;
    }
    GameObject* anchor = nullptr;
    // The anchor beside this card's own grid is preferred, and the whole scene is searched only
    // when that one is not found.
    if (engine::Transform* grid = GetTransform().Parent())
        if (engine::Transform* holder = grid->Parent()) anchor = Helper::FindChild(holder->GetGameObject(), "AnchorTopRight");
    if (!anchor) anchor = Helper::FindInScene("AnchorTopRight");
    Lobby* lobby = Lobby::Instance.Get();
    HangarItem* selected = lobby ? lobby->SelectedTank() : nullptr;
    // With no other tank to compare, a single panel is shown. Otherwise the selected tank takes
    // index 0 and the clicked one index 1, placed 305 units further left (-630 against -325).
    if (!selected || selected == this || !selected->tankInfo) {
        TankInfoWindow::Show({tankInfo});
        TankInfoWindow::Place(0, anchor, {-325.f, -450.f, 0.f});
        return;
    }
    TankInfoWindow::Show({selected->tankInfo, tankInfo});
    TankInfoWindow::Place(0, anchor, {-325.f, -450.f, 0.f});
    TankInfoWindow::Place(1, anchor, {-630.f, -450.f, 0.f});
}

void HangarItem::OnOfferClick() {
    if (SceneManager::LockControls()) return;
    Lobby::OnTankOfferClick(TemplateId());
}

void HangarItem::OnOfferClickResult(int32_t pResultCode) {
    // The controls are released for any result, but only code 0 hides the button, so after another
    // code the offer can still be pressed.
    SceneManager::SetLockControls(false);
    if (pResultCode == 0)
        if (GameObject* offer = Helper::FindChild(GetGameObject(), "offerBtn")) offer->SetActive(false);
}

bool HangarItem::InCombat() const {
    return tankInfo && tankInfo->GetIntProperty(ObjectProperty::State) == static_cast<int32_t>(TankState::InCombat);
}
// Without a record these getters return 0 or an empty string, so callers need no null check of
// their own.
int32_t HangarItem::Level() const { return tankInfo ? tankInfo->GetIntProperty(ObjectProperty::Level) : 0; }
int32_t HangarItem::TemplateId() const { return tankInfo ? tankInfo->TemplateId() : 0; }
std::string HangarItem::Name() const { return tankInfo ? tankInfo->GetStringProperty(ObjectProperty::Name) : std::string(); }

std::string HangarItem::ToString() const {
    if (!tankInfo) return "null";
    return Log::FormatArgs("Name='{0}' templateId={1} level={2} state={3}", Name(), TemplateId(), Level(),
                           tankInfo->GetIntProperty(ObjectProperty::State));
}
