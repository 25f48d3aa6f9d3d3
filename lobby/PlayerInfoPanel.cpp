/*
 * Fills one panel from two sources of data. Outside the lobby InitPlayerInfoPanel takes the own
 * unit, hides the level widgets and registers health callbacks; in the lobby UpdateLevelExpInfo
 * puts the tank's experience and level on the same bar and label. Both paths draw through
 * progressUpdate. Awake must run first, as it finds the child widgets and starts listening for the
 * battle's own unit.
 */
#include "lobby/PlayerInfoPanel.h"

#include <algorithm>

#include "core/ClientEvents.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Markup.h"
#include "lobby/Lobby.h"
#include "engine/ui/Sprite.h"
#include "lobby/HangarItem.h"
#include "lobby/TankTypes.h"
#include "net/BaseObject.h"
#include "net/MainPlayer.h"

ENGINE_COMPONENT(PlayerInfoPanel)

using engine::GameObject;

engine::Ptr<PlayerInfoPanel> PlayerInfoPanel::Instance;

void PlayerInfoPanel::Awake() {
    Instance = this;
    SceneManager::InitAnchors(GetGameObject());
    GameObject* go = GetGameObject();
    if (GameObject* bar = Helper::FindChild(go, "HPProgressBar")) hpProgressBar = bar->GetComponent<engine::ui::Sprite>();
    if (GameObject* val = Helper::FindChild(go, "HPVal")) hpProgressBarVal = val->GetComponent<engine::ui::Label>();
    if (GameObject* lvl = Helper::FindChild(go, "PlayerLvl")) playerLvl = lvl->GetComponent<engine::ui::Label>();
    addTankLevelGO = Helper::FindChild(go, "addTankLevel");
    if (GameObject* btn = Helper::FindChild(go, "addTankLevelBtn"))
        if (auto* button = btn->GetComponent<engine::ui::Button>()) {
            // The click handler holds a Ptr and tests it on each click, so it does not rely on the
            // panel outliving the button.
            engine::Ptr<PlayerInfoPanel> self = this;
            button->Clicked.Connect([self] {
                if (PlayerInfoPanel* p = self.Get()) p->OnAddTankLevelClick();
            });
        }
    progressUpdate(0, 0, hpProgressBar.Get(), hpProgressBarVal.Get());
    if (playerLvl) playerLvl->SetText("");
    // This handler holds a plain this, so OnDestroy has to disconnect it. The Instance test keeps
    // an older panel from reacting once a newer one has taken its place.
    selfUnitCreated = ClientEvents::battleSelfUnitCreated.Connect([this](BaseObject* unit) {
        if (Instance.Get() == this) InitPlayerInfoPanel(unit);
    });
}

void PlayerInfoPanel::OnDestroy() {
    ClientEvents::battleSelfUnitCreated.Disconnect(selfUnitCreated);
    // A newer panel may already have set Instance in its Awake; that pointer must stay.
    if (Instance.Get() == this) Instance = nullptr;
}

void PlayerInfoPanel::progressUpdate(int32_t propVal, int32_t maxPropVal, engine::ui::Sprite* bar, engine::ui::Label* label) {
    // The maximum is raised to 0 first because std::clamp needs a lower bound no greater than the
    // upper. With 150 of 120 the bar is full and reads "120/120"; with 5 of 0 it is empty and
    // reads "0/0".
    const int32_t max = std::max(maxPropVal, 0);
    const int32_t value = std::clamp(propVal, 0, max);
    if (bar) bar->SetFillAmount(max > 0 ? static_cast<float>(value) / static_cast<float>(max) : 0.f);
    if (label) label->SetText(std::to_string(value) + "/" + std::to_string(max));
}

void PlayerInfoPanel::InitPlayerInfoPanel(BaseObject* player) {
    SceneManager* manager = SceneManager::Instance.Get();
    if (!manager || !manager->IsMainPlayer(player)) {
        Log::warning("PlayerInfoPanel.InitPlayerInfoPanel - unknown behaviour for non main player object");
        return;
    }
    GetGameObject()->SetActive(true);
    UpdatePlayerNameAva(player);
    // In the lobby the bar belongs to UpdateLevelExpInfo, so no health callbacks are registered
    // there.
    if (SceneManager::gameMode == GameMode::Lobby) return;
    for (const char* name : {"PlayerLvl", "lvl_bg", "addTankLevel"})
        if (GameObject* go = Helper::FindChild(GetGameObject(), name)) go->SetActive(false);
    const ObjectInfoRef& info = player->Info();
    if (!info) return;
    engine::Ptr<PlayerInfoPanel> self = this;
    auto update = [self](ObjectProperty p, const engine::peer::Value& prev, ObjectInfo& i) {
        if (PlayerInfoPanel* panel = self.Get()) panel->OnHealthUpdate(p, prev, i);
    };
    // Either property changes the fill, so both lead to the same handler, which reads the pair
    // afresh from info and ignores the passed values.
    info->RegisterPropertyCallback(ObjectProperty::Health, this, update, false);
    info->RegisterPropertyCallback(ObjectProperty::MaxHealth, this, update, true);
}

void PlayerInfoPanel::OnHealthUpdate(ObjectProperty, const engine::peer::Value&, ObjectInfo& info) {
    progressUpdate(info.GetIntProperty(ObjectProperty::Health), info.GetIntProperty(ObjectProperty::MaxHealth),
                   hpProgressBar.Get(), hpProgressBarVal.Get());
}

void PlayerInfoPanel::UpdatePlayerNameAva(BaseObject* player) {
    ObjectInfoRef info = player ? player->Info() : MainPlayer::MainPlayerInfo();
    if (!info) return;
    // A player's name may contain characters that the label would read as markup, so it is
    // escaped.
    if (GameObject* name = Helper::FindChild(GetGameObject(), "PlayerName"))
        if (auto* label = name->GetComponent<engine::ui::Label>()) label->SetText(engine::ui::EscapeMarkup(info->GetStringProperty(ObjectProperty::Name)));
    if (GameObject* ava = Helper::FindChild(GetGameObject(), "Avatar"))
        if (auto* sprite = ava->GetComponent<engine::ui::Sprite>())
            sprite->SetSpriteName("avatar_" + std::to_string(info->GetIntProperty(ObjectProperty::AvatarId)));
}

// Without a tank or its info the panel goes back to an empty bar, no level and no level button.
void PlayerInfoPanel::UpdateLevelExpInfo(HangarItem* pTankItem) {
    if (!pTankItem || !pTankItem->tankInfo) {
        progressUpdate(0, 0, hpProgressBar.Get(), hpProgressBarVal.Get());
        if (playerLvl) playerLvl->SetText("");
        if (addTankLevelGO) addTankLevelGO->SetActive(false);
        return;
    }
    ObjectInfo& info = *pTankItem->tankInfo;
    progressUpdate(info.GetIntProperty(ObjectProperty::Experience), info.GetIntProperty(ObjectProperty::LevelExperience),
                   hpProgressBar.Get(), hpProgressBarVal.Get());
    if (playerLvl) playerLvl->SetText(std::to_string(info.GetIntProperty(ObjectProperty::Level)));
    if (addTankLevelGO) addTankLevelGO->SetActive(true);
    const int32_t flags = info.GetIntProperty(ObjectProperty::ClientFlags);
    const auto levelUp = static_cast<int32_t>(TankClientFlags::LevelUp);
    // Showing the tank here uses up its level-up notice: only the LevelUp bit is cleared, the
    // other flags stay, and the card is then told to update.
    if (flags & levelUp) {
        info.SetProperty(ObjectProperty::ClientFlags, engine::peer::Value::Int32(flags & ~levelUp));
        pTankItem->UpdateLeveleUpState();
    }
}

void PlayerInfoPanel::EnableAddTankLevelBtn(bool pState) {
    Helper::SetEnableBtn(Helper::FindChild(GetGameObject(), "addTankLevelBtn"), pState);
}

void PlayerInfoPanel::OnAddTankLevelClick() {
    if (SceneManager::gameMode != GameMode::Lobby) return;
    if (Lobby* lobby = Lobby::Instance.Get()) lobby->OnAddTankLevelClick();
}
